#include "FileCommands.h"

#include "DeleteFilesJob.h"
#include "FileListCommands.h"
#include "FileListPane.h"
#include "dialogs/FileProgressDialog.h"
#include "platform/FileNames.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <unordered_set>

namespace {

QAction *NewAction(QObject *parent, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The buttons of the delete question, in the order shown; All only for more than one row.
enum DeleteAnswer { daYes, daNo, daCancel, daAll };

} // namespace

TFileCommands::TFileCommands(QWidget &window, TFileListPane &files, TFileListCommands &listCommands,
                             TFolderTree &tree)
    : QObject(&window), m_window(window), m_files(files), m_listCommands(listCommands), m_tree(tree)
{
    setObjectName("FileCommands");
    Delete1 = NewAction(this, "Delete1", "Delete File");
    Delete1->setShortcut(Qt::Key_Delete);
    connect(Delete1, &QAction::triggered, this, &TFileCommands::Delete1Click);

    MoveorCopy1 = new QMenu("Move or Copy", &window);
    MoveorCopy1->setObjectName("MoveorCopy1");
    FileCopyMove1 = NewAction(this, "FileCopyMove1", "Copy files...");
    FileMove1 = NewAction(this, "FileMove1", "Move files...");
    int tag = 0;
    for (QAction *item : {FileCopyMove1, FileMove1}) {
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { FileMove1Click(tag); });
        MoveorCopy1->addAction(item);
        ++tag;
    }

    connect(&tree, &TFolderTree::OnDragOver, this, &TFileCommands::FolderTree1DragOver);
    connect(&tree, &TFolderTree::OnDragDrop, this, &TFileCommands::FolderTree1DragDrop);
    m_listViewport = files.View().viewport();
    m_listViewport->installEventFilter(this);
}

void TFileCommands::Delete1Click()
{
    // The records, not the row numbers: a find run by clipboard observation while a question
    // is open may reorder the rows.
    const TFileListPane::RecordsHold hold(m_files);
    const std::vector<TFileRec *> recs = m_files.SelectedRecs();
    QStringList buttons = {"&Yes", "&No", "Cancel"};
    if (recs.size() > 1)
        buttons << "&All";
    std::vector<const TFileRec *> deleted;
    for (size_t i = 0; i < recs.size(); ++i) {
        const std::string path = recs[i]->FullPath();
        const int answer = Prompt::Choose(&m_window, QMessageBox::Warning,
                                          ToDisplay("Do you delete this file?\r\n" + path), buttons,
                                          daYes, daCancel);
        if (answer == daCancel)
            break;
        if (answer == daNo)
            continue;
        if (answer == daAll) {
            // The rest is disk work only: off the window's thread, with progress and cancel.
            std::vector<std::string> paths;
            for (size_t rest = i; rest < recs.size(); ++rest)
                paths.push_back(recs[rest]->FullPath());
            const size_t handled = DeleteFilesWithProgress(&m_window, paths);
            deleted.insert(deleted.end(), recs.begin() + std::ptrdiff_t(i),
                           recs.begin() + std::ptrdiff_t(i + handled));
            break;
        }
        // A failure is not reported: the row goes all the same, and the file (or a folder,
        // which is never deleted here) stays on disk.
        FileNames::DeleteFile(path);
        deleted.push_back(recs[i]);
    }
    m_files.RemoveRecs(deleted);
}

void TFileCommands::FileMove1Click(int tag)
{
    const std::optional<QString> folder =
        Prompt::ChooseFolder(&m_window, "Destination...", ToDisplay(m_tree.CurrentFolder()));
    if (!folder)
        return;
    std::string destFolder = ToBytes(*folder);
    if (!destFolder.ends_with('/'))
        destFolder += '/';
    FileOperation(tag, destFolder);
}

void TFileCommands::FileOperation(int operation, const std::string &destFolder)
{
    if (destFolder.empty())
        return;
    std::vector<std::string> sources;
    for (const TFileRec *rec : m_files.SelectedRecs())
        sources.push_back(rec->FullPath());
    const FileOpKind kind = FileOpCodes[size_t(operation)];
    const FileOpResult result = RunFileOperation(&m_window, kind, std::move(sources), destFolder);
    // A refused operation touched nothing; after a cancelled or failed move some files may
    // have gone, so the view follows the disk then too.
    if (kind != FileOpKind::Move || !result.refusal.empty())
        return;
    if (m_files.Tag() == TFileListPane::srcFolderList)
        m_listCommands.Rescan();
    else
        m_files.RemoveGone();
}

bool TFileCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: events also come while the window is being destroyed.
    if (watched != m_listViewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        m_pressedOnRow.reset();
        m_dragged = false;
        if (mouse->button() == Qt::LeftButton && m_files.View().indexAt(at).isValid())
            m_pressedOnRow = at;
        return false;
    }
    case QEvent::MouseMove: {
        // The rest of a drag's press is the drag's: the view must not select the rows passed
        // over, as it would without a drag.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragged && (mouse->buttons() & Qt::LeftButton))
            return true;
        m_dragged = false; // the drag took the release itself
        if (!m_pressedOnRow || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - *m_pressedOnRow).manhattanLength() <
                QApplication::startDragDistance() ||
            !m_files.View().selectionModel()->hasSelection())
            return false;
        m_pressedOnRow.reset();
        m_dragged = true;
        ListView1StartDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_dragged;
        m_pressedOnRow.reset();
        m_dragged = false;
        return dragged;
    }
    default:
        return false;
    }
}

void TFileCommands::ListView1StartDrag()
{
    // The drag deletes itself when it ends; no drag image, the cursor alone shows it.
    auto *drag = new QDrag(&m_files.View());
    drag->setMimeData(new TDragListItem(&m_files.View()));
    drag->exec(Qt::MoveAction);
}

void TFileCommands::FolderTree1DragOver(QDragMoveEvent *event, QTreeWidgetItem *node)
{
    if (!node)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TFileCommands::FolderTree1DragDrop(QDropEvent *event, QTreeWidgetItem *node)
{
    const auto *item = qobject_cast<const TDragListItem *>(event->mimeData());
    if (!node || !item || item->FSourceControl != &m_files.View())
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The move, with its progress window and questions, waits until the drag has let go of
    // the mouse.
    QMetaObject::invokeMethod(
        this, [this, destFolder = m_tree.NodePath(node)] { FileOperation(1, destFolder); },
        Qt::QueuedConnection);
}
