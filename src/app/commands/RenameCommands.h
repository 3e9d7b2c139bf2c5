#pragma once

// Renaming the files selected in the file list view inside their folders: one by one with
// the extension kept, or by adding or removing a prefix on all of them. A rename never
// replaces an existing file. Each command hands its renames to the undo unit.

#include <QObject>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class QAction;
class QMenu;
struct TFileRec;
class QWidget;
class TFileListPane;
class TUndoCommands;
struct MovedPath;

// The first word of the prefix dialog's caption, by the menu item's tag: 0 remove, 1 add.
inline constexpr std::array<const char *, 2> PrefixCaptions = {
    QT_TRANSLATE_NOOP("TRenameCommands", "Delete"), QT_TRANSLATE_NOOP("TRenameCommands", "Add")};

// The name after adding (add) or removing the prefix, or nothing when the name stays: a name
// carries the prefix when its first bytes are exactly the prefix's, and an empty prefix is
// carried by no name. Removing a prefix that is the whole name leaves nothing either.
std::optional<std::string> PrefixedName(const std::string &name, const std::string &prefix,
                                        bool add);

// Why a rename to newName failed with error, in the words the refusal message adds: a name
// with "/", a name taken, a read-only folder or disk; the system's words for anything else.
QString RenameRefusalReason(const std::error_code &error, const std::string &newName);

class TRenameCommands : public QObject
{
    Q_OBJECT

  public:
    TRenameCommands(QWidget &window, TFileListPane &files, TUndoCommands &undo);

    // --- file-list popup items ----------------------------------------------------------
    QAction *N_Rename = nullptr;  // "Rename...", F2
    QMenu *Prefix1 = nullptr;     // "Rename Prefix..."
    QAction *AddPrefix = nullptr; // "Add", tag 1, Ctrl+F2
    QAction *RenameAs = nullptr;  // "Delete", tag 0, Shift+F2

    // Asks for a new base name for each selected row, top to bottom; a cancelled question
    // goes on with the next row. The parts of the name the user did not edit keep their
    // bytes; a name confirmed unchanged renames nothing.
    void RenameClick();
    // Asks for a prefix (remembered in LastPrefix) and adds it to (tag 1) or removes it from
    // (tag 0) the name of every selected row.
    void RenameAsClick(int tag);

  private:
    // Renames the record's file within its folder and gives the record and its row the new
    // name, noting the rename in done; a failure shows a message and changes nothing.
    void Rename(const TFileRec &rec, const std::string &newName, std::vector<MovedPath> &done);

    QWidget &m_window;
    TFileListPane &m_files;
    TUndoCommands &m_undo;
};
