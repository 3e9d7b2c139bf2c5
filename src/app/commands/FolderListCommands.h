#pragma once

// The folder-list panel's commands: its popup menu PopupMenu2 with the rule that enables it,
// the double click, putting a folder into the list and editing an entry in the property
// dialog. Every change stays in memory; only Exit writes the folder-list file.

#include <QObject>
#include <string>

class QAction;
class QMenu;
class QWidget;
class TFileListPane;
class TFolderListPane;
class TFolderTree;
struct TFolderRec;

class TFolderListCommands : public QObject
{
    Q_OBJECT

  public:
    // Builds PopupMenu2 as FolderList's context menu with its shortcuts acting while
    // FolderList has the keyboard focus, and the file list's N_AddList action.
    TFolderListCommands(QWidget &window, TFolderListPane &folders, TFileListPane &files,
                        TFolderTree &tree);

    QMenu *PopupMenu2 = nullptr;
    QAction *Scan2 = nullptr;           // "Scan": the selected entries again (F8)
    QAction *SyncFolderTree1 = nullptr; // "Sync View"
    QAction *N13 = nullptr;             // "Select All"
    QAction *Delete2 = nullptr;         // "Delete in List"
    QAction *N19 = nullptr;             // "Clear List"
    QAction *Property1 = nullptr;       // "Property"
    // "Add FolderList" of the file list's popup menu, which places and enables it.
    QAction *N_AddList = nullptr;

    // Puts path into the folder list with the settings' defaults, or finds its entry (same
    // bytes), opens the property dialog on that entry and rebuilds the view, whatever the
    // dialog's result.
    void AddFolderToList(const std::string &path);
    // The property dialog on rec, at the top-left of ListView1's client area; true when
    // closed with OK (rec and the filter history then changed).
    bool EditFolderProperty(TFolderRec &rec);

    // Enables "Scan", "Delete in List" and "Property" exactly when an entry is selected; the
    // state stays until the menu opens again.
    void PopupMenu2Popup();
    void Scan2Click();
    void SyncFolderTree1Click();
    void N13Click();
    void Delete2Click();
    void N19Click();
    void Property1Click();
    void FolderListDblClick();
    void N11Click();

  private:
    void BuildPopupMenu2();
    QAction *AddItem(const char *name, const QString &caption, const QList<QKeySequence> &keys,
                     void (TFolderListCommands::*handler)());

    QWidget &m_window;
    TFolderListPane &m_folders;
    TFileListPane &m_files;
    TFolderTree &m_tree;
};
