// The menu bar holds every command with its shortcut (its keys with real key presses:
// MainKeys_test).

#include "FormFixture.h"
#include "app/commands/FileListCommands.h"

#include <QMenuBar>
#include <QToolBar>
#include <set>

namespace {

// Every action of menu and its submenus, separators left out.
void CollectItems(const QMenu &menu, std::set<const QAction *> &items)
{
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu *submenu = action->menu())
            CollectItems(*submenu, items);
        else
            items.insert(action);
    }
}

class MainMenu : public FormTest
{
  protected:
    QMenuBar &Bar() { return Named<QMenuBar>("MainMenu1"); }
    std::set<const QAction *> BarItems()
    {
        std::set<const QAction *> items;
        for (const QAction *action : Bar().actions())
            CollectItems(*action->menu(), items);
        return items;
    }
};

TEST_F(MainMenu, SixMenusShownByDefault)
{
    EXPECT_TRUE(Bar().isVisible());
    QStringList titles;
    for (const QAction *action : Bar().actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "F&ilter", "&Tools", "&Help"}));
}

// Guards against a command only a mouse can reach: whatever the popups and the tool bar
// offer, the menu bar offers too, with the same action (so the same shortcut and state).
TEST_F(MainMenu, HoldsEveryCommandOfThePopupsAndTheToolBar)
{
    std::set<const QAction *> commands;
    for (const char *popup : {"PopupMenu1", "PopupMenu2", "TreePopup"})
        CollectItems(Named<QMenu>(popup), commands);
    // The popup's Tools items stand for the tool bar's tools, which are checked below.
    for (const QAction *item : Named<QMenu>("Tools1").actions())
        commands.erase(item);
    for (const QAction *action : Named<QToolBar>("ToolBar3").actions()) {
        // The special-tools button has no command of its own.
        if (!action->isSeparator() && action->objectName() != "ToolButton7")
            commands.insert(action);
    }
    const std::set<const QAction *> items = BarItems();
    for (const QAction *command : commands)
        EXPECT_TRUE(items.count(command)) << command->objectName().toStdString();
    EXPECT_GT(commands.size(), 40u);
    EXPECT_TRUE(items.count(&Action("FindBtn")) || items.count(&Action("Find1")));
}

TEST_F(MainMenu, WindowCommandsHaveShortcuts)
{
    EXPECT_EQ(Action("CloseBtn").shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(Action("SetupBtn").shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(Action("MenuBar1").shortcut(), QKeySequence("Ctrl+M"));
    EXPECT_EQ(Action("CloseBtn").shortcutContext(), Qt::WindowShortcut);
}

// View › Menu Bar hides the bar, the setting keeps that, and the next start honours it.
TEST_F(MainMenu, HiddenByTheSettingAcrossARestart)
{
    Action("MenuBar1").trigger();
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_FALSE(InitParam.MenuBarShown);
    form.reset();
    InitParam.Save();

    InitParam = TInitParam();
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_FALSE(Action("MenuBar1").isChecked());
    Action("MenuBar1").trigger();
    EXPECT_TRUE(Bar().isVisible());
    EXPECT_TRUE(InitParam.MenuBarShown);
}

// Greyed file-list items in the menu bar follow the selection as in the popup: opening the
// File menu runs the popup's rule.
TEST_F(MainMenu, OpeningTheFileMenuEnablesItemsFromTheSelection)
{
    InitParam.MediaType = ".wmv";
    dir.file("clip.mp4", "x");
    Tree().SelectFolder(dir.path());
    WaitForScan();
    View().selectionModel()->select(Model().index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    ASSERT_EQ(Pane().SelectedCount(), 1);
    QMenu &file = Named<QMenu>("FileMenu1");
    Action("Open1").setEnabled(true);
    file.popup(form->mapToGlobal(QPoint(0, 0)));
    EXPECT_FALSE(Action("Open1").isEnabled());
    EXPECT_EQ(Action("Open1").toolTip(), "mp4 is not in Use File Type: Setup › Media Tools");
    file.close();
}

} // namespace
