/*
 * Connects the folder-list pane's popup menu, its double click and the file list's "Add
 * FolderList" action to edits of the folder lists held in memory. The constructor builds
 * PopupMenu2 item by item through AddItem and ties its shortcuts to the folder tree widget. Each
 * handler reads the selection from TFolderListPane, then changes TFolderLists and the view
 * together, or hands the work on: scans to TFileListPane, folder selection to TFolderTree.
 * PopupMenu2Popup sets the items' enabled state when the menu opens, and the double click goes
 * through Property1 so that it obeys that same state.
 */
#include "app/commands/FolderListCommands.h"

#include "app/commands/MenuActions.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/FolderListPane.h"
#include "dialogs/FolderProp.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>

// BuildPopupMenu2 runs before the double-click connection, so Property1 already exists when
// FolderListDblClick triggers it; N_AddList goes into no menu here and is owned by this object.
TFolderListCommands::TFolderListCommands(QWidget &window, TFolderListPane &folders,
                                         TFileListPane &files, TFolderTree &tree)
    : QObject(&window), m_window(window), m_folders(folders), m_files(files), m_tree(tree)
{
    setObjectName("FolderListCommands");
    BuildPopupMenu2();

    N_AddList = new QAction(tr("Add FolderList"), this);
    N_AddList->setObjectName("N_AddList");
    connect(N_AddList, &QAction::triggered, this, &TFolderListCommands::N11Click);

    connect(&folders.View(), &QTreeWidget::itemDoubleClicked, this,
            &TFolderListCommands::FolderListDblClick);
}

// Appends to PopupMenu2, so the menu must exist first; the order of calls is the order of the
// items in the menu.
QAction *TFolderListCommands::AddItem(const char *name, const QString &caption,
                                      const QList<QKeySequence> &keys,
                                      void (TFolderListCommands::*handler)())
{
    QAction *action = PopupMenu2->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TFolderListCommands::BuildPopupMenu2()
{
    QTreeWidget *list = &m_folders.View();
    // Parented to the list view, so the menu is deleted together with the view.
    PopupMenu2 = new QMenu(list);
    PopupMenu2->setObjectName("PopupMenu2");

    SyncFolderTree1 =
        AddItem("SyncFolderTree1", tr("Sync View"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
                &TFolderListCommands::SyncFolderTree1Click);
    Scan2 =
        AddItem("Scan2", tr("Scan"), {QKeySequence(Qt::Key_F8)}, &TFolderListCommands::Scan2Click);
    PopupMenu2->addSeparator()->setObjectName("N10");
    N13 = AddItem("N13", tr("Select All"), {QKeySequence(Qt::CTRL | Qt::Key_A)},
                  &TFolderListCommands::N13Click);
    PopupMenu2->addSeparator()->setObjectName("N14");
    Delete2 = AddItem("Delete2", tr("Delete in List"), {QKeySequence(Qt::Key_Delete)},
                      &TFolderListCommands::Delete2Click);
    N19 = AddItem("N19", tr("Clear List"), {QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                  &TFolderListCommands::N19Click);
    PopupMenu2->addSeparator()->setObjectName("N12");
    // Return is the main Enter key, Enter the keypad's.
    Property1 = AddItem("Property1", tr("Property"),
                        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                        &TFolderListCommands::Property1Click);

    connect(PopupMenu2, &QMenu::aboutToShow, this, &TFolderListCommands::PopupMenu2Popup);
    // Runs after every item is added, because it binds only the actions the menu holds at the time
    // of the call.
    BindShortcutsToView(*PopupMenu2, *list);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport and not from the list itself.
    connect(list, &QWidget::customContextMenuRequested, PopupMenu2,
            [this, list](QPoint at) { PopupMenu2->popup(list->viewport()->mapToGlobal(at)); });
}

void TFolderListCommands::AddFolderToList(const std::string &path)
{
    TFolderLists &folders = m_folders.Folders();
    // AddFolder returns the index of the new or matching entry; the dialog's result is ignored and
    // the list is rebuilt in either case.
    const int index =
        folders.AddFolder(path, InitParam.SubFolder, InitParam.RoundSize, InitParam.ExtList);
    EditFolderProperty(*folders.Get(index));
    m_folders.ShowFolderList();
}

bool TFolderListCommands::EditFolderProperty(TFolderRec &rec)
{
    const TFileListView &view = m_files.View();
    // The dialog opens at the file list's content corner, converted to screen coordinates.
    const QPoint clientTopLeft = view.mapToGlobal(view.contentsRect().topLeft());
    return TPropForm::Execute(&m_window, clientTopLeft, rec, InitParam.ExtHistory);
}

void TFolderListCommands::PopupMenu2Popup()
{
    // No selected entry leaves all three items disabled; the other items stay enabled at all
    // times.
    const bool selected = m_folders.SelectedEntry() != nullptr;
    Delete2->setEnabled(selected);
    Property1->setEnabled(selected);
    Scan2->setEnabled(selected);
}

void TFolderListCommands::Scan2Click()
{
    // The records are copied out of the pane and then moved into the scan.
    std::vector<TFolderRec> entries = m_folders.SelectedEntries();
    if (!entries.empty())
        m_files.ScanEntries(std::move(entries));
}

void TFolderListCommands::SyncFolderTree1Click()
{
    const TFolderRec *rec = TFolderListPane::FolderRecOf(m_folders.SelectedEntry());
    if (!rec)
        return;
    // Path may hold several folders joined by commas, and only the first is used: "a/,b/" gives
    // "a/". When there is no comma, find returns npos and substr keeps the whole path.
    const std::string firstFolder = rec->Path.substr(0, rec->Path.find(','));
    // An empty path would name no folder; the tree must not move for it.
    if (!firstFolder.empty())
        m_tree.SelectFolder(firstFolder);
}

void TFolderListCommands::N13Click()
{
    QTreeWidget *list = &m_folders.View();
    TFileListView *files = &m_files.View();
    // Both views stop repainting while each item is selected one at a time; the summary is
    // refreshed once at the end, before painting resumes.
    list->setUpdatesEnabled(false);
    files->setUpdatesEnabled(false);
    // One entry at a time: each newly selected entry scans the selection, as a click does.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(true);
    m_files.RefreshSelectionSummary();
    files->setUpdatesEnabled(true);
    list->setUpdatesEnabled(true);
}

void TFolderListCommands::Delete2Click()
{
    QTreeWidgetItem *item = m_folders.SelectedEntry();
    if (!item)
        return;
    // The record pointer is taken before the item is deleted, and the record is removed from the
    // lists only after that.
    const TFolderRec *rec = TFolderListPane::FolderRecOf(item);
    // The item goes first, so no view signal can meet a freed record.
    delete item;
    m_folders.Folders().Remove(rec);
}

void TFolderListCommands::N19Click()
{
    // The view is cleared before the records, in the same order Delete2Click uses.
    m_folders.View().clear();
    m_folders.Folders().Clear();
}

void TFolderListCommands::Property1Click()
{
    QTreeWidgetItem *item = m_folders.SelectedEntry();
    TFolderRec *rec = TFolderListPane::FolderRecOf(item);
    // The row is redrawn from the record only when the dialog closed with OK.
    if (rec && EditFolderProperty(*rec))
        m_folders.SetFolderItem(item, rec);
}

void TFolderListCommands::FolderListDblClick()
{
    // Runs Property only while its item is enabled.
    Property1->trigger();
}

void TFolderListCommands::N11Click()
{
    // The folder path is built as the record's folder plus its name plus "/": folder "/media/"
    // with name "clips" gives "/media/clips/". Nothing happens when no row is selected.
    if (const TFileRec *rec = m_files.FirstSelectedRec())
        AddFolderToList(*rec->Folder + rec->Name + "/");
}
