/*
 * Lays out the file-list popup menu from the actions of the command units, using one fixed table
 * of groups. A group gets its named separator only when it adds an item and the menu already holds
 * one. After the layout, the items' shortcuts are bound to the view, and the find unit adjusts
 * enabled states before each opening. The menu opens where the view requests its context menu.
 */
#include "app/commands/FileListMenu.h"

#include "app/commands/FileCommands.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FindCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/commands/MenuActions.h"
#include "app/commands/RenameCommands.h"
#include "app/commands/ToolCommands.h"
#include "app/commands/UndoCommands.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/PreviewPane.h"

#include <QAction>
#include <QMenu>
#include <vector>

namespace {

// Items of the menu that belong together, shown after a separator of the given name.
struct TMenuGroup
{
    const char *separator;
    std::vector<QAction *> items;
};

// A submenu enters the menu through its menu action. A null submenu gives null, which the layout
// loop skips.
QAction *ItemOf(const QMenu *submenu)
{
    return submenu ? submenu->menuAction() : nullptr;
}

} // namespace

QMenu *BuildFileListMenu(TFileListPane &pane, const TFileListMenuUnits &units)
{
    TFileListView &view = pane.View();
    QMenu *menu = new QMenu(&view);
    menu->setObjectName("PopupMenu1");
    menu->setToolTipsVisible(true); // a greyed item's tooltip says why
    const TFileListCommands &fileList = units.fileList;
    const TFindCommands &find = units.find;

    // Each command unit puts its items into its group here. The special-tools item that
    // would follow "Add FolderList" is not built.
    const TMenuGroup groups[] = {
        {"", {units.undo.Undo1}},
        {"N_Undo", {units.folderList.N_AddList}},
        {"N16", {ItemOf(find.Select1)}},
        {"N25", {find.Find1, find.FindSelect1}},
        {"N17", {units.tools.Open2, units.tools.Open1}},
        {"N20", {ItemOf(units.files.MoveorCopy1)}},
        {"N24", {fileList.Refreash1}},
        {"N1", {ItemOf(fileList.DispFilter1), ItemOf(fileList.SelectCopies1)}},
        {"N3", {units.files.Delete1, units.files.DeleteForGood1}},
        {"N7", {units.rename.N_Rename, ItemOf(units.rename.Prefix1)}},
        {"N9", {ItemOf(units.tools.Tools1)}},
        {"N5", {ItemOf(find.CopyFileList1)}},
        {"N_View", {units.preview.Preview1}},
    };
    for (const TMenuGroup &group : groups) {
        // separated starts true only for an empty menu, so the first group gets no leading
        // separator. It turns true at the first present item, so a group whose items are all null
        // adds no separator.
        bool separated = menu->actions().isEmpty();
        for (QAction *item : group.items) {
            if (!item)
                continue;
            if (!separated)
                menu->addSeparator()->setObjectName(QString::fromLatin1(group.separator));
            separated = true;
            menu->addAction(item);
        }
    }

    BindShortcutsToView(*menu, view);
    QObject::connect(menu, &QMenu::aboutToShow, &units.find,
                     [&find = units.find, menu] { find.PopupMenu3Popup(*menu); });
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &view, &QWidget::customContextMenuRequested, menu,
        [&view, menu](const QPoint &at) { menu->popup(view.viewport()->mapToGlobal(at)); });
    return menu;
}
