/*
 * Builds the window's menu bar out of actions the command units already own, so each item is the
 * same QAction that their popups and tool bars show. AddMenu names each menu and turns its
 * tooltips on; AddItems places actions in order with a null entry as a separator; context menus
 * are hung in as submenus through AsSubmenu. The View › Menu Bar action is made here, added to the
 * window and returned so the caller keeps it, and its toggle writes InitParam.MenuBarShown. Before
 * File or Edit opens, the file-list popup's enabling rule runs so their shared items match the
 * selection.
 */
#include "app/MainMenu.h"

#include "app/commands/FileCommands.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FindCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/commands/RenameCommands.h"
#include "app/commands/ToolCommands.h"
#include "app/commands/TreeCommands.h"
#include "app/commands/UndoCommands.h"
#include "app/panes/PreviewPane.h"
#include "dialogs/AboutBox.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <initializer_list>

namespace {

// The context of the menu bar's own texts.
struct MainMenu
{
    // Gives MainMenu::tr, so the menu texts are translated under the MainMenu context.
    Q_DECLARE_TR_FUNCTIONS(MainMenu)
};

QMenu *AddMenu(QMenuBar &bar, const char *name, const QString &title)
{
    QMenu *menu = bar.addMenu(title);
    // The object name is how tests reach the menu, for example "FileMenu1".
    menu->setObjectName(QString::fromLatin1(name));
    menu->setToolTipsVisible(true); // a greyed item's tooltip says why
    return menu;
}

// Adds the items, a null one standing for a separator.
void AddItems(QMenu &menu, std::initializer_list<QAction *> items)
{
    // A null entry adds a separator, so {a, nullptr, b} gives a, separator, b.
    for (QAction *item : items) {
        if (item)
            menu.addAction(item);
        else
            menu.addSeparator();
    }
}

// A context menu, which has no title of its own, as a submenu.
QAction *AsSubmenu(QMenu &popup, const QString &title)
{
    // The title labels only the menuAction the bar shows; the popup stays the same QMenu used as a
    // context menu.
    popup.setTitle(title);
    return popup.menuAction();
}

void ShowAbout(QWidget &window, const TAboutDialog &about)
{
    // %1 is the application name, %2 FileVersion and %3 FileDescription; QMessageBox::Ok is passed
    // in all three button positions.
    Prompt::Message(
        &window, QMessageBox::Information,
        MainMenu::tr("%1 %2\n%3\n\nFree software under the GNU General Public "
                     "License, version 3 or later.")
            .arg(QApplication::applicationName(), about.FileVersion, about.FileDescription),
        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// Returns menuBar1 for the window to keep as its MenuBar1.
QAction *BuildMainMenu(QMainWindow &window, const TMainMenuItems &items)
{
    const TFileListMenuUnits &units = items.fileList;
    QMenuBar &bar = *window.menuBar();
    bar.setObjectName("MainMenu1");

    // The shortcuts are set on the shared actions, so they hold wherever else CloseBtn and
    // SetupBtn are placed.
    items.exit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    items.setup.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));

    QMenu *file = AddMenu(bar, "FileMenu1", MainMenu::tr("&File"));
    AddItems(*file,
             {units.tools.Open2, units.tools.Open1, nullptr, units.files.MoveorCopy1->menuAction(),
              units.files.Delete1, units.files.DeleteForGood1, units.rename.N_Rename,
              units.rename.Prefix1->menuAction(), nullptr, units.folderList.N_AddList,
              AsSubmenu(*items.folderList.PopupMenu2, MainMenu::tr("Folder List")),
              AsSubmenu(*items.tree.TreePopup, MainMenu::tr("Folder Tree")), nullptr,
              units.find.CopyFileList1->menuAction(), nullptr, &items.exit});

    QMenu *edit = AddMenu(bar, "EditMenu1", MainMenu::tr("&Edit"));
    AddItems(*edit, {units.undo.Undo1, nullptr, units.find.Select1->menuAction(), units.find.Find1,
                     units.find.FindSelect1});

    QMenu *view = AddMenu(bar, "ViewMenu1", MainMenu::tr("&View"));
    // The window is the parent and owns the action.
    auto *menuBar1 = new QAction(MainMenu::tr("Menu Bar"), &window);
    menuBar1->setObjectName("MenuBar1");
    menuBar1->setCheckable(true);
    // Checked before the toggle is connected, so building the menu neither writes the setting nor
    // touches the bar.
    menuBar1->setChecked(true);
    menuBar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Added to the window too, so its shortcut brings a hidden bar back.
    window.addAction(menuBar1);
    // The bar is the connection's context, so the lambda's reference to it is never used after the
    // bar is destroyed; each toggle stores the new state in the setting.
    QObject::connect(menuBar1, &QAction::toggled, &bar, [&bar](bool shown) {
        bar.setVisible(shown);
        InitParam.MenuBarShown = shown;
    });
    AddItems(*view, {units.fileList.Refreash1, units.preview.Preview1, nullptr, menuBar1});

    QMenu *filter = AddMenu(bar, "FilterMenu1", MainMenu::tr("F&ilter"));
    // The filter menu's own actions go straight into Filter rather than as a nested submenu.
    filter->addActions(units.fileList.DispFilter1->actions());
    AddItems(*filter, {nullptr, units.fileList.SelectCopies1->menuAction()});

    QMenu *tools = AddMenu(bar, "ToolsMenu1", MainMenu::tr("&Tools"));
    tools->addActions(items.tools);
    AddItems(*tools, {nullptr, &items.setup});

    QMenu *help = AddMenu(bar, "HelpMenu1", MainMenu::tr("&Help"));
    QAction *about = help->addAction(MainMenu::tr("About Pelmora"));
    about->setObjectName("About1");
    // The lambda holds items.about by reference, so that dialog must outlive the window.
    QObject::connect(about, &QAction::triggered, &window,
                     [&window, &info = items.about] { ShowAbout(window, info); });

    // The file-list items follow the selection as they do in its popup.
    for (QMenu *menu : {file, edit}) {
        // Both menus hold the popup's actions, so running the popup's enabling rule on it also
        // enables or greys those items here before the menu shows.
        QObject::connect(
            menu, &QMenu::aboutToShow, &units.find,
            [&find = units.find, &popup = items.fileListPopup] { find.PopupMenu3Popup(popup); });
    }
    return menuBar1;
}
