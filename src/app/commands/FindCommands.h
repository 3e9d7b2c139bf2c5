#pragma once

// Picking files in the file list view: the find box with its history, Find and Find+Select,
// the selection commands, the lists of names for the clipboard, and the rule that enables
// items of the file-list popup menu when it opens.

#include <QObject>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QMenu;
class TFileListModel;
class TFileListPane;
struct TFileRec;

// Media Files: the name's extension, as it stands, occurs in mediaType starting on a
// character boundary. A name without extension never does.
bool IsMediaFileName(std::string_view name, std::string_view mediaType);
// The popup rule for "Open by Player": the extension with A-Z lowered occurs in mediaType
// as plain bytes. A name without extension never does.
bool IsPlayerFileName(std::string_view name, std::string_view mediaType);

class TFindCommands : public QObject
{
    Q_OBJECT

  public:
    // Connects the find box FindStr and the tool bar's Find and Find+Select to the commands
    // and builds the popup items of this unit. window is brought to the front by Find+Select.
    TFindCommands(QWidget &window, TFileListPane &files, QComboBox &findStr, QAction &findBtn,
                  QAction &findSelectBtn);

    // --- file-list popup items ----------------------------------------------------------
    QMenu *Select1 = nullptr; // "Select..."
    QAction *SelectAll1 = nullptr;
    QAction *SelectFiles1 = nullptr;
    QAction *MediaFiles1 = nullptr;
    QAction *Invert1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *FindSelect1 = nullptr;
    QMenu *CopyFileList1 = nullptr; // "List to Clipboard..."
    QAction *N4 = nullptr;          // "Filename", Tag 1
    QAction *N2 = nullptr;          // "File+Folder", Tag 0

    // The next matching row after the lowest selected one (no wrap) becomes the only
    // selected and the focused row, fully visible, and the view gets the keyboard focus;
    // without a match nothing is selected. O(n) in the rows.
    void FindBtnClick();
    // Selects every matching row; more than one are gathered at the top of the view in
    // their order (the file list keeps its order). Brings the window to the front and
    // gives the view the keyboard focus. O(n) in the rows.
    void FindSelectBtnClick();
    // Enter runs Find and is used up (true); other keys pass.
    bool FindStrKeyPress(const QKeyEvent &key);

    void SelectAll1Click();
    void SelectFiles1Click();
    void MediaFiles1Click();
    void Invert1Click();
    // The names of every record of the file list (Tag 1), or the names padded and followed
    // by their folders (Tag 0), onto the clipboard.
    void N2Click(const QAction &sender);

    // Enables the popup items Open2, Open1 and N_AddList, those present in the file-list
    // popup menu, from the selection; nothing selected leaves every state as it was.
    void PopupMenu3Popup(const QMenu &menu);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildActions();
    // Puts the find box's text at the top of the history unless an entry equals it with
    // letter case ignored; false for an empty text, which ends a find command.
    bool AddFindHistory();
    // Sets every row's selection from keep(record, selected now) in one change of the
    // selection, then refreshes the selection summary.
    void SelectRows(const std::function<bool(const TFileRec &, bool)> &keep);
    // Exactly the rows top to bottom selected; none for a top of -1.
    void SelectRange(int top, int bottom);
    void FocusRow(int row);
    // Says in the status line that no name holds text, or none below searchedFrom when a row
    // above it does.
    void SayNothingMatches(const std::string &text, size_t searchedFrom);

    QWidget &m_window;
    TFileListPane &m_files;
    const TFileListModel &m_model;
    QComboBox &m_findStr;
    QAction &m_findBtn;
    QObject *m_findBox; // FindStr's line edit
};
