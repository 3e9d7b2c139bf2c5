#pragma once

// The tree of the computer's folders. A folder is read from disk only when its node opens,
// and read again at every opening, so the tree follows the disk without caching.
//
// Nodes keep the exact bytes of their folder's name beside the label shown, so folders whose
// names are not valid UTF-8 are reachable and renameable. Paths are byte strings; a folder's
// path ends with "/".

#include "Archive.h"
#include "platform/Volumes.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

class TFolderTree : public QTreeWidget
{
    Q_OBJECT

  public:
    // Node kinds are the items' types: the top node "Computer", the roots below it, folders,
    // archives (only while ArchEnabled) and the placeholder "*" of a node not read yet.
    enum NodeKind { nkTop = QTreeWidgetItem::UserType, nkRoot, nkFolder, nkArchive, nkDummy };

    explicit TFolderTree(QWidget *parent = nullptr);

    // Replaces the roots shown under the top node (normally those of the computer) and
    // rebuilds the tree.
    void SetRoots(std::vector<TreeRoot> roots);

    bool ArchEnabled() const { return FArchEnabled; }
    // Rebuilds the tree and selects the same folder again, quietly (OnChange only when an
    // archive gave way to its folder).
    void SetArchEnabled(bool value);

    // Labels cut off by the pane's width are shown whole in a tip; on by default.
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool value) { FToolTips = value; }

    // Read-only until the user is to rename: then labels can be edited with a click on the
    // selected node or F2.
    bool ReadOnly() const;
    void SetReadOnly(bool value);

    // Rebuilds everything: the top node, open, with the roots below it; nothing selected.
    void BuildTree();
    // Appends a node for a root, folder or archive under parent.
    QTreeWidgetItem *AddShellNode(QTreeWidgetItem *parent, NodeKind kind, const std::string &bytes,
                                  const QString &label);
    // Whether a directory entry becomes a child node: a folder, or an archive while enabled.
    bool IsTreeEntry(const std::string &name, bool isDirectory) const;
    // Whether the folder holds an entry that becomes a node; stops at the first one.
    bool HasTreeEntries(const std::string &path) const;
    // Replaces the node's children by the folder's entries, sorted by the program's name
    // collation with letter case significant (the file list's order, case breaking its
    // ties); each child that may have children gets the placeholder.
    // O(n log n) in the folder's entries plus one short listing per child.
    void ReadChildren(QTreeWidgetItem *node, const std::string &folder);
    // ReadChildren of the node's own path, with the busy cursor.
    void RefreshNode(QTreeWidgetItem *node);
    // Called when a node opens: reads it again.
    void CanExpand(QTreeWidgetItem *node);

    // "/data/Movies/" for a folder, "/data/clips.zip" for an archive, "" for the top node.
    std::string NodePath(const QTreeWidgetItem *node) const;
    // The node of a path, reading every level again from disk; nullptr when the path leads
    // to none. One trailing "/" and then trailing blanks and control characters are ignored;
    // names compare exactly, letter case included.
    QTreeWidgetItem *FindFolderNode(const std::string &path);
    // Finds, opens, selects and scrolls to the top the node of a path; a path that leads to
    // no node changes nothing.
    void SelectFolder(const std::string &path);

    QTreeWidgetItem *Selected() const;
    std::string SelectedPath() const;
    // The folder of the selection (an archive's extraction folder for an archive node).
    std::string CurrentFolder() const;
    bool IsArchiveSelected() const;
    // Free space of the volume that holds CurrentFolder; 0 without a folder or on failure.
    std::int64_t FreeSpaceKB() const;
    QString FreeSpaceText() const;
    // The mount point (ending with "/") of the volume that holds CurrentFolder; "" without one.
    std::string CurrentMountPoint() const;

    // Creates "New Folder" (translated) + the first free number in the selected folder and opens
    // its label for editing. nullptr when no folder (or an archive) is selected. Throws
    // std::runtime_error "Cannot create " + name when the folder cannot be created.
    QTreeWidgetItem *CreateNewFolder();
    // The Rename command: makes the tree editable and opens the selected node's label.
    void EditSelectedLabel();
    // End of a label edit: renames on disk, never over an existing entry. On failure shows
    // "Cannot rename!" (translated) and puts the current label back into text.
    void FolderEdited(QTreeWidgetItem *node, QString &text);

    const TArchiveFile &Archive() const { return FArchive; }
    // The reader that extracts a selected archive: the file list's worker makes each selected
    // path current with it (TArchiveFile::OpenPath), off the window's thread.
    TArchiveFile &Archive() { return FArchive; }
    // The most bytes an archive's extraction may write (TArchiveFile::SetExtractLimit).
    void SetArchiveLimit(std::int64_t bytes) { FArchive.SetExtractLimit(bytes); }
    // The node framed as where the drag now over the tree would drop; nullptr when none.
    QTreeWidgetItem *DropTarget() const
    {
        return FDropTarget.isValid() ? itemFromIndex(FDropTarget) : nullptr;
    }

  signals:
    // The selection moved to node. An archive is not extracted yet: the receiver makes the
    // path current with Archive() (the file list does so on its worker).
    void OnChange(QTreeWidgetItem *node);
    // A folder or archive was renamed; both paths in NodePath's form.
    void OnFolderChanged(const std::string &oldFolder, const std::string &newFolder);
    // Something is dragged over node (nullptr: no node there); the receiver accepts the event
    // to allow the drop. Without a receiver nothing can be dropped.
    void OnDragOver(QDragMoveEvent *event, QTreeWidgetItem *node);
    // Something was dropped on node after OnDragOver accepted it.
    void OnDragDrop(QDropEvent *event, QTreeWidgetItem *node);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

  private:
    friend class TLabelEditDelegate;

    void Change(QTreeWidgetItem *node);
    // Reads the node and shows it open, reading only once.
    void OpenNode(QTreeWidgetItem *node);
    QTreeWidgetItem *NewNode(NodeKind kind, const std::string &bytes, const QString &label) const;
    // Frames node as where a drag would drop (nullptr: none).
    void ShowDropTarget(QTreeWidgetItem *node);

    TArchiveFile FArchive;
    bool FArchEnabled = false;
    bool FToolTips = true;
    bool FBuilding = false;
    bool FOpeningQuietly = false; // the node was read already; its opening must not read again
    int FQuiet = 0;               // selection changes are not passed on while positive
    bool FSelectionLost = false;  // a re-read removed the selected node
    std::vector<TreeRoot> FRoots;
    QPersistentModelIndex FDropTarget; // the node framed during a drag
    struct Icons
    {
        QIcon top, fileSystem, home, volume, folder, archive;
    } FIcons;
};
