/*
 * Shows the computer's folders as a lazily read tree. A node's children are read from disk through
 * ForEachEntry when it opens, and read again at each opening. Each node keeps its name's exact
 * bytes under NameRole, and NodePath and FindFolderNode turn nodes into byte paths and back. The
 * quiet counter FQuiet and the flags FBuilding, FOpeningQuietly and FSelectionLost decide when a
 * selection change reaches OnChange, so rebuilding or re-reading the tree does not look like a
 * user's choice. Label edits end in FolderEdited through the delegate, which renames on disk
 * before the label is stored.
 */
#include "FolderTree.h"

#include "core/Collation.h"
#include "core/DirList.h"
#include "platform/BusyCursor.h"
#include "platform/FileNames.h"
#include "platform/Prompt.h"
#include "platform/Text.h"

#include <QApplication>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int NameRole = Qt::UserRole; // the exact bytes of a folder's name, or a root's path

// Calls visit(name, isDirectory) for each entry but "." and ".." until it returns false.
// A folder that cannot be read, or vanishes meanwhile, simply has no (more) entries.
// Links count as what they point to.
template <typename Visit> void ForEachEntry(const std::string &folder, Visit visit)
{
    // A folder that cannot be opened returns at once, so the caller sees no entries, the same as
    // for an empty folder.
    const int fd = OpenFolder(AT_FDCWD, folder);
    if (fd < 0)
        return;
    TDirNames names(fd);
    while (const dirent *entry = names.Next()) {
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems leave d_type as DT_UNKNOWN, and a link's d_type names the link itself.
        // In both cases fstatat with flags 0 follows the link, and an entry whose stat fails
        // counts as a plain file.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            isDirectory = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        // The name is copied, so visit may keep it after the entry buffer moves on.
        if (!visit(std::string(entry->d_name), isDirectory))
            break;
    }
    ::close(fd);
}

// stat follows links, so a link to a folder counts as a folder, matching ForEachEntry.
bool IsDirectory(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NameOf(const QTreeWidgetItem *node)
{
    // Gives back the raw bytes, not the label, so a name that is not valid UTF-8 compares and
    // joins into paths exactly. The placeholder has no NameRole data and yields "".
    const QByteArray bytes = node->data(0, NameRole).toByteArray();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QTreeWidgetItem *ChildNamed(QTreeWidgetItem *node, const std::string &name)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        // The placeholder is skipped by type, so a folder really named "*" is still found.
        if (child->type() != TFolderTree::nkDummy && NameOf(child) == name)
            return child;
    }
    return nullptr;
}

// The child "*" that gives a node not read yet its expand button.
void AddPlaceholder(QTreeWidgetItem *node)
{
    auto *placeholder =
        new QTreeWidgetItem(node, QStringList(QStringLiteral("*")), TFolderTree::nkDummy);
    // NoItemFlags keeps the placeholder from being selected or edited.
    placeholder->setFlags(Qt::NoItemFlags);
}

bool IsInside(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    // The walk starts at the parent, so a node is not inside itself, and a null node is inside
    // nothing.
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

// Bulk changes of nodes redraw once, at the end.
class UpdatesHeld
{
  public:
    // The previous state is restored instead of re-enabling updates, so nested holders leave
    // updates off until the outermost one ends. This happens in SelectFolder → OpenNode →
    // ReadChildren.
    explicit UpdatesHeld(QWidget *widget) : m_widget(widget), m_wasEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesHeld() { m_widget->setUpdatesEnabled(m_wasEnabled); }

  private:
    QWidget *m_widget;
    bool m_wasEnabled;
};

// The normal icon, and the open one while the node is selected.
QIcon FolderIcon(const QStyle *style)
{
    const QIcon closed = QIcon::fromTheme("folder", style->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open = QIcon::fromTheme("folder-open", style->standardIcon(QStyle::SP_DirOpenIcon));
    QIcon icon;
    for (int size : {16, 24, 32}) {
        // Each size gets the closed pixmap for the normal state and the open one for the selected
        // state, so the view switches the icon with no code of its own.
        icon.addPixmap(closed.pixmap(size), QIcon::Normal);
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    }
    return icon;
}

} // namespace

// Label edits end here, so the rename on disk decides the label the node keeps.
class TLabelEditDelegate : public QStyledItemDelegate
{
  public:
    TLabelEditDelegate(TFolderTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        QString text = line->text();
        // FolderEdited may put the old label back into text, and that label is then what gets
        // stored. An editor that is not a QLineEdit stores nothing.
        m_tree->FolderEdited(m_tree->itemFromIndex(index), text);
        model->setData(index, text, Qt::EditRole);
    }

  private:
    TFolderTree *m_tree;
};

TFolderTree::TFolderTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName("FolderTree1");
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setItemDelegate(new TLabelEditDelegate(this));
    viewport()->setAcceptDrops(true);
    SetReadOnly(true);

    const QStyle *look = style();
    FIcons.top = QIcon::fromTheme("computer", look->standardIcon(QStyle::SP_ComputerIcon));
    FIcons.fileSystem =
        QIcon::fromTheme("drive-harddisk", look->standardIcon(QStyle::SP_DriveHDIcon));
    FIcons.home = QIcon::fromTheme("user-home", look->standardIcon(QStyle::SP_DirHomeIcon));
    FIcons.volume =
        QIcon::fromTheme("drive-removable-media", look->standardIcon(QStyle::SP_DriveHDIcon));
    FIcons.folder = FolderIcon(look);
    FIcons.archive = QIcon::fromTheme("package-x-generic", look->standardIcon(QStyle::SP_FileIcon));

    // OpenNode reads the node before expanding it and sets FOpeningQuietly around the expansion,
    // so this handler does not read the node a second time.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        if (!FOpeningQuietly)
            CanExpand(node);
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { Change(Selected()); });

    FRoots = TreeRoots();
    BuildTree();
}

void TFolderTree::SetRoots(std::vector<TreeRoot> roots)
{
    FRoots = std::move(roots);
    BuildTree();
}

void TFolderTree::SetArchEnabled(bool value)
{
    if (value == FArchEnabled)
        return;
    const std::string before = SelectedPath();
    std::string remembered = before;
    FArchEnabled = value;
    // Cuts an archive's path back to its folder. For example, "/data/clips.zip" becomes "/data/",
    // because the archive node may not exist after the rebuild.
    if (IsArchiveSelected())
        remembered.erase(remembered.rfind('/') + 1);
    BuildTree();
    // The folder selected again is no change: the rows shown (perhaps of folder-list entries)
    // stay. An archive that is no longer shown gives way to its folder, which is one.
    ++FQuiet;
    // With FQuiet raised, the reselection emits nothing. Only a changed path, such as
    // "/data/clips.zip" giving way to "/data/", is reported afterwards.
    SelectFolder(remembered);
    --FQuiet;
    if (SelectedPath() != before)
        Change(Selected());
}

bool TFolderTree::ReadOnly() const
{
    return editTriggers() == QAbstractItemView::NoEditTriggers;
}

void TFolderTree::SetReadOnly(bool value)
{
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TFolderTree::BuildTree()
{
    UpdatesHeld held(this);
    // clear() and the new top node change the selection, and FBuilding stops Change from passing
    // that on.
    FBuilding = true;
    clear();
    QTreeWidgetItem *top = NewNode(nkTop, {}, tr("Computer"));
    addTopLevelItem(top);
    for (const TreeRoot &root : FRoots) {
        QTreeWidgetItem *node = AddShellNode(top, nkRoot, root.path, root.label);
        node->setIcon(0, root.kind == RootKind::FileSystem ? FIcons.fileSystem
                         : root.kind == RootKind::Home     ? FIcons.home
                                                           : FIcons.volume);
        node->setToolTip(0, ToDisplay(root.path));
        // A root is not read before it opens; opening an empty one removes its button.
        AddPlaceholder(node);
    }
    expandItem(top);
    FBuilding = false;
}

QTreeWidgetItem *TFolderTree::NewNode(NodeKind kind, const std::string &bytes,
                                      const QString &label) const
{
    auto *node = new QTreeWidgetItem(QStringList(label), kind);
    node->setData(0, NameRole, QByteArray(bytes.data(), qsizetype(bytes.size())));
    // Every node is made editable, top and roots included; FolderEdited refuses the kinds that
    // cannot be renamed.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setIcon(0, kind == nkTop       ? FIcons.top
                     : kind == nkArchive ? FIcons.archive
                                         : FIcons.folder);
    return node;
}

QTreeWidgetItem *TFolderTree::AddShellNode(QTreeWidgetItem *parent, NodeKind kind,
                                           const std::string &bytes, const QString &label)
{
    QTreeWidgetItem *node = NewNode(kind, bytes, label);
    parent->addChild(node);
    return node;
}

bool TFolderTree::IsTreeEntry(const std::string &name, bool isDirectory) const
{
    if (isDirectory)
        return name != "." && name != "..";
    return FArchEnabled && FArchive.IsArchive(name);
}

bool TFolderTree::HasTreeEntries(const std::string &path) const
{
    bool found = false;
    ForEachEntry(path, [&](const std::string &name, bool isDirectory) {
        // Returning !found stops the listing at the first entry that would become a node.
        found = IsTreeEntry(name, isDirectory);
        return !found;
    });
    return found;
}

void TFolderTree::ReadChildren(QTreeWidgetItem *node, const std::string &folder)
{
    // Folder paths end with "/", so folder + name below forms a child's path without a separator.
    if (!node || folder.empty())
        return;
    struct Entry
    {
        std::string name;
        QString label;
        std::string key;
        bool isDirectory;
    };
    // The file list's collation, with letter case significant.
    const TCollator collator(UserCollationLocale(), TCollator::Case::Significant);
    std::vector<Entry> entries;
    ForEachEntry(folder, [&](const std::string &name, bool isDirectory) {
        if (IsTreeEntry(name, isDirectory))
            entries.push_back({name, ToDisplay(name), collator.SortKey(name), isDirectory});
        return true;
    });
    // Names with equal collation keys are ordered by their raw bytes, so the order is total and
    // the same on every read.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });

    QList<QTreeWidgetItem *> children;
    children.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries) {
        QTreeWidgetItem *child =
            NewNode(entry.isDirectory ? nkFolder : nkArchive, entry.name, entry.label);
        // Each child folder is listed once here, so only folders with something to show get an
        // expand button.
        if (entry.isDirectory && HasTreeEntries(folder + entry.name))
            AddPlaceholder(child);
        children.append(child);
    }

    UpdatesHeld held(this);
    // Checked before the old children are deleted. Afterwards the selected item no longer exists
    // and Selected() would not find it inside the node.
    const bool selectionInside = IsInside(Selected(), node);
    ++FQuiet;
    // Deleting a selected child changes the selection. The raised FQuiet keeps that change from
    // reaching OnChange.
    qDeleteAll(node->takeChildren());
    node->addChildren(children);
    --FQuiet;
    // As when a node closes over its selected descendant, the selection moves to the node.
    if (!selectionInside)
        return;
    // An outer caller, such as SelectFolder, already holds FQuiet. It is told through
    // FSelectionLost and decides itself what gets selected.
    if (FQuiet) {
        FSelectionLost = true;
        return;
    }
    ++FQuiet;
    // The selection moves to the re-read node and is announced once, through Change below.
    setCurrentItem(node);
    --FQuiet;
    Change(node);
}

void TFolderTree::RefreshNode(QTreeWidgetItem *node)
{
    if (!node || (node->type() != nkRoot && node->type() != nkFolder))
        return;
    TBusyCursor busy;
    ReadChildren(node, NodePath(node));
}

void TFolderTree::CanExpand(QTreeWidgetItem *node)
{
    RefreshNode(node);
}

void TFolderTree::OpenNode(QTreeWidgetItem *node)
{
    RefreshNode(node);
    if (!node->isExpanded()) {
        // The node was read just above, so the itemExpanded handler skips its own read.
        FOpeningQuietly = true;
        expandItem(node);
        FOpeningQuietly = false;
    }
}

std::string TFolderTree::NodePath(const QTreeWidgetItem *node) const
{
    std::string result;
    // Walks from the node up to its root. A folder prepends "name/", and an archive, always the
    // lowest node, sets the name alone. For example, root "/data/", folder "Movies" and archive
    // "clips.zip" give "/data/Movies/clips.zip". The top node, a placeholder and null all give "".
    for (; node && node->parent(); node = node->parent()) {
        switch (node->type()) {
        case nkFolder:
            result = NameOf(node) + "/" + result;
            break;
        case nkArchive:
            result = NameOf(node);
            break;
        case nkRoot:
            return NameOf(node) + result;
        default:
            return {};
        }
    }
    return {};
}

QTreeWidgetItem *TFolderTree::FindFolderNode(const std::string &path)
{
    // Only absolute paths are looked up; a relative one finds nothing.
    if (path.empty() || path.front() != '/')
        return nullptr;
    std::string wanted = path;
    if (wanted.back() == '/')
        wanted.pop_back();
    // Trims control characters and blanks after the one "/". For example, "/data/Movies/\n" keeps
    // its "/" and is trimmed to "/data/Movies/", and only a later call would drop that slash.
    while (!wanted.empty() && static_cast<unsigned char>(wanted.back()) <= 32)
        wanted.pop_back();

    // The root whose path is the longest prefix of the wanted one.
    QTreeWidgetItem *top = topLevelItem(0);
    QTreeWidgetItem *root = nullptr;
    std::string rootPath;
    for (int i = 0; top && i < top->childCount(); ++i) {
        const std::string candidate = NameOf(top->child(i));
        // A root's path ends with "/". It matches either as the whole wanted path ("/" trimmed to
        // "" matches root "/") or as its prefix. With roots "/" and "/home/u/" and the path
        // "/home/u/docs", the longer one, "/home/u/", wins.
        if (candidate.size() > rootPath.size() &&
            (wanted + "/" == candidate || wanted.compare(0, candidate.size(), candidate) == 0)) {
            root = top->child(i);
            rootPath = candidate;
        }
    }
    // The path names the root itself, or no root holds it.
    if (!root || wanted + "/" == rootPath)
        return root;

    QTreeWidgetItem *node = root;
    std::string rest = wanted.substr(rootPath.size());
    // Goes one name at a time, re-reading each level before looking for the next name. For
    // "/home/u/a/b", root "/home/u/" opens to find "a", and "a" opens to find "b". A missing name
    // ends the loop with nullptr.
    for (size_t start = 0; node;) {
        const size_t slash = rest.find('/', start);
        OpenNode(node);
        node = ChildNamed(node, rest.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return node;
}

void TFolderTree::SelectFolder(const std::string &path)
{
    QTreeWidgetItem *node = nullptr;
    {
        UpdatesHeld held(this);
        const std::string previous = SelectedPath();
        ++FQuiet;
        // Cleared first so that only the re-reads of this lookup can set it.
        FSelectionLost = false;
        node = FindFolderNode(path);
        if (node)
            OpenNode(node);
        else if (FSelectionLost)
            // The lookup re-read the levels above the selected node: put it back unannounced.
            if (QTreeWidgetItem *previousNode = FindFolderNode(previous))
                setCurrentItem(previousNode);
        // The lookup's own re-reads raised no selection change while FQuiet was held.
        --FQuiet;
    }
    if (!node)
        return;
    // Selecting counts as a change also when the lookup's re-reading moved the selection.
    if (Selected() != node || FSelectionLost) {
        // The move is made quietly, so that Change below announces it just once.
        ++FQuiet;
        setCurrentItem(node);
        --FQuiet;
        Change(node);
    }
    // Scrolling happens even when the node was already selected.
    scrollToItem(node, QAbstractItemView::PositionAtTop);
}

QTreeWidgetItem *TFolderTree::Selected() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

std::string TFolderTree::SelectedPath() const
{
    return NodePath(Selected());
}

std::string TFolderTree::CurrentFolder() const
{
    return IsArchiveSelected() ? FArchive.TempFolder() : SelectedPath();
}

bool TFolderTree::IsArchiveSelected() const
{
    const QTreeWidgetItem *node = Selected();
    return node && node->type() == nkArchive;
}

std::int64_t TFolderTree::FreeSpaceKB() const
{
    const std::string folder = CurrentFolder();
    // ::FreeSpaceKB gives an optional, and an empty one counts as 0.
    return folder.empty() ? 0 : ::FreeSpaceKB(folder).value_or(0);
}

QString TFolderTree::FreeSpaceText() const
{
    return ::FreeSpaceText(FreeSpaceKB());
}

std::string TFolderTree::CurrentMountPoint() const
{
    const std::string folder = CurrentFolder();
    return folder.empty() ? std::string() : MountPointOf(folder);
}

QTreeWidgetItem *TFolderTree::CreateNewFolder()
{
    QTreeWidgetItem *parent = Selected();
    const std::string folder = CurrentFolder();
    // An archive's folder is the reader's extraction folder, not one of the user's.
    if (!parent || folder.empty() || IsArchiveSelected())
        return nullptr;
    const std::string base = ToBytes(tr("New Folder"));
    std::string name;
    // Numbers are appended with no space and counted from 1. If "New Folder1" is a folder, "New
    // Folder2" is tried next.
    for (int n = 1;; ++n) {
        name = base + std::to_string(n);
        if (!IsDirectory(folder + name))
            break;
    }
    // The mode is reduced by the process's umask.
    if (::mkdir((folder + name).c_str(), 0777) != 0)
        throw std::runtime_error("Cannot create " + name);

    // Re-reading the parent is how the new folder gets its node.
    OpenNode(parent);
    QTreeWidgetItem *node = ChildNamed(parent, name);
    if (node) {
        // The tree stays editable after this, so a later click on the selected node or F2 opens
        // its label.
        SetReadOnly(false);
        setCurrentItem(node);
        editItem(node);
    }
    return node;
}

void TFolderTree::EditSelectedLabel()
{
    QTreeWidgetItem *node = Selected();
    if (!node)
        return;
    SetReadOnly(false);
    editItem(node);
}

void TFolderTree::FolderEdited(QTreeWidgetItem *node, QString &text)
{
    if (!node || text == node->text(0))
        return;
    // Only folders and archives can be renamed; the top node and the roots are refused here.
    const bool renameable = node->type() == nkFolder || node->type() == nkArchive;
    const std::string name = ToBytes(text);
    const bool nameValid = !text.trimmed().isEmpty() && FileNames::IsValidName(name);
    const std::string oldPath = NodePath(node);
    const std::string parentPath = NodePath(node->parent());
    // The rename names the entry itself, without a folder's closing "/".
    const std::string from =
        node->type() == nkFolder ? oldPath.substr(0, oldPath.size() - 1) : oldPath;
    // A result of RenameNoReplace that tests true is taken as failure, and so is an invalid name
    // or a node kind that cannot be renamed.
    if (!renameable || !nameValid || FileNames::RenameNoReplace(from, parentPath + name)) {
        Prompt::Message(this, QMessageBox::Warning, tr("Cannot rename!"), QMessageBox::Ok,
                        QMessageBox::Ok, QMessageBox::Ok);
        text = node->text(0);
        return;
    }
    // The stored bytes follow the rename, so later paths built by NodePath use the new name.
    node->setData(0, NameRole, QByteArray(name.data(), qsizetype(name.size())));
    // A folder's new path gets back its "/", so both signal paths keep NodePath's form.
    const std::string newPath = parentPath + name + (node->type() == nkFolder ? "/" : "");
    emit OnFolderChanged(oldPath, newPath);
}

void TFolderTree::Change(QTreeWidgetItem *node)
{
    // Selection changes during a rebuild or inside a quiet section are not passed on.
    if (FBuilding || FQuiet || !node)
        return;
    emit OnChange(node);
}

// The popup menu's commands act on the selected node, so a right click must not move it.
void TFolderTree::mousePressEvent(QMouseEvent *event)
{
    // Right clicks skip the base handler, so they neither select nor start an edit.
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QTreeWidget::mousePressEvent(event);
}

void TFolderTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QTreeWidget::mouseReleaseEvent(event);
}

// The drop target is the node under the mouse; what a drop does is the receiver's choice.
void TFolderTree::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TFolderTree::dragMoveEvent(QDragMoveEvent *event)
{
    // Starts ignored: only a receiver of OnDragOver that accepts the event allows the drop.
    event->ignore();
    QTreeWidgetItem *node = itemAt(event->position().toPoint());
    emit OnDragOver(event, node);
    // The node a drop would go to is framed, so the user sees where the files will land.
    ShowDropTarget(event->isAccepted() ? node : nullptr);
}

void TFolderTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    ShowDropTarget(nullptr);
    QTreeWidget::dragLeaveEvent(event);
}

void TFolderTree::dropEvent(QDropEvent *event)
{
    ShowDropTarget(nullptr);
    event->ignore();
    emit OnDragDrop(event, itemAt(event->position().toPoint()));
}

void TFolderTree::ShowDropTarget(QTreeWidgetItem *node)
{
    const QPersistentModelIndex target(node ? indexFromItem(node) : QModelIndex());
    // An unchanged target needs no repaint. A persistent index turns invalid when its node is
    // deleted by a re-read.
    if (target == FDropTarget)
        return;
    FDropTarget = target;
    viewport()->update();
}

void TFolderTree::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (!FDropTarget.isValid())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Inset by one pixel, so the 2-pixel pen stays within the row.
    painter.drawRect(visualRect(FDropTarget).adjusted(1, 1, -1, -1));
}

bool TFolderTree::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !FToolTips)
        return QTreeWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int needed = itemDelegate()->sizeHint(option, index).width();
    // The tip appears only when the label is cut off. For example, a label needing 150 in a cell
    // 120 wide gets a tip, and so does one needing 100 from left 300 in a viewport 350 wide.
    // Everything else gets the default tooltip handling.
    if (!index.isValid() || (needed <= cell.width() && cell.left() + needed <= viewport()->width()))
        return QTreeWidget::viewportEvent(event);
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), cell);
    return true;
}
