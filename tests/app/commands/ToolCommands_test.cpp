/*
 * Drives the main window's media tool commands with real clicks, key presses and popup menu
 * choices, then checks what each recording program was started with and which paths reached the
 * opener. SetUp points the four tool paths in InitParam at recording programs in a separate tools
 * folder and replaces the document opener with a lambda that appends to opened; TearDown clears
 * the opener before the base fixture tears down. A test first shows a folder with ShowFolder,
 * selects rows with SelectRows, then starts a command; the program's runs are read back with
 * WaitForRuns. The parametrised PlayerAction suite varies whether the Player is started from the
 * tool button or the popup, and whether the list or the find box has the focus.
 */
#include "FormFixture.h"
#include "QtPrint.h"
#include "RecordingProgram.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/ToolCommands.h"
#include "controls/CustmVCL.h"
#include "platform/SingleProc.h"

#include <QAction>
#include <QToolBar>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Runs = std::vector<std::vector<std::string>>;

namespace {

// The main window showing a folder of files, with recording programs of the test's own as
// the four media tools and the document opener replaced by a list of opened paths.
class ToolCommands : public FormTest
{
  protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The lambda captures this, so opened collects every path the form hands to the opener for
        // the fixture's lifetime; TearDown installs an empty opener so nothing later calls into a
        // destroyed fixture.
        AppControl.SetOpener([this](const std::string &path) { opened.push_back(path); });
        // The tool paths are read when a command runs, not when it is set up, as the mid-test swap
        // of PlayerPgm in the first test shows, so setting them here before any command is enough.
        InitParam.PlayerPgm = player.Path();
        InitParam.EditorPgm = maker.Path();
        InitParam.RecoverPgm = recover.Path();
        InitParam.EncoderPgm = encoder.Path();
    }
    void TearDown() override
    {
        AppControl.SetOpener({});
        FormTest::TearDown();
    }

    // Creates the files and folders (names ending in "/") in the shown folder and shows it.
    void ShowFolder(const std::vector<std::string> &names)
    {
        // The folder tree's root and the shown folder are the same TestDir, so the tree can select
        // it directly.
        const std::string folder = shown.path();
        for (const std::string &name : names) {
            // A trailing slash marks a folder; every other name becomes a file holding the one
            // byte "x".
            if (name.back() == '/')
                shown.folder(name);
            else
                shown.file(name, "x");
        }
        // Selecting the folder starts a scan of it; the list is only filled once WaitForScan
        // returns, and the assertion confirms the tree landed on exactly this folder.
        Tree().SelectFolder(folder);
        WaitForScan();
        ASSERT_EQ(Tree().CurrentFolder(), folder);
    }
    QModelIndex IndexOf(const std::string &name) const
    {
        // Searches the model's rows by Name and returns the matching index of column 0; an unknown
        // name records a non-fatal failure and returns an invalid index, so the test goes on.
        const auto rows = Model().Rows();
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->Name == name)
                return View().model()->index(int(row), 0);
        }
        ADD_FAILURE() << "no row " << name;
        return {};
    }
    // Clicks the rows as the user does, the first plainly, the others with Ctrl; the list
    // then has the keyboard focus.
    void SelectRows(const std::vector<std::string> &names)
    {
        // Empty for the first click, which replaces any earlier selection; every later click
        // carries Ctrl and adds to it, so {"b.mpg", "a.wmv"} ends with both selected.
        Qt::KeyboardModifiers modifiers;
        for (const std::string &name : names) {
            const QModelIndex index = IndexOf(name);
            // The row must be inside the viewport before the centre of its visual rect is a valid
            // place to click.
            View().scrollTo(index);
            QTest::mouseClick(View().viewport(), Qt::LeftButton, modifiers,
                              View().visualRect(index).center());
            modifiers = Qt::ControlModifier;
        }
        // Clicking in the viewport gives the list the keyboard focus, which the commands that pass
        // the selection depend on.
        ASSERT_TRUE(View().hasFocus());
    }
    // A double click begins with a click, which selects the row.
    void DoubleClickRow(const std::string &name)
    {
        const QPoint at = View().visualRect(IndexOf(name)).center();
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, at);
    }
    void PressInList(Qt::Key key) { QTest::keyClick(&View(), key); }
    // Looks the action up by object name anywhere under the form.
    QAction &MenuItem(const char *name) { return *form->findChild<QAction *>(name); }
    // Clicks an action's tool button on ToolBar3.
    void ClickToolButton(QAction *action)
    {
        // widgetForAction gives the tool button made for the action on that bar, so the click goes
        // through the button just as a user's does, not through QAction::trigger.
        QTest::mouseClick(Named<QToolBar>("ToolBar3").widgetForAction(action), Qt::LeftButton);
    }
    // Opens PopupMenu1 over the list as a right click does (which leaves the focus where it
    // is) and chooses the item of the submenu with the keyboard.
    void ChooseFromPopup(const char *submenu, const char *item)
    {
        QMenu &menu = Named<QMenu>("PopupMenu1");
        // A Mouse-reason context menu event with matching local and global positions is what a
        // right click delivers; sending only this event skips the mouse press, so the focus does
        // not move.
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, View().viewport()->mapToGlobal(at));
        QApplication::sendEvent(View().viewport(), &event);
        // The menu must be on screen before key clicks can reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QMenu &sub = *form->findChild<QMenu *>(submenu);
        // Making the submenu's entry active and pressing Right opens the submenu the way the
        // keyboard does.
        menu.setActiveAction(sub.menuAction());
        QTest::keyClick(&menu, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sub));
        // Return triggers the active item, and triggering an item closes the whole chain of menus,
        // which the last line checks.
        sub.setActiveAction(&MenuItem(item));
        QTest::keyClick(&sub, Qt::Key_Return);
        EXPECT_FALSE(menu.isVisible());
    }
    // The paths the tools and the opener are expected to receive: the shown folder joined with the
    // row's name.
    std::string PathOf(const std::string &name) const { return shown / name; }

    TestDir &shown = dir; // the folder tree's root
    // The recording programs live in their own folder, so their files never show up as rows of the
    // listed folder.
    TestDir tools;
    RecordingProgram player{tools, "player"};
    RecordingProgram maker{tools, "maker"};
    RecordingProgram recover{tools, "recover"};
    RecordingProgram encoder{tools, "encoder"};
    std::vector<std::string> opened;
};

TEST_F(ToolCommands, OpenByPlayerPassesEverySelectedRowInListOrderFoldersIncluded)
{
    // Four rows; the later assertion shows the folder row sub sits above c.avi.
    ShowFolder({"a.wmv", "b.mpg", "c.avi", "sub/"});
    SelectRows({"b.mpg", "a.wmv"});

    // PageUp in the focused list starts the player; the rows were clicked b then a, yet they
    // arrive as a then b, that is, in list order rather than click order.
    PressInList(Qt::Key_PageUp);
    EXPECT_THAT(player.WaitForRuns(), ElementsAre(ElementsAre(PathOf("a.wmv"), PathOf("b.mpg"))));

    // A second recording program swapped into InitParam between the two runs shows the path is
    // taken at each command.
    RecordingProgram again(tools, "player again");
    InitParam.PlayerPgm = again.Path();
    SelectRows({"c.avi", "sub"});
    // This guards the second half: because sub is listed above c.avi, receiving sub first proves
    // list order again and shows a folder row is passed like a file.
    ASSERT_LT(IndexOf("sub").row(), IndexOf("c.avi").row());
    MenuItem("Open1").trigger();
    EXPECT_THAT(again.WaitForRuns(), ElementsAre(ElementsAre(PathOf("sub"), PathOf("c.avi"))));
}

// Names a shell would split, expand or take as an option.
TEST_F(ToolCommands, NameWithQuotesBlanksAndLeadingDashIsOneUnchangedArgument)
{
    // Blanks, quotes, a semicolon, $HOME and a leading dash; arriving as one unchanged argument
    // means no shell word splitting, expansion or option parsing came between.
    const std::string name = "-x \"it's\" $HOME; rm.wmv";
    ShowFolder({name});
    SelectRows({name});

    MenuItem("Open1").trigger();

    EXPECT_THAT(player.WaitForRuns(), ElementsAre(ElementsAre(PathOf(name))));
}

// Regression: a name that is not valid UTF-8 reached the player and the opener with U+FFFD
// in place of its bytes, a path that does not exist.
TEST_F(ToolCommands, NameThatIsNotUtf8ReachesPlayerToolAndOpenerAsItsBytes)
{
    // The name's bytes are not valid UTF-8; the second file only gives the list a neighbouring
    // row.
    const std::string name = "bad\xFF\xFE.wmv";
    ShowFolder({name, "\xE9t\xE9.mpg"});
    SelectRows({name});

    // Three routes in turn: the menu item and the tool button start the player, and Return in the
    // list hands the row to the opener, so two player runs and one opened path are expected.
    MenuItem("Open1").trigger();
    ClickToolButton(&Action("PlayerBtn"));
    PressInList(Qt::Key_Return);

    EXPECT_THAT(player.WaitForRuns(2),
                ElementsAre(ElementsAre(PathOf(name)), ElementsAre(PathOf(name))));
    EXPECT_THAT(opened, ElementsAre(PathOf(name)));
}

TEST_F(ToolCommands, OpenByPlayerWithNothingSelectedStartsNothing)
{
    ShowFolder({"a.wmv", "b.mpg"});
    // Showing the folder leaves no row selected, so this trigger must start nothing.
    MenuItem("Open1").trigger();

    // A run that follows shows whether the first started anything.
    SelectRows({"b.mpg"});
    // Only one run, with b.mpg, proves the first trigger started no player.
    MenuItem("Open1").trigger();
    EXPECT_THAT(player.WaitForRuns(), ElementsAre(ElementsAre(PathOf("b.mpg"))));
}

// How the Player is started, whether the list keeps the focus, and what the player gets.
struct PlayerCase
{
    // Becomes the suffix of the generated test name.
    const char *name;
    bool clickButton; // the tool button; otherwise the popup submenu's item
    // Moves the focus to the find box after the rows were selected.
    bool findBoxFocused;
    // Whether the player receives the two selected paths or is started with no arguments.
    bool passesSelection;
};

// Fixture for the four PlayerCase runs; it adds nothing but GetParam.
class PlayerAction : public ToolCommands, public ::testing::WithParamInterface<PlayerCase>
{
};

TEST_P(PlayerAction, PassesTheSelectionOnlyWhileTheListHasTheFocus)
{
    ShowFolder({"a.wmv", "b.mpg", "c.avi"});
    SelectRows({"a.wmv", "b.mpg"});
    // The list keeps its selection when the find box takes the focus, so only the focus decides
    // what is passed.
    if (GetParam().findBoxFocused)
        FindBox().setFocus();

    // Neither route moves the focus: the tool button takes none, as a later test asserts, and
    // ChooseFromPopup opens the menu without a mouse press.
    if (GetParam().clickButton)
        ClickToolButton(&Action("PlayerBtn"));
    else
        ChooseFromPopup("Tools1", "Player1");

    const std::vector<std::string> expected = GetParam().passesSelection
                                                  ? std::vector{PathOf("a.wmv"), PathOf("b.mpg")}
                                                  : std::vector<std::string>{};
    // The player runs exactly once either way; with the find box focused it gets an empty argument
    // list.
    EXPECT_THAT(player.WaitForRuns(), ElementsAre(expected));
    // The command itself must not move the focus, so the list keeps it unless the find box had it.
    EXPECT_EQ(View().hasFocus(), !GetParam().findBoxFocused);
}

INSTANTIATE_TEST_SUITE_P(ToolCommands, PlayerAction,
                         ::testing::Values(PlayerCase{"ButtonListFocused", true, false, true},
                                           PlayerCase{"MenuListFocused", false, false, true},
                                           PlayerCase{"ButtonFindBoxFocused", true, true, false},
                                           PlayerCase{"MenuFindBoxFocused", false, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ToolCommands, PlayerWithNothingSelectedStartsWithoutFiles)
{
    ShowFolder({"a.wmv"});
    // The focus is set directly with no click, so no row is selected, yet the player still starts,
    // with no arguments.
    View().setFocus();

    ClickToolButton(&Action("PlayerBtn"));

    EXPECT_THAT(player.WaitForRuns(), ElementsAre(ElementsAre()));
}

TEST_F(ToolCommands, MakerRecoverAndEncoderStartTheirOwnProgramWithoutFiles)
{
    ShowFolder({"a.wmv", "b.mpg"});
    // Pairs each tool's button action and menu item with the recording program expected to run;
    // program is a reference, so the fixture's own member records the runs.
    const struct
    {
        QAction *action;
        const char *menuItem;
        const RecordingProgram &program;
    } tools[] = {
        {&Action("EditorBtn"), "Editor1", maker},
        {&Action("RecoverBtn"), "Recover1", recover},
        {&Action("ToolButton10"), "Encoder1", encoder},
    };
    // Two rows are selected for the whole loop; these three tools must ignore the selection.
    SelectRows({"a.wmv", "b.mpg"});
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.menuItem);
        // Button then menu item, so each program expects two runs, both without arguments.
        ClickToolButton(tool.action);
        MenuItem(tool.menuItem).trigger();
        EXPECT_THAT(tool.program.WaitForRuns(2), ElementsAre(ElementsAre(), ElementsAre()));
    }
}

TEST_F(ToolCommands, ToolActionsStayEnabledWithoutFilesAndWithoutPaths)
{
    // All four program paths empty and no files shown: the actions must stay enabled all the same,
    // so their state depends on neither.
    InitParam.PlayerPgm = InitParam.EditorPgm = InitParam.RecoverPgm = InitParam.EncoderPgm = "";
    ShowFolder({});
    // MActionList1 holds exactly the four tool actions, each carrying its index 0 to 3 as data, in
    // category Tools.
    const QList<QAction *> actions = Named<TMActionList>("MActionList1").Actions();
    ASSERT_EQ(actions.size(), 4);
    for (int tag = 0; tag < actions.size(); ++tag) {
        EXPECT_EQ(actions[tag]->data().toInt(), tag);
        EXPECT_TRUE(actions[tag]->isEnabled());
        EXPECT_EQ(actions[tag]->property("Category").toString(), "Tools");
    }
    EXPECT_THAT((std::vector{actions[0]->toolTip(), actions[1]->toolTip(), actions[2]->toolTip(),
                             actions[3]->toolTip()}),
                ElementsAre("Media Player...", "Movie Maker...", "Media File Editor...",
                            "Media Encoder..."));
    // The player's tool button takes no focus, so clicking it leaves the list focused, which
    // PlayerAction relies on.
    EXPECT_EQ(Named<QToolBar>("ToolBar3").widgetForAction(&Action("PlayerBtn"))->focusPolicy(),
              Qt::NoFocus);

    QStringList items;
    // Tools1's items by object name and caption, each enabled as well.
    for (const QAction *item : Named<TToolCommands>("ToolCommands").Tools1->actions()) {
        items << item->objectName() + " " + item->text();
        EXPECT_TRUE(item->isEnabled());
    }
    EXPECT_EQ(items, QStringList({"Player1 Player", "Editor1 Maker", "Recover1 Recover",
                                  "Encoder1 Encoder"}));
}

TEST_F(ToolCommands, ProgramThatCannotStartShowsOneMessageNamingIt)
{
    // A path inside the tools folder with no program file, so the start fails with "No such file
    // or directory"; exactly one message is expected, naming the path and that error text.
    InitParam.PlayerPgm = tools / "no such player";
    ShowFolder({"a.wmv"});
    SelectRows({"a.wmv"});
    // The answer for the message box the failed start is expected to show.
    Prompt::SetNextAnswer(QMessageBox::Ok);

    MenuItem("Open1").trigger();

    // TakeShownMessages returns the messages shown so far; the second half takes them again and
    // expects only its own one.
    const QStringList messages = Prompt::TakeShownMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_THAT(messages[0].toStdString(), HasSubstr(tools / "no such player"));
    EXPECT_THAT(messages[0].toStdString(), HasSubstr("No such file or directory"));
    // And where to choose another.
    EXPECT_THAT(messages[0].toStdString(),
                HasSubstr("\"" + tools / "no such player" +
                          "\" is not installed: install it or choose another program in "
                          "Setup › Media Tools."));

    // A tool without a program says so, rather than naming an empty program.
    InitParam.EncoderPgm = "";
    Prompt::SetNextAnswer(QMessageBox::Ok);
    // The encoder's path was just emptied, so the message must say no program is set instead of
    // naming an empty path.
    ClickToolButton(&Action("ToolButton10"));
    const QStringList unset = Prompt::TakeShownMessages();
    ASSERT_EQ(unset.size(), 1);
    EXPECT_THAT(unset[0].toStdString(),
                HasSubstr("No program is set for this tool: choose one in Setup › Media Tools."));
}

TEST_F(ToolCommands, OpenOpensOnlyTheUpperSelectedFile)
{
    ShowFolder({"a.wmv", "b.mpg", "c.avi"});
    // Selected bottom-up, c then b then a, yet each command opens only a.wmv, the topmost selected
    // row.
    SelectRows({"c.avi", "b.mpg", "a.wmv"});

    // Return in the list and Open2 each call the opener once, giving two entries.
    PressInList(Qt::Key_Return);
    MenuItem("Open2").trigger();

    EXPECT_THAT(opened, ElementsAre(PathOf("a.wmv"), PathOf("a.wmv")));
}

TEST_F(ToolCommands, DoubleClickOnAFolderRowShowsThatFolderInTheTreeAndTheList)
{
    // sub exists only through its file, created before showing so that the list has the folder row
    // and sub holds exactly one entry.
    shown.file("sub/inner.wmv", "x");
    ShowFolder({"a.wmv"});

    DoubleClickRow("sub");

    // Polls until the tree has moved to sub (its path ends in a slash); the list's rescan must
    // then finish before its rows are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tree().CurrentFolder() == PathOf("sub/"); }));
    WaitForScan();
    const auto rows = Model().Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->FullPath(), PathOf("sub/inner.wmv"));
    // Double-clicking a folder row only navigates; the opener is never called.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ToolCommands, DoubleClickOnAFileOpensIt)
{
    ShowFolder({"a.wmv", "b.mpg"});

    DoubleClickRow("b.mpg");

    // Polls until the opener has been called before checking it received b.mpg alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }));
    EXPECT_THAT(opened, ElementsAre(PathOf("b.mpg")));
}

} // namespace
