/*
 * Exercises the list's file commands, delete to the trash or for good, copy, move and
 * drag-and-drop onto the folder tree, through the real form FileRowsTest builds. Each test lays
 * out files in a temporary directory, shows a folder or folder-list entries, selects rows, queues
 * the answers the Prompt seams hand to the questions, folder chooser and conflict dialogs, and
 * then triggers an action or key. It then checks the disk, the rows shown, the selection and the
 * status texts. Deleted files go to a trash under a data home of the test's own, so trash contents
 * are read from there.
 */
#include "../platform/TrashFixture.h"
#include "FileRowsFixture.h"
#include "app/FileCommands.h"
#include "app/ScanWorker.h"
#include "platform/Text.h"

#include <QAction>
#include <QDropEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {

bool Exists(const std::string &path)
{
    return std::filesystem::exists(std::filesystem::path(path));
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as empty text.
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
    // Drops the last character, so the folder must end in "/": ".../dest/" becomes ".../dest".
    return ToDisplay(folder.substr(0, folder.size() - 1));
}

class FileCommandsTest : public FileRowsTest
{
  protected:
    TFileCommands &Commands() { return Named<TFileCommands>("FileCommands"); }

    // Five files a.wmv ... e.wmv in src/, shown as the tree's folder; dest/ beside it.
    void ShowFiveFiles()
    {
        // Each file holds "data of <name>", so a later check tells which file landed where.
        for (const char *name : {"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"})
            dir.file(std::string("src/") + name, std::string("data of ") + name);
        src = dir / "src/";
        // Both paths end in "/", so src + name and dest + name are file paths.
        dest = dir.folder("dest");
        ShowTreeFolder(src);
        // Precondition for every caller: the five rows are shown in name order.
        ASSERT_EQ(ShownNames(),
                  (std::vector<std::string>{"a.wmv", "b.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    }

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
        // The Ctrl-click adds B to the selection, so the view shows both scans: two files from A
        // plus one from B gives 3 rows.
        ClickEntry(1, Qt::ControlModifier);
        ASSERT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
        ASSERT_EQ(Model().rowCount(), 3);
    }

    // The tree's node of a folder as it stands; looking it up from disk would read the
    // tree again and so move its selection.
    QTreeWidgetItem *NodeOf(const std::string &folder)
    {
        // Walks the nodes already in the tree, comparing their paths, and never reads the disk.
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
            if (Tree().NodePath(*it) == folder)
                return *it;
        }
        // Records a failure without stopping the test; the caller then gets null.
        ADD_FAILURE() << "no node for " << folder;
        return nullptr;
    }

    void Drop(const QMimeData &payload, QTreeWidgetItem *node, bool expectAccepted)
    {
        // A move drop at (1,1); ignoring it first means any acceptance comes from the tree's
        // handler alone.
        QDropEvent event(QPointF(1, 1), Qt::MoveAction, &payload, Qt::LeftButton, {});
        event.ignore();
        // Emits the tree's own signal, so the handler runs without a real drag.
        emit Tree().OnDragDrop(&event, node);
        EXPECT_EQ(event.isAccepted(), expectAccepted);
        // The move waits for the drag to end.
        QCoreApplication::processEvents();
    }

    ScopedDataHome dataHome; // deleted files go to a trash of the test's own
    std::string src, dest, folderA, folderB;
};

// One run of the Delete key: the rows selected, the answers queued and what should be gone.
struct DeleteCase
{
    const char *title;
    std::vector<std::string> selected; // rows of a.wmv ... e.wmv
    std::vector<int> answers;          // 0 Yes, 1 No, 2 Cancel, 3 All
    std::vector<std::string> deleted;
    // Questions expected, one per file until All or Cancel ends them: answers {0, 3} over three
    // files ask twice.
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
    // Answers are queued in order, one consumed per question.
    for (int answer : test.answers)
        Prompt::SetNextChoice(answer);
    // Drains messages left over, so the check below sees only this delete's.
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_Delete);

    QStringList asked;
    // The questions must come for the first selected files, in selection order, and no others.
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
        // A kept file that was selected must stay selected, e.g. b.wmv answered No.
        if (std::ranges::count(test.selected, name))
            keptSelected.push_back(name);
    }
    EXPECT_EQ(ShownNames(), kept);
    EXPECT_EQ(ListNames(), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(SelectedNames(), keptSelected);
    // Each file is 13 bytes ("data of a.wmv"), so sizes show as 0 KB.
    EXPECT_EQ(StatusText(2), QString("Select of %1 files (0 KB)").arg(keptSelected.size()));
    // Guards against a Total still counting the deleted files.
    EXPECT_EQ(StatusText(0), QString("Total : %1 files / 0 KB").arg(kept.size()));
}

// YesNoYes deletes a and c and keeps b; CancelAtSecondOfThree deletes a, then stops at b, leaving
// c unasked; NothingSelected asks nothing.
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
    // All answers the first question, so no more follow.
    Prompt::SetNextChoice(3); // All
    TWorkerGate gate;
    bool cancelled = false;
    // Every 10 ms, once the gate has held the worker and the progress dialog shows, clicks its
    // button once; the cancelled flag stops a second click.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *progress = form->findChild<QProgressDialog *>("DeleteProgress");
        if (cancelled || gate.Arrivals() < 1 || !progress || !progress->isVisible())
            return;
        cancelled = true;
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    poll.start(10);
    // The timer fires while the key is being handled and is stopped once it returns.
    PressInList(Qt::Key_Delete);
    poll.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(Exists(src + "a.wmv"));
    for (const char *name : {"b.wmv", "c.wmv", "d.wmv", "e.wmv"})
        EXPECT_TRUE(Exists(src + name)) << name;
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"b.wmv", "c.wmv", "d.wmv", "e.wmv"}));
    // b.wmv was never selected; the three files not reached keep their selection.
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"c.wmv", "d.wmv", "e.wmv"}));
}

TEST_F(FileCommandsTest, QuestionIsAWarningWithYesDefaultEscCancelAndAllOnlyForSeveralRows)
{
    ShowFiveFiles();
    const std::vector<std::string> names = {"a.wmv", "b.wmv"};
    // One selected row, then two, to see the All button appear.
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

        // All appears only for more than one row.
        QStringList expected = {"&Yes", "&No", "Cancel"};
        if (count > 1)
            expected << "&All";
        EXPECT_EQ(buttons, expected) << count;
        EXPECT_EQ(defaultButton, "&Yes");
        EXPECT_EQ(escapeButton, "Cancel");
        EXPECT_EQ(icon, QMessageBox::Warning);
        // Esc picks Cancel, so all five rows and files stay.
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
    // A std::function so the handler can schedule itself again. Rows are a b c d e with b at 1 and
    // d at 3; moving e to the top gives e a b c d, where row 3 now holds c. The second question
    // must still reach d.wmv.
    std::function<void()> answerYes = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (++asked == 1) {
            Model().MoveRowsToTop({RowOf("e.wmv")});
            QTimer::singleShot(0, answerYes);
        }
        // The first button is Yes, as the earlier test shows.
        box->buttons().front()->click();
    };
    QTimer::singleShot(0, answerYes);
    Commands().Delete1->trigger();

    // Two questions, one per selected file; c.wmv stays and d.wmv is gone.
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
    // Yes to the question, then Ok to the report of the failure.
    Prompt::SetNextChoice(0);
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Prompt::TakeShownMessages();
    Commands().DeleteForGood1->trigger();

    // Deleting a folder for good fails with "Is a directory", and the folder keeps both its row
    // and its contents.
    EXPECT_EQ(Prompt::TakeShownMessages(),
              (QStringList{DeleteQuestionText(dir / "shown/sub", DeleteWay::ForGood, {}),
                           ToDisplay("These files could not be deleted:\r\n" +
                                     dir / "shown/sub: Is a directory")}));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sub", "x.wmv"}));
    EXPECT_EQ(Contents(dir / "shown/sub/inner.wmv"), "inside");

    SelectRows({"sub"});
    Prompt::SetNextChoice(0);
    // The same folder sent to the trash goes whole, inner file and all.
    Commands().Delete1->trigger();
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"x.wmv"});
    EXPECT_EQ(ListNames(), std::set<std::string>{"x.wmv"});
    EXPECT_FALSE(Exists(dir / "shown/sub"));
    EXPECT_EQ(Contents(dataHome.trash() + "files/sub/inner.wmv"), "inside");
}

TEST_F(FileCommandsTest, MovingTwoOfFiveLeavesExactlyTheOtherThreeInTheirPlaces)
{
    ShowFiveFiles();
    SelectRows({"b.wmv", "d.wmv"});
    // The chooser returns dest without its slash.
    Prompt::SetNextFolder(ChosenFolder(dest));
    Commands().FileMove1->trigger();

    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a.wmv", "c.wmv", "e.wmv"}));
    EXPECT_EQ(ListNames(), (std::set<std::string>{"a.wmv", "c.wmv", "e.wmv"}));
    // The moved rows were the only ones selected, so nothing is left selected.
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
    // A file already at d.wmv's destination brings up the conflict question.
    dir.file("dest/d.wmv", "already there");
    SelectRows({"b.wmv", "d.wmv", "e.wmv"});
    Prompt::SetNextFolder(ChosenFolder(dest));
    // Cancel at d.wmv: b.wmv has moved, and d.wmv and e.wmv stay in src.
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
        // nullopt stands for a chooser closed without a folder.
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
    // The move makes the view rescan the entries, so the checks wait for that scan.
    WaitForScan();

    EXPECT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
    ASSERT_EQ(Model().rowCount(), 3);
    // Still 3 rows, but a.wmv is now listed from B.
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
    // The copy adds no record to the file list: still 3.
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
        // One Skip for each of the two failing files.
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
    // From the centre of a.wmv's row to e.wmv's, moved in four steps.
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
    // Over a real node, then over no node.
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

TEST_F(FileCommandsTest, DropsThatMoveNothing)
{
    ShowFiveFiles();
    SelectRows({"a.wmv"});
    TDragListItem fromList(&View());
    // A payload made for the other list widget, which the tree refuses.
    TDragListItem fromElsewhere(&List());
    QMimeData text;
    text.setText(ToDisplay(src + "a.wmv"));
    QTreeWidgetItem *computer = Tree().topLevelItem(0);
    // The top node has an empty path, so it is no folder.
    ASSERT_EQ(Tree().NodePath(computer), "");

    Drop(fromList, computer, true); // accepted, as over any node, but no folder to move into
    Drop(fromList, nullptr, false);
    Drop(fromElsewhere, NodeOf(dest), false);
    // Plain text naming a path is refused too.
    Drop(text, NodeOf(dest), false);

    EXPECT_EQ(ShownNames().size(), 5u);
    EXPECT_TRUE(Exists(src + "a.wmv"));
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

TEST_F(FileCommandsTest, OddNamesAreMovedAndDeletedByTheirExactBytes)
{
    // Double blanks, quotes, a newline and two bytes that are not UTF-8.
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
    // The question names the first selected row in shown order, which depends on how these names
    // sort.
    const std::string first = SelectedNames().front();
    // All, so one question deletes both.
    Prompt::SetNextChoice(3);
    Prompt::TakeShownMessages();
    Commands().Delete1->trigger();
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{DeleteQuestionText(src + first, DeleteWay::ToTrash, {})});
    EXPECT_TRUE(std::filesystem::is_empty(src));
    EXPECT_TRUE(ShownNames().empty());
}

} // namespace
