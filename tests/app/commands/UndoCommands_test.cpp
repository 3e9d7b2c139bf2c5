/*
 * Checks deleting to the trash, deleting for good and the one-step undo of delete, move, drag,
 * copy, rename and prefix rename on a list of five files. SetUp fills src with a.wmv to e.wmv,
 * each holding its own text, creates an empty dest and shows src in the tree; ScopedDataHome
 * supplies the trash whose files and info folders the tests list. Tests queue the prompt answers
 * through Prompt, press keys in the list, then compare the disk, the list rows, the trash and
 * Undo1's caption and enabled state. The parametrised UndoKinds suite blocks one of three files
 * before undoing and expects it named while the rest are taken back.
 */
#include "../../platform/TrashFixture.h"
#include "FileRowsFixture.h"
#include "QtPrint.h"
#include "UnderXvfb.h"
#include "app/commands/FileCommands.h"
#include "app/commands/UndoCommands.h"
#include "platform/Text.h"

#include <QAction>
#include <QDropEvent>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

// Allowance for real key presses, which go through an external tool and the X server before
// reaching the window.
constexpr int kWaitMs = 20000;

// symlink_status does not follow links, so a dangling link still counts as existing; an error
// yields a status for which exists is false.
bool Exists(const std::string &path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Sorted names only, so comparisons do not depend on directory order; a missing folder throws.
std::vector<std::string> NamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

class UndoTest : public FileRowsTest
{
  protected:
    void SetUp() override
    {
        FileRowsTest::SetUp();
        // Each file's content differs ("data of a.wmv" and so on), so restored files cannot be
        // taken for one another.
        for (const char *name : {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"})
            dir.file(std::string("src/") + name, std::string("data of ") + name);
        // src and dest keep a trailing slash, so src + "b.wmv" is a full path.
        src = dir / "src/";
        dest = dir.folder("dest");
        ShowTreeFolder(src);
        ASSERT_EQ(ShownNames().size(), 5u);
    }

    QAction &Undo() { return Action("Undo1"); }
    TFileCommands &Commands() { return Named<TFileCommands>("FileCommands"); }

    // Ctrl+Z in the list, then the rescan it starts.
    void PressUndo()
    {
        // The progress window of a copy or move may have left another window active.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        PressInList(Qt::Key_Z, Qt::ControlModifier);
        WaitForScan();
    }

    // Walks every node of the tree and returns the first whose path equals folder, or null; the
    // Drag case drops onto it.
    QTreeWidgetItem *NodeOf(const std::string &folder)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
            if (Tree().NodePath(*it) == folder)
                return *it;
        }
        return nullptr;
    }

    ScopedDataHome dataHome;
    std::string src, dest;
};

// The complete sorted listing of src, expected wherever everything is back.
const std::vector<std::string> kFive = {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"};

TEST_F(UndoTest, DelGoesToTheTrashAndCtrlZBringsItBackListed)
{
    // Before any command the caption has no command name and the action is disabled.
    EXPECT_EQ(Undo().text(), "Undo");
    EXPECT_FALSE(Undo().isEnabled());
    SelectRows({"b.wmv"});
    // The choice at index 0 for the coming delete question; the call after it discards messages
    // shown earlier.
    Prompt::SetNextChoice(0);
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_Delete);

    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{ToDisplay("Do you delete this file?\r\n" + src +
                                    "b.wmv\r\nIt goes to the trash.")});
    EXPECT_FALSE(Exists(src + "b.wmv"));
    // The trash keeps the file under files and a .trashinfo record under info, the freedesktop
    // trash layout.
    EXPECT_EQ(NamesIn(dataHome.trash() + "files"), std::vector<std::string>{"b.wmv"});
    EXPECT_EQ(NamesIn(dataHome.trash() + "info"), std::vector<std::string>{"b.wmv.trashinfo"});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    EXPECT_EQ(Undo().text(), "Undo Delete");
    EXPECT_TRUE(Undo().isEnabled());

    // The undo asks nothing, removes both trash entries, restores the file and resets the caption.
    PressUndo();
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
    EXPECT_TRUE(Exists(src + "b.wmv"));
    EXPECT_TRUE(NamesIn(dataHome.trash() + "files").empty());
    EXPECT_TRUE(NamesIn(dataHome.trash() + "info").empty());
    EXPECT_EQ(ShownNames(), kFive);
    EXPECT_EQ(Undo().text(), "Undo");
    EXPECT_FALSE(Undo().isEnabled());
}

// Shift+Del, and Del with the setting off, delete for good and say so; nothing to undo.
TEST_F(UndoTest, ShiftDelAndDelWithTheTrashOffDeleteForGood)
{
    // A trashed a.wmv first makes Undo enabled, so the later checks show a delete for good clears
    // it.
    SelectRows({"a.wmv"});
    Prompt::SetNextChoice(0);
    PressInList(Qt::Key_Delete); // something to undo before
    ASSERT_TRUE(Undo().isEnabled());
    struct Case
    {
        const char *name;
        std::function<void()> press;
    };
    // With DeleteToTrash off, plain Del is expected to behave like Shift+Del.
    InitParam.DeleteToTrash = false;
    for (const Case &test :
         {Case{"b.wmv", [this] { PressInList(Qt::Key_Delete, Qt::ShiftModifier); }},
          Case{"c.wmv", [this] { PressInList(Qt::Key_Delete); }}}) {
        SelectRows({test.name});
        Prompt::SetNextChoice(0);
        Prompt::TakeShownMessages();
        test.press();
        EXPECT_EQ(Prompt::TakeShownMessages(),
                  QStringList{ToDisplay("Do you delete this file?\r\n" + src + test.name +
                                        "\r\nIt is deleted for good.")});
        EXPECT_FALSE(Exists(src + test.name));
        // The trash still holds only a.wmv from the first delete.
        EXPECT_EQ(NamesIn(dataHome.trash() + "files"), std::vector<std::string>{"a.wmv"});
        EXPECT_EQ(RowOf(test.name), -1);
        EXPECT_FALSE(Undo().isEnabled()) << "a delete for good cannot be taken back";
    }
}

// The question says beforehand that a file without a usable trash is deleted for good.
TEST_F(UndoTest, UnprivilegedVolumeWithoutAUsableTrashIsAskedAsDeleteForGood)
{
    ::chmod(dataHome.dir().path().c_str(), 0555); // no trash folder can be made
    // The data home is read-only only during the press, so no trash can be made; the question
    // warns beforehand and carries the system error.
    SelectRows({"b.wmv"});
    Prompt::SetNextChoice(0);
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_Delete);
    ::chmod(dataHome.dir().path().c_str(), 0755);

    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{ToDisplay("Do you delete this file?\r\n" + src +
                                    "b.wmv\r\nIts volume has no usable trash (Permission "
                                    "denied): it is deleted for good.")});
    EXPECT_FALSE(Exists(src + "b.wmv"));
    // No trash folder was created at all.
    EXPECT_FALSE(Exists(dataHome.trash()));
    EXPECT_EQ(RowOf("b.wmv"), -1);
}

// Regression: a delete that failed removed the row all the same and reported nothing.
TEST_F(UndoTest, UnprivilegedDeleteThatFailsForOneOfThreeKeepsItsRowAndNamesIt)
{
    // Three files over two folder list entries; only l.wmv's folder is made read-only, so only its
    // delete fails.
    const std::string locked = dir.folder("locked");
    dir.file("locked/l.wmv", "locked");
    dir.file("open/o1.wmv", "o1");
    dir.file("open/o2.wmv", "o2");
    SetEntries({{dir / "open/", false, ".wmv", 1024}, {locked, false, ".wmv", 1024}});
    // Two rounds, to the trash and then for good; after the first, undo brings o1 and o2 back so
    // the second round starts with three rows again.
    for (const bool forGood : {false, true}) {
        ClickEntry(0);
        // Ctrl-clicking entry 1 adds its files to entry 0's in the list.
        ClickEntry(1, Qt::ControlModifier);
        ASSERT_EQ(ShownNames().size(), 3u);
        ::chmod(locked.c_str(), 0555);
        View().selectAll();
        Prompt::SetNextChoice(3); // All
        // Answers the failure report shown after the deletes.
        Prompt::SetNextAnswer(QMessageBox::Ok);
        Prompt::TakeShownMessages();
        PressInList(Qt::Key_Delete, forGood ? Qt::ShiftModifier : Qt::NoModifier);
        ::chmod(locked.c_str(), 0755);

        const QStringList shown = Prompt::TakeShownMessages();
        ASSERT_FALSE(shown.isEmpty());
        // Only the last message is the failure report, listing the one failed path with its system
        // error.
        EXPECT_EQ(shown.back(), ToDisplay("These files could not be deleted:\r\n" + locked +
                                          "l.wmv: Permission denied"));
        // Only the failed file's row stays in the list.
        EXPECT_EQ(ShownNames(), std::vector<std::string>{"l.wmv"});
        EXPECT_TRUE(Exists(locked + "l.wmv"));
        EXPECT_FALSE(Exists(dir / "open/o1.wmv"));
        if (!forGood) {
            EXPECT_EQ(NamesIn(dataHome.trash() + "files"),
                      (std::vector<std::string>{"o1.wmv", "o2.wmv"}));
            PressUndo(); // back for the for-good round
            ASSERT_TRUE(Exists(dir / "open/o1.wmv"));
        }
    }
}

// Each kind of command, taken back with one of its three files refused because its old
// name was taken again (or its copy changed since).
enum class Command { DeleteToTrash, Move, Drag, Copy, Rename, PrefixRename };

struct UndoCase
{
    const char *title;
    Command command; // on b, c and d
    // The expected Undo1 caption after the command.
    const char *caption;
    // Expected sorted listings after the undo.
    std::vector<std::string> srcAfterUndo;
    std::vector<std::string> destAfterUndo;
};

class UndoKinds : public UndoTest, public ::testing::WithParamInterface<UndoCase>
{
  protected:
    // Each branch queues the answers the command will ask for, then starts it; the final wait lets
    // the list follow the disk.
    void Run(Command command)
    {
        // The folder chooser is answered with dest minus its trailing slash, e.g. ".../dest/"
        // becomes ".../dest".
        const QString chosen = ToDisplay(dest.substr(0, dest.size() - 1));
        switch (command) {
        case Command::DeleteToTrash:
            Prompt::SetNextChoice(3);
            PressInList(Qt::Key_Delete);
            break;
        case Command::Move:
            Prompt::SetNextFolder(chosen);
            Commands().FileMove1->trigger();
            break;
        case Command::Drag: {
            // A drag payload built from the list, dropped straight onto dest's node through the
            // tree's drop signal.
            TDragListItem payload(&View());
            QDropEvent event(QPointF(1, 1), Qt::MoveAction, &payload, Qt::LeftButton, {});
            emit Tree().OnDragDrop(&event, NodeOf(dest));
            QCoreApplication::processEvents(); // the move waits for the drag to end
            break;
        }
        case Command::Copy:
            Prompt::SetNextFolder(chosen);
            Commands().FileCopyMove1->trigger();
            break;
        case Command::Rename:
            // One new base name per file, taken in the order b, c, d, so c becomes c2.wmv.
            for (const char *base : {"b2", "c2", "d2"})
                Prompt::SetNextInput(QString(base));
            PressInList(Qt::Key_F2);
            break;
        case Command::PrefixRename:
            // One prefix for all three files: x_b.wmv, x_c.wmv, x_d.wmv.
            Prompt::SetNextInput(QString("x_"));
            PressInList(Qt::Key_F2, Qt::ControlModifier);
            break;
        }
        WaitForScan();
    }
};

TEST_P(UndoKinds, TakesBackTheWholeCommandButTheFileRefusedWhichItNames)
{
    const UndoCase &test = GetParam();
    SelectRows({"b.wmv", "c.wmv", "d.wmv"});
    Run(test.command);
    ASSERT_EQ(Undo().text(), test.caption);
    // The copy of c changed since, or the name c had taken again.
    if (test.command == Command::Copy)
        std::ofstream(dest + "c.wmv") << "changed since";
    else
        std::ofstream(src + "c.wmv") << "taken again";
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Prompt::TakeShownMessages();
    PressUndo();

    const QStringList shown = Prompt::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("These files were left as they are:\r\n"))
        << shown[0].toStdString();
    // Exactly one line break: the heading and a single refused file.
    EXPECT_EQ(shown[0].count("\r\n"), 1) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("c")) << shown[0].toStdString();
    EXPECT_EQ(NamesIn(src), test.srcAfterUndo);
    EXPECT_EQ(NamesIn(dest), test.destAfterUndo);
    EXPECT_EQ(ShownNames(), test.srcAfterUndo) << "the list follows the disk";
    // Undo is one step, so nothing is left to undo after it.
    EXPECT_FALSE(Undo().isEnabled()) << "one step";
}

// For Move, Drag and Copy the refused c.wmv stays in dest; for Rename and PrefixRename the renamed
// c2.wmv or x_c.wmv stays beside the new c.wmv in src.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoKinds,
    ::testing::Values(UndoCase{"DeleteToTrash", Command::DeleteToTrash, "Undo Delete", kFive, {}},
                      UndoCase{"MoveFromTheMenu", Command::Move, "Undo Move", kFive, {"c.wmv"}},
                      UndoCase{
                          "MoveByDragOntoTheTree", Command::Drag, "Undo Move", kFive, {"c.wmv"}},
                      UndoCase{"Copy", Command::Copy, "Undo Copy", kFive, {"c.wmv"}},
                      UndoCase{"Rename",
                               Command::Rename,
                               "Undo Rename",
                               {"a.wmv", "b.wmv", "c.wmv", "c2.wmv", "d.wmv", "e.wmv"},
                               {}},
                      UndoCase{"PrefixRename",
                               Command::PrefixRename,
                               "Undo Rename Prefix",
                               {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv", "x_c.wmv"},
                               {}}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(UndoTest, UndoAfterTheListWasRescannedBringsTheRowsBack)
{
    SelectRows({"a.wmv", "e.wmv"});
    Prompt::SetNextChoice(3);
    PressInList(Qt::Key_Delete);
    // The rescan drops the deleted rows from the list, yet the undo must still bring them back
    // both in the list and on disk.
    Action("Refreash1").trigger();
    WaitForScan();
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{"b.wmv", "c.wmv", "d.wmv"}));

    PressUndo();
    EXPECT_EQ(ShownNames(), kFive);
    EXPECT_EQ(NamesIn(src), kFive);
}

TEST_F(UndoTest, PopupShowsUndoWhatAtTheTop)
{
    QMenu &menu = Named<QMenu>("PopupMenu1");
    // Undo1 is PopupMenu1's first item, and its caption follows the last command.
    ASSERT_EQ(menu.actions().front(), &Undo());
    SelectRows({"c.wmv"});
    Prompt::SetNextInput(QString("c3"));
    PressInList(Qt::Key_F2);
    EXPECT_EQ(menu.actions().front()->text(), "Undo Rename");
    EXPECT_TRUE(menu.actions().front()->isEnabled());
}

TEST_F(UndoTest, ShiftDelAndCtrlZAsRealKeyPressesUnderX11)
{
    // Off X11 the test hands itself to RunUnderXvfb, asking for xdotool, and returns.
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    SelectRows({"b.wmv"});
    View().setFocus();
    Prompt::SetNextChoice(0);
    // Real key events through the X server arrive asynchronously, so each check polls for up to
    // kWaitMs.
    PressKeysWithXdotool("Delete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf("b.wmv") < 0; }, kWaitMs));
    EXPECT_EQ(NamesIn(dataHome.trash() + "files"), std::vector<std::string>{"b.wmv"});

    PressKeysWithXdotool("ctrl+z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf("b.wmv") >= 0; }, kWaitMs));
    EXPECT_TRUE(Exists(src + "b.wmv"));

    SelectRows({"d.wmv"});
    View().setFocus();
    Prompt::SetNextChoice(0);
    Prompt::TakeShownMessages();
    PressKeysWithXdotool("shift+Delete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf("d.wmv") < 0; }, kWaitMs));
    EXPECT_FALSE(Exists(src + "d.wmv"));
    // The question says the file is deleted for good, and the trash is empty since the earlier
    // undo took b.wmv out again.
    EXPECT_TRUE(Prompt::TakeShownMessages().front().endsWith("It is deleted for good."));
    EXPECT_EQ(NamesIn(dataHome.trash() + "files"), std::vector<std::string>{});
}

} // namespace
