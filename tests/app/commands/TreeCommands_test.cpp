/*
 * Exercises the tree pane's commands against a real temporary folder tree: appending the tree's
 * folder to a folder list entry, adding it as a new entry, creating and renaming folders through
 * the label editor, refreshing the file list, and the popup's enabled states. Each test points the
 * tree at a folder with SelectFolder and waits for the scan before triggering an action of the
 * TTreeCommands object looked up by name. The fixture's Editor finds the tree's open label editor,
 * and FinishEdit types a label into it and commits it with Enter. Results are read back from the
 * disk with stat, from the folder list entries and from the messages Prompt recorded.
 */
#include "../../tree/TestArchives.h"
#include "FormFixture.h"
#include "QtPrint.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/commands/TreeCommands.h"

#include <QLineEdit>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True only for an existing directory; a missing path or a failing stat gives false.
bool IsFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The default name the new folder command gives; the tests look for the folder and for the error
// message by it.
const std::string NewFolderName = "New Folder1";

class TreeCommandsTest : public FormTest
{
  protected:
    TTreeCommands &Commands() { return Named<TTreeCommands>("TreeCommands"); }

    // The label editor the tree has open, if any.
    QLineEdit *Editor()
    {
        // A finished editor is only scheduled for deletion and stays a child of the tree until
        // deferred deletes run; flushing them first means findChild finds a live editor or none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Tree().findChild<QLineEdit *>();
    }
    // Types a label into the open editor and finishes the edit with Enter.
    void FinishEdit(const QString &text)
    {
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the edit is committed by a queued call
    }
};

TEST_F(TreeCommandsTest, CatFolderListAppendsTheTreesFolderUnlessTheEntryContainsIt)
{
    struct Case
    {
        std::string treeFolder; // "" selects the top node
        std::string expectedPath;
    };
    const std::string movies = dir.folder("Data/Movies");
    const std::string sub = dir.folder("Data/Movies/Sub");
    const std::string music = dir.folder("Music");
    const Case cases[] = {
        {dir / "Data/", movies},       // a leading part of the entry's path
        {movies, movies},              // already there
        {music, movies + "," + music}, // joined with a comma
        {sub, movies + "," + sub},     // a subfolder is no substring of the entry
        {"", movies},                  // the top node names no folder
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.treeFolder);
        // The entries are reset every round, since CatFolderList rewrites entry 0's path.
        SetEntries({{movies, true, ".wmv", 1024}, {music, false, "", 1}});
        // Clicking entry 0 selects it, and CatFolderList works on the selected entry.
        ClickEntry(0);
        if (c.treeFolder.empty())
            Tree().setCurrentItem(Tree().topLevelItem(0));
        else
            Tree().SelectFolder(c.treeFolder);
        WaitForScan();
        Commands().CatFolderList->trigger();
        // Only the path changes; the flag, extension and size of the entry stay {true, ".wmv",
        // 1024}.
        EXPECT_EQ(*Folders().Get(0), (TFolderRec{c.expectedPath, true, ".wmv", 1024}));
        EXPECT_EQ(List().topLevelItem(0)->text(0).toStdString(), c.expectedPath);
    }
}

TEST_F(TreeCommandsTest, CatFolderListWithoutASelectedEntryDoesNothing)
{
    const std::string movies = dir.folder("Movies");
    // With no entry clicked, the command leaves the single entry's path as it was.
    SetEntries({{movies, false, "", 1}});
    Tree().SelectFolder(dir.folder("Music"));
    WaitForScan();
    Commands().CatFolderList->trigger();
    EXPECT_EQ(EntryPaths(), (std::vector<std::string>{movies}));
}

TEST_F(TreeCommandsTest, OpeningTheMenuEnablesCatFolderListForExactlyOneSelectedEntry)
{
    SetEntries({{dir.folder("A"), false, "", 1}, {dir.folder("B"), false, "", 1}});
    Tree().SelectFolder(dir.folder("C"));
    WaitForScan();
    // Selects that many leading rows: 0, 1, 2, then 0 again, which checks the action turns off
    // again after having been on.
    for (int selected : {0, 1, 2, 0}) {
        SCOPED_TRACE(selected);
        List().clearSelection();
        for (int row = 0; row < selected; ++row)
            List().topLevelItem(row)->setSelected(true);
        // The enabled states are set when the popup opens, so the menu is opened and closed each
        // round before checking.
        OpenAndCloseContextMenu(Tree(), *Commands().TreePopup);
        EXPECT_EQ(Commands().CatFolderList->isEnabled(), selected == 1);
        EXPECT_FALSE(Commands().Delete3->isEnabled());
        // Opening the menu must not move the tree away from C.
        EXPECT_EQ(Tree().CurrentFolder(), dir / "C/"); // the menu works on the selected node
    }
}

TEST_F(TreeCommandsTest, AddFolderListPutsTheTreesFolderIntoTheList)
{
    const std::string clips = dir.folder("Clips");
    // The second round uses the top node, which names no folder, so the added entry and the
    // dialog's path are both empty.
    for (const std::string &treeFolder : {clips, std::string()}) {
        SCOPED_TRACE(treeFolder);
        SetEntries({});
        if (treeFolder.empty())
            Tree().setCurrentItem(Tree().topLevelItem(0));
        else
            Tree().SelectFolder(treeFolder);
        WaitForScan();
        // shown is empty unless the property dialog appeared; its path is the folder the dialog
        // was opened with.
        const auto shown = WithPropertyDialog([&] { Commands().N8->trigger(); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->path.toStdString(), treeFolder);
        EXPECT_EQ(EntryPaths(), (std::vector<std::string>{treeFolder}));
    }
}

TEST_F(TreeCommandsTest, NewFolderCreatesAFolderAndOpensItsLabel)
{
    const std::string work = dir.folder("Work");
    Tree().SelectFolder(work);
    WaitForScan();
    // The folder is created at once under its default name and its label editor opened; committing
    // a label then renames it on disk, leaving no folder under the default name.
    Commands().NewFolder1->trigger();
    EXPECT_TRUE(IsFolder(work + NewFolderName));
    FinishEdit("Named");
    EXPECT_TRUE(IsFolder(work + "Named"));
    EXPECT_FALSE(IsFolder(work + NewFolderName));
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

TEST_F(TreeCommandsTest, NewFolderThatCannotBeCreatedIsReported)
{
    const std::string gone = dir.folder("Gone");
    Tree().SelectFolder(gone);
    WaitForScan();
    // The selected folder is removed behind the tree's back so creating inside it fails; the
    // message names the default name and no editor is left open.
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Commands().NewFolder1->trigger();
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{QString::fromStdString("Cannot create " + NewFolderName)});
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TreeCommandsTest, RenameEditsTheSelectedNodesLabel)
{
    const std::string old = dir.folder("Old");
    Tree().SelectFolder(old);
    WaitForScan();
    Commands().Rename1->trigger();
    FinishEdit("New");
    EXPECT_TRUE(IsFolder(dir / "New"));
    EXPECT_FALSE(IsFolder(old));
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

TEST_F(TreeCommandsTest, RenameOfARootFailsWithTheMessage)
{
    // The tree's root is the test folder itself; renaming it is refused and the folder stays.
    Tree().SelectFolder(dir.path());
    WaitForScan();
    Commands().Rename1->trigger();
    // Queued after Rename1 is triggered, because the message only appears when the edit is
    // committed.
    Prompt::SetNextAnswer(QMessageBox::Ok);
    FinishEdit("Other");
    EXPECT_EQ(Prompt::TakeShownMessages(), QStringList{"Cannot rename!"});
    EXPECT_TRUE(IsFolder(dir.path()));
}

TEST_F(TreeCommandsTest, RenameWithoutASelectedNodeDoesNothing)
{
    // With neither a selection nor a current item, Rename1 opens no editor.
    Tree().clearSelection();
    Tree().setCurrentItem(nullptr);
    Commands().Rename1->trigger();
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TreeCommandsTest, RefreshFilesSwitchesTheFileListToTheTreesFolder)
{
    // Two files in the tree's folder and one in the entry's, so the row count tells which source
    // the list shows: 1 before N15, 2 after.
    dir.file("Tree/t1.wmv");
    dir.file("Tree/t2.wmv");
    dir.file("Entry/e.wmv");
    Tree().SelectFolder(dir / "Tree/");
    WaitForScan();
    SetEntries({{dir / "Entry/", false, "", 1}});
    ClickEntry(0);
    // Clicking the entry switched the pane to the folder list source.
    ASSERT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
    ASSERT_EQ(View().model()->rowCount(), 1);

    Commands().N15->trigger();
    WaitForScan();
    EXPECT_EQ(Pane().Tag(), TFileListPane::srcTreeFolder);
    EXPECT_EQ(View().model()->rowCount(), 2);
}

// Regression: with an archive selected, Add FolderList and Cat FolderList put the archive's
// private extraction folder, which goes with the program, into the saved folder list.
TEST_F(TreeCommandsTest, AnArchivesExtractionFolderNeverGoesIntoTheFolderList)
{
    ::setenv("TMPDIR", dir.folder("tmp").c_str(), 1);
    const std::string data = dir.folder("Data");
    TestArchives::Write(data + "clip.zip", {{"clip.avi", "clip"}}, "zip");
    SetEntries({{data, false, "", 1}});
    ClickEntry(0);
    Tree().SetArchEnabled(true);
    Tree().SelectFolder(data + "clip.zip");
    WaitForScan();
    // With the zip selected as a tree node, both folder list actions must be off; once a plain
    // folder is selected again they are on.
    ASSERT_TRUE(Tree().IsArchiveSelected());

    // Called directly to set the popup's enabled states without showing the menu.
    Commands().TreePopupPopup();
    EXPECT_FALSE(Commands().N8->isEnabled());
    EXPECT_FALSE(Commands().CatFolderList->isEnabled());

    Tree().SelectFolder(data);
    WaitForScan();
    Commands().TreePopupPopup();
    EXPECT_TRUE(Commands().N8->isEnabled());
    EXPECT_TRUE(Commands().CatFolderList->isEnabled());
    ::unsetenv("TMPDIR");
}

} // namespace
