// The menu bar holds every command with its shortcut, and the keys that matter work with real
// key presses on an X11 display (xdotool under Xvfb).

#include "FormFixture.h"
#include "UnderXvfb.h"
#include "app/FileListCommands.h"

#include <QDialog>
#include <QMenuBar>
#include <QProcess>
#include <QToolBar>
#include <set>

namespace {

constexpr int kWaitMs = 10000;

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

class MainMenuKeys : public MainMenu
{
  protected:
    static void Press(const QString &keys)
    {
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "--delay", "20", keys}), 0);
    }
    static bool Activate(QWidget &window)
    {
        return QTest::qWaitForWindowExposed(&window) &&
               QProcess::execute("xdotool",
                                 {"windowfocus", "--sync", QString::number(window.winId())}) == 0 &&
               QTest::qWaitForWindowActive(&window);
    }
    void FocusOn(QWidget &widget)
    {
        ASSERT_TRUE(Activate(*widget.window()));
        widget.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget.hasFocus(); }, kWaitMs));
    }
    // The popup menu open now, closed again with Escape; nullptr when none opened.
    static QString OpenPopupName()
    {
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, kWaitMs))
            return {};
        const QString name = QApplication::activePopupWidget()->objectName();
        Press("Escape");
        QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kWaitMs);
        return name;
    }
};

#define UNDER_X11(tools)                                                                           \
    if (QGuiApplication::platformName() != "xcb") {                                                \
        RunUnderXvfb(tools);                                                                       \
        return;                                                                                    \
    }

// Setup, the menu bar's switch, the menus by Alt and the Menu key, and Exit, each by its key.
TEST_F(MainMenuKeys, WindowShortcutsMenusAndTheMenuKeyWithRealKeys)
{
    UNDER_X11({"xdotool"});
    dir.file("a.wmv", "x");
    Tree().SelectFolder(dir.path());
    WaitForScan();
    SetEntries({{dir.path(), false, ".wmv", 0}});

    // Ctrl+, opens Setup wherever the focus is; Escape closes it.
    FocusOn(View());
    std::optional<int> result;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        result = dialog->objectName() == "SetupForm" ? 1 : 0;
        dialog->reject();
    });
    poll.start();
    Press("ctrl+comma");
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs));
    EXPECT_EQ(result.value_or(-1), 1);
    poll.stop();

    // Ctrl+M hides the bar and brings it back, also while it is hidden.
    FocusOn(View());
    Press("ctrl+m");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Bar().isVisible(); }, kWaitMs));
    Press("ctrl+m");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bar().isVisible(); }, kWaitMs));

    // Alt and the underlined letter open a menu.
    FocusOn(View());
    Press("alt+i");
    EXPECT_EQ(OpenPopupName(), "FilterMenu1");

    // The Menu key opens the popup of the list that has the focus.
    View().setCurrentIndex(Model().index(0, 0));
    const std::pair<QWidget *, QString> lists[] = {
        {&View(), "PopupMenu1"}, {&List(), "PopupMenu2"}, {&Tree(), "TreePopup"}};
    for (const auto &[list, popup] : lists) {
        FocusOn(*list);
        Press("Menu");
        EXPECT_EQ(OpenPopupName(), popup);
    }

    // Ctrl+Q exits.
    FocusOn(View());
    Press("ctrl+q");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWaitMs));
}

} // namespace
