#pragma once

// Deleting, copying and moving the files selected in the file list view: from the popup
// menu, and by dragging the selection onto a folder of the tree (a move; with Ctrl, a copy).
// Each hands what it did to the undo unit.

#include "app/jobs/CopyChecks.h"
#include "platform/Deletion.h"
#include "platform/FileOperation.h"

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QTreeWidgetItem;
struct TFileRec;
class TFileListCommands;
class TFileListPane;
class TFolderTree;
class TUndoCommands;

// The operation of each copy/move menu item, by the item's tag: 0 copy, 1 move.
inline constexpr std::array<FileOpKind, 2> FileOpCodes = {FileOpKind::Copy, FileOpKind::Move};

// The delete question for a file, saying where it goes: way is the way it will be deleted,
// noTrash why its volume's trash cannot take it when the trash was asked for. With copies of
// proven groups among the files, it first says how many go and how many of their groups stay;
// under look groups (byLook) it adds the file kept of its group, which it only looks like
// (not the same bytes).
QString DeleteQuestionText(const std::string &path, DeleteWay way, const std::error_code &noTrash,
                           const TCopyChecks &copies = {}, bool byLook = false);

// The payload of a drag that began on the file list view. It names only the view: what moves
// is the view's selection at the drop.
class TDragListItem : public QMimeData
{
    Q_OBJECT

  public:
    explicit TDragListItem(QObject *sourceControl) : FSourceControl(sourceControl) {}

    QObject *const FSourceControl;
};

class TFileCommands : public QObject
{
    Q_OBJECT

  public:
    // Creates the popup items and connects the tree's drag signals and ListView1's drag start.
    // listCommands rescans after a move; undo keeps what each command did.
    TFileCommands(QWidget &window, TFileListPane &files, TFileListCommands &listCommands,
                  TFolderTree &tree, TUndoCommands &undo);

    // --- file-list popup items ----------------------------------------------------------
    QAction *Delete1 = nullptr;        // "Delete File", Del: to the trash when TRASH is on
    QAction *DeleteForGood1 = nullptr; // "Delete for Good", Shift+Del
    QMenu *MoveorCopy1 = nullptr;      // "Move or Copy"
    QAction *FileCopyMove1 = nullptr;  // "Copy files...", tag 0
    QAction *FileMove1 = nullptr;      // "Move files...", tag 1

    // Asks for each selected row, top to bottom, whether to delete its file (Yes, No, Cancel,
    // and All when more than one row is selected), saying where it goes: to the trash, or for
    // good when asked so or when its volume has no usable trash. A file that could not be
    // deleted keeps its row; all such files are named in one message at the end.
    void DeleteFiles(DeleteWay way);
    // Del: to the trash when the setting says so, else for good.
    void Delete1Click();
    // Asks for a destination folder, then copies (tag 0) or moves (tag 1) the selection.
    void FileMove1Click(int tag);
    // Copies or moves the selected rows' files into destFolder (ending with "/"). After a
    // move the view follows the disk: a folder-list view is scanned again, a tree-folder view
    // loses the rows whose files are gone. A copy changes nothing in the view. An empty
    // destFolder (the tree's top node) does nothing.
    void FileOperation(int operation, const std::string &destFolder);

    // Starts dragging the selection from ListView1.
    void ListView1StartDrag();
    // A drop is allowed over any node of the tree.
    void FolderTree1DragOver(QDragMoveEvent *event, QTreeWidgetItem *node);
    // A drag from ListView1 dropped on a node moves the selection into the node's folder,
    // once the drag has ended.
    void FolderTree1DragDrop(QDropEvent *event, QTreeWidgetItem *node);

  protected:
    // Watches ListView1's mouse to start a drag from a row.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget &m_window;
    TFileListPane &m_files;
    TFileListCommands &m_listCommands;
    TFolderTree &m_tree;
    TUndoCommands &m_undo;
    QObject *m_listViewport = nullptr;
    std::optional<QPoint> m_pressedOnRow; // where a left press on a row began
    bool m_dragged = false;               // the press has started a drag
};
