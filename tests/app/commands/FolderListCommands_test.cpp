/*
 * Drives the folder-list commands through the main form and checks what each leaves in the
 * entries, the list's items, the folder tree and the property dialog. Each test seeds entries with
 * SetEntries and selects rows by clicking or by keys. It then triggers an action or presses a
 * shortcut. WithPropertyDialog wraps any step that may open the property dialog and returns what
 * the dialog showed; that result tests false when no dialog appeared. Table-driven tests reset the
 * entries on every pass, so each case starts from the same list.
 */
#include "FormFixture.h"
#include "QtPrint.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FolderListCommands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

class FolderListCommandsTest : public FormTest
{
  protected:
    // Looks the commands object up by its object name on every call, so each test reaches the
    // instance the form built.
    TFolderListCommands &Commands() { return Named<TFolderListCommands>("FolderListCommands"); }
    // A closed dialog or menu may leave no active window on the offscreen platform, and
    // shortcuts need one.
    void PressOnList(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        form->activateWindow();
        // An ASSERT inside this void helper returns only from the helper; the calling test records
        // the failure and goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The key is sent only after the list holds the focus, since the shortcuts act while the
        // folder list has it.
        List().setFocus();
        QTest::keyClick(&List(), key, modifiers);
    }
    int FileRows() { return View().model()->rowCount(); }
};

TEST_F(FolderListCommandsTest, AddFolderToListAddsOnlyAPathNotPresentByteForByte)
{
    struct Case
    {
        std::string added;
        std::vector<std::string> expectedPaths;
        QString expectedFilterShown; // the existing entry's filter, or the settings' default
    };
    const std::string movies = dir.folder("Movies");
    // This differs from movies only in the case of the name, so a byte-for-byte comparison takes
    // it as a new path, while movies itself is already listed.
    const std::string lowerMovies = dir.path() + "movies/";
    // First case: the path is present, so nothing is added and the dialog opens on the existing
    // entry with its filter .avi. Second case: the path is new, so it is appended and the dialog
    // shows the settings' default filter, .wmv here.
    const Case cases[] = {
        {movies, {movies}, ".avi"},
        {lowerMovies, {movies, lowerMovies}, ".wmv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        // Each pass starts from the same single entry, so the second case never sees what the
        // first one added.
        SetEntries({{movies, true, ".avi", 4096}});
        const auto shown = WithPropertyDialog([&] { Commands().AddFolderToList(c.added); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->path.toStdString(), c.added);
        EXPECT_EQ(shown->filter, c.expectedFilterShown);
        EXPECT_EQ(EntryPaths(), c.expectedPaths);
        EXPECT_EQ(Folders().Get(0)->ExtFilter, ".avi"); // the existing entry keeps its values
        EXPECT_EQ(List().topLevelItemCount(), int(c.expectedPaths.size()));
    }
}

TEST_F(FolderListCommandsTest, CancelledDialogKeepsTheNewEntryWithTheSettingsDefaults)
{
    // These settings become the new entry's values: SubFolder as the recursive flag, RoundSize 777
    // as the size and ExtList .mpg as the filter. The record and the columns below must show them.
    InitParam.SubFolder = true;
    InitParam.RoundSize = 777;
    InitParam.ExtList = ".mpg";
    const std::string clips = dir.folder("Clips");
    // No dialog work is passed, and the entry added before the dialog opened must still be there
    // after it closes.
    ASSERT_TRUE(WithPropertyDialog([&] { Commands().AddFolderToList(clips); }));

    ASSERT_EQ(Folders().Count(), 1);
    EXPECT_EQ(*Folders().Get(0), (TFolderRec{clips, true, ".mpg", 777}));
    QTreeWidgetItem *item = List().topLevelItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0).toStdString(), clips);
    EXPECT_EQ(item->text(1), "Yes");
    EXPECT_EQ(item->text(2), "777");
    EXPECT_EQ(item->text(3), ".mpg");
}

TEST_F(FolderListCommandsTest, PropertyOnTheUpperOfTwoSelectedEntriesAtTheFileListsCorner)
{
    struct Case
    {
        QString typed;
        std::vector<std::string> expectedHistory;
    };
    const Case cases[] = {{".WMV", {".wmv"}}, {".mkv", {".wmv", ".mkv"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The history is reset on every pass. Typing .WMV leaves it at its one .wmv item, so the
        // match ignores case, while .mkv is appended after it.
        InitParam.ExtHistory = {".wmv"};
        SetEntries({{dir.folder("A"), false, ".avi", 1},
                    {dir.folder("B"), false, ".avi", 2},
                    {dir.folder("C"), false, ".avi", 3}});
        // Clicking C and then Ctrl-clicking B selects both; B, at index 1, is both the upper row
        // and the last one clicked.
        ClickEntry(2);
        ClickEntry(1, Qt::ControlModifier);
        const auto shown =
            WithPropertyDialog([&] { Commands().Property1->trigger(); },
                               [&](TPropForm &dialog) {
                                   auto *ext = dialog.findChild<QComboBox *>("ExtList");
                                   ext->lineEdit()->selectAll();
                                   QTest::keyClicks(ext->lineEdit(), c.typed);
                                   dialog.findChild<QCheckBox *>("SubCheck")->click();
                                   dialog.accept();
                               });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->path.toStdString(), dir / "B/");
        const TFileListView *view = &View();
        // The dialog's corner is the file-list view's contents corner, in global coordinates.
        EXPECT_EQ(shown->topLeft, view->mapToGlobal(view->contentsRect().topLeft()));
        // The filter keeps the case as typed, and the size 2 is unchanged.
        EXPECT_EQ(*Folders().Get(1), (TFolderRec{dir / "B/", true, c.typed.toStdString(), 2}));
        // C, though selected too, keeps its values: only the upper selected entry is edited.
        EXPECT_FALSE(Folders().Get(2)->Recursive);
        EXPECT_EQ(List().topLevelItem(1)->text(1), "Yes");
        EXPECT_EQ(List().topLevelItem(1)->text(3), c.typed);
        EXPECT_EQ(InitParam.ExtHistory, c.expectedHistory);
    }
}

TEST_F(FolderListCommandsTest, DeleteInListRemovesOnlyTheUpperOfTwoSelectedEntries)
{
    const std::string a = dir.folder("A"), b = dir.folder("B"), c = dir.folder("C");
    SetEntries({{a, false, "", 1}, {b, false, "", 1}, {c, false, "", 1}});
    ClickEntry(2);
    ClickEntry(1, Qt::ControlModifier);
    // With the entries at index 1 and 2 selected, only the one at index 1 goes.
    Commands().Delete2->trigger();
    EXPECT_EQ(EntryPaths(), (std::vector<std::string>{a, c}));
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(List().topLevelItem(1)->text(0).toStdString(), c);
    // After the removal, the item at index 1 still points at the record now at index 1, so items
    // and records stay paired.
    EXPECT_EQ(TFolderListPane::FolderRecOf(List().topLevelItem(1)), Folders().Get(1));
}

TEST_F(FolderListCommandsTest, SyncViewSelectsTheEntrysFirstFolderInTheTree)
{
    struct Case
    {
        std::string path;
        std::string expectedTreeFolder;
    };
    const std::string a = dir.folder("A"), b = dir.folder("B");
    const std::string videos = dir.folder("My Videos");
    const std::string start = dir.folder("Start");
    // A comma-joined list syncs the tree to its first folder, and a name with a blank is used as
    // it stands. An empty path, like a missing one, leaves the tree on Start.
    const Case cases[] = {
        {a + "," + b, a},
        {videos, videos},
        {dir / "Gone/", start}, // no node: the tree stays
        {"", start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The tree is put back on Start and its scan awaited before each case, so ending there
        // shows that the command changed nothing.
        Tree().SelectFolder(start);
        WaitForScan();
        SetEntries({{c.path, false, "", 1}});
        List().topLevelItem(0)->setSelected(true);
        Commands().SyncFolderTree1->trigger();
        EXPECT_EQ(Tree().CurrentFolder(), c.expectedTreeFolder);
    }
}

// Each shortcut acts on the selected entry while FolderList has the keyboard focus.
TEST_F(FolderListCommandsTest, ShortcutsActWhileTheFolderListHasTheFocus)
{
    // A file in each folder gives every entry's scan one row to show.
    dir.file("A/a.wmv");
    dir.file("B/b.wmv");
    const std::string a = dir / "A/", b = dir / "B/";
    SetEntries({{a, false, "", 1}, {b, false, "", 1}});

    ClickEntry(0);
    ASSERT_EQ(FileRows(), 1);
    PressOnList(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Tree().CurrentFolder(), a);

    const auto shown = WithPropertyDialog([&] { PressOnList(Qt::Key_Return); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->path.toStdString(), a);

    ClickEntry(1);
    const auto doubleClicked = WithPropertyDialog([&] {
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {},
                           List().visualItemRect(List().topLevelItem(1)).center());
    });
    ASSERT_TRUE(doubleClicked);
    EXPECT_EQ(doubleClicked->path.toStdString(), b);

    // The selection is cleared first, so the two selected items checked below can only come from
    // Ctrl+A.
    List().clearSelection();
    QSignalSpy selectAll(Commands().N13, &QAction::triggered);
    PressOnList(Qt::Key_A, Qt::ControlModifier);
    // Selecting both entries starts a scan of both folders, which must end before the rows are
    // counted.
    WaitForScan();
    EXPECT_EQ(selectAll.count(), 1); // the command, not the view's own key handling
    EXPECT_TRUE(List().topLevelItem(0)->isSelected());
    EXPECT_TRUE(List().topLevelItem(1)->isSelected());
    EXPECT_EQ(FileRows(), 2); // the last scan covers every entry

    // With both entries selected, Delete removes only the upper one.
    PressOnList(Qt::Key_Delete);
    EXPECT_EQ(EntryPaths(), (std::vector<std::string>{b}));

    PressOnList(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Folders().Count(), 0);
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_EQ(FileRows(), 2); // the file list keeps the last scan
}

TEST_F(FolderListCommandsTest, EnablingSetAtOpeningLastsUntilTheNextOpening)
{
    const std::string a = dir.folder("A"), b = dir.folder("B");
    SetEntries({{a, false, "", 1}, {b, false, "", 1}});
    QMenu &menu = *Commands().PopupMenu2;

    // Opened with nothing selected, the menu disables the delete and property actions and leaves
    // the others enabled.
    OpenAndCloseContextMenu(List(), menu);
    EXPECT_FALSE(Commands().Delete2->isEnabled());
    EXPECT_FALSE(Commands().Property1->isEnabled());
    EXPECT_TRUE(Commands().SyncFolderTree1->isEnabled());
    EXPECT_TRUE(Commands().N13->isEnabled());
    EXPECT_TRUE(Commands().N19->isEnabled());

    // An entry is now selected, yet Delete, Return and a double-click all do nothing, because the
    // enabling set at the last opening still holds.
    ClickEntry(0);
    PressOnList(Qt::Key_Delete);
    EXPECT_FALSE(WithPropertyDialog([&] { PressOnList(Qt::Key_Return); }));
    EXPECT_FALSE(WithPropertyDialog([&] {
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {},
                           List().visualItemRect(List().topLevelItem(0)).center());
    }));
    EXPECT_EQ(Folders().Count(), 2);

    OpenAndCloseContextMenu(List(), menu);
    EXPECT_TRUE(Commands().Delete2->isEnabled());
    EXPECT_TRUE(Commands().Property1->isEnabled());
    List().clearSelection();
    EXPECT_TRUE(Commands().Delete2->isEnabled()); // until the next opening
    // The click selects entry 1, which Delete then removes. The scan the click starts is awaited
    // before the check.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      List().visualItemRect(List().topLevelItem(1)).center());
    PressOnList(Qt::Key_Delete);
    WaitForScan();
    EXPECT_EQ(EntryPaths(), (std::vector<std::string>{a}));
}

TEST_F(FolderListCommandsTest, AddFolderListFromTheFileListTakesTheUpperSelectedRow)
{
    dir.folder("Top/Sub1");
    dir.folder("Top/Sub2");
    Tree().SelectFolder(dir / "Top/");
    WaitForScan();
    TFileListView &view = View();
    ASSERT_EQ(view.model()->rowCount(), 2);

    // With no row selected, no dialog opens and no entry is added.
    EXPECT_FALSE(WithPropertyDialog([&] { Commands().N_AddList->trigger(); }));
    EXPECT_EQ(Folders().Count(), 0);

    const QModelIndex first = view.model()->index(0, 0), second = view.model()->index(1, 0);
    // Row 1 is selected before row 0, which leaves row 0 as the upper selected row.
    view.selectionModel()->select(second, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The expected path joins Top with row 0's shown name and a trailing slash. The name is read
    // from the model rather than assumed from the sort.
    const std::string expected = dir / "Top/" + first.data().toString().toStdString() + "/";
    const auto shown = WithPropertyDialog([&] { Commands().N_AddList->trigger(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->path.toStdString(), expected);
    EXPECT_EQ(EntryPaths(), (std::vector<std::string>{expected}));
}

} // namespace
