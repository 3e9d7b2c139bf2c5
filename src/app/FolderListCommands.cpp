/*
 * Builds the folder list's popup menu and runs its commands on the form's FolderList widget and
 * FFolderLists entries. Each menu item is an action made by AddItem. Before the menu shows,
 * PopupMenu2Popup enables Delete and Property only while an entry is selected, and a double-click
 * goes through Property1's trigger, so it obeys the same state. N11Click adds a folder taken from
 * the file list's selection, opens the property dialog on the new entry and rebuilds the list's
 * rows.
 */
#include "FolderListCommands.h"

#include "FileListView.h"
#include "Main.h"
#include "PopupMenu1.h"
#include "dialogs/FolderProp.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

TFolderListCommands::TFolderListCommands(TForm1 &form) : QObject(&form), m_form(form)
{
    BuildPopupMenu2();

    // Not placed in PopupMenu2; it acts on the file list's selection, through N11Click.
    N_AddList = new QAction("Add FolderList", this);
    N_AddList->setObjectName("N_AddList");
    connect(N_AddList, &QAction::triggered, this, &TFolderListCommands::N11Click);

    connect(form.FolderList, &QTreeWidget::itemDoubleClicked, this,
            &TFolderListCommands::FolderListDblClick);
}

// Appends caption to PopupMenu2, names the action, sets every shortcut in keys and connects it to
// handler on this object; PopupMenu2 must already exist.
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
    QTreeWidget *list = m_form.FolderList;
    PopupMenu2 = new QMenu(list);
    PopupMenu2->setObjectName("PopupMenu2");

    SyncFolderTree1 = AddItem("SyncFolderTree1", "Sync View", {QKeySequence(Qt::CTRL | Qt::Key_F)},
                              &TFolderListCommands::SyncFolderTree1Click);
    PopupMenu2->addSeparator()->setObjectName("N10");
    N13 = AddItem("N13", "Select All", {QKeySequence(Qt::CTRL | Qt::Key_A)},
                  &TFolderListCommands::N13Click);
    PopupMenu2->addSeparator()->setObjectName("N14");
    Delete2 = AddItem("Delete2", "Delete in List", {QKeySequence(Qt::Key_Delete)},
                      &TFolderListCommands::Delete2Click);
    N19 = AddItem("N19", "Clear List", {QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                  &TFolderListCommands::N19Click);
    PopupMenu2->addSeparator()->setObjectName("N12");
    // Return is the main Enter key, Enter the keypad's.
    Property1 = AddItem("Property1", "Property",
                        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                        &TFolderListCommands::Property1Click);

    connect(PopupMenu2, &QMenu::aboutToShow, this, &TFolderListCommands::PopupMenu2Popup);
    BindShortcutsToView(*PopupMenu2, *list);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not from the list.
    connect(list, &QWidget::customContextMenuRequested, PopupMenu2,
            [this, list](QPoint at) { PopupMenu2->popup(list->viewport()->mapToGlobal(at)); });
}

// Scans the top-level items in list order; with several selected, only the first is returned.
QTreeWidgetItem *TFolderListCommands::SelectedEntry() const
{
    const QTreeWidget *list = m_form.FolderList;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    }
    return nullptr;
}

void TFolderListCommands::AddFolderToList(const std::string &path)
{
    TFolderLists &folders = *m_form.FFolderLists;
    // The new entry takes the current settings' subfolder, round size and extension list; the
    // returned index locates it for the dialog.
    const int index =
        folders.AddFolder(path, InitParam.SubFolder, InitParam.RoundSize, InitParam.ExtList);
    // The dialog's answer is not used here: the entry is kept either way, and the rows are then
    // rebuilt.
    EditFolderProperty(*folders.Get(index));
    m_form.ShowFolderList();
}

bool TFolderListCommands::EditFolderProperty(TFolderRec &rec)
{
    const QTreeView *view = m_form.ListView1;
    // The dialog opens at the top-left of the file list's content area, in screen coordinates.
    const QPoint clientTopLeft = view->mapToGlobal(view->contentsRect().topLeft());
    return TPropForm::Execute(&m_form, clientTopLeft, rec, InitParam.ExtHistory);
}

void TFolderListCommands::PopupMenu2Popup()
{
    const bool selected = SelectedEntry() != nullptr;
    Delete2->setEnabled(selected);
    Property1->setEnabled(selected);
}

void TFolderListCommands::SyncFolderTree1Click()
{
    const TFolderRec *rec = TForm1::FolderRecOf(SelectedEntry());
    if (!rec)
        return;
    // Path may name several folders separated by commas; the tree goes to the first. For "/a/,/b/"
    // find gives 3 and the result is "/a/"; with no comma find gives npos and substr takes the
    // whole path.
    const std::string firstFolder = rec->Path.substr(0, rec->Path.find(','));
    // An empty path would name no folder; the tree must not move for it.
    if (!firstFolder.empty())
        m_form.FolderTree1->SelectFolder(firstFolder);
}

void TFolderListCommands::N13Click()
{
    QTreeWidget *list = m_form.FolderList;
    QTreeView *files = m_form.ListView1;
    // Both views stop repainting while every entry is selected and the file list is refreshed, and
    // paint once at the end.
    list->setUpdatesEnabled(false);
    files->setUpdatesEnabled(false);
    // One entry at a time: each newly selected entry scans the selection, as a click does.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(true);
    m_form.FileListView->ListView1Click();
    files->setUpdatesEnabled(true);
    list->setUpdatesEnabled(true);
}

void TFolderListCommands::Delete2Click()
{
    QTreeWidgetItem *item = SelectedEntry();
    if (!item)
        return;
    // The record pointer lives in the item's data, so it is read before the item is deleted.
    const TFolderRec *rec = TForm1::FolderRecOf(item);
    // The item goes first, so no view signal can meet a freed record.
    delete item;
    m_form.FFolderLists->Remove(rec);
}

void TFolderListCommands::N19Click()
{
    // The rows go before the entries, as in Delete2Click, so no row is left pointing at a freed
    // entry.
    m_form.FolderList->clear();
    m_form.FFolderLists->Clear();
}

void TFolderListCommands::Property1Click()
{
    QTreeWidgetItem *item = SelectedEntry();
    // FolderRecOf gives nullptr for a null item, so with nothing selected the command does
    // nothing.
    TFolderRec *rec = TForm1::FolderRecOf(item);
    if (rec && EditFolderProperty(*rec))
        m_form.SetFolderItem(item, rec);
}

void TFolderListCommands::FolderListDblClick()
{
    // Runs Property only while its item is enabled.
    Property1->trigger();
}

void TFolderListCommands::N11Click()
{
    // The selected rows may come in any order; the topmost one is picked below.
    const QModelIndexList rows = m_form.ListView1->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const auto first = std::min_element(rows.begin(), rows.end(),
                                        [](auto &a, auto &b) { return a.row() < b.row(); });
    // The row is taken as a folder: its folder and name with a slash appended, e.g. "/data/" and
    // "clips" give "/data/clips/". Nothing is added when RecAt finds no record.
    if (const TFileRec *rec = m_form.FileListView->Model()->RecAt(first->row()))
        AddFolderToList(*rec->Folder + rec->Name + "/");
}
