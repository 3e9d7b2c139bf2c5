/*
 * Tests the file list pane and its commands through the whole main window. Each test builds files
 * in a temporary folder (dir), picks a source in the folder tree or the folder list, then drives
 * the view with real clicks and keys and checks the model rows, the status panels, the filter
 * panel and the actions' check marks. The FileList fixture looks up the view, pane and command
 * object once in SetUp, and its helpers wait for the worker after any step that starts a scan.
 * SameFilter and ColumnClicks add fixed sets of files, and the last test checks
 * BindShortcutsToView on a bare QTreeView.
 */
#include "FormFixture.h"
#include "QtPrint.h"
#include "app/Main.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/MenuActions.h"
#include "controls/ColumnWidth.h"
#include "platform/Prompt.h"
#include "platform/Volumes.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The main window started in a fresh configuration folder, with helpers to scan a real
// temporary folder and to drive the file list view as a user does.
class FileList : public FormTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp must run first: View, Pane and Named all read the form it builds, so the
        // cached pointers are taken only after it.
        FormTest::SetUp();
        view = &View();
        files = &Pane();
        commands = &Named<TFileListCommands>("FileListCommands");
    }

    void TearDown() override
    {
        // Runs after the base teardown: any message Prompt showed during the test and nobody took
        // fails the test here, so a test that expects a message must take it itself.
        FormTest::TearDown();
        EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
    }

    // Selecting the folder in the tree scans it.
    void selectInTree(const std::string &folder)
    {
        Tree().SelectFolder(folder);
        // The scan is awaited both before and after the folder check, so the rows are settled by
        // the time the caller reads them.
        WaitForScan();
        ASSERT_EQ(Tree().CurrentFolder(), folder);
        WaitForScan();
    }

    std::vector<std::string> shownNames() const
    {
        // Reads the model's rows, so the names come in view order after sorting and filtering;
        // listNames reads the underlying list by index instead, and comparing the two tells a
        // view-only sort from a list sort.
        std::vector<std::string> names;
        for (const TFileRec *rec : files->Model().Rows())
            names.push_back(rec->Name);
        return names;
    }
    std::set<std::string> shownSet() const
    {
        // Order-free form for checks where scan or filter order does not matter; equal names
        // collapse to one.
        const std::vector<std::string> names = shownNames();
        return {names.begin(), names.end()};
    }
    std::vector<std::string> listNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Files().Count(); ++i)
            names.push_back(Files().GetRec(i)->Name);
        return names;
    }

    int rowOf(const std::string &name) const
    {
        // A linear search by name; -1 for a missing name makes index() invalid, so clickRow's
        // ASSERT fails and reports the name.
        const auto &rows = files->Model().Rows();
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->Name == name)
                return int(row);
        }
        return -1;
    }

    void clickRow(const std::string &name, Qt::KeyboardModifiers modifiers = {})
    {
        // The view is scrolled first so the row's visualRect lies in the viewport; the click lands
        // on its centre with the given modifiers (Ctrl adds a row, Shift extends the range).
        const QModelIndex index = files->Model().index(rowOf(name), 0);
        ASSERT_TRUE(index.isValid()) << name;
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index).center());
    }

    void clickColumn(int column)
    {
        // Clicks 10 pixels right of the section's left edge at half the header's height, which
        // stays inside the section whatever its width.
        QHeaderView *header = view->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }

    // Waits for what the key started on the worker (a scan, the twin groups of a filter).
    void pressInList(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Focus is set and checked because the list's keys act only while it has focus, as
        // KeyElsewhereDoesNothing and the PopupShortcuts test show.
        view->setFocus();
        EXPECT_TRUE(view->hasFocus());
        QTest::keyClick(view, Qt::Key(key), modifiers);
        WaitForScan();
    }

    // In these tests panel 0 holds the totals, 1 the drive's free space and 2 the selection
    // summary.
    QString panel(int index) const { return StatusText(index); }

    TFileListView *view = nullptr;
    TFileListPane *files = nullptr;
    TFileListCommands *commands = nullptr;
};

TEST_F(FileList, TreeScanListsEveryEntryWithTotalsAndDrive)
{
    // 1,500,000 bytes / 1024 = 1464.8, shown as "1,464 KB": sizes are cut to whole KB, not
    // rounded.
    dir.sizedFile("movie.qzx", 1'500'000);
    // The seconds (59) are dropped, not rounded, so the date column reads 04:05.
    dir.setTime("movie.qzx", 2001, 2, 3, 4, 5, 59);
    dir.sizedFile(".hidden.qzy", 100'000);
    // c1.qzz and c2.qzz share their exact 1536-byte size, and c1's third attribute character marks
    // it with "=".
    dir.sizedFile("c1.qzz", 1536);
    dir.sizedFile("c2.qzz", 1536);
    dir.file("sub/inner.avi", "not listed: subfolders are not entered");
    selectInTree(dir.path());

    // The folder comes first, then files by name; the hidden file is listed too.
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"sub", ".hidden.qzy", "c1.qzz", "c2.qzz", "movie.qzx"}));
    const TFileListModel &model = files->Model();
    const int movie = rowOf("movie.qzx");
    EXPECT_EQ(model.index(movie, TFileListModel::colSize).data(), "1,464 KB");
    EXPECT_EQ(model.index(movie, TFileListModel::colDate).data(), "2001/02/03 04:05");
    EXPECT_EQ(model.index(rowOf(".hidden.qzy"), TFileListModel::colAttr).data(), "H  ");
    EXPECT_EQ(model.index(rowOf("c1.qzz"), TFileListModel::colAttr).data(), "  =");
    EXPECT_EQ(model.index(rowOf("sub"), TFileListModel::colSize).data(), "");
    EXPECT_EQ(view->model(), &model);
    // The name column has exactly its scaled width, while the date column may grow past its scaled
    // minimum.
    EXPECT_EQ(view->horizontalHeader()->sectionSize(TFileListModel::colName),
              ScaledWidth(*view, 280));
    EXPECT_GE(view->horizontalHeader()->sectionSize(TFileListModel::colDate),
              ScaledWidth(*view, 110));

    EXPECT_EQ(files->Tag(), TFileListPane::srcTreeFolder);
    EXPECT_EQ(Files().RoundSize, InitParam.RoundSize);
    // Five counts the folder "sub" with the four files; 1,500,000 + 100,000 + 1536 + 1536 =
    // 1,603,072 bytes, and / 1024 = 1565.5, cut to 1,565 KB.
    EXPECT_EQ(panel(0), "Total : 5 files / 1,565 KB");
    // The free space of a shared disk moves while the test runs: only its frame is fixed.
    const QString drive = "Drive " + QString::fromStdString(Tree().CurrentMountPoint());
    EXPECT_TRUE(panel(1).startsWith(drive + " = ")) << panel(1).toStdString();
    EXPECT_TRUE(panel(1).endsWith(" Free")) << panel(1).toStdString();
    EXPECT_TRUE(panel(1).startsWith("Drive /"));
}

TEST_F(FileList, ClicksSummariseTheSelectionAndARebuildClearsTheSummary)
{
    dir.sizedFile("a.avi", 1536);
    dir.sizedFile("b.avi", 1536);
    dir.sizedFile("c.avi", 9000);
    selectInTree(dir.path());

    clickRow("a.avi");
    // 1536 bytes is 1.5 KB, cut to 1.
    EXPECT_EQ(panel(2), "Select of 1 files (1 KB)");
    clickRow("b.avi", Qt::ControlModifier);
    // Each row counts its whole KB: 1 + 1, not the 3 KB of their bytes together.
    EXPECT_EQ(panel(2), "Select of 2 files (2 KB)");

    // A rebuild leaves nothing selected, and the summary must not tell of the old rows.
    files->ShowFileList(-1);
    EXPECT_TRUE(files->SelectedRows().empty());
    EXPECT_EQ(panel(2), "Select of 0 files (0 KB)");

    // 9000 bytes / 1024 = 8.79, cut to 8 KB.
    clickRow("c.avi");
    EXPECT_EQ(panel(2), "Select of 1 files (8 KB)");
    // Rows are sorted by name, so Shift+Up from c.avi extends the selection to b.avi: 8 + 1 = 9
    // KB.
    pressInList(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(panel(2), "Select of 2 files (9 KB)");
}

TEST_F(FileList, FolderListScanOfTwoSelectedEntriesUsesTheLowerRoundSize)
{
    const std::string a = dir.folder("A"), b = dir.folder("B");
    dir.sizedFile("A/x.avi", 100);
    dir.sizedFile("A/skip.txt", 100);
    dir.sizedFile("B/y.avi", 2000);
    dir.sizedFile("B/deep/z.avi", 50'000);
    // Entry A is not recursive and keeps only .avi, so skip.txt is left out; B is recursive, so
    // deep/z.avi is listed.
    Folders().AddFolder(a, false, 1024, ".avi");
    Folders().AddFolder(b, true, 4096, ".avi");
    FolderPane().ShowFolderList();

    QTreeWidget *entries = &List();
    const auto clickEntry = [&](int index, Qt::KeyboardModifiers modifiers) {
        const QRect rect = entries->visualItemRect(entries->topLevelItem(index));
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    clickEntry(0, {});
    WaitForScan();
    EXPECT_EQ(files->Tag(), TFileListPane::srcFolderList);
    EXPECT_EQ(shownSet(), (std::set<std::string>{"x.avi"}));

    // Shift extends the selection to both entries, and their files are scanned together.
    clickEntry(1, Qt::ShiftModifier);
    WaitForScan();
    EXPECT_EQ(shownSet(), (std::set<std::string>{"x.avi", "y.avi", "z.avi"}));
    EXPECT_EQ(Files().RoundSize, 4096);
    // 100 and 2000 bytes lie within the lower entry's 4096, not within the upper's 1024.
    EXPECT_EQ(files->Model().index(rowOf("x.avi"), TFileListModel::colAttr).data(), "  *");
    // 100 + 2000 + 50,000 = 52,100 bytes / 1024 = 50.9, cut to 50 KB.
    EXPECT_EQ(panel(0), "Total : 3 files / 50 KB");

    // Rescan follows what the view shows: the selected entries.
    dir.sizedFile("B/new.avi", 10);
    commands->Rescan();
    WaitForScan();
    EXPECT_EQ(files->Tag(), TFileListPane::srcFolderList);
    EXPECT_EQ(shownSet(), (std::set<std::string>{"x.avi", "y.avi", "z.avi", "new.avi"}));

    // Refreash without a selected entry scans the tree's folder: none is selected.
    entries->clearSelection();
    // Clearing the entry selection alone keeps the four rows; only the F8 press below changes the
    // source.
    EXPECT_EQ(shownNames().size(), 4u);
    pressInList(Qt::Key_F8);
    WaitForScan();
    EXPECT_EQ(files->Tag(), TFileListPane::srcTreeFolder);
    EXPECT_TRUE(shownNames().empty());
}

// An entry's rows tell the free space of the volume of its first folder, not of the tree's
// folder (none here): the first part of a comma-joined path that names a folder counts.
TEST_F(FileList, FolderListEntryShowsTheFreeSpaceOfItsFirstFolder)
{
    const std::string a = dir.folder("A");
    dir.sizedFile("A/x.avi", 100);
    SetEntries({{"," + a + "," + dir.folder("B"), false, "", 1024}});
    ClickEntry(0);
    ASSERT_EQ(files->Tag(), TFileListPane::srcFolderList);
    ASSERT_EQ(Tree().CurrentFolder(), "");

    const QString text = panel(1);
    const QString frame = "Drive " + QString::fromStdString(MountPointOf(a)) + " = ";
    ASSERT_TRUE(text.startsWith(frame) && text.endsWith(" Free")) << text.toStdString();
    // The shared disk's free space moves while the test runs: within a gigabyte of now.
    const QStringList shown = text.mid(frame.size()).chopped(5).split(' ');
    ASSERT_EQ(shown.size(), 2) << text.toStdString();
    const std::map<QString, double> unitKB = {{"KB", 1}, {"MB", 1024}, {"GB", 1048576}};
    ASSERT_TRUE(unitKB.contains(shown[1])) << text.toStdString();
    bool ok = false;
    // The number is scaled by its unit to KB, e.g. "12.5 GB" gives 12.5 × 1,048,576 KB.
    const double shownKB = QLocale().toDouble(shown[0], &ok) * unitKB.at(shown[1]);
    ASSERT_TRUE(ok) << text.toStdString();
    const double nowKB = double(FreeSpaceKB(a).value_or(0));
    EXPECT_GT(nowKB, 0);
    // 1,048,576 KB is one gigabyte of slack either way.
    EXPECT_NEAR(shownKB, nowKB, 1048576.0) << text.toStdString();
}

TEST_F(FileList, RescanFollowsTheSourceAndRenamedFoldersMoveTheirRecords)
{
    const std::string a = dir.folder("A");
    dir.file("A/one.avi");
    selectInTree(a);
    dir.file("A/two.avi");
    commands->Rescan();
    WaitForScan();
    EXPECT_EQ(shownSet(), (std::set<std::string>{"one.avi", "two.avi"}));

    const std::string renamed = dir.path() + "Renamed/";
    // Records point at their folder text: after the signal every row must read the new path, with
    // no rescan.
    emit Tree().OnFolderChanged(a, renamed);
    for (const TFileRec *rec : files->Model().Rows())
        EXPECT_EQ(*rec->Folder, renamed);
}

// A same-filter item: its key, what it shows, and what its dialog is answered.
struct FilterCase
{
    // The objectName of the item's action.
    const char *item;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::set<std::string> shown;
    // Set only for the part-name item: the text answered to its dialog.
    const char *partName = nullptr;
};

class SameFilter : public FileList, public ::testing::WithParamInterface<FilterCase>
{
  protected:
    void SetUp() override
    {
        FileList::SetUp();
        // Files that pair up under one filter each: s1/s2 by equal size, clip.avi/CLIP.AVI by name
        // apart from case, "Clip 1.mpg"/Clip1.mpg by name apart from the space, d1/d2 by date.
        const struct
        {
            const char *name;
            std::int64_t size;
            int day, second;
        } entries[] = {
            {"s1.avi", 50'000, 1, 0},      {"s2.bin", 50'000, 2, 0},
            {"clip.avi", 100'000, 3, 0},   {"CLIP.AVI", 200'000, 4, 0},
            {"Clip 1.mpg", 300'000, 5, 0}, {"Clip1.mpg", 400'000, 6, 0},
            {"d1.txt", 500'000, 7, 56},    {"d2.txt", 600'000, 7, 58},
            {"late.txt", 700'000, 7, 60},  {"Part1.avi", 800'000, 9, 0},
        };
        for (const auto &entry : entries) {
            dir.sizedFile(entry.name, entry.size);
            // second 60 becomes minute 1 second 0, so late.txt is at 12:01:00, two seconds after
            // d2 (12:00:58) but in the next minute, and the date filter leaves it out of the d1/d2
            // group.
            dir.setTime(entry.name, 2010, 5, entry.day, 12, entry.second / 60, entry.second % 60);
        }
        selectInTree(dir.path());
        // Every file is listed before any filter is pressed.
        ASSERT_EQ(shownNames().size(), std::size(entries));
    }

    // findChild returns nullptr for an unknown name, so a wrong item name fails at its first use.
    QAction *item(const char *name) const { return form->findChild<QAction *>(name); }
    QLabel &filterPanel() const { return Named<QLabel>("FilterPanel"); }
};

// The filter panel's name of each same-filter item.
QString FilterPanelName(const std::string &item)
{
    static const std::map<std::string, QString> names = {{"N_SzFilter", "by Size"},
                                                         {"N_NmFilter", "by Name"},
                                                         {"N_DtFilter", "by Date"},
                                                         {"N_NSPFilter", "by Name(no SP)"},
                                                         {"NameFilter2", "by Part of Name"}};
    // std::map::at throws for an item not in the table, so a new FilterCase needs a name here.
    return names.at(item);
}

TEST_P(SameFilter, KeyInTheListTogglesTheFilterAndItsCheckMark)
{
    const FilterCase &c = GetParam();
    const std::set<std::string> all = shownSet();
    if (c.partName)
        Prompt::SetNextInput(QString(c.partName));
    // The first press turns the filter on; the matching second press below turns it off again.
    pressInList(c.key, c.modifiers);
    EXPECT_EQ(shownSet(), c.shown);
    EXPECT_TRUE(item(c.item)->isChecked());
    // Guards against a filter that hides rows without a word.
    EXPECT_TRUE(filterPanel().isVisible());
    // ... and one that calls groups compared by nothing more than alike.
    EXPECT_EQ(filterPanel().text(),
              QString("%1: %2 of 10").arg(FilterPanelName(c.item)).arg(c.shown.size()) +
                  (c.shown.empty() ? "" : ", only alike"));
    for (const char *other :
         {"N_SzFilter", "N_NmFilter", "N_DtFilter", "N_NSPFilter", "NameFilter2"}) {
        // Only the pressed item may carry a check mark.
        if (std::string(other) != c.item) {
            EXPECT_FALSE(item(other)->isChecked()) << other;
        }
    }

    pressInList(c.key, c.modifiers);
    EXPECT_EQ(shownSet(), all);
    EXPECT_FALSE(item(c.item)->isChecked());
    // Turning the filter off restores every row, leaves no filter kind set and hides the panel.
    EXPECT_EQ(Files().FilterKind, fkNone);
    EXPECT_FALSE(filterPanel().isVisible());
}

TEST_P(SameFilter, KeyElsewhereDoesNothing)
{
    const FilterCase &c = GetParam();
    const std::set<std::string> all = shownSet();
    // The keys are bound to the list view, so in the find box they must neither filter nor check
    // the item.
    FindBox().setFocus();
    QTest::keyClick(&FindBox(), Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(shownSet(), all);
    EXPECT_FALSE(item(c.item)->isChecked());
}

// Each case is named after its item, so a failure names the filter.
INSTANTIATE_TEST_SUITE_P(
    Items, SameFilter,
    ::testing::Values(
        FilterCase{"N_SzFilter", Qt::Key_F5, {}, {"s1.avi", "s2.bin"}},
        FilterCase{"N_NmFilter", Qt::Key_F6, {}, {"clip.avi", "CLIP.AVI"}},
        FilterCase{"N_DtFilter", Qt::Key_F7, {}, {"d1.txt", "d2.txt"}},
        FilterCase{"N_NSPFilter", Qt::Key_F6, Qt::ControlModifier, {"Clip 1.mpg", "Clip1.mpg"}},
        FilterCase{"NameFilter2", Qt::Key_F9, {}, {"clip.avi", "Clip 1.mpg", "Clip1.mpg"}, "lip"}),
    [](const auto &info) { return std::string(info.param.item); });

TEST_F(SameFilter, ScanKeepsTheFilterAndItsCheckMark)
{
    pressInList(Qt::Key_F5);
    // 50,000 bytes like s1 and s2, so after the rescan s3.avi joins their size group.
    dir.sizedFile("s3.avi", 50'000);
    pressInList(Qt::Key_F8);
    WaitForScan();
    EXPECT_EQ(shownSet(), (std::set<std::string>{"s1.avi", "s2.bin", "s3.avi"}));
    EXPECT_TRUE(item("N_SzFilter")->isChecked());
    EXPECT_EQ(filterPanel().text(), "by Size: 3 of 11, only alike");
    // The ten files make 3,700,000 bytes; with s3.avi, 3,750,000 / 1,048,576 = 3.576, shown as
    // 3.58 MB.
    EXPECT_EQ(panel(0), "Total : 11 files / 3.58 MB");
}

TEST_F(SameFilter, ClearShowsEveryRecordAndUnchecksAll)
{
    const std::set<std::string> all = shownSet();
    pressInList(Qt::Key_F7);
    EXPECT_EQ(filterPanel().text(), "by Date: 2 of 10, only alike");
    pressInList(Qt::Key_F10);
    EXPECT_FALSE(filterPanel().isVisible());
    EXPECT_EQ(filterPanel().text(), "");
    EXPECT_EQ(shownSet(), all);
    // Clear restores the list's own order in the view, not only the same set of rows.
    EXPECT_EQ(shownNames(), listNames());
    for (const char *name :
         {"N_SzFilter", "N_NmFilter", "N_DtFilter", "N_NSPFilter", "NameFilter2"})
        EXPECT_FALSE(item(name)->isChecked()) << name;
}

TEST_F(SameFilter, PartNameAsCancelledKeepsTheFilterAndConfirmedFiltersByTheText)
{
    pressInList(Qt::Key_F5);
    clickRow("s2.bin");
    Prompt::SetNextInput(std::nullopt);
    // Cancelled dialog.
    pressInList(Qt::Key_F9);
    // Cancelled: no check mark, and the size filter still in force.
    for (const char *name : {"N_SzFilter", "NameFilter2"})
        EXPECT_FALSE(item(name)->isChecked()) << name;
    EXPECT_EQ(shownSet(), (std::set<std::string>{"s1.avi", "s2.bin"}));

    Prompt::SetNextInput(QString("Part"));
    pressInList(Qt::Key_F9);
    // Only Part1.avi holds "Part".
    EXPECT_EQ(shownSet(), (std::set<std::string>{"Part1.avi"}));
    EXPECT_EQ(Files().FilterKind, fkPartName);

    // An empty text lets nothing pass.
    pressInList(Qt::Key_F9);
    // The F9 just before turns the active part filter off, as a second press does; this one asks
    // again and gets an empty answer.
    Prompt::SetNextInput(QString());
    pressInList(Qt::Key_F9);
    EXPECT_TRUE(shownNames().empty());
}

// Regression: a click on the entry already selected did nothing, and the folder list's menu
// had no Scan: the only way to read an entry again was to click another one first. Both now
// scan the selected entries again (new files show); Ctrl+click still only changes the
// selection.
TEST_F(FileList, AClickOnTheSelectedEntryAndScanInItsMenuScanItAgain)
{
    const std::string a = dir.folder("A");
    dir.file("A/one.avi");
    SetEntries({{a, false, "", 1024}});
    ClickEntry(0);
    ASSERT_EQ(shownSet(), (std::set<std::string>{"one.avi"}));
    dir.file("A/two.avi");
    // A click on the entry that is already selected scans it again, so two.avi appears.
    ClickEntry(0);
    EXPECT_EQ(shownSet(), (std::set<std::string>{"one.avi", "two.avi"}));

    dir.file("A/three.avi");
    // Scan2 is the folder list menu's scan, bound to F8 like Refresh.
    Named<QAction>("Scan2").trigger();
    WaitForScan();
    EXPECT_EQ(shownSet(), (std::set<std::string>{"one.avi", "two.avi", "three.avi"}));
    EXPECT_EQ(Named<QAction>("Scan2").shortcut(), QKeySequence(Qt::Key_F8));

    dir.file("A/four.avi");
    ClickEntry(0, Qt::ControlModifier); // deselects it
    // Ctrl+click changes only the selection, so four.avi is not scanned in.
    EXPECT_EQ(shownSet().size(), 3u);
}

// Regression: an entry whose extension filter hides every file showed empty rows with no
// word why. The notice panel tells how many files the filter left out.
TEST_F(FileList, AnEntryWhoseFilterHidesEveryFileSaysSo)
{
    const std::string a = dir.folder("A"), b = dir.folder("B");
    for (const char *name : {"A/x.mp4", "A/y.mkv", "A/sub/z.avi", "B/x.mp4", "B/y.mkv"})
        dir.file(name);
    // Entry A is recursive, so "0 of 3" counts sub/z.avi with the two top files, none of them .wmv
    // or .mpg.
    SetEntries({{a, true, ".wmv .mpg", 1024}, {b, false, "", 1024}});
    ClickEntry(0);
    EXPECT_TRUE(shownNames().empty());
    EXPECT_EQ(Named<QLabel>("NoticePanel").text(), "0 of 3 files match .wmv .mpg");
    ClickEntry(1);
    EXPECT_EQ(shownNames().size(), 2u);
    // Entry B has no extension filter: both files show and the notice is cleared.
    EXPECT_EQ(Named<QLabel>("NoticePanel").text(), "");
}

// Guards against an empty list under the totals of another with no word why: after F5 an
// entry without size twins shows no rows, and the panels say the filter passes none of them.
TEST_F(FileList, SizeFilterThenAnEntryWithoutTwinsTellsTheFilterPassesNone)
{
    const std::string a = dir.folder("A"), b = dir.folder("B");
    dir.sizedFile("A/x.wmv", 5000);
    dir.sizedFile("A/y.wmv", 5000);
    for (const auto &[name, size] : {std::pair{"B/p.wmv", 10'000}, {"B/q.wmv", 50'000}})
        dir.sizedFile(name, size);
    SetEntries({{a, false, "", 1024}, {b, false, "", 1024}});
    ClickEntry(0);
    pressInList(Qt::Key_F5);
    EXPECT_EQ(shownSet(), (std::set<std::string>{"x.wmv", "y.wmv"}));
    // x.wmv and y.wmv share 5000 bytes, so both pass: 2 of 2.
    EXPECT_EQ(Named<QLabel>("FilterPanel").text(), "by Size: 2 of 2, only alike");

    ClickEntry(1);
    EXPECT_TRUE(shownNames().empty());
    // The totals count the entry's files, not the filtered rows: 10,000 + 50,000 = 60,000 bytes /
    // 1024 = 58.6, cut to 58 KB.
    EXPECT_EQ(panel(0), "Total : 2 files / 58 KB");
    // No "only alike" suffix when no rows pass, matching
    // KeyInTheListTogglesTheFilterAndItsCheckMark.
    EXPECT_EQ(Named<QLabel>("FilterPanel").text(), "by Size: 0 of 2");
}

// Guards against "Select of N files" left over rows that are gone: each command that shows
// new rows leaves none selected and says so.
TEST_F(FileList, EveryCommandShowingNewRowsClearsTheSelectionSummary)
{
    const std::string a = dir.folder("A");
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        dir.sizedFile(std::string("A/") + name, 4096);
    for (const char *name : {"F1", "F2"})
        dir.folder(std::string("A/") + name);
    // Each command starts from the same state: folder A scanned again and its three files
    // selected.
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"size column", [&] { clickColumn(TFileListModel::colSize); }},
        {"size filter", [&] { pressInList(Qt::Key_F5); }},
        {"clear filter", [&] { pressInList(Qt::Key_F10); }},
        {"rescan", [&] { pressInList(Qt::Key_F8); }},
        {"another folder", [&] { selectInTree(a + "F1/"); }},
    };
    for (const auto &[title, command] : commands) {
        selectInTree(a);
        clickRow("a.avi");
        // F1 and F2 are listed before the files, so a Shift range from a.avi to c.avi holds only
        // the three files: 4096 bytes each is 4 KB, 12 KB together.
        clickRow("c.avi", Qt::ShiftModifier);
        ASSERT_EQ(panel(2), "Select of 3 files (12 KB)") << title;
        command();
        WaitForScan();
        EXPECT_TRUE(files->SelectedRows().empty()) << title;
        EXPECT_EQ(panel(2), "Select of 0 files (0 KB)") << title;
    }
}

TEST_F(FileList, PartNameAsProposesTheSelectedNameWithoutExtension)
{
    dir.file("Holiday Part2.avi");
    selectInTree(dir.path());
    clickRow("Holiday Part2.avi");
    // The real dialog, read and confirmed by the user's stand-in.
    QString caption, prompt, proposal;
    // The zero timer fires inside the modal loop that F9 opens, so the dialog is the active modal
    // widget; an ASSERT failing here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        prompt = dialog->labelText();
        proposal = dialog->textValue();
        dialog->setTextValue("Part2");
        dialog->accept();
    });
    pressInList(Qt::Key_F9);
    EXPECT_EQ(caption, "Name Filter...");
    EXPECT_EQ(prompt, "Name Partial Strings: ");
    // The proposal is the selected row's name without its extension.
    EXPECT_EQ(proposal, "Holiday Part2");
    EXPECT_TRUE(commands->NameFilter2->isChecked());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Holiday Part2.avi"}));
}

class ColumnClicks : public FileList
{
  protected:
    void SetUp() override
    {
        FileList::SetUp();
        // Names, extensions and sizes are ordered differently: by name a, b, c; by extension b
        // (qqa), c (qqb), a (qqc); by size b, a, c.
        dir.sizedFile("b.qqa", 10'000);
        dir.sizedFile("a.qqc", 20'000);
        dir.sizedFile("c.qqb", 30'000);
        dir.folder("zdir");
        selectInTree(dir.path());
    }
};

TEST_F(ColumnClicks, SizeTogglesWithFoldersFirstThenLast)
{
    // After a scan, folders come first, then files by name.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"zdir", "a.qqc", "b.qqa", "c.qqb"}));
    clickColumn(TFileListModel::colSize);
    // The first size click sorts ascending with the folder first; the second sorts descending and
    // puts the folder last.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"zdir", "b.qqa", "a.qqc", "c.qqb"}));
    clickColumn(TFileListModel::colSize);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"c.qqb", "a.qqc", "b.qqa", "zdir"}));
}

TEST_F(ColumnClicks, FileNameRightAfterAScanSortsDescending)
{
    // The list is already sorted by name after a scan, so the first name click gives descending
    // order with the folder last.
    clickColumn(TFileListModel::colName);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"c.qqb", "b.qqa", "a.qqc", "zdir"}));
}

TEST_F(ColumnClicks, TypeSortsOnlyTheViewUntilTheNextRebuild)
{
    const std::vector<std::string> listOrder = listNames();
    // The type click reorders the view only: the underlying list and its sort key stay by name.
    clickColumn(TFileListModel::colType);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"zdir", "b.qqa", "c.qqb", "a.qqc"}));
    EXPECT_EQ(listNames(), listOrder);
    EXPECT_EQ(Files().SortKey, skName);
    // No toggle.
    clickColumn(TFileListModel::colType);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"zdir", "b.qqa", "c.qqb", "a.qqc"}));

    // F10 rebuilds the rows, which brings back the list's order.
    pressInList(Qt::Key_F10);
    EXPECT_EQ(shownNames(), listOrder);
}

TEST_F(FileList, PopupMenuHoldsRefreashThenTheSameFilterSubmenu)
{
    QMenu *menu = &Named<QMenu>("PopupMenu1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu);
    // Other units add their items around these.
    const QList<QAction *> items = menu->actions();
    // Other items may come before or after, so the checks are relative to Refresh: separator, Same
    // Filter submenu, then the copy-keeping submenu.
    const qsizetype refreash = items.indexOf(commands->Refreash1);
    ASSERT_GE(refreash, 0);
    ASSERT_LT(refreash + 2, items.size());
    EXPECT_TRUE(items[refreash + 1]->isSeparator());
    EXPECT_EQ(items[refreash + 2]->menu(), commands->DispFilter1);
    EXPECT_EQ(commands->DispFilter1->title(), "Same Filter...");
    ASSERT_LT(refreash + 3, items.size());
    EXPECT_EQ(items[refreash + 3]->menu(), commands->SelectCopies1);
    QStringList keeps;
    for (const QAction *action : commands->SelectCopies1->actions())
        keeps << action->text();
    // The empty text is the separator between the Keep items.
    EXPECT_EQ(keeps, QStringList({"Keep the Oldest", "Keep the Newest",
                                  "Keep the First in the Folder List", "Keep the Best Quality", "",
                                  "Keep in This Folder"}));

    QStringList captions;
    for (const QAction *action : commands->DispFilter1->actions())
        captions << (action->isSeparator() ? "-"
                                           : action->text() + " " + action->shortcut().toString());
    EXPECT_EQ(captions,
              QStringList({"by Size F5", "by Content Ctrl+F5", "by Name F6", "by Date F7",
                           "by Length Ctrl+F7", "by Look Ctrl+F9", "by Name(no SP) Ctrl+F6", "-",
                           "PartNameAs.. F9", "-", "Clear F10"}));
    EXPECT_EQ(commands->Refreash1->text(), "Refresh");
    EXPECT_EQ(commands->Refreash1->shortcut(), QKeySequence(Qt::Key_F8));
}

// A view of its own, so the rule is seen apart from the main window's items.
TEST(PopupShortcuts, DisabledItemsKeyIsUsedUpAndEnabledItemsKeyActsOnlyWithFocus)
{
    QWidget window;
    QTreeView list(&window);
    QTreeView other(&window);
    list.setGeometry(0, 0, 200, 200);
    other.setGeometry(200, 0, 200, 200);
    QStandardItemModel model(5, 1);
    list.setModel(&model);
    QMenu menu;
    QAction *down = menu.addAction("Down");
    down->setShortcut(Qt::Key_Down);
    int triggered = 0;
    QObject::connect(down, &QAction::triggered, [&] { ++triggered; });
    // Binds the menu's shortcuts to the list alone, with no main window items around them.
    BindShortcutsToView(menu, list);

    window.show();
    window.activateWindow();
    // Key clicks reach shortcuts only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list.setFocus();
    list.setCurrentIndex(model.index(0, 0));

    down->setEnabled(false);
    // Disabled: the key neither triggers the action nor moves the view's current row, so it is
    // used up.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(list.currentIndex().row(), 0) << "the key reached the view";

    down->setEnabled(true);
    // Enabled: the action runs once and the view still does not move.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(list.currentIndex().row(), 0);

    other.setFocus();
    // With the other view focused, the list's shortcut does not fire.
    QTest::keyClick(&other, Qt::Key_Down);
    EXPECT_EQ(triggered, 1);
}

} // namespace
