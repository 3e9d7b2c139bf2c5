/*
 * Exercises the folder tree widget against a real temporary folder that each fixture installs as
 * the tree's only root. The tests drive the tree through its public calls (SelectFolder,
 * FindFolderNode, CreateNewFolder, EditSelectedLabel, SetArchEnabled) and through synthetic key,
 * mouse, help and drag events. They then check node labels, node paths, the disk and the signals
 * recorded in the fixture. Prompt seams are reset around every test, so message boxes take queued
 * answers and the shown texts can be drained and compared. The archive fixture points TMPDIR into
 * the test folder and opens the tree's archive reader on every change, so extraction results can
 * be inspected.
 */
#include "TestArchives.h"
#include "TestDir.h"
#include "core/FileClass.h"
#include "platform/Prompt.h"
#include "tree/FolderTree.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Base name that CreateNewFolder numbers; the tests expect the number appended with no separator,
// e.g. "New Folder1".
const std::string NewFolder = "New Folder";
// Text that every rejected rename is expected to leave as the single message in Prompt's shown
// list.
const QString RenameFailed = "Cannot rename!";

// Returns the column-0 labels of the direct children in tree order. An unread node yields just its
// placeholder label, so callers expand first when they want real names.
std::vector<std::string> ChildNames(const QTreeWidgetItem *node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->childCount(); ++i)
        names.push_back(node->child(i)->text(0).toStdString());
    return names;
}

// Uses lstat, so a path counts as present even when it is a link; used to check the disk after
// renames and creations.
bool Exists(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A tree whose only root is a temporary folder, shown offscreen, with its events recorded.
class FolderTreeTest : public ::testing::Test
{
  protected:
    // The roots are replaced before the signals are connected, so nothing SetRoots might emit is
    // recorded; each test starts with empty changes and renames.
    void SetUp() override
    {
        Prompt::ResetSeams();
        // Drains messages left by earlier tests, so every later TakeShownMessages sees only this
        // test's prompts.
        Prompt::TakeShownMessages();
        // Replaces the computer's default roots, so the top node holds this folder alone.
        tree.SetRoots({{dir.path(), "Test", RootKind::Volume}});
        tree.resize(400, 600);
        tree.show();
        // Each OnChange is stored as the node's path, which for folders ends in a slash, e.g. dir
        // + "Data/".
        QObject::connect(&tree, &TFolderTree::OnChange,
                         [this](QTreeWidgetItem *node) { changes.push_back(tree.NodePath(node)); });
        QObject::connect(&tree, &TFolderTree::OnFolderChanged,
                         [this](const std::string &oldFolder, const std::string &newFolder) {
                             renames.emplace_back(oldFolder, newFolder);
                         });
    }
    // Clears any queued answer a test left unused, so it cannot answer a prompt in the next test.
    void TearDown() override { Prompt::ResetSeams(); }

    // Top is the single top-level node; Root is its first child, the test folder.
    QTreeWidgetItem *Top() { return tree.topLevelItem(0); }
    QTreeWidgetItem *Root() { return Top()->child(0); }

    // The label editor the tree has open, if any.
    QLineEdit *Editor()
    {
        // An editor that has closed stays a child until deferred deletes run; flushing them first
        // makes findChild return null once an edit has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tree.findChild<QLineEdit *>();
    }

    // Types a label into the open editor and finishes the edit with Enter.
    void FinishEdit(const QString &text)
    {
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Without this the edit is still pending when the test checks the disk or the renames.
        QCoreApplication::processEvents(); // the edit is committed by a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestDir dir;
    TFolderTree tree;
    // NodePath of each OnChange, in emission order.
    std::vector<std::string> changes;
    // Old and new path of each OnFolderChanged, both ending in a slash.
    std::vector<std::pair<std::string, std::string>> renames;
};

TEST_F(FolderTreeTest, BuildsTheTopNodeOpenWithTheRootsUnreadAndNothingSelected)
{
    TestDir other;
    tree.SetRoots(
        {{dir.path(), "First", RootKind::Volume}, {other.path(), "Second", RootKind::Home}});
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(Top()->text(0), "Computer");
    EXPECT_TRUE(Top()->isExpanded());
    ASSERT_EQ(Top()->childCount(), 2);
    EXPECT_EQ(ChildNames(Top()), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(tree.NodePath(Top()->child(1)), other.path());
    // An unread root holds one placeholder child, so its expand button shows before the folder is
    // read.
    EXPECT_EQ(Top()->child(0)->childCount(), 1); // the placeholder
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_TRUE(tree.ReadOnly());
    EXPECT_TRUE(changes.empty());
}

// Without SetRoots the tree lists the computer's default roots, and the file system root comes
// first.
TEST(FolderTreeRootsTest, TheComputersTreeStartsWithTheFileSystem)
{
    TFolderTree tree;
    ASSERT_GE(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.NodePath(tree.topLevelItem(0)->child(0)), "/");
    EXPECT_NE(tree.FindFolderNode("/"), nullptr);
}

// One lookup: the path passed is dir.path() + relative, and the expected node path is dir.path() +
// expected.
struct LookupCase
{
    const char *relative; // appended to the test folder
    const char *expected; // relative path of the found node; nullptr: none
};

class FolderLookupTest : public FolderTreeTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(FolderLookupTest, FindsTheNodeOfAPath)
{
    dir.folder("Data/Movies");
    const LookupCase &c = GetParam();
    QTreeWidgetItem *node = tree.FindFolderNode(dir.path() + c.relative);
    if (!c.expected)
        EXPECT_EQ(node, nullptr) << tree.NodePath(node);
    else
        EXPECT_EQ(tree.NodePath(node), dir.path() + c.expected);
}

// Trailing whitespace is trimmed ("Data " finds Data), but a space after a slash is not ("Data/ "
// fails). Names match case-sensitively, and a doubled slash finds nothing. An empty relative part
// gives the root itself, whose path is dir.path().
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderLookupTest,
    ::testing::Values(LookupCase{"Data", "Data/"}, LookupCase{"Data/", "Data/"},
                      LookupCase{"Data ", "Data/"}, LookupCase{"Data\t \n", "Data/"},
                      LookupCase{"Data/ ", nullptr}, LookupCase{"data", nullptr},
                      LookupCase{"DATA/Movies", nullptr}, LookupCase{"Data/Movies", "Data/Movies/"},
                      LookupCase{"Data/Movies/", "Data/Movies/"},
                      LookupCase{"Data//Movies", nullptr}, LookupCase{"Data/Missing", nullptr},
                      LookupCase{"", ""}, LookupCase{"Missing/Data", nullptr}));

// Relative and blank paths fail. The root's path without its trailing slash still finds the root
// node.
TEST_F(FolderTreeTest, LookupNeedsAnAbsolutePathUnderARoot)
{
    dir.folder("Data");
    EXPECT_EQ(tree.FindFolderNode(""), nullptr);
    EXPECT_EQ(tree.FindFolderNode("Data"), nullptr);
    EXPECT_EQ(tree.FindFolderNode(" "), nullptr);
    EXPECT_EQ(tree.FindFolderNode(dir.path().substr(0, dir.path().size() - 1)), Root());
}

// Both roots contain Vol/Sub. The match starts from Inner, whose path is the longer prefix, so the
// node's parent is the second root and not Outer's Vol node.
TEST_F(FolderTreeTest, LookupStartsFromTheRootWithTheLongestMatchingPath)
{
    dir.folder("Vol/Sub");
    tree.SetRoots(
        {{dir.path(), "Outer", RootKind::Volume}, {dir / "Vol/", "Inner", RootKind::Volume}});
    QTreeWidgetItem *node = tree.FindFolderNode(dir / "Vol/Sub");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), Top()->child(1));
    EXPECT_EQ(tree.NodePath(node), dir / "Vol/Sub/");
}

// Selecting expands the node and reads its children. OnChange fires exactly once, with the
// slash-ended path.
TEST_F(FolderTreeTest, SelectingAPathOpensAndSelectsItsNodeAfterTellingTheArchiveReader)
{
    dir.folder("Data/Movies/Old");
    tree.SelectFolder(dir / "Data/Movies");
    QTreeWidgetItem *node = tree.Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_EQ(ChildNames(node), std::vector<std::string>{"Old"});
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/Movies/");
    EXPECT_EQ(tree.CurrentFolder(), dir / "Data/Movies/");
    EXPECT_FALSE(tree.IsArchiveSelected());
    EXPECT_EQ(changes, std::vector<std::string>{dir / "Data/Movies/"});
}

// Gone is still listed from the earlier read of Data, but the folder is gone on disk. Selecting it
// fails silently: no change is emitted, no prompt is shown, and Keep stays selected.
TEST_F(FolderTreeTest, APathWhoseLastFolderWasDeletedLeavesTheSelectionAsItWas)
{
    dir.folder("Data/Keep");
    dir.folder("Data/Gone");
    tree.SelectFolder(dir / "Data/Keep");
    changes.clear();
    std::filesystem::remove(dir / "Data/Gone");
    tree.SelectFolder(dir / "Data/Gone");
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/Keep/");
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// Only folders become children. Empty and FilesOnly hold no folder, so they get no placeholder and
// no expand button. HiddenOnly gets one ("*") because a dot-named folder counts, and expanding it
// lists that folder.
TEST_F(FolderTreeTest, ExpandButtonsOnlyForFoldersThatHoldFolders)
{
    dir.file("FilesOnly/a.mp4");
    dir.file("FilesOnly/b.txt");
    dir.folder("HiddenOnly/.hidden");
    dir.folder("Empty");
    dir.file("plain.txt");
    tree.expandItem(Root());
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Empty", "FilesOnly", "HiddenOnly"}));
    EXPECT_EQ(Root()->child(0)->childCount(), 0);
    EXPECT_EQ(Root()->child(1)->childCount(), 0);
    ASSERT_EQ(Root()->child(2)->childCount(), 1);
    EXPECT_EQ(Root()->child(2)->child(0)->text(0), "*");
    tree.expandItem(Root()->child(2));
    EXPECT_EQ(ChildNames(Root()->child(2)), std::vector<std::string>{".hidden"});
}

// The locale is restored only after expandItem, because the children are sorted while the node is
// read. Expected order: "10" before "9" (character by character, not numeric), and lower case
// before upper case for the same letter.
TEST_F(FolderTreeTest, ChildrenFollowTheLocalesCaseSensitiveOrder)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"b", "B", "a", "A", "10", "9"})
        dir.folder(name);
    tree.expandItem(Root());
    QLocale::setDefault(previous);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"10", "9", "a", "A", "b", "B"}));
}

// Guards against the tree and the file list ordering the same names differently (the tree
// once used a collation of its own).
TEST_F(FolderTreeTest, ChildrenComeInTheFileListsNameOrder)
{
    // Mixes case, leading punctuation, spaces, digits and multi-byte names, so the tree's ordering
    // and the list's ordering are compared on varied input.
    const std::vector<std::string> names = {"Zebra",
                                            "\xC3\xA9"
                                            "clair",
                                            "Eclat",
                                            "_under",
                                            "apple",
                                            "\xC3\x84pfel",
                                            "b 2",
                                            "b10",
                                            "B-side",
                                            "\xE6\x97\x85",
                                            "~tilde",
                                            "9 lives"};
    // Builds a file list holding the same names as directory entries; sorting it by name gives the
    // reference order the tree must match.
    TFileLists list;
    for (const std::string &name : names) {
        dir.folder(name);
        TDirEntry entry;
        entry.Name = name;
        entry.Attr = faDirectory;
        list.AddFile(entry, dir.path());
    }
    list.SortBy(skName);
    std::vector<std::string> listOrder;
    for (int i = 0; i < list.Count(); ++i)
        listOrder.push_back(list.GetRec(i)->Name);
    tree.expandItem(Root());
    EXPECT_EQ(ChildNames(Root()), listOrder);
}

// Two is created after Data was first read. It appears after Left closes and Right reopens the
// selected node, so each expansion rereads the folder.
TEST_F(FolderTreeTest, EveryOpeningReadsTheFolderAgain)
{
    dir.folder("Data/One");
    tree.SelectFolder(dir / "Data");
    QTreeWidgetItem *data = tree.Selected();
    dir.folder("Data/Two");
    QTest::keyClick(&tree, Qt::Key_Left); // close
    EXPECT_FALSE(data->isExpanded());
    QTest::keyClick(&tree, Qt::Key_Right); // open
    EXPECT_TRUE(data->isExpanded());
    EXPECT_EQ(ChildNames(data), (std::vector<std::string>{"One", "Two"}));
}

// One name holds high bytes and the other an embedded newline; both must round-trip through labels
// and node paths.
TEST_F(FolderTreeTest, NamesThatAreNotUtf8OrHoldANewlineAreReachableAndRenameable)
{
    const std::string odd = "bad\xff\xfe";
    const std::string newline = "two\nlines";
    dir.folder(odd + "/inner");
    dir.folder(newline);
    tree.SelectFolder(dir / (odd + "/inner"));
    EXPECT_EQ(tree.SelectedPath(), dir / (odd + "/inner/"));
    tree.SelectFolder(dir / newline);
    EXPECT_EQ(tree.SelectedPath(), dir / (newline + "/"));

    // Renaming the odd-byte folder moves its content (inner) along, and the reported pair ends in
    // slashes.
    tree.SelectFolder(dir / odd);
    tree.EditSelectedLabel();
    FinishEdit("good");
    EXPECT_TRUE(Exists(dir / "good/inner"));
    EXPECT_FALSE(Exists(dir / odd));
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0], std::make_pair(dir / (odd + "/"), dir / "good/"));
}

// existing lists the number suffixes created beforehand; created is the suffix the new folder must
// get.
struct NumberingCase
{
    std::vector<std::string> existing;
    std::string created;
};

class NewFolderNumberingTest : public FolderTreeTest,
                               public ::testing::WithParamInterface<NumberingCase>
{
};

TEST_P(NewFolderNumberingTest, CreatesTheFirstFreeNumberAndOpensItsLabel)
{
    dir.folder("Data");
    for (const std::string &suffix : GetParam().existing)
        dir.folder("Data/" + NewFolder + suffix);
    tree.SelectFolder(dir / "Data");
    QTreeWidgetItem *node = tree.CreateNewFolder();
    const std::string name = NewFolder + GetParam().created;
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Exists(dir / ("Data/" + name)));
    EXPECT_EQ(node->text(0).toStdString(), name);
    EXPECT_EQ(tree.Selected(), node);
    // CreateNewFolder selects the new node and opens its label editor, which leaves the tree
    // editable.
    EXPECT_NE(Editor(), nullptr);
    EXPECT_FALSE(tree.ReadOnly());
}

// No folders gives 1; 1 and 2 taken gives 3; only 2 taken gives 1, so the lowest free number fills
// gaps.
INSTANTIATE_TEST_SUITE_P(Numbers, NewFolderNumberingTest,
                         ::testing::Values(NumberingCase{{}, "1"}, NumberingCase{{"1", "2"}, "3"},
                                           NumberingCase{{"2"}, "1"}));

// With nothing selected, or with the top node (which has no path) selected, nothing is created and
// null is returned.
TEST_F(FolderTreeTest, NewFolderNeedsASelectedFolder)
{
    EXPECT_EQ(tree.CreateNewFolder(), nullptr);
    tree.setCurrentItem(Top());
    EXPECT_EQ(tree.CreateNewFolder(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A plain file already holds "New Folder1". The number is still picked and creation fails with a
// runtime_error naming it. No node is added and the tree stays read-only.
TEST_F(FolderTreeTest, NewFolderThatCannotBeCreatedRaisesItsName)
{
    dir.file("Data/" + NewFolder + "1");
    tree.SelectFolder(dir / "Data");
    try {
        tree.CreateNewFolder();
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create " + NewFolder + "1");
    }
    EXPECT_EQ(tree.Selected()->childCount(), 0);
    EXPECT_TRUE(tree.ReadOnly());
}

// Naming the new folder renames it on disk, reports both slash-ended paths once, keeps the renamed
// node selected and shows no prompt.
TEST_F(FolderTreeTest, NamingTheNewFolderRenamesItAndReportsBothPaths)
{
    dir.folder("Data");
    tree.SelectFolder(dir / "Data");
    tree.CreateNewFolder();
    FinishEdit("Clips");
    EXPECT_TRUE(Exists(dir / "Data/Clips"));
    EXPECT_FALSE(Exists(dir / ("Data/" + NewFolder + "1")));
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0], std::make_pair(dir / ("Data/" + NewFolder + "1/"), dir / "Data/Clips/"));
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/Clips/");
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// The Inner node pointer taken before the rename stays valid and its path follows the new parent
// name, so the node is relabelled in place and not rebuilt.
TEST_F(FolderTreeTest, RenamedFolderKeepsItsOpenChildrenReachable)
{
    dir.folder("Old/Inner");
    tree.SelectFolder(dir / "Old");
    QTreeWidgetItem *inner = tree.Selected()->child(0);
    tree.EditSelectedLabel();
    FinishEdit("New");
    EXPECT_EQ(tree.NodePath(inner), dir / "New/Inner/");
    EXPECT_EQ(renames.at(0), std::make_pair(dir / "Old/", dir / "New/"));
}

// Each label is rejected: an existing sibling, a blank name, one with a slash, ".", and "..". Each
// is answered with Ok, must show exactly the failure message and must leave the label as "Old".
// Afterwards both folders and their files are untouched and no rename is reported.
TEST_F(FolderTreeTest, RenameFailuresShowTheMessageAndChangeNothing)
{
    dir.file("Data/Old/keep.txt", "old");
    dir.file("Data/Existing/keep.txt", "existing");
    tree.SelectFolder(dir / "Data/Old");
    for (const char *label : {"Existing", "   ", "a/b", ".", ".."}) {
        Prompt::SetNextAnswer(QMessageBox::Ok);
        tree.EditSelectedLabel();
        FinishEdit(label);
        EXPECT_EQ(Prompt::TakeShownMessages(), QStringList{RenameFailed}) << label;
        EXPECT_EQ(tree.Selected()->text(0), "Old") << label;
    }
    EXPECT_TRUE(renames.empty());
    EXPECT_TRUE(Exists(dir / "Data/Old/keep.txt"));
    EXPECT_TRUE(Exists(dir / "Data/Existing/keep.txt"));
    std::vector<std::string> onDisk;
    for (const auto &entry : std::filesystem::directory_iterator(dir / "Data"))
        onDisk.push_back(entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"Existing", "Old"}));
}

// A root folder and the top node both refuse renaming with the same message, and the root folder
// stays on disk.
TEST_F(FolderTreeTest, RootAndTopNodeCannotBeRenamed)
{
    for (QTreeWidgetItem *node : {Root(), Top()}) {
        const QString label = node->text(0);
        tree.setCurrentItem(node);
        Prompt::SetNextAnswer(QMessageBox::Ok);
        tree.EditSelectedLabel();
        FinishEdit("Renamed");
        EXPECT_EQ(Prompt::TakeShownMessages(), QStringList{RenameFailed});
        EXPECT_EQ(node->text(0), label);
    }
    EXPECT_TRUE(renames.empty());
    EXPECT_TRUE(Exists(dir.path()));
}

// Committing the same label and cancelling with Escape both leave the disk as it was, with no
// rename and no prompt.
TEST_F(FolderTreeTest, UnchangedOrCancelledEditRenamesNothingSilently)
{
    dir.folder("Data");
    tree.SelectFolder(dir / "Data");
    tree.EditSelectedLabel();
    FinishEdit("Data");
    tree.EditSelectedLabel();
    Editor()->setText("Other");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(Exists(dir / "Data"));
    EXPECT_FALSE(Exists(dir / "Other"));
    EXPECT_TRUE(renames.empty());
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// F2 opens nothing at first. After EditSelectedLabel has run once, F2 opens the editor on its own,
// even after that edit was escaped.
TEST_F(FolderTreeTest, LabelsAreReadOnlyUntilACommandMakesTheTreeEditable)
{
    dir.folder("Data");
    tree.SelectFolder(dir / "Data");
    QTest::keyClick(&tree, Qt::Key_F2);
    EXPECT_EQ(Editor(), nullptr);
    tree.EditSelectedLabel();
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(Editor(), nullptr);
    QTest::keyClick(&tree, Qt::Key_F2);
    EXPECT_NE(Editor(), nullptr);
}

// A right click neither changes the current node nor emits a change; a left click does both,
// reporting the root path.
TEST_F(FolderTreeTest, RightClickDoesNotSelectButLeftClickDoes)
{
    const QPoint rootCenter = tree.visualItemRect(Root()).center();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, rootCenter);
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_TRUE(changes.empty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rootCenter);
    EXPECT_EQ(tree.Selected(), Root());
    EXPECT_EQ(changes, std::vector<std::string>{dir.path()});
}

// Narrowing the tree after selecting cuts off the long label. A tooltip help event at the cell
// shows the whole name.
TEST_F(FolderTreeTest, ALabelCutOffByThePaneShowsWholeInATip)
{
    const std::string name = "a folder name far too long for a narrow pane";
    dir.folder(name);
    tree.SelectFolder(dir / name);
    tree.resize(120, 300);
    const QRect cell = tree.visualItemRect(tree.Selected());
    QHelpEvent help(QEvent::ToolTip, cell.center(), tree.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(tree.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(name));
}

// With no receiver connected the drag enter is not accepted. Once OnDragOver accepts, both enter
// and move reach it with the root node, which is why Root is recorded twice. The drop reaches
// OnDragDrop once, and none of this selects anything.
TEST_F(FolderTreeTest, DragsOverAndDropsOnANodeReachTheReceiverWithThatNode)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/x.mp4")});
    const QPoint onRoot = tree.visualItemRect(Root()).center();
    QDragEnterEvent enter(onRoot, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()); // nobody takes it: no drop

    std::vector<QTreeWidgetItem *> over, dropped;
    QObject::connect(&tree, &TFolderTree::OnDragOver,
                     [&](QDragMoveEvent *event, QTreeWidgetItem *node) {
                         over.push_back(node);
                         event->acceptProposedAction();
                     });
    QObject::connect(&tree, &TFolderTree::OnDragDrop,
                     [&](QDropEvent *, QTreeWidgetItem *node) { dropped.push_back(node); });
    QDragEnterEvent enterAgain(onRoot, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &enterAgain);
    EXPECT_TRUE(enterAgain.isAccepted());
    QDragMoveEvent move(onRoot, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(onRoot), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &drop);
    EXPECT_EQ(over, (std::vector<QTreeWidgetItem *>{Root(), Root()}));
    EXPECT_EQ(dropped, std::vector<QTreeWidgetItem *>{Root()});
    EXPECT_EQ(tree.Selected(), nullptr);
}

// Without a folder (nothing selected, or the top node) the free space is 0, its text "0 KB", and
// the paths and mount point are empty. With the root selected they come from the volume that holds
// the test folder.
TEST_F(FolderTreeTest, FreeSpaceIsZeroWithoutAFolderAndThatOfTheVolumeWithOne)
{
    EXPECT_EQ(tree.FreeSpaceKB(), 0);
    tree.setCurrentItem(Top());
    EXPECT_EQ(tree.SelectedPath(), "");
    EXPECT_EQ(tree.CurrentFolder(), "");
    EXPECT_EQ(tree.FreeSpaceKB(), 0);
    EXPECT_EQ(tree.FreeSpaceText(), "0 KB");
    EXPECT_EQ(tree.CurrentMountPoint(), "");
    tree.setCurrentItem(Root());
    EXPECT_GT(tree.FreeSpaceKB(), 0);
    EXPECT_EQ(tree.CurrentMountPoint(), MountPointOf(dir.path()));
    EXPECT_FALSE(tree.CurrentMountPoint().empty());
}

// The root's folder is removed after SetRoots. Selecting and expanding it then yields no children,
// zero free space, no lookup hit and no prompt.
TEST_F(FolderTreeTest, ArootRemovedWhileShownOpensEmptyAndHasNoFreeSpace)
{
    const std::string volume = dir.folder("Vol/Sub");
    tree.SetRoots({{dir / "Vol/", "Vol", RootKind::Volume}});
    std::filesystem::remove_all(dir / "Vol");
    tree.setCurrentItem(Root());
    tree.expandItem(Root());
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(tree.FreeSpaceKB(), 0);
    EXPECT_EQ(tree.FindFolderNode(dir / "Vol/Sub"), nullptr);
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// Gone was listed with a placeholder while Sub existed. Removing it before expansion leaves it
// with no children and shows no prompt.
TEST_F(FolderTreeTest, AFolderThatVanishedBeforeOpeningOpensEmpty)
{
    dir.folder("Gone/Sub");
    tree.expandItem(Root());
    QTreeWidgetItem *gone = Root()->child(0);
    ASSERT_EQ(gone->childCount(), 1);
    std::filesystem::remove_all(dir / "Gone");
    tree.expandItem(gone);
    EXPECT_EQ(gone->childCount(), 0);
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// Permissions are removed before Root is read, so Locked cannot be listed. It gets no placeholder,
// and expanding it also yields nothing, silently.
TEST_F(FolderTreeTest, UnprivilegedUnreadableFolderOpensEmpty)
{
    dir.folder("Locked/Sub");
    ::chmod((dir / "Locked").c_str(), 0);
    tree.expandItem(Root());
    QTreeWidgetItem *locked = Root()->child(0);
    EXPECT_EQ(locked->childCount(), 0);
    tree.expandItem(locked);
    EXPECT_EQ(locked->childCount(), 0);
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// "up" links back to the test folder, so twenty "A/up/" steps form a real path. Selecting it reads
// only the nodes along the path: the A child of the selected node keeps just its placeholder.
TEST_F(FolderTreeTest, ALinkToItsOwnParentOpensOneLevelAtATime)
{
    dir.folder("A");
    ::symlink("..", (dir / "A/up").c_str());
    std::string path = dir.path();
    for (int level = 0; level < 20; ++level)
        path += "A/up/";
    tree.SelectFolder(path);
    QTreeWidgetItem *node = tree.Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree.SelectedPath(), path);
    EXPECT_EQ(ChildNames(node), std::vector<std::string>{"A"});
    EXPECT_EQ(node->child(0)->childCount(), 1); // only the placeholder: nothing read ahead
}

// A folder Data with archives beside folders; archives are extracted under the test's own
// temporary folder, at each change as the file list does it (there on its worker).
class FolderTreeArchiveTest : public FolderTreeTest
{
  protected:
    // TMPDIR is set before anything is extracted, so extraction lands under dir/tmp. The entries
    // are a real folder named folder.zip, a plain notes.txt, an upper-case b.LZH, a real zip, and
    // a folder holding only a tar.
    void SetUp() override
    {
        FolderTreeTest::SetUp();
        ::setenv("TMPDIR", dir.folder("tmp").c_str(), 1);
        dir.folder("Data/Sub");
        dir.folder("Data/folder.zip");
        dir.file("Data/notes.txt");
        dir.file("Data/b.LZH");
        TestArchives::Write(dir / "Data/clip.zip", {{"movie/clip.avi", "clip"}}, "zip");
        dir.folder("OnlyArchive");
        TestArchives::Write(dir / "OnlyArchive/x.tar", {{"x.avi", "x"}}, "pax");
        // Connected after the base fixture's recorder. On each change it opens the reader at the
        // node's path and snapshots the files now in CurrentFolder, the way the file list would.
        QObject::connect(&tree, &TFolderTree::OnChange, [this](QTreeWidgetItem *node) {
            tree.Archive().OpenPath(tree.NodePath(node));
            filesAtChange = TestArchives::Tree(tree.CurrentFolder());
        });
    }
    // TMPDIR is unset before the base teardown, so later tests extract elsewhere.
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        FolderTreeTest::TearDown();
    }

    // First direct child whose label equals label, or null when none does.
    QTreeWidgetItem *Child(QTreeWidgetItem *node, const std::string &label)
    {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0).toStdString() == label)
                return node->child(i);
        return nullptr;
    }

    // File names under CurrentFolder as they stood at the most recent change.
    std::set<std::string> filesAtChange;
};

// Both passes select Data again. With archives enabled, archive files are listed as nkArchive
// nodes with no children, and their paths have no trailing slash. folder.zip stays a folder in
// both passes. OnlyArchive gets an expand button only while archives count as children.
TEST_F(FolderTreeArchiveTest, ArchivesAreNodesBesideFoldersOnlyWhileEnabled)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        tree.SetArchEnabled(enabled);
        tree.SelectFolder(dir / "Data");
        QTreeWidgetItem *data = tree.Selected();
        ASSERT_NE(data, nullptr);
        std::vector<std::string> names = ChildNames(data);
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected =
            enabled ? std::vector<std::string>{"Sub", "b.LZH", "clip.zip", "folder.zip"}
                    : std::vector<std::string>{"Sub", "folder.zip"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(tree.NodePath(Child(data, "folder.zip")), dir / "Data/folder.zip/");
        if (enabled) {
            QTreeWidgetItem *archive = Child(data, "clip.zip");
            EXPECT_EQ(archive->type(), TFolderTree::nkArchive);
            EXPECT_EQ(tree.NodePath(archive), dir / "Data/clip.zip");
            EXPECT_EQ(archive->childCount(), 0);
        }
        QTreeWidgetItem *onlyArchive = Child(Root(), "OnlyArchive");
        ASSERT_NE(onlyArchive, nullptr);
        EXPECT_EQ(onlyArchive->childCount(), enabled ? 1 : 0); // the expand button's placeholder
    }
}

// Clicking the archive extracts it under dir/tmp before OnChange runs, so the snapshot already
// holds clip.avi. CurrentFolder then points into the extraction folder. Selecting Data emits one
// change and empties that folder. The following click on Data adds nothing.
TEST_F(FolderTreeArchiveTest, AClickedArchiveIsExtractedBeforeTheChangeAndEmptiedByTheNext)
{
    tree.SetArchEnabled(true);
    tree.SelectFolder(dir / "Data");
    QTreeWidgetItem *archive = Child(tree.Selected(), "clip.zip");
    ASSERT_NE(archive, nullptr);
    changes.clear();

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(archive).center());
    EXPECT_TRUE(tree.IsArchiveSelected());
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/clip.zip");
    const std::string temp = tree.Archive().TempFolder();
    EXPECT_EQ(temp.rfind(dir / "tmp/", 0), 0u) << temp;
    EXPECT_EQ(tree.CurrentFolder(), temp);
    EXPECT_EQ(changes, std::vector<std::string>{dir / "Data/clip.zip"});
    EXPECT_EQ(filesAtChange, std::set<std::string>{"clip.avi"});

    tree.SelectFolder(dir / "Data");
    // Clicking the folder selected already changes nothing.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.Selected()).center());
    EXPECT_FALSE(tree.IsArchiveSelected());
    EXPECT_EQ(tree.CurrentFolder(), dir / "Data/");
    EXPECT_EQ(changes, (std::vector<std::string>{dir / "Data/clip.zip", dir / "Data/"}));
    EXPECT_EQ(TestArchives::Tree(temp), std::set<std::string>{});
}

// The extraction folder is no folder of the user's: nothing is created there.
TEST_F(FolderTreeArchiveTest, NoNewFolderInAnArchive)
{
    tree.SetArchEnabled(true);
    tree.SelectFolder(dir / "Data/clip.zip");
    ASSERT_TRUE(tree.IsArchiveSelected());
    EXPECT_EQ(tree.CreateNewFolder(), nullptr);
    EXPECT_EQ(TestArchives::Tree(tree.CurrentFolder()), std::set<std::string>{"clip.avi"});
}

// Enabling archives keeps Data selected and relists it with clip.zip. Disabling while the archive
// is selected moves the selection to the archive's folder, emits a change for it and empties the
// extraction folder.
TEST_F(FolderTreeArchiveTest, SwitchingArchivesKeepsTheSelectedFolderOrTheArchivesFolder)
{
    tree.SelectFolder(dir / "Data");
    tree.SetArchEnabled(true);
    EXPECT_TRUE(tree.ArchEnabled());
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/");
    EXPECT_NE(Child(tree.Selected(), "clip.zip"), nullptr);

    tree.SelectFolder(dir / "Data/clip.zip");
    ASSERT_TRUE(tree.IsArchiveSelected());
    const std::string temp = tree.CurrentFolder();
    tree.SetArchEnabled(false);
    EXPECT_EQ(tree.SelectedPath(), dir / "Data/");
    EXPECT_EQ(Child(tree.Selected(), "clip.zip"), nullptr);
    EXPECT_EQ(changes.back(), dir / "Data/");
    EXPECT_EQ(TestArchives::Tree(temp), std::set<std::string>{});
}

// An archive whose files pass the extraction limit is cut short: the reader tells why (the
// file list tells the user), and the files extracted within the limit are listed.
TEST_F(FolderTreeArchiveTest, AnArchiveCutShortIsReportedAndItsFilesWithinTheLimitStay)
{
    // Sizes are 1 MiB, 1 byte and 2 MiB against a 2 MiB limit. The first two fit; adding the third
    // would pass the limit, so extraction stops there and records the reason.
    TestArchives::Write(dir / "Data/big.zip",
                        {{"one.avi", std::string(1 << 20, '\0')},
                         {"two.avi", "x"},
                         {"three.avi", std::string(2 << 20, '\0')}},
                        "zip");
    tree.SetArchEnabled(true);
    tree.SetArchiveLimit(2 << 20);
    tree.SelectFolder(dir / "Data/big.zip");
    ASSERT_TRUE(tree.IsArchiveSelected());
    EXPECT_EQ(tree.Archive().Extraction().CutShort,
              "its files would take more than the extraction limit of 2 MB");
    EXPECT_EQ(filesAtChange, (std::set<std::string>{"one.avi", "two.avi"}));

    // An archive extracted whole says nothing.
    tree.SelectFolder(dir / "Data/clip.zip");
    EXPECT_EQ(tree.Archive().Extraction().CutShort, "");
    EXPECT_EQ(filesAtChange, std::set<std::string>{"clip.avi"});
}

} // namespace
