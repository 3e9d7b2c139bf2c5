#include "FileCommands.h"

#include "FileListView.h"
#include "Main.h"
#include "dialogs/FileProgressDialog.h"
#include "platform/BusyCursor.h"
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

TFileCommands::TFileCommands(TForm1 &form) : QObject(&form), m_form(form)
{
    Delete1 = NewAction(this, "Delete1", "Delete File");
    Delete1->setShortcut(Qt::Key_Delete);
    connect(Delete1, &QAction::triggered, this, &TFileCommands::Delete1Click);

    MoveorCopy1 = new QMenu("Move or Copy", &form);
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

    connect(form.FolderTree1, &TFolderTree::OnDragOver, this, &TFileCommands::FolderTree1DragOver);
    connect(form.FolderTree1, &TFolderTree::OnDragDrop, this, &TFileCommands::FolderTree1DragDrop);
    m_listViewport = form.ListView1->viewport();
    m_listViewport->installEventFilter(this);
}

std::vector<const TFileRec *> TFileCommands::SelectedRecs() const
{
    const TFileListModel &model = *m_form.FileListView->Model();
    std::vector<const TFileRec *> recs;
    for (int row : TFileListModel::RowsOf(m_form.ListView1->selectionModel()->selection()))
        recs.push_back(model.RecAt(row));
    return recs;
}

void TFileCommands::RemoveFromView(const std::vector<const TFileRec *> &recs)
{
    TFileListModel &model = *m_form.FileListView->Model();
    const std::unordered_set<const TFileRec *> doomed(recs.begin(), recs.end());
    std::vector<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (doomed.contains(model.RecAt(row)))
            rows.push_back(row);
    }
    // The view lets go of the records before they are freed.
    model.RemoveRows(rows);
    RemoveRecs(*m_form.FFileLists, recs);
    m_form.FileListView->ListView1Click();
}

void TFileCommands::Delete1Click()
{
    // The records, not the row numbers: a find run by clipboard observation while a question
    // is open may reorder the rows.
    const std::vector<const TFileRec *> recs = SelectedRecs();
    QStringList buttons = {"&Yes", "&No", "Cancel"};
    if (recs.size() > 1)
        buttons << "&All";
    std::vector<const TFileRec *> deleted;
    bool all = false;
    std::optional<TBusyCursor> busy; // after All only disk work is left
    for (const TFileRec *rec : recs) {
        const std::string path = rec->FullPath();
        if (!all) {
            const int answer = Prompt::Choose(&m_form, QMessageBox::Warning,
                                              ToDisplay("Do you delete this file?\r\n" + path),
                                              buttons, daYes, daCancel);
            if (answer == daCancel)
                break;
            if (answer == daNo)
                continue;
            if (answer == daAll) {
                all = true;
                busy.emplace();
            }
        }
        // A failure is not reported: the row goes all the same, and the file (or a folder,
        // which is never deleted here) stays on disk.
        FileNames::DeleteFile(path);
        deleted.push_back(rec);
    }
    RemoveFromView(deleted);
}

void TFileCommands::FileMove1Click(int tag)
{
    const std::optional<QString> folder = Prompt::ChooseFolder(
        &m_form, "Destination...", ToDisplay(m_form.FolderTree1->CurrentFolder()));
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
    for (const TFileRec *rec : SelectedRecs())
        sources.push_back(rec->FullPath());
    const FileOpKind kind = FileOpCodes[size_t(operation)];
    const FileOpResult result = RunFileOperation(&m_form, kind, std::move(sources), destFolder);
    // A refused operation touched nothing; after a cancelled or failed move some files may
    // have gone, so the view follows the disk then too.
    if (kind != FileOpKind::Move || !result.refusal.empty())
        return;
    if (m_form.FileListView->Tag() == TFileListView::srcFolderList) {
        m_form.FileListView->Rescan();
        return;
    }
    const TBusyCursor busy;
    TFileListModel &model = *m_form.FileListView->Model();
    // Every row is checked as DropIfGone does, but the records go in one pass: removing
    // them one by one would cost a pass over the whole list each.
    std::vector<int> gone;
    std::vector<const TFileRec *> goneRecs;
    for (int row = 0; row < model.rowCount(); ++row) {
        const TFileRec *rec = model.RecAt(row);
        if (rec && !StillExists(*rec)) {
            gone.push_back(row);
            goneRecs.push_back(rec);
        }
    }
    model.RemoveRows(gone);
    RemoveRecs(*m_form.FFileLists, goneRecs);
    m_form.FileListView->ListView1Click();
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
        if (mouse->button() == Qt::LeftButton && m_form.ListView1->indexAt(at).isValid())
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
            !m_form.ListView1->selectionModel()->hasSelection())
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
    auto *drag = new QDrag(m_form.ListView1);
    drag->setMimeData(new TDragListItem(m_form.ListView1));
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
    if (!node || !item || item->FSourceControl != m_form.ListView1)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The move, with its progress window and questions, waits until the drag has let go of
    // the mouse.
    QMetaObject::invokeMethod(
        this,
        [this, destFolder = m_form.FolderTree1->NodePath(node)] { FileOperation(1, destFolder); },
        Qt::QueuedConnection);
}
