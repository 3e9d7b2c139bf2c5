#include "../../platform/TrashFixture.h"
#include "FileRowsFixture.h"
#include "UnderXvfb.h"
#include "app/commands/FileCommands.h"
#include "app/commands/StatusMessage.h"
#include "app/filelist/ScanWorker.h"
#include "app/jobs/BackgroundWork.h"
#include "platform/Text.h"

#include <QAction>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace {

bool Exists(const std::string &path)
{
    return std::filesystem::exists(std::filesystem::path(path));
}

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chooser answers without the final "/", as a real one does.
QString ChosenFolder(const std::string &folder)
{
    return ToDisplay(folder.substr(0, folder.size() - 1));
}

class FileCommandsTest : public FileRowsTest
{
  protected:
    TFileCommands &Commands() { return Named<TFileCommands>("FileCommands"); }

    // Five files a.wmv ... e.wmv in src/, shown as the tree's folder; dest/ beside it.
    void ShowFiveFiles()
    {
        for (const char *name : {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"})
            dir.file(std::string("src/") + name, std::string("data of ") + name);
        src = dir / "src/";
        dest = dir.folder("dest");
        ShowTreeFolder(src);
        ASSERT_EQ(ShownNames(),
                  (std::vector<std::string>{"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    }

    // Content twins in t/: keep.bin = copy.bin and one.bin = two.bin, the first of each pair
    // the older, so Keep the Oldest selects copy.bin and two.bin, as it has done here.
    void ShowTwoPairsOfCopies()
    {
        const std::string same(3000, 'k'), other(5000, 'o');
        keep = dir.file("t/keep.bin", same);
        copy = dir.file("t/copy.bin", same);
        dir.file("t/one.bin", other);
        two = dir.file("t/two.bin", other);
        dir.setTime("t/keep.bin", 2001, 1, 1, 0, 0, 0);
        dir.setTime("t/one.bin", 2001, 1, 1, 0, 0, 0);
        dir.setTime("t/copy.bin", 2002, 1, 1, 0, 0, 0);
        dir.setTime("t/two.bin", 2002, 1, 1, 0, 0, 0);
        dest = dir.folder("dest");
        ShowTreeFolder(dir / "t/");
        Action("N_CtFilter").trigger();
        WaitForScan();
        Action("KeepOldest1").trigger();
        ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"copy.bin", "two.bin"}));
    }
    std::string keep, copy, two;

    // Two folder-list entries A/ and B/ selected, so the view shows their scan.
    void ShowFolderListEntries()
    {
        folderA = dir.folder("A");
        folderB = dir.folder("B");
        dir.file("A/a.wmv", "data of a");
        dir.file("A/a2.wmv", "data of a2");
        dir.file("B/b.wmv", "data of b");
        SetEntries({{folderA, false, ".wmv", 1024}, {folderB, false, ".wmv", 1024}});
        ClickEntry(0);
        ClickEntry(1, Qt::ControlModifier);
        ASSERT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
        ASSERT_EQ(Model().rowCount(), 3);
    }

    // The tree's node of a folder as it stands; looking it up from disk would read the
    // tree again and so move its selection.
    QTreeWidgetItem *NodeOf(const std::string &folder)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
            if (Tree().NodePath(*it) == folder)
                return *it;
        }
        ADD_FAILURE() << "no node for " << folder;
        return nullptr;
    }

    void Drop(const QMimeData &payload, QTreeWidgetItem *node, bool expectAccepted,
              Qt::KeyboardModifiers keys = {})
    {
        QDropEvent event(QPointF(1, 1), Qt::MoveAction, &payload, Qt::LeftButton, keys);
        event.ignore();
        emit Tree().OnDragDrop(&event, node);
        EXPECT_EQ(event.isAccepted(), expectAccepted);
        // The move waits for the drag to end.
        QCoreApplication::processEvents();
    }

    ScopedDataHome dataHome; // deleted files go to a trash of the test's own
    std::string src, dest, folderA, folderB;
};

struct DeleteCase
{
    const char *title;
    std::vector<std::string> selected; // rows of a.wmv ... e.wmv
    std::vector<int> answers;          // 0 Yes, 1 No, 2 Cancel, 3 All
    std::vector<std::string> deleted;
    size_t questions;
};

class DeleteQuestions : public FileCommandsTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(DeleteQuestions, DeletesExactlyTheFilesAnsweredYesOrAll)
{
    const DeleteCase &test = GetParam();
    ShowFiveFiles();
    SelectRows(test.selected);
    for (int answer : test.answers)
        Prompt::SetNextChoice(answer);
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_Delete);

    QStringList asked;
    for (size_t i = 0; i < test.questions; ++i)
        asked << DeleteQuestionText(src + test.selected[i], DeleteWay::ToTrash, {});
    EXPECT_EQ(Prompt::TakeShownMessages(), asked);

    std::vector<std::string> kept, keptSelected;
    for (const char *name : {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}) {
        const bool deleted = std::ranges::count(test.deleted, name) > 0;
        EXPECT_EQ(Exists(src + name), !deleted) << name;
        if (deleted)
            continue;
        kept.push_back(name);
        if (std::ranges::count(test.selected, name))
            keptSelected.push_back(name);
    }
    EXPECT_EQ(ShownNames(), kept);
    EXPECT_EQ(ListNames(), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(SelectedNames(), keptSelected);
    EXPECT_EQ(StatusText(2), QString("Select of %1 files (0 KB)").arg(keptSelected.size()));
    // Guards against a Total still counting the deleted files.
    EXPECT_EQ(StatusText(0), QString("Total : %1 files / 0 KB").arg(kept.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteQuestions,
    ::testing::Values(
        DeleteCase{"YesNoYes", {"a.wmv", "b.wmv", "c.wmv"}, {0, 1, 0}, {"a.wmv", "c.wmv"}, 3},
        DeleteCase{"AllAtFirstOfFour",
                   {"a.wmv", "c.wmv", "d.wmv", "e.wmv"},
                   {3},
                   {"a.wmv", "c.wmv", "d.wmv", "e.wmv"},
                   1},
        DeleteCase{
            "YesThenAll", {"b.wmv", "c.wmv", "e.wmv"}, {0, 3}, {"b.wmv", "c.wmv", "e.wmv"}, 2},
        DeleteCase{"CancelAtSecondOfThree", {"a.wmv", "b.wmv", "c.wmv"}, {0, 2}, {"a.wmv"}, 2},
        DeleteCase{"NoToBoth", {"b.wmv", "d.wmv"}, {1, 1}, {}, 2},
        DeleteCase{"NothingSelected", {}, {}, {}, 0}),
    [](const auto &info) { return std::string(info.param.title); });

// A cancelled delete must stop before the next file: the files not reached stay, and so do
// their rows. The gate holds the delete after its first file until Cancel is clicked.
TEST_F(FileCommandsTest, CancellingTheDeleteProgressKeepsTheRemainingFilesAndRows)
{
    ShowFiveFiles();
    SelectRows({"a.wmv", "c.wmv", "d.wmv", "e.wmv"});
    Prompt::SetNextChoice(3); // All
    TWorkerGate gate;
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *progress = form->findChild<QProgressDialog *>("DeleteProgress");
        if (cancelled || gate.Arrivals() < 1 || !progress || !progress->isVisible())
            return;
        cancelled = true;
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    poll.start(10);
    PressInList(Qt::Key_Delete);
    poll.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(Exists(src + "a.wmv"));
    for (const char *name : {"b.wmv", "c.wmv", "d.wmv", "e.wmv"})
        EXPECT_TRUE(Exists(src + name)) << name;
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"b.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"c.wmv", "d.wmv", "e.wmv"}));
}

// Regression: a file answered Yes was deleted on the window's thread, between the questions,
// where a slow disk froze the window and a command could start inside the delete. Each one
// goes as a job: held at the gate, the job runs, and the next question waits for its end.
TEST_F(FileCommandsTest, EachFileAnsweredYesIsDeletedAsAJob)
{
    ShowFiveFiles();
    SelectRows({"a.wmv", "b.wmv"});
    Prompt::SetNextChoice(0); // Yes
    Prompt::SetNextChoice(0); // Yes
    TWorkerGate gate;
    std::optional<bool> firstHeldAsAJob;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Held after its file: a.wmv gone, b.wmv not yet asked about.
        if (!firstHeldAsAJob && gate.Arrivals() >= 1) {
            firstHeldAsAJob = ModalJobRunning() && !Exists(src + "a.wmv") && Exists(src + "b.wmv");
            gate.Open();
        }
    });
    poll.start(10);
    PressInList(Qt::Key_Delete);
    poll.stop();

    EXPECT_EQ(firstHeldAsAJob, std::optional(true));
    EXPECT_FALSE(Exists(src + "a.wmv"));
    EXPECT_FALSE(Exists(src + "b.wmv"));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"c.wmv", "d.wmv", "e.wmv"}));
}

TEST_F(FileCommandsTest, QuestionIsAWarningWithYesDefaultEscCancelAndAllOnlyForSeveralRows)
{
    ShowFiveFiles();
    const std::vector<std::string> names = {"a.wmv", "b.wmv"};
    for (size_t count : {1, 2}) {
        SelectRows({names.begin(), names.begin() + long(count)});
        QStringList buttons;
        QString defaultButton, escapeButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The real dialog, looked at and left with Esc.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (const QAbstractButton *button : box->buttons())
                buttons << button->text();
            defaultButton = box->defaultButton()->text();
            escapeButton = box->escapeButton()->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        Commands().Delete1->trigger();

        QStringList expected = {"&Yes", "&No", "Cancel"};
        if (count > 1)
            expected << "&All";
        EXPECT_EQ(buttons, expected) << count;
        EXPECT_EQ(defaultButton, "&Yes");
        EXPECT_EQ(escapeButton, "Cancel");
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(ShownNames().size(), 5u) << "Esc cancels";
        EXPECT_TRUE(Exists(src + "a.wmv"));
    }
}

// Regression: the rows were taken by number, so a find that reorders the rows while a
// question is open (clipboard observation) made the next question reach another file.
TEST_F(FileCommandsTest, RowsReorderedDuringAQuestionStillDeleteTheSelectedFiles)
{
    ShowFiveFiles();
    SelectRows({"b.wmv", "d.wmv"});
    int asked = 0;
    std::function<void()> answerYes = [&] {
        // Between the questions the delete of the file answered runs as a job.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answerYes);
            return;
        }
        if (++asked == 1) {
            Pane().MoveRowsToTop({RowOf("e.wmv")});
            QTimer::singleShot(0, answerYes);
        }
        box->buttons().front()->click();
    };
    QTimer::singleShot(0, answerYes);
    Commands().Delete1->trigger();

    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"e.wmv", "a.wmv", "c.wmv"}));
    EXPECT_TRUE(Exists(src + "c.wmv"));
    EXPECT_FALSE(Exists(src + "d.wmv"));
}

// Regression: a folder row answered Yes left the list while the folder stayed on disk.
TEST_F(FileCommandsTest, FolderRowGoesToTheTrashWholeButIsNeverDeletedForGood)
{
    dir.file("shown/sub/inner.wmv", "inside");
    dir.file("shown/x.wmv", "x");
    ShowTreeFolder(dir / "shown/");
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{"sub", "x.wmv"}));
    SelectRows({"sub"});
    Prompt::SetNextChoice(0);
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Prompt::TakeShownMessages();
    Commands().DeleteForGood1->trigger();

    EXPECT_EQ(Prompt::TakeShownMessages(),
              (QStringList{DeleteQuestionText(dir / "shown/sub", DeleteWay::ForGood, {}),
                           ToDisplay("These files could not be deleted:\r\n" +
                                     dir / "shown/sub: Is a directory")}));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sub", "x.wmv"}));
    EXPECT_EQ(Contents(dir / "shown/sub/inner.wmv"), "inside");

    SelectRows({"sub"});
    Prompt::SetNextChoice(0);
    Commands().Delete1->trigger();
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"x.wmv"});
    EXPECT_EQ(ListNames(), std::set<std::string>{"x.wmv"});
    EXPECT_FALSE(Exists(dir / "shown/sub"));
    EXPECT_EQ(Contents(dataHome.trash() + "files/sub/inner.wmv"), "inside");
}

// Regression: after a delete, move or copy nothing said what had happened. Each command ends
// with a result line in the status bar, and Undo's says what it took back.
TEST_F(FileCommandsTest, EachFileCommandEndsWithAResultLine)
{
    ShowFiveFiles();
    const auto status = [&] { return StatusMessage(*form).toStdString(); };
    SelectRows({"a.wmv", "b.wmv"});
    Prompt::SetNextChoice(3); // All
    Commands().Delete1->trigger();
    EXPECT_EQ(status(), "2 files moved to the trash. Ctrl+Z undoes.");
    Action("Undo1").trigger();
    WaitForScan();
    EXPECT_EQ(status(), "Undo Delete: 2 files as they were before.");

    SelectRows({"c.wmv"});
    Prompt::SetNextChoice(0);
    Commands().DeleteForGood1->trigger();
    EXPECT_EQ(status(), "1 file deleted for good.");

    const std::string into = dest.substr(0, dest.size() - 1);
    SelectRows({"a.wmv", "d.wmv"});
    Commands().FileOperation(0, dest);
    EXPECT_EQ(status(), "2 files copied to " + into + ". Ctrl+Z undoes.");
    SelectRows({"e.wmv"});
    Commands().FileOperation(1, dest);
    EXPECT_EQ(status(), "1 file moved to " + into + ". Ctrl+Z undoes.");
}

TEST_F(FileCommandsTest, MovingTwoOfFiveLeavesExactlyTheOtherThreeInTheirPlaces)
{
    ShowFiveFiles();
    SelectRows({"b.wmv", "d.wmv"});
    Prompt::SetNextFolder(ChosenFolder(dest));
    Commands().FileMove1->trigger();

    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a.wmv", "c.wmv", "e.wmv"}));
    EXPECT_EQ(ListNames(), (std::set<std::string>{"a.wmv", "c.wmv", "e.wmv"}));
    EXPECT_TRUE(SelectedNames().empty());
    for (const char *name : {"b.wmv", "d.wmv"}) {
        EXPECT_FALSE(Exists(src + name));
        EXPECT_EQ(Contents(dest + name), std::string("data of ") + name);
    }
    EXPECT_TRUE(Exists(src + "a.wmv"));
}

TEST_F(FileCommandsTest, MoveCancelledHalfwayStillUpdatesTheView)
{
    ShowFiveFiles();
    dir.file("dest/d.wmv", "already there");
    SelectRows({"b.wmv", "d.wmv", "e.wmv"});
    Prompt::SetNextFolder(ChosenFolder(dest));
    Prompt::SetNextChoice(int(ConflictChoice::Cancel)); // at d.wmv
    Commands().FileMove1->trigger();

    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    EXPECT_EQ(Contents(dest + "b.wmv"), "data of b.wmv");
    EXPECT_EQ(Contents(dest + "d.wmv"), "already there");
    EXPECT_EQ(Contents(src + "d.wmv"), "data of d.wmv");
    EXPECT_EQ(Contents(src + "e.wmv"), "data of e.wmv");
}

TEST_F(FileCommandsTest, CancelledChooserChangesNothing)
{
    ShowFiveFiles();
    SelectRows({"b.wmv"});
    for (QAction *item : {Commands().FileCopyMove1, Commands().FileMove1}) {
        Prompt::SetNextFolder(std::nullopt);
        item->trigger();
    }
    EXPECT_EQ(ShownNames().size(), 5u);
    EXPECT_TRUE(Exists(src + "b.wmv"));
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

TEST_F(FileCommandsTest, MoveWhileShowingFolderListEntriesRescansThem)
{
    ShowFolderListEntries();
    SelectRows({"a.wmv"});
    Prompt::SetNextFolder(ChosenFolder(folderB));
    Commands().FileMove1->trigger();
    WaitForScan();

    EXPECT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
    ASSERT_EQ(Model().rowCount(), 3);
    const TFileRec *moved = Model().RecAt(RowOf("a.wmv"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(*moved->Folder, folderB);
    EXPECT_EQ(Contents(folderB + "a.wmv"), "data of a");
}

TEST_F(FileCommandsTest, CopyIntoAShownFolderLeavesTheViewAlone)
{
    ShowFolderListEntries();
    const std::vector<std::string> before = ShownNames();
    SelectRows({"a.wmv"});
    Prompt::SetNextFolder(ChosenFolder(folderB));
    Commands().FileCopyMove1->trigger();

    EXPECT_EQ(Contents(folderB + "a.wmv"), "data of a");
    EXPECT_EQ(Contents(folderA + "a.wmv"), "data of a");
    EXPECT_EQ(ShownNames(), before);
    EXPECT_EQ(Files().Count(), 3);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"a.wmv"});
}

// Guards against files lost or rows dropped when the chosen folder refuses the user.
TEST_F(FileCommandsTest, UnprivilegedCopyOrMoveIntoAReadOnlyFolderIsReportedAndLosesNothing)
{
    ShowFiveFiles();
    ::chmod(dest.c_str(), 0555);
    for (const auto &[command, verb] :
         {std::pair{Commands().FileCopyMove1, "copy"}, std::pair{Commands().FileMove1, "move"}}) {
        SelectRows({"b.wmv", "d.wmv"});
        Prompt::SetNextFolder(ChosenFolder(dest));
        Prompt::SetNextChoice(int(ErrorChoice::Skip));
        Prompt::SetNextChoice(int(ErrorChoice::Skip));
        Prompt::TakeShownMessages();
        command->trigger();

        QStringList expected;
        for (const char *name : {"b.wmv", "d.wmv"})
            expected << ToDisplay("Cannot " + std::string(verb) + "\n" + src + name +
                                  "\nPermission denied");
        EXPECT_EQ(Prompt::TakeShownMessages(), expected);
        EXPECT_EQ(ShownNames(),
                  (std::vector<std::string>{"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}));
        for (const char *name : {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"})
            EXPECT_EQ(Contents(src + name), std::string("data of ") + name);
        EXPECT_TRUE(std::filesystem::is_empty(dest));
    }
}

TEST_F(FileCommandsTest, DraggingFromARowKeepsTheSelection)
{
    ShowFiveFiles();
    SelectRows({"a.wmv", "c.wmv"});
    QWidget *viewport = View().viewport();
    const QPoint from = View().visualRect(Model().index(RowOf("a.wmv"), 0)).center();
    const QPoint to = View().visualRect(Model().index(RowOf("e.wmv"), 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    // Without the drag the view would have selected the rows passed over.
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"a.wmv", "c.wmv"}));
    EXPECT_EQ(ShownNames().size(), 5u);
}

TEST_F(FileCommandsTest, DragOverIsAllowedOnlyOverANode)
{
    ShowFiveFiles();
    TDragListItem payload(&View());
    for (QTreeWidgetItem *node : {Tree().topLevelItem(0), (QTreeWidgetItem *)nullptr}) {
        QDragMoveEvent event(QPoint(1, 1), Qt::MoveAction, &payload, Qt::LeftButton, {});
        event.ignore();
        emit Tree().OnDragOver(&event, node);
        EXPECT_EQ(event.isAccepted(), node != nullptr);
    }
}

TEST_F(FileCommandsTest, DropOnAFolderNodeMovesTheSelection)
{
    ShowFiveFiles();
    SelectRows({"a.wmv", "e.wmv"});
    TDragListItem payload(&View());
    Drop(payload, NodeOf(dest), true);

    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"b.wmv", "c.wmv", "d.wmv"}));
    EXPECT_EQ(Contents(dest + "a.wmv"), "data of a.wmv");
    EXPECT_EQ(Contents(dest + "e.wmv"), "data of e.wmv");
    EXPECT_FALSE(Exists(src + "a.wmv"));
}

// Regression: a drop always moved, and nothing showed where it would land. With Ctrl held
// the drop copies (the cursor says so: the drag's action is Copy), and the node under the
// pointer is framed while the drag is over it.
TEST_F(FileCommandsTest, CtrlDropCopiesAndTheTargetIsFramedDuringTheDrag)
{
    ShowFiveFiles();
    SelectRows({"a.wmv"});
    TDragListItem payload(&View());
    QTreeWidgetItem *node = NodeOf(dest);
    for (QTreeWidgetItem *above = node->parent(); above; above = above->parent())
        above->setExpanded(true);
    Tree().scrollToItem(node);
    const QPoint over = Tree().visualItemRect(node).center();
    ASSERT_EQ(Tree().itemAt(over), node);
    // A drag comes in before it moves over the nodes.
    QDragEnterEvent enter(over, Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tree().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QDragMoveEvent move(over, Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(Tree().viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), keys ? Qt::CopyAction : Qt::MoveAction);
        EXPECT_EQ(Tree().DropTarget(), node);
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Tree().viewport(), &leave);
    EXPECT_EQ(Tree().DropTarget(), nullptr);

    Drop(payload, node, true, Qt::ControlModifier);
    EXPECT_EQ(Contents(dest + "a.wmv"), "data of a.wmv");
    EXPECT_EQ(Contents(src + "a.wmv"), "data of a.wmv");
    EXPECT_EQ(ShownNames().size(), 5u);
}

// With real mouse input on an X11 display (an offscreen drag never enters the window system's
// drag loop): rows dragged onto a tree folder move there, and with Ctrl pressed during the
// drag they are copied; the status line says which.
TEST_F(FileCommandsTest, ARealDragOntoATreeFolderMovesAndWithCtrlCopies)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    ShowFiveFiles();
    QTreeWidgetItem *target = NodeOf(dest);
    ASSERT_NE(target, nullptr);
    Tree().scrollToItem(target);
    const auto drag = [&](const std::string &name, bool copy) {
        SelectRows({name});
        const QPoint from = View().viewport()->mapToGlobal(
            View().visualRect(Model().index(RowOf(name), TFileListModel::colName)).center());
        const QPoint to =
            Tree().viewport()->mapToGlobal(Tree().visualItemRect(NodeOf(dest)).center());
        const auto at = [](const QPoint &point, int dx = 0) {
            return QStringList{"mousemove", QString::number(point.x() + dx),
                               QString::number(point.y()), "sleep", "0.2"};
        };
        // Ctrl comes once the drag runs: at the press it would toggle the row's selection.
        QStringList steps = at(from) + QStringList{"mousedown", "1", "sleep", "0.2"} +
                            at(from, 12) + at(from, 24) + at(to) + at(to, 2);
        if (copy)
            steps += QStringList{"keydown", "ctrl", "sleep", "0.2"} + at(to, 4);
        steps += QStringList{"mouseup", "1", "sleep", "0.2"};
        if (copy)
            steps += QStringList{"keyup", "ctrl"};
        QProcess xdotool;
        StartXdotool(xdotool, steps);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAll().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Exists(dest + name); }, 20000)) << name;
    };
    drag("a.wmv", false);
    EXPECT_FALSE(Exists(src + "a.wmv"));
    EXPECT_TRUE(StatusMessage(View()).startsWith("1 file moved to "))
        << StatusMessage(View()).toStdString();
    drag("b.wmv", true);
    EXPECT_TRUE(Exists(src + "b.wmv"));
    EXPECT_TRUE(StatusMessage(View()).startsWith("1 file copied to "))
        << StatusMessage(View()).toStdString();
}

TEST_F(FileCommandsTest, DropsThatMoveNothing)
{
    ShowFiveFiles();
    SelectRows({"a.wmv"});
    TDragListItem fromList(&View());
    TDragListItem fromElsewhere(&List());
    QMimeData text;
    text.setText(ToDisplay(src + "a.wmv"));
    QTreeWidgetItem *computer = Tree().topLevelItem(0);
    ASSERT_EQ(Tree().NodePath(computer), "");

    Drop(fromList, computer, true); // accepted, as over any node, but no folder to move into
    Drop(fromList, nullptr, false);
    Drop(fromElsewhere, NodeOf(dest), false);
    Drop(text, NodeOf(dest), false);

    EXPECT_EQ(ShownNames().size(), 5u);
    EXPECT_TRUE(Exists(src + "a.wmv"));
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

TEST_F(FileCommandsTest, OddNamesAreMovedAndDeletedByTheirExactBytes)
{
    const std::vector<std::string> names = {"with  blanks .wmv", "quote\"s 'x'.wmv",
                                            "new\nline.wmv", "bad\xff\xfe.wmv"};
    for (const std::string &name : names)
        dir.file("src/" + name, "data of " + name);
    src = dir / "src/";
    dest = dir.folder("dest");
    ShowTreeFolder(src);

    SelectRows({names[0], names[3]});
    Prompt::SetNextFolder(ChosenFolder(dest));
    Commands().FileMove1->trigger();
    for (const std::string &name : {names[0], names[3]}) {
        EXPECT_EQ(Contents(dest + name), "data of " + name);
        EXPECT_FALSE(Exists(src + name));
    }

    SelectRows({names[1], names[2]});
    const std::string first = SelectedNames().front();
    Prompt::SetNextChoice(3);
    Prompt::TakeShownMessages();
    Commands().Delete1->trigger();
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{DeleteQuestionText(src + first, DeleteWay::ToTrash, {})});
    EXPECT_TRUE(std::filesystem::is_empty(src));
    EXPECT_TRUE(ShownNames().empty());
}

// The delete question for copies selected from proven groups says how many go and how many of
// their groups stay, as well as the file it asks about; the result line counts what went.
TEST_F(FileCommandsTest, TheQuestionForCopiesCountsTheFilesGoingAndStaying)
{
    ShowTwoPairsOfCopies();
    Prompt::TakeShownMessages();
    Prompt::SetNextChoice(3); // All
    PressInList(Qt::Key_Delete);
    const QStringList asked = Prompt::TakeShownMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Groups proven by content: 2 files to delete, 2 files "
                                    "kept.\r\nDo you delete this file?\r\n" +
                                    ToDisplay(copy)))
        << asked[0].toStdString();
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(Exists(two));
    EXPECT_TRUE(StatusMessage(View()).startsWith("2 files moved to the trash."));
}

// --- checked again at the moment of acting ---------------------------------------------------

enum class Remover { TrashAll, ForGoodOneByOne, Move };
enum class Change { Nothing, KeptOverwritten, KeptGone, CopyEditedUnderTouchR };

struct TRecheckCase
{
    const char *Name;
    Remover Way;
    Change What;
};

// The two pairs of copies (ShowTwoPairsOfCopies), changed before they are removed.
class RecheckAtTheMoment : public FileCommandsTest,
                           public ::testing::WithParamInterface<TRecheckCase>
{
  protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        ShowTwoPairsOfCopies();
    }

    void MakeTheChange()
    {
        switch (GetParam().What) {
        case Change::Nothing:
            break;
        case Change::KeptOverwritten:
            // Other bytes of the same size, in the same file.
            std::ofstream(keep, std::ios::binary) << std::string(3000, 'X');
            break;
        case Change::KeptGone:
            ASSERT_EQ(::unlink(keep.c_str()), 0);
            break;
        case Change::CopyEditedUnderTouchR: {
            struct stat before;
            ASSERT_EQ(::stat(copy.c_str(), &before), 0);
            std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary) << 'X';
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
            break;
        }
        }
    }

    void Remove()
    {
        switch (GetParam().Way) {
        case Remover::TrashAll:
            Prompt::SetNextChoice(3); // All
            PressInList(Qt::Key_Delete);
            break;
        case Remover::ForGoodOneByOne:
            Prompt::SetNextChoice(0); // Yes
            Prompt::SetNextChoice(0);
            PressInList(Qt::Key_Delete, Qt::ShiftModifier);
            break;
        case Remover::Move:
            Commands().FileOperation(1, dest);
            break;
        }
    }
};

// Regression: keep.bin overwritten with other bytes after the check, Del › Yes trashed
// copy.bin, then the only copy of that data, without a word. Each remover confirms the kept
// file and the copy at the moment it acts; a copy whose group changed stays, with its row, and
// one message names it; the other copy goes.
TEST_P(RecheckAtTheMoment, ACopyWhoseGroupChangedSinceTheCheckStays)
{
    const TRecheckCase &c = GetParam();
    MakeTheChange();
    Prompt::TakeShownMessages();
    if (c.What != Change::Nothing)
        Prompt::SetNextAnswer(QMessageBox::Ok); // the message naming the copy left
    Remove();

    EXPECT_FALSE(Exists(two));
    if (c.Way == Remover::Move)
        EXPECT_EQ(Contents(dest + "two.bin"), std::string(5000, 'o'));
    const bool stays = c.What != Change::Nothing;
    EXPECT_EQ(Exists(copy), stays);
    EXPECT_EQ(RowOf("copy.bin") >= 0, stays);
    if (!stays)
        return;
    const std::string reason =
        c.What == Change::CopyEditedUnderTouchR
            ? "copy.bin: changed since the content check"
            : "copy.bin: the file kept of its group changed or went since the content check: " +
                  keep;
    const QStringList shown = Prompt::TakeShownMessages();
    EXPECT_EQ(shown.filter(ToDisplay(reason)).size(), 1) << shown.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Removers, RecheckAtTheMoment,
    ::testing::Values(
        TRecheckCase{"TrashAllNothingChanged", Remover::TrashAll, Change::Nothing},
        TRecheckCase{"TrashAllKeptOverwritten", Remover::TrashAll, Change::KeptOverwritten},
        TRecheckCase{"TrashAllKeptGone", Remover::TrashAll, Change::KeptGone},
        TRecheckCase{"TrashAllCopyEdited", Remover::TrashAll, Change::CopyEditedUnderTouchR},
        TRecheckCase{"ForGoodKeptOverwritten", Remover::ForGoodOneByOne, Change::KeptOverwritten},
        TRecheckCase{"ForGoodCopyEdited", Remover::ForGoodOneByOne, Change::CopyEditedUnderTouchR},
        TRecheckCase{"MoveNothingChanged", Remover::Move, Change::Nothing},
        TRecheckCase{"MoveKeptOverwritten", Remover::Move, Change::KeptOverwritten},
        TRecheckCase{"MoveKeptGone", Remover::Move, Change::KeptGone}),
    [](const auto &info) { return std::string(info.param.Name); });

// --- one command at a time -------------------------------------------------------------------

// Counts the presses of one key that reach the application, also those a running job drops.
class KeyPressCounter : public QObject
{
  public:
    explicit KeyPressCounter(int key) : m_key(key) { qApp->installEventFilter(this); }
    ~KeyPressCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A press comes as a shortcut override first, taken for a shortcut or not.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        return false;
    }

  private:
    int m_key;
};

// Regression: for the first half second of a delete answered All, before its progress window
// showed, the window still took keys: a second Del ran a delete inside the first, which freed
// records the first still held (a crash in TFileRec::FullPath) and lost its undo record. With
// real keys on an X11 display: the second Del, pressed while the first delete is held after
// its first file, is no command, and the first ends whole and can be undone.
TEST_F(FileCommandsTest, ASecondDelWhileADeleteRunsIsNoCommand)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    ShowFiveFiles();
    SelectRows({"a.wmv", "b.wmv", "c.wmv"});
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, 10000));
    // The whole test lies in the time before the progress window shows.
    SetProgressWindowDelay(600'000);
    Prompt::SetNextChoice(3); // All, for the first delete
    Prompt::SetNextChoice(2); // Cancel, for a second one, should it start
    QSignalSpy deletes(Commands().Delete1, &QAction::triggered);
    TWorkerGate gate;
    std::unique_ptr<KeyPressCounter> secondDel;
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!secondDel && gate.Arrivals() >= 1) {
            secondDel = std::make_unique<KeyPressCounter>(Qt::Key_Delete);
            PressKeysWithXdotool("Delete");
        } else if (secondDel && secondDel->count > 0 && !opened) {
            opened = true;
            gate.Open();
        }
    });
    poll.start(20);
    PressKeysWithXdotool("Delete");
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened && !ModalJobRunning(); }, 20000));
    poll.stop();
    SetProgressWindowDelay(500);

    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"d.wmv", "e.wmv"}));
    for (const char *name : {"a.wmv", "b.wmv", "c.wmv"})
        EXPECT_FALSE(Exists(src + name)) << name;
    // The first delete's undo record is whole.
    QAction &undo = Action("Undo1");
    EXPECT_EQ(undo.text(), "Undo Delete");
    undo.trigger();
    WaitForScan();
    for (const char *name : {"a.wmv", "b.wmv", "c.wmv"})
        EXPECT_TRUE(Exists(src + name)) << name;
}

} // namespace
