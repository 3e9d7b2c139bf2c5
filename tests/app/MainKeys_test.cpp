// The main window's keyboard paths with real key presses on an X11 display (xdotool under
// Xvfb): key events of the offscreen platform take a shorter path than real ones (focus
// proxies, shortcuts of the window), so a key that works there may do nothing for a user.

#include "FormFixture.h"
#include "UnderXvfb.h"
#include "app/commands/FileListCommands.h"
#include "core/FolderLists.h"
#include "dialogs/Setup.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

// Counts the releases of one key anywhere in the application.
class KeyReleaseCounter : public QObject
{
  public:
    explicit KeyReleaseCounter(int key) : m_key(key) {}
    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease &&
            !static_cast<QKeyEvent *>(event)->isAutoRepeat() &&
            static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        return false;
    }

  private:
    int m_key;
};

class MainKeys : public FormTest
{
  protected:
    // Presses the keys (xdotool's names) on the display, as a user does.
    static void Press(const QStringList &keys)
    {
        ASSERT_EQ(QProcess::execute("xdotool", QStringList{"key", "--delay", "20"} + keys), 0);
    }
    // Presses a key and waits until the application has received its release, so a test can
    // check that the key did nothing.
    static void PressAndWaitForIt(const QString &key, int qtKey)
    {
        KeyReleaseCounter counter(qtKey);
        qApp->installEventFilter(&counter);
        Press({key});
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.count > 0; }, kWaitMs))
            << key.toStdString();
        qApp->removeEventFilter(&counter);
    }
    static void Type(const QString &text)
    {
        ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", text}), 0);
    }
    // Gives the window the X11 input focus: without a window manager a new dialog does not
    // get it, nor the window below when the dialog closes.
    static bool Activate(QWidget &window)
    {
        return QTest::qWaitForWindowExposed(&window) &&
               QProcess::execute("xdotool",
                                 {"windowfocus", "--sync", QString::number(window.winId())}) == 0 &&
               QTest::qWaitForWindowActive(&window);
    }
    static void FocusOn(QWidget &widget)
    {
        ASSERT_TRUE(Activate(*widget.window()));
        widget.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget.hasFocus(); }, kWaitMs));
    }

    // Lists the files of the test folder through the tree.
    void ListFiles(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            dir.file(name, "x");
        Tree().SelectFolder(dir.path());
        WaitForScan();
        Named<TFileListCommands>("FileListCommands").N15Click();
        WaitForScan();
        ASSERT_EQ(Model().rowCount(), int(names.size()));
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (const TFileRec *rec : Pane().SelectedRecs())
            names.push_back(rec->Name);
        return names;
    }

    // Runs open, which leads to a modal dialog, and presses key once the dialog is the
    // active window; the dialog's result, or -1 when it stayed open (then it is closed).
    int DialogResult(const std::function<void()> &open, const QString &key)
    {
        std::optional<int> result;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            QObject::connect(dialog, &QDialog::finished, dialog, [&](int code) { result = code; });
            // A key going elsewhere could open another dialog and never end.
            if (!Activate(*dialog))
                return dialog->done(-1);
            Press({key});
            if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, kWaitMs))
                dialog->done(-1);
        });
        poll.start();
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs * 3));
        return result.value_or(-1);
    }
};

#define UNDER_X11(tools)                                                                           \
    if (QGuiApplication::platformName() != "xcb") {                                                \
        RunUnderXvfb(tools);                                                                       \
        return;                                                                                    \
    }

// Guards against Enter in the find box doing nothing under X11: the box, not its line edit,
// receives real key presses. F3, Find's shortcut, belongs to the file list's popup menu and
// acts while the list has the focus: in the find box it does nothing, not even a history
// entry; after Enter the focus is in the list, where F3 finds on.
TEST_F(MainKeys, EnterInTheFindBoxFindsAndF3StepsOnInTheList)
{
    UNDER_X11({"xdotool"});
    ListFiles({"a wedding.wmv", "b.wmv", "c wedding.wmv"});
    FocusOn(FindBox());
    Type("wedding");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindBox().currentText() == "wedding"; }, kWaitMs));
    PressAndWaitForIt("F3", Qt::Key_F3);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(FindBox().count(), 0) << "F3 in the find box adds nothing to the history";
    EXPECT_EQ(FindBox().currentText(), "wedding");
    EXPECT_TRUE(FindBox().hasFocus());

    Press({"Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Selected().empty(); }, kWaitMs));
    EXPECT_EQ(Selected(), std::vector<std::string>{"a wedding.wmv"});
    EXPECT_EQ(FindBox().count(), 1) << "the text goes into the history";
    EXPECT_TRUE(View().hasFocus());

    // F3 belongs to the list: in the find box it does nothing, in the list it finds on.
    FocusOn(FindBox());
    PressAndWaitForIt("F3", Qt::Key_F3);
    EXPECT_EQ(Selected(), std::vector<std::string>{"a wedding.wmv"});
    FocusOn(View());
    Press({"F3"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Selected() == std::vector<std::string>{"c wedding.wmv"}; }, kWaitMs));
    // After the last match F3 clears the selection, and the next starts from the top.
    Press({"F3"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Selected().empty(); }, kWaitMs));
    Press({"F3"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Selected() == std::vector<std::string>{"a wedding.wmv"}; }, kWaitMs));
}

TEST_F(MainKeys, EnterConfirmsAndEscapeCancelsThePropertyAndSetupDialogs)
{
    UNDER_X11({"xdotool"});
    SetEntries({{dir.path(), false, ".wmv", 0}});
    List().setCurrentItem(List().topLevelItem(0));
    QAction &setup = Named<QAction>("SetupBtn");
    for (const auto &[key, expected] : {std::pair{QString("Return"), int(QDialog::Accepted)},
                                        std::pair{QString("Escape"), int(QDialog::Rejected)}}) {
        // Enter in the folder list opens the property dialog.
        FocusOn(List());
        EXPECT_EQ(DialogResult([] { Press({"Return"}); }, key), expected)
            << "property dialog, " << key.toStdString();
        EXPECT_EQ(DialogResult([&] { QTimer::singleShot(0, &setup, &QAction::trigger); }, key),
                  expected)
            << "setup dialog, " << key.toStdString();
    }
}

// Each key of the file list reaches its command while the list has the focus.
TEST_F(MainKeys, FunctionKeysAndDeleteInTheFileList)
{
    UNDER_X11({"xdotool"});
    ListFiles({"a.wmv", "b.wmv"});
    struct Case
    {
        QString key;
        const char *action;
    };
    const Case cases[] = {{"F2", "N_Rename"},      {"F5", "N_SzFilter"}, {"F6", "N_NmFilter"},
                          {"F7", "N_DtFilter"},    {"F8", "Refreash1"},  {"F9", "NameFilter2"},
                          {"F10", "ClearFilter1"}, {"Delete", "Delete1"}};
    for (const Case &test : cases) {
        View().selectionModel()->select(Model().index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        // The questions some of them ask are cancelled.
        Prompt::SetNextInput(std::nullopt);
        Prompt::SetNextChoice(2);
        QSignalSpy triggered(&Action(test.action), &QAction::triggered);
        FocusOn(View());
        Press({test.key});
        EXPECT_TRUE(QTest::qWaitFor([&] { return triggered.count() == 1; }, kWaitMs))
            << test.key.toStdString();
        WaitForScan();
        Prompt::ResetSeams();
    }
    EXPECT_EQ(Model().rowCount(), 2) << "nothing deleted or renamed";
}

// The selection of the file list is the model's flag per row, not Qt's ranges: real clicks
// and keys must select as in any list. Guards against a Ctrl-click that cannot deselect, a
// click on a selected row that leaves the others selected, and Shift+arrows that do not
// take back the rows they passed.
TEST_F(MainKeys, ClicksShiftArrowsAndCtrlASelectRowsInTheFileList)
{
    UNDER_X11({"xdotool"});
    ListFiles({"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"});
    FocusOn(View());
    // A click (xdotool's modifier names first) in the middle of a row's name.
    const auto click = [&](int row, const QString &modifier) {
        const QPoint at =
            View().viewport()->mapToGlobal(View().visualRect(Model().index(row, 0)).center());
        QStringList command{"mousemove", "--sync", QString::number(at.x()),
                            QString::number(at.y())};
        if (!modifier.isEmpty())
            command << "keydown" << modifier;
        command << "click"
                << "1";
        if (!modifier.isEmpty())
            command << "keyup" << modifier;
        ASSERT_EQ(QProcess::execute("xdotool", command), 0);
    };
    struct Step
    {
        int row;          // the row clicked, or -1 for the key
        QString modifier; // with the click
        QString key;
        std::vector<std::string> selected;
    };
    // No row is clicked twice in a row: that would be a double click, which opens the file.
    const Step steps[] = {
        {1, "", "", {"b.wmv"}},
        {3, "ctrl", "", {"b.wmv", "d.wmv"}},
        {1, "ctrl", "", {"d.wmv"}},
        {0, "", "", {"a.wmv"}},
        {2, "shift", "", {"a.wmv", "b.wmv", "c.wmv"}},
        {-1, "", "shift+Down", {"a.wmv", "b.wmv", "c.wmv", "d.wmv"}},
        {-1, "", "shift+Up", {"a.wmv", "b.wmv", "c.wmv"}},
        {-1, "", "ctrl+a", {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}},
        {4, "", "", {"e.wmv"}},
        {2, "shift", "", {"c.wmv", "d.wmv", "e.wmv"}},
        // A list's End and Shift+Home, not a table's (which go to the row's last and first
        // cell), and Right scrolling instead of moving a cell cursor, which would select its
        // row. Home alone is File+Folder's key.
        {-1, "", "End", {"e.wmv"}},
        {-1, "", "shift+Home", {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}},
        {-1, "", "Right", {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}},
        {-1, "", "shift+Down", {"b.wmv", "c.wmv", "d.wmv", "e.wmv"}},
        {-1, "", "shift+End", {"e.wmv"}},
    };
    for (const Step &step : steps) {
        if (step.row >= 0)
            click(step.row, step.modifier);
        else
            Press({step.key});
        EXPECT_TRUE(QTest::qWaitFor([&] { return Selected() == step.selected; }, kWaitMs))
            << "after " << step.row << " " << step.modifier.toStdString() << step.key.toStdString()
            << ": " << ::testing::PrintToString(Selected());
        EXPECT_EQ(StatusText(2).toStdString(),
                  "Select of " + std::to_string(step.selected.size()) + " files (0 KB)");
    }
}

// The popup menu open now, closed again with Escape; empty when none opened.
QString OpenPopupName()
{
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, kWaitMs))
        return {};
    const QString name = QApplication::activePopupWidget()->objectName();
    EXPECT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kWaitMs));
    return name;
}

// Every command by keyboard: Setup, the menu bar's switch (also while hidden), a menu by Alt
// and its letter, the Menu key in each list, and Exit.
TEST_F(MainKeys, WindowShortcutsMenusAndTheMenuKey)
{
    UNDER_X11({"xdotool"});
    ListFiles({"a.wmv"});
    SetEntries({{dir.path(), false, ".wmv", 0}});
    const QWidget &bar = Named<QWidget>("MainMenu1");

    FocusOn(View());
    EXPECT_EQ(DialogResult([] { Press({"ctrl+comma"}); }, "Escape"), int(QDialog::Rejected))
        << "Ctrl+, opens Setup";

    FocusOn(View());
    Press({"ctrl+m"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isVisible(); }, kWaitMs));
    Press({"ctrl+m"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isVisible(); }, kWaitMs));

    FocusOn(View());
    Press({"alt+i"});
    EXPECT_EQ(OpenPopupName(), "FilterMenu1");

    View().setCurrentIndex(Model().index(0, 0));
    const std::pair<QWidget *, QString> lists[] = {
        {&View(), "PopupMenu1"}, {&List(), "PopupMenu2"}, {&Tree(), "TreePopup"}};
    for (const auto &[list, popup] : lists) {
        FocusOn(*list);
        Press({"Menu"});
        EXPECT_EQ(OpenPopupName(), popup);
    }

    FocusOn(View());
    Press({"ctrl+q"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWaitMs));
}

// Regression: Tab cycled four controls, so the find buttons, the clipboard button and Setup
// could not be reached without the mouse. With real Tab presses from the tree, the focus
// visits each pane, the find row and its buttons, Setup and Exit, in the order they stand,
// and comes back to the tree; Shift+Tab walks back.
TEST_F(MainKeys, TabReachesEveryControlInTheOrderTheyStand)
{
    UNDER_X11({"xdotool"});
    FocusOn(Tree());
    // The clipboard button is greyed out (no observation mode is set), so Tab passes it.
    const std::vector<std::string> expected = {"FolderTree1", "FolderList", "ListView1",
                                               "FindStr",     "FindBtn",    "FindSelectBtn",
                                               "SetupBtn",    "CloseBtn",   "FolderTree1"};
    std::vector<std::string> visited = {"FolderTree1"};
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        // The find box's line edit takes the focus for its box.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        return focus ? focus->objectName().toStdString() : std::string();
    };
    for (size_t step = 1; step < expected.size(); ++step) {
        const std::string before = visited.back();
        Press({"Tab"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() != before; }, kWaitMs));
        visited.push_back(focusName());
    }
    EXPECT_EQ(visited, expected);
    Press({"shift+Tab"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == "CloseBtn"; }, kWaitMs)) << focusName();
}

// Escape in the file list: FileListPane_test's EscapePressedOnAnX11DisplayStopsTheScan.

} // namespace
