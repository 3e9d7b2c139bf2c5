#include "app/commands/FileCommands.h"

#include "app/commands/FileListCommands.h"
#include "app/commands/StatusMessage.h"
#include "app/commands/UndoCommands.h"
#include "app/filelist/FileListPane.h"
#include "app/jobs/BackgroundWork.h"
#include "app/jobs/DeleteFilesJob.h"
#include "dialogs/FileProgressDialog.h"
#include "platform/PathParts.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/Trash.h"
#include "platform/UndoRecord.h"
#include "settings/IniParam.h"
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

// Names files with their reasons in one message under the heading.
void ReportFiles(QWidget &window, const QString &heading, const std::vector<DeleteFailure> &files)
{
    if (files.empty())
        return;
    QString text = heading;
    for (const DeleteFailure &file : files)
        text += "\r\n" + ToDisplay(file.path + ": " + file.reason);
    Prompt::Error(&window, text);
}

// Names every file that could not be deleted, with the system's reason, in one message.
void ReportFailures(QWidget &window, const std::vector<DeleteFailure> &failures)
{
    ReportFiles(window, TFileCommands::tr("These files could not be deleted:"), failures);
}

// Names the copies a move left where they were, with the reason, in one message.
void ReportLeft(QWidget &window, const std::vector<DeleteFailure> &left)
{
    ReportFiles(window, TFileCommands::tr("These files were left where they are:"), left);
}

} // namespace

// The result line of a delete.
QString DeletedText(size_t trashed, size_t forGood)
{
    if (forGood == 0)
        return UndoableResult(TFileCommands::tr("%1 moved to the trash.").arg(FilesText(trashed)));
    if (trashed == 0)
        return TFileCommands::tr("%1 deleted for good.").arg(FilesText(forGood));
    return UndoableResult(TFileCommands::tr("%1 moved to the trash, %2 deleted for good.")
                              .arg(FilesText(trashed), FilesText(forGood)));
}

QString DeleteQuestionText(const std::string &path, DeleteWay way, const std::error_code &noTrash,
                           const TCopyChecks &copies, bool byLook)
{
    const QString copiesLine =
        copies.Empty()
            ? QString()
            : (byLook ? TFileCommands::tr("Groups by look: %1 to delete, %2 kept.")
                      : TFileCommands::tr("Groups proven by content: %1 to delete, %2 kept."))
                      .arg(FilesText(copies.CopyCount()), FilesText(copies.KeptCount())) +
                  "\r\n";
    QString where = TFileCommands::tr("It goes to the trash.");
    if (noTrash)
        where = TFileCommands::tr("Its volume has no usable trash (%1): it is deleted for good.")
                    .arg(ToDisplay(noTrash.message()));
    else if (way == DeleteWay::ForGood)
        where = TFileCommands::tr("It is deleted for good.");
    const std::string looksLike = byLook ? copies.KeptPath(path) : std::string();
    const QString alike =
        looksLike.empty()
            ? QString()
            : "\r\n" + TFileCommands::tr("It looks like %1, which stays, but is not the same "
                                         "bytes: only what they show was compared.")
                           .arg(ToDisplay(looksLike));
    return copiesLine + TFileCommands::tr("Do you delete this file?") + "\r\n" + ToDisplay(path) +
           "\r\n" + where + alike;
}

TFileCommands::TFileCommands(QWidget &window, TFileListPane &files, TFileListCommands &listCommands,
                             TFolderTree &tree, TUndoCommands &undo)
    : QObject(&window), m_window(window), m_files(files), m_listCommands(listCommands),
      m_tree(tree), m_undo(undo)
{
    setObjectName("FileCommands");
    Delete1 = NewAction(this, "Delete1", tr("Delete File"));
    Delete1->setShortcut(Qt::Key_Delete);
    connect(Delete1, &QAction::triggered, this, &TFileCommands::Delete1Click);
    DeleteForGood1 = NewAction(this, "DeleteForGood1", tr("Delete for Good"));
    DeleteForGood1->setShortcut(Qt::SHIFT | Qt::Key_Delete);
    connect(DeleteForGood1, &QAction::triggered, this, [this] { DeleteFiles(DeleteWay::ForGood); });

    MoveorCopy1 = new QMenu(tr("Move or Copy"), &window);
    MoveorCopy1->setObjectName("MoveorCopy1");
    FileCopyMove1 = NewAction(this, "FileCopyMove1", tr("Copy files..."));
    FileMove1 = NewAction(this, "FileMove1", tr("Move files..."));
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
    DeleteFiles(InitParam.DeleteToTrash ? DeleteWay::ToTrash : DeleteWay::ForGood);
}

void TFileCommands::DeleteFiles(DeleteWay way)
{
    // One command at a time: the other may hold the records this one would free.
    if (m_files.RecordsHeld() || ModalJobRunning())
        return;
    // The records, not the row numbers: a find run by clipboard observation while a question
    // is open may reorder the rows.
    const TFileListPane::RecordsHold hold(m_files);
    const std::vector<const TFileRec *> recs = m_files.SelectedRecs();
    // Copies of proven groups go only while they and a kept file are as the check found them.
    const TCopyChecks checks = m_files.CopyChecks(recs);
    QStringList buttons = {tr("&Yes"), tr("&No"), tr("Cancel")};
    if (recs.size() > 1)
        buttons << "&All";
    const Trash trash;
    Deletion deletion(trash);
    for (size_t i = 0; i < recs.size(); ++i) {
        const std::string path = recs[i]->FullPath();
        // Asked before anything happens, so the question can say the file goes for good.
        const std::error_code noTrash =
            way == DeleteWay::ToTrash ? trash.CanTrash(path) : std::error_code();
        const DeleteWay fileWay = noTrash ? DeleteWay::ForGood : way;
        const bool byLook = m_files.Model().GroupProof() == TGroupProof::Look;
        const int answer = Prompt::Choose(
            &m_window, QMessageBox::Warning,
            DeleteQuestionText(path, fileWay, noTrash, checks, byLook), buttons, daYes, daCancel);
        if (answer == daCancel)
            break;
        if (answer == daNo)
            continue;
        // Disk work only off the window's thread, with progress and cancel, also for one file
        // (one file on a network or a failing disk can take long). After All, the files not asked
        // about go the way asked for, never silently for good: one whose volume has no usable trash
        // stays, named with the reason at the end.
        std::vector<DeleteItem> items = {{path, fileWay}};
        for (size_t rest = i + 1; answer == daAll && rest < recs.size(); ++rest)
            items.push_back({recs[rest]->FullPath(), way});
        DeleteFilesWithProgress(&m_window, deletion, items, checks);
        if (answer == daAll)
            break;
    }

    const std::unordered_set<std::string> gone(deletion.deleted().begin(),
                                               deletion.deleted().end());
    std::vector<const TFileRec *> deleted;
    for (const TFileRec *rec : recs) {
        if (gone.contains(rec->FullPath()))
            deleted.push_back(rec);
    }
    m_files.RemoveRecs(deleted);
    if (!deleted.empty()) {
        // What went for good cannot come back; what went to the trash can.
        if (deletion.trashed().empty())
            m_undo.Forget();
        else
            m_undo.Record(UndoRecord::ForTrash(deletion.trashed()));
        ShowStatusMessage(m_window, DeletedText(deletion.trashed().size(),
                                                deleted.size() - deletion.trashed().size()));
    }
    ReportFailures(m_window, deletion.failures());
}

void TFileCommands::FileMove1Click(int tag)
{
    const std::optional<QString> folder =
        Prompt::ChooseFolder(&m_window, tr("Destination..."), ToDisplay(m_tree.CurrentFolder()));
    if (!folder)
        return;
    std::string destFolder = ToBytes(*folder);
    if (!destFolder.ends_with('/'))
        destFolder += '/';
    FileOperation(tag, destFolder);
}

void TFileCommands::FileOperation(int operation, const std::string &destFolder)
{
    if (destFolder.empty() || m_files.RecordsHeld() || ModalJobRunning())
        return;
    const FileOpKind kind = FileOpCodes[size_t(operation)];
    const std::vector<const TFileRec *> recs = m_files.SelectedRecs();
    // A move takes copies away as a delete does: each is checked as a delete checks it, at the
    // moment its turn comes.
    const TCopyChecks checks = kind == FileOpKind::Move ? m_files.CopyChecks(recs) : TCopyChecks();
    std::vector<std::string> sources;
    for (const TFileRec *rec : recs)
        sources.push_back(rec->FullPath());
    const FileOpResult result =
        RunFileOperation(&m_window, kind, std::move(sources), destFolder,
                         [&checks](const std::string &source) { return checks.Refusal(source); });
    std::vector<DeleteFailure> refused;
    for (const auto &[path, reason] : result.refused)
        refused.push_back({path, reason});
    ReportLeft(m_window, refused);
    // A refused operation touched nothing; after a cancelled or failed move some files may
    // have gone, so the view follows the disk then too.
    if (!result.refusal.empty())
        return;
    const QString into = ToDisplay(PathParts::WithoutTrailingSlashes(destFolder));
    if (kind == FileOpKind::Copy) {
        // Noting each copy as it is now lists the copied folders: not on the window's thread.
        std::optional<UndoRecord> record;
        RunInBackground(&m_window, tr("Copy files"), tr("Noting the copies for Undo..."),
                        [&] { record = UndoRecord::ForCopy(result, destFolder); });
        m_undo.Record(std::move(*record));
        if (!result.done.empty())
            ShowStatusMessage(
                m_window,
                UndoableResult(tr("%1 copied to %2.").arg(FilesText(result.done.size()), into)));
        return;
    }
    m_undo.Record(UndoRecord::ForMove(result, destFolder));
    if (!result.done.empty())
        ShowStatusMessage(
            m_window,
            UndoableResult(tr("%1 moved to %2.").arg(FilesText(result.done.size()), into)));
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
            m_files.SelectedCount() == 0)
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
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

namespace {

// A drop moves, and with Ctrl held copies, as file managers do.
Qt::DropAction DropActionOf(const QDropEvent &event)
{
    return event.modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

} // namespace

void TFileCommands::FolderTree1DragOver(QDragMoveEvent *event, QTreeWidgetItem *node)
{
    if (!node)
        return;
    event->setDropAction(DropActionOf(*event));
    event->accept();
}

void TFileCommands::FolderTree1DragDrop(QDropEvent *event, QTreeWidgetItem *node)
{
    const auto *item = qobject_cast<const TDragListItem *>(event->mimeData());
    if (!node || !item || item->FSourceControl != &m_files.View())
        return;
    const Qt::DropAction action = DropActionOf(*event);
    event->setDropAction(action);
    event->accept();
    // The move or copy, with its progress window and questions, waits until the drag has let
    // go of the mouse.
    const int operation = action == Qt::CopyAction ? 0 : 1;
    QMetaObject::invokeMethod(
        this,
        [this, operation, destFolder = m_tree.NodePath(node)] {
            FileOperation(operation, destFolder);
        },
        Qt::QueuedConnection);
}
