#include "../../tree/TestArchives.h"
#include "MediaRowsFixture.h"
#include "QtPrint.h"
#include "RandomBytes.h"
#include "RunProgram.h"
#include "UnderXvfb.h"
#include "app/filelist/FileListPane.h"
#include "app/filelist/MediaFactsFeed.h"
#include "app/filelist/ScanWorker.h"
#include "controls/ColumnWidth.h"
#include "platform/FileTypes.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000;

// Whether the window's event loop runs: a short timer started now fires.
bool TimerFires()
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    return QTest::qWaitFor([&] { return fired; }, kWaitMs);
}

// Waits until the worker has come to the gate the given number of times in all.
void WaitAtGate(const TWorkerGate &gate, int arrivals)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrivals() >= arrivals; }, kWaitMs));
}

// Folders A and B with files of their own; B is shown before each test's scan, so the scan
// held at the gate has rows to leave alone.
class BackgroundScan : public FileRowsTest
{
  protected:
    void SetUp() override
    {
        FileRowsTest::SetUp();
        a = dir.folder("A");
        b = dir.folder("B");
        for (const char *name : {"a1.avi", "a2.avi", "a3.avi"})
            dir.file(std::string("A/") + name);
        for (const char *name : {"b1.avi", "b2.avi"})
            dir.file(std::string("B/") + name);
        ShowTreeFolder(b);
        ASSERT_EQ(ShownNames().size(), 2u);
    }

    std::set<std::string> ShownSet()
    {
        const std::vector<std::string> names = ShownNames();
        return {names.begin(), names.end()};
    }
    void ClickRow(const std::string &name)
    {
        const QModelIndex index = Model().index(RowOf(name), 0);
        View().scrollTo(index);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(index).center());
    }

    std::string a, b;
};

TEST_F(BackgroundScan, TheWindowStaysUsableWhileAScanIsHeldAndTheRowsComeWhenItEnds)
{
    TWorkerGate gate;
    Tree().SelectFolder(a);
    WaitAtGate(gate, 1);
    EXPECT_TRUE(Pane().Working());

    // The event loop runs: a timer fires, a click selects a row of the rows shown.
    EXPECT_TRUE(TimerFires());
    ClickRow("b2.avi");
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b2.avi"});
    EXPECT_EQ(StatusText(2), "Select of 1 files (0 KB)");
    // The progress of the held scan: one folder listed, its three files found.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return StatusText(0).startsWith("Scanning: 1 folders / 3 files ("); }, kWaitMs))
        << StatusText(0).toStdString();
    EXPECT_TRUE(Named<QToolButton>("StopBtn").isVisible());

    gate.Open();
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"a1.avi", "a2.avi", "a3.avi"}));
    EXPECT_EQ(StatusText(0), "Total : 3 files / 0 KB");
    EXPECT_FALSE(Named<QToolButton>("StopBtn").isVisible());
}

// A superseded scan's rows must never replace those of a newer one, even when its result
// comes later: the worker takes requests in turn, so the first's result is in before the
// second's.
TEST_F(BackgroundScan, ASecondEntrySelectedWhileTheFirstIsHeldEndsWithTheSecondsRowsOnly)
{
    SetEntries({{a, false, "", 1024}, {b, false, "", 1024}});
    TWorkerGate gate;
    List().topLevelItem(0)->setSelected(true);
    WaitAtGate(gate, 1);

    List().clearSelection();
    List().topLevelItem(1)->setSelected(true);
    // The first is cancelled and leaves the gate; the second comes to it.
    WaitAtGate(gate, 2);
    EXPECT_TRUE(Pane().Working());
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"b1.avi", "b2.avi"}));

    gate.Open();
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"b1.avi", "b2.avi"}));
    EXPECT_EQ(Pane().Tag(), TFileListPane::srcFolderList);
    EXPECT_EQ(StatusText(0), "Total : 2 files / 0 KB");
}

// The three ways to stop a scan: each leaves the rows and the totals shown before it.
TEST_F(BackgroundScan, StopAndACancelKeepThePreviousRows)
{
    const QString totals = StatusText(0);
    const std::function<void()> stops[] = {
        [&] { Pane().CancelWork(); },
        [&] { QTest::mouseClick(&Named<QToolButton>("StopBtn"), Qt::LeftButton); },
        [&] { Action("StopScan").trigger(); },
    };
    for (const auto &stop : stops) {
        TWorkerGate gate;
        Tree().SelectFolder(a);
        WaitAtGate(gate, 1);
        stop();
        EXPECT_FALSE(Pane().Working());
        EXPECT_EQ(ShownSet(), (std::set<std::string>{"b1.avi", "b2.avi"}));
        EXPECT_EQ(StatusText(0), totals);
    }
    // A later scan still shows its rows.
    Named<QAction>("Refreash1").trigger();
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"a1.avi", "a2.avi", "a3.avi"}));
}

TEST_F(BackgroundScan, F8WhileAScanIsHeldRestartsIt)
{
    TWorkerGate gate;
    Tree().SelectFolder(a);
    WaitAtGate(gate, 1);
    dir.file("A/a4.avi");
    PressInList(Qt::Key_F8);
    WaitAtGate(gate, 2);
    gate.Open();
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"a1.avi", "a2.avi", "a3.avi", "a4.avi"}));
}

// Escape as a real key press on an X11 display, the focus in the file list.
TEST_F(BackgroundScan, EscapePressedOnAnX11DisplayStopsTheScan)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    TWorkerGate gate;
    Tree().SelectFolder(a);
    WaitAtGate(gate, 1);
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, kWaitMs));
    PressKeysWithXdotool("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Pane().Working(); }, kWaitMs));
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"b1.avi", "b2.avi"}));
}

// An archive of three members of 1.5 MB each (random, so the archive is as large) beside
// folder B, whose rows are shown first; archives are extracted under the test's own
// temporary folder. The gate holds the worker after each member it extracts.
class BackgroundExtraction : public BackgroundScan
{
  protected:
    void SetUp() override
    {
        ::setenv("TMPDIR", dir.folder("tmp").c_str(), 1);
        BackgroundScan::SetUp();
        Tree().SetArchEnabled(true);
        ShowTreeFolder(b);
        archive = dir / "clips.zip";
        TestArchives::Write(archive,
                            {{"one.avi", RandomBytes(kMember, 1)},
                             {"two.avi", RandomBytes(kMember, 2)},
                             {"three.avi", RandomBytes(kMember, 3)}},
                            "zip");
    }
    void TearDown() override
    {
        BackgroundScan::TearDown();
        ::unsetenv("TMPDIR");
    }

    // Selects the archive and waits until its first member is extracted and the worker held.
    void HoldAfterFirstMember(const TWorkerGate &gate)
    {
        Tree().SelectFolder(archive);
        ASSERT_TRUE(Tree().IsArchiveSelected());
        WaitAtGate(gate, 1);
        ASSERT_EQ(Extracted(), std::set<std::string>{"one.avi"});
    }
    std::set<std::string> Extracted() const
    {
        return TestArchives::Tree(Tree().Archive().TempFolder());
    }
    // The worker removes a cancelled extraction's files as it leaves it.
    bool WaitForNoExtractedFiles() const
    {
        return QTest::qWaitFor([&] { return Extracted().empty(); }, kWaitMs);
    }

    static constexpr size_t kMember = 1536 * 1024;
    std::string archive;
};

TEST_F(BackgroundExtraction, TheWindowStaysUsableAndCountsBytesWhileAnArchiveIsExtracted)
{
    TWorkerGate gate;
    HoldAfterFirstMember(gate);
    EXPECT_TRUE(Pane().Working());
    EXPECT_TRUE(TimerFires());
    ClickRow("b2.avi");
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b2.avi"});
    // One member of 1.5 MB read of an archive of 4.5 MB.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QRegularExpression("^Extracting clips\\.zip: [1-4] MB of 4 MB$")
                .match(StatusText(0))
                .hasMatch();
        },
        kWaitMs))
        << StatusText(0).toStdString();

    gate.Open();
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"one.avi", "two.avi", "three.avi"}));
    EXPECT_EQ(Extracted(), (std::set<std::string>{"one.avi", "two.avi", "three.avi"}));
    EXPECT_EQ(StatusText(0), "Total : 3 files / 4.50 MB");
}

// A cancelled extraction must not leave a part of the archive in the private folder: each
// way to stop it (Escape's action, the Stop button, a newer selection) removes the files it
// extracted, and the previous rows stay (those of B, or after a newer selection A's).
TEST_F(BackgroundExtraction, ACancelledExtractionLeavesNoFilesAndThePreviousRows)
{
    const struct
    {
        const char *how;
        std::function<void()> stop;
        std::set<std::string> rows;
    } cases[] = {
        {"Stop action", [&] { Action("StopScan").trigger(); }, {"b1.avi", "b2.avi"}},
        {"Stop button",
         [&] { QTest::mouseClick(&Named<QToolButton>("StopBtn"), Qt::LeftButton); },
         {"b1.avi", "b2.avi"}},
        {"newer selection", [&] { Tree().SelectFolder(a); }, {"a1.avi", "a2.avi", "a3.avi"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        {
            TWorkerGate gate;
            HoldAfterFirstMember(gate);
            c.stop();
            EXPECT_TRUE(WaitForNoExtractedFiles()) << ::testing::PrintToString(Extracted());
        }
        WaitForScan();
        EXPECT_EQ(ShownSet(), c.rows);
        ShowTreeFolder(b);
    }
    // Selected again, the archive is extracted whole.
    Tree().SelectFolder(archive);
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"one.avi", "two.avi", "three.avi"}));
}

// Quitting while an archive is extracted waits for the worker, which removes what it
// extracted; the reader then removes its private folder.
TEST_F(BackgroundExtraction, QuittingDuringAnExtractionLeavesNoFile)
{
    TWorkerGate gate;
    HoldAfterFirstMember(gate);
    const std::string temp = Tree().Archive().TempFolder();
    form.reset();
    EXPECT_EQ(TestArchives::Tree(dir / "tmp"), std::set<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// The user is told when an archive passes the extraction limit; its files within it show.
TEST_F(BackgroundExtraction, AnArchiveCutShortIsReportedWithItsFilesWithinTheLimit)
{
    Tree().SetArchiveLimit(2 << 20);
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Tree().SelectFolder(archive);
    WaitForScan();
    EXPECT_EQ(
        Prompt::TakeShownMessages(),
        QStringList{QString::fromStdString(
            "Only part of the archive\n" + archive +
            "\nwas extracted: its files would take more than the extraction limit of 2 MB.\n\n"
            "1 member of clips.zip was not extracted: two.avi (over the limit).")});
    EXPECT_EQ(ShownSet(), std::set<std::string>{"one.avi"});
}

// Regression: members of one name hid each other, and members left out went unmentioned.
TEST_F(BackgroundExtraction, MembersOfOneNameAllShowAndTheNoticeSaysWhatIsMissing)
{
    const std::string cds = dir / "cds.tar";
    TestArchives::Write(cds,
                        {{"cd1/video.mpg", "one"},
                         {"cd2/video.mpg", "two"},
                         {"cd3/video.mpg", "three"},
                         {"big.mpg", std::string(3 << 20, '\0')}},
                        "pax");
    Tree().SetArchiveLimit(2 << 20);
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Tree().SelectFolder(cds);
    WaitForScan();
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"video.mpg", "video.2.mpg", "video.3.mpg"}));
    EXPECT_EQ(
        Prompt::TakeShownMessages(),
        QStringList{QString::fromStdString(
            "Only part of the archive\n" + cds +
            "\nwas extracted: its files would take more than the extraction limit of 2 MB.\n\n"
            "1 member of cds.tar was not extracted: big.mpg (over the limit).\n\n"
            "2 members of cds.tar have the name of an earlier one and show under new names: "
            "video.2.mpg, video.3.mpg.")});
}

TEST(ExtractProgressText, CountsMegabytesOfTheArchive)
{
    const struct
    {
        qint64 done, total;
        const char *text;
    } cases[] = {
        {0, 0, "Extracting clips.zip: 0 MB of 0 MB"},
        {12 << 20, 600 << 20, "Extracting clips.zip: 12 MB of 600 MB"},
        {(qint64(5000) << 20) - 1, qint64(5000) << 20,
         "Extracting clips.zip: 4,999 MB of 5,000 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractProgressText("clips.zip", c.done, c.total), c.text);
}

// Guards against values cut off in a font larger than the 8-point one the widths were chosen
// for: sizes of GB, the minutes of dates.
TEST(FileListColumns, WidthsFollowTheFontAndTheWidestValuesFit)
{
    const QFont original = QApplication::font();
    for (const qreal points : {8.0, 11.0, 16.0}) {
        QFont font = original;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        QWidget parent;
        QStatusBar bar;
        TFolderTree tree;
        const TFolderLists folders;
        const TFileListPane pane(parent, bar, tree, folders);
        const QHeaderView &header = *pane.View().horizontalHeader();
        const QFontMetrics metrics(pane.View().font());
        const int margin =
            pane.View().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &pane.View()) +
            1;
        for (const auto &[column, text] :
             {std::pair{TFileListModel::colSize, "9,999,999,999 KB"},
              std::pair{TFileListModel::colAttr, "H ="},
              std::pair{TFileListModel::colDate, "2026/12/16 14:05"}}) {
            const QString widest = QString::fromLatin1(text);
            const int room = header.sectionSize(column) - 2 * margin;
            EXPECT_EQ(metrics.elidedText(widest, Qt::ElideRight, room), widest)
                << text << " at " << points << " points";
        }
        // Guards against "Windows Media ..." in the Type column.
        TFileTypes types;
        for (const char *file : {"x.wmv", "x.mp4", "x.mpg"}) {
            const QString typeName = types.Lookup(file, false).TypeName;
            const int room = header.sectionSize(TFileListModel::colType) - 2 * margin;
            EXPECT_EQ(metrics.elidedText(typeName, Qt::ElideRight, room), typeName)
                << typeName.toStdString() << " at " << points << " points";
        }
        const int name = header.sectionSize(TFileListModel::colName);
        EXPECT_EQ(name, ScaledWidth(pane.View(), 280)) << points << " points";
        if (points == 8.0)
            EXPECT_EQ(name, 280);
        else
            EXPECT_GT(name, 280 * (points / 8.0) * 0.75) << points << " points";

        // Guards against the Folder column pushed behind the horizontal scroll bar: at the
        // width the window gives it by default the view shows every column.
        TFileListView &view = pane.View();
        view.resize(pane.WidthShowingEveryColumn(), 300);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        EXPECT_LE(header.length(), view.viewport()->width()) << points << " points";
        EXPECT_GE(header.sectionSize(TFileListModel::colFolder), ScaledWidth(view, 200))
            << points << " points";
    }
    QApplication::setFont(original);
}

TEST(ScanProgressText, CountsFoldersFilesAndTenthsOfSeconds)
{
    const struct
    {
        qint64 folders, files, ms;
        const char *text;
    } cases[] = {
        {0, 0, 0, "Scanning: 0 folders / 0 files (0.0 s)"},
        {1, 3, 149, "Scanning: 1 folders / 3 files (0.1 s)"},
        {12'345, 1'000'000, 61'260, "Scanning: 12,345 folders / 1,000,000 files (61.3 s)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScanProgressText(c.folders, c.files, c.ms), c.text);
}

// Folders G, F, H listed in that order (the folder list's order too), holding: content twins
// F/p.txt = G/p.txt; F/a.bin = G/b.bin with H/c.bin a hard link to F/a.bin and G/d.bin of
// the same size but another last byte; names twins d.bin, blank twins "x dat"/"xdat" and
// "y z"/"yz"; date twins the p files and the a, b, c files.
class TwinGroupsView : public FileRowsTest
{
  protected:
    void SetUp() override
    {
        FileRowsTest::SetUp();
        const std::string two(2048, 'A');
        dir.file("F/p.txt", std::string(1024, 'p'));
        dir.file("G/p.txt", std::string(1024, 'p'));
        dir.file("F/a.bin", two);
        dir.file("G/b.bin", two);
        dir.file("G/d.bin", two.substr(1) + "B");
        dir.folder("H");
        ASSERT_EQ(::link((dir / "F/a.bin").c_str(), (dir / "H/c.bin").c_str()), 0);
        dir.file("H/d.bin", std::string(7000, 'd'));
        dir.file("F/x dat.txt", std::string(5000, 'x'));
        dir.file("G/xdat.txt", std::string(9000, 'x'));
        dir.file("F/y z.txt", std::string(11000, 'y'));
        dir.file("H/yz.txt", std::string(13000, 'y'));
        int year = 2000;
        for (const char *name :
             {"G/d.bin", "H/d.bin", "F/x dat.txt", "G/xdat.txt", "F/y z.txt", "H/yz.txt"})
            dir.setTime(name, year++, 1, 1, 0, 0, 0);
        dir.setTime("F/p.txt", 2020, 1, 1, 12, 0, 0);
        dir.setTime("G/p.txt", 2020, 1, 1, 12, 0, 2);
        dir.setTime("G/b.bin", 2021, 6, 1, 12, 0, 0);
        dir.setTime("F/a.bin", 2021, 6, 1, 12, 0, 2);
        for (const char *folder : {"G/", "F/", "H/"})
            entries.push_back({dir / folder, false, "", 1024});
        SetEntries(entries);
        Rescan();
        ASSERT_EQ(Files().Count(), 11);
    }

    void Filter(const char *action)
    {
        Action(action).trigger();
        WaitForScan();
    }
    std::string Relative(const TFileRec &rec) { return rec.FullPath().substr(dir.path().size()); }
    std::vector<std::string> ShownPaths()
    {
        std::vector<std::string> paths;
        for (const TFileRec *rec : Model().Rows())
            paths.push_back(Relative(*rec));
        return paths;
    }
    std::set<std::string> SelectedPaths()
    {
        std::set<std::string> paths;
        for (const TFileRec *rec : Pane().SelectedRecs())
            paths.insert(Relative(*rec));
        return paths;
    }
    QString AttrOf(int row)
    {
        return Model()
            .data(Model().index(row, TFileListModel::colAttr), Qt::DisplayRole)
            .toString();
    }
    // Scans the three folders again.
    void Rescan()
    {
        Pane().ScanEntries(entries);
        WaitForScan();
    }

    std::vector<TFolderRec> entries;

  private:
    // Made before the window, gone after it.
    TTestCacheHome m_cacheHome;
};

// Guards against same-size impostors shown as twins, and a hard link counted as a copy.
TEST_F(TwinGroupsView, ByContentShowsOnlyTrueTwinsGroupedWithTheLinkNotedAndNotCounted)
{
    Filter("N_CtFilter");
    EXPECT_EQ(ShownPaths(),
              (std::vector<std::string>{"F/p.txt", "G/p.txt", "F/a.bin", "G/b.bin", "H/c.bin"}));
    EXPECT_TRUE(Action("N_CtFilter").isChecked());
    EXPECT_EQ(Files().FilterKind, fkContent);
    // One of the two names of the linked file says so; the copy does not.
    const int links = int(AttrOf(2).endsWith(" L")) + int(AttrOf(4).endsWith(" L"));
    EXPECT_EQ(links, 1);
    EXPECT_FALSE(AttrOf(3).endsWith(" L"));
    const int linkRow = AttrOf(2).endsWith(" L") ? 2 : 4;
    EXPECT_TRUE(Model()
                    .data(Model().index(linkRow, TFileListModel::colName), Qt::ToolTipRole)
                    .toString()
                    .startsWith("Hard link"));
    // Deleting all but one of each frees 1 KB of p and 2 KB of a; the link frees nothing.
    EXPECT_EQ(GroupPanel(), "2 groups, 3 KB to free");
}

// Guards against one file shown as its own twin, marked "L" as if a hard link: a symbolic
// link beside the files and a folder-list entry reaching folder F through a link to it.
TEST_F(TwinGroupsView, ByContentListsEachFileOnceAndMarksOnlyHardLinks)
{
    ASSERT_EQ(::symlink((dir / "F/a.bin").c_str(), (dir / "G/soft.bin").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "F").c_str(), (dir / "alias").c_str()), 0);
    entries.push_back({dir / "alias/", false, "", 1024});
    SetEntries(entries);
    Rescan();
    Filter("N_CtFilter");
    EXPECT_EQ(ShownPaths(),
              (std::vector<std::string>{"F/p.txt", "G/p.txt", "F/a.bin", "G/b.bin", "H/c.bin"}));
    int links = 0;
    for (int row = 0; row < Model().rowCount(); ++row)
        links += int(AttrOf(row).endsWith(" L"));
    EXPECT_EQ(links, 1);
    EXPECT_TRUE(AttrOf(2).endsWith(" L") || AttrOf(4).endsWith(" L"));
    EXPECT_EQ(GroupPanel(), "2 groups, 3 KB to free");
}

// Guards against a symbolic link shown as a twin of its target under any filter: F/yz.txt
// links to H/yz.txt (one name, size and date), G/soft.bin to F/a.bin. Under each filter the
// links are in no group, and a target with no twin but its link is in none either.
TEST_F(TwinGroupsView, LinksAreInNoGroupUnderAnyFilter)
{
    ASSERT_EQ(::symlink((dir / "H/yz.txt").c_str(), (dir / "F/yz.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "F/a.bin").c_str(), (dir / "G/soft.bin").c_str()), 0);
    Rescan();
    ASSERT_EQ(Files().Count(), 13);
    for (const char *action :
         {"N_SzFilter", "N_NmFilter", "N_DtFilter", "N_NSPFilter", "NameFilter2", "N_CtFilter"}) {
        if (std::string(action) == "NameFilter2")
            Prompt::SetNextInput(QString(".txt"));
        Filter(action);
        const std::vector<std::string> shown = ShownPaths();
        for (const char *link : {"F/yz.txt", "G/soft.bin"})
            EXPECT_EQ(std::count(shown.begin(), shown.end(), link), 0) << action << " " << link;
        // Its blankless name twin F/y z.txt keeps it under Name(no SP) and Part of Name.
        const bool twinOfItsLinkOnly =
            std::string(action) != "N_NSPFilter" && std::string(action) != "NameFilter2";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "H/yz.txt"), int(!twinOfItsLinkOnly))
            << action;
    }
}

// Guards against a cancelled check replacing the rows, or leaving its filter checked.
TEST_F(TwinGroupsView, ACancelledContentCheckLeavesThePreviousRowsAndFilter)
{
    Filter("N_SzFilter");
    const std::vector<std::string> before = ShownPaths();
    const QString total = StatusText(0);
    TWorkerGate gate;
    Action("N_CtFilter").trigger();
    WaitAtGate(gate, 1);
    EXPECT_TRUE(StatusText(0).startsWith("Checking content: ")) << StatusText(0).toStdString();
    EXPECT_TRUE(Named<QToolButton>("StopBtn").isVisible());
    PressInList(Qt::Key_Escape);
    WaitForScan();
    EXPECT_EQ(ShownPaths(), before);
    EXPECT_EQ(Files().FilterKind, fkSize);
    EXPECT_TRUE(Action("N_SzFilter").isChecked());
    EXPECT_FALSE(Action("N_CtFilter").isChecked());
    EXPECT_EQ(StatusText(0), total);
}

// Guards against a file that cannot be read shown as a twin of the files it may equal, or
// left out without a word.
TEST_F(TwinGroupsView, UnprivilegedUnreadableFileIsNamedInTheStatusLineAndNeverATwin)
{
    dir.file("H/q.txt", std::string(1024, 'p'));
    ASSERT_EQ(::chmod((dir / "H/q.txt").c_str(), 0), 0);
    Rescan();
    Filter("N_CtFilter");
    EXPECT_EQ(ShownPaths(),
              (std::vector<std::string>{"F/p.txt", "G/p.txt", "F/a.bin", "G/b.bin", "H/c.bin"}));
    EXPECT_EQ(GroupPanel(), QString::fromStdString("2 groups, 3 KB to free, 1 file could not be "
                                                   "read: " +
                                                   (dir / "H/q.txt") + " (Permission denied)"));
}

// A sort and a removal come before the check has read the list: the worker never reads
// records the window changes.
enum class Interrupt {
    AnotherFilterThenTheFirstAgain,
    Escape,
    ANewScan,
    AnEntrySelected,
    ASort,
    ARemoval
};

class InterruptedContentCheck : public TwinGroupsView,
                                public ::testing::WithParamInterface<Interrupt>
{
  protected:
    // Interrupts the check held at the gate.
    void InterruptCheck()
    {
        switch (GetParam()) {
        case Interrupt::AnotherFilterThenTheFirstAgain:
            Action("N_NmFilter").trigger();
            Action("N_SzFilter").trigger();
            break;
        case Interrupt::Escape:
            PressInList(Qt::Key_Escape);
            break;
        case Interrupt::ANewScan:
            Pane().ScanEntries(entries);
            break;
        case Interrupt::AnEntrySelected:
            List().topLevelItem(0)->setSelected(true);
            break;
        case Interrupt::ASort:
            Pane().ShowFileList(skName);
            break;
        case Interrupt::ARemoval:
            for (int i = 0; i < Files().Count(); ++i) {
                if (Relative(*Files().GetRec(i)) == "H/yz.txt") {
                    Pane().RemoveRecs({Files().GetRec(i)});
                    break;
                }
            }
            break;
        }
    }
};

// Guards against the result of a check interrupted by another filter, a scan or Escape
// showing up once the check ends (above all after the filter it began under is chosen again).
TEST_P(InterruptedContentCheck, EndsTheCheckAndItsResultNeverShows)
{
    Filter("N_SzFilter");
    {
        TWorkerGate gate;
        Action("N_CtFilter").trigger();
        WaitAtGate(gate, 1);
        InterruptCheck();
        gate.Open();
        WaitForScan();
    }
    // A scan after the check: its rows come after anything the check still sent.
    Rescan();
    EXPECT_EQ(Files().FilterKind, fkSize);
    EXPECT_TRUE(Action("N_SzFilter").isChecked());
    EXPECT_FALSE(Action("N_CtFilter").isChecked());
    // The same-size impostor shows under size, never under content.
    const std::vector<std::string> shown = ShownPaths();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "G/d.bin"), shown.end());
}

std::string InterruptName(const ::testing::TestParamInfo<Interrupt> &info)
{
    const char *const names[] = {"AnotherFilterThenTheFirstAgain",
                                 "Escape",
                                 "ANewScan",
                                 "AnEntrySelected",
                                 "ASort",
                                 "ARemoval"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Interrupts, InterruptedContentCheck,
                         ::testing::Values(Interrupt::AnotherFilterThenTheFirstAgain,
                                           Interrupt::Escape, Interrupt::ANewScan,
                                           Interrupt::AnEntrySelected, Interrupt::ASort,
                                           Interrupt::ARemoval),
                         InterruptName);

// The pane's work driven step by step with the worker held at the gate: requests, cancels,
// newer requests (whose older results come in meanwhile and must be dropped) and at last the
// gate opened. After each step: which work runs, what panel 0 says, which rows are shown.
enum class PaneStep { AddTwinFile, Scan, CheckContent, GroupBySize, Cancel, Sort, OpenGate };
enum class Rows {
    AsBefore,
    EveryFile,
    EveryFileAndTheNewTwin,
    ContentTwins,
    ContentTwinsAndTheNew
};

struct TPaneStep
{
    PaneStep Step;
    EWork After;
    const char *Status; // how panel 0 begins
    Rows Shown;
};

struct TPaneScenario
{
    const char *Name;
    std::vector<TPaneStep> Steps;
};

class PaneWorkTransitions : public TwinGroupsView,
                            public ::testing::WithParamInterface<TPaneScenario>
{
  protected:
    // Takes the step; a request that reaches the gate is waited for, so the results of the
    // requests it superseded have come in by then.
    void Take(PaneStep step, TWorkerGate &gate)
    {
        const int arrivals = gate.Arrivals();
        bool arrives = true;
        switch (step) {
        case PaneStep::AddTwinFile:
            dir.file("H/p3.txt", std::string(1024, 'p'));
            arrives = false;
            break;
        case PaneStep::Scan:
            Pane().ScanEntries(entries);
            break;
        case PaneStep::CheckContent:
            arrives = !Pane().Working() || Pane().Work() != EWork::Scanning;
            Pane().CheckContent();
            break;
        case PaneStep::GroupBySize:
            Pane().SetFilter(fkSize, -1);
            break;
        case PaneStep::Cancel:
            Pane().CancelWork();
            arrives = false;
            break;
        case PaneStep::Sort:
            Pane().ShowFileList(skName);
            arrives = false;
            break;
        case PaneStep::OpenGate:
            gate.Open();
            WaitForScan();
            return;
        }
        if (arrives) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrivals() > arrivals; }, kWaitMs));
        }
        QCoreApplication::processEvents();
    }

    std::set<std::string> Expected(Rows rows) const
    {
        std::set<std::string> content = {"F/p.txt", "G/p.txt", "F/a.bin", "G/b.bin", "H/c.bin"};
        switch (rows) {
        case Rows::AsBefore:
        case Rows::EveryFile:
            return m_every;
        case Rows::EveryFileAndTheNewTwin: {
            std::set<std::string> every = m_every;
            every.insert("H/p3.txt");
            return every;
        }
        case Rows::ContentTwins:
            return content;
        case Rows::ContentTwinsAndTheNew:
            content.insert("H/p3.txt");
            return content;
        }
        return {};
    }

    void SetUp() override
    {
        TwinGroupsView::SetUp();
        const std::vector<std::string> shown = ShownPaths();
        m_every = {shown.begin(), shown.end()};
    }

  private:
    std::set<std::string> m_every;
};

TEST_P(PaneWorkTransitions, EachStepShowsItsWorkStatusAndRows)
{
    TWorkerGate gate;
    int number = 0;
    for (const TPaneStep &step : GetParam().Steps) {
        ++number;
        Take(step.Step, gate);
        EXPECT_EQ(int(Pane().Work()), int(step.After)) << "step " << number;
        EXPECT_TRUE(StatusText(0).startsWith(step.Status))
            << "step " << number << ": " << StatusText(0).toStdString();
        const std::vector<std::string> shown = ShownPaths();
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), Expected(step.Shown))
            << "step " << number;
        EXPECT_EQ(Named<QToolButton>("StopBtn").isVisible(), step.After != EWork::Idle)
            << "step " << number;
    }
}

using PS = PaneStep;
using W = EWork;

INSTANTIATE_TEST_SUITE_P(
    Table, PaneWorkTransitions,
    ::testing::Values(
        TPaneScenario{"AScanShowsItsRows",
                      {{PS::AddTwinFile, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::EveryFileAndTheNewTwin}}},
        TPaneScenario{"ACancelledScanLeavesTheRows",
                      {{PS::AddTwinFile, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::Cancel, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::AsBefore}}},
        TPaneScenario{"ANewerScanSupersedesTheOlder",
                      {{PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::AddTwinFile, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::EveryFileAndTheNewTwin}}},
        // Guards against a content check chosen during a scan checking the list the scan
        // replaces: the new twin must be among the twins shown.
        TPaneScenario{"AContentCheckChosenDuringAScanChecksTheScansList",
                      {{PS::AddTwinFile, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::CheckContent, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::ContentTwinsAndTheNew}}},
        TPaneScenario{"ACancelledCheckLeavesTheRows",
                      {{PS::CheckContent, W::CheckingContent, "Checking content: ", Rows::AsBefore},
                       {PS::Cancel, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::AsBefore}}},
        TPaneScenario{"AScanSupersedesACheck",
                      {{PS::AddTwinFile, W::Idle, "Total : ", Rows::AsBefore},
                       {PS::CheckContent, W::CheckingContent, "Checking content: ", Rows::AsBefore},
                       {PS::Scan, W::Scanning, "Scanning: ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::EveryFileAndTheNewTwin}}},
        TPaneScenario{"ACheckSupersedesAGrouping",
                      {{PS::GroupBySize, W::Grouping, "Grouping twins", Rows::AsBefore},
                       {PS::CheckContent, W::CheckingContent, "Checking content: ", Rows::AsBefore},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::ContentTwins}}},
        TPaneScenario{"ASortEndsACheckThatHasNotReadTheList",
                      {{PS::CheckContent, W::CheckingContent, "Checking content: ", Rows::AsBefore},
                       {PS::Sort, W::Idle, "Total : ", Rows::EveryFile},
                       {PS::OpenGate, W::Idle, "Total : ", Rows::EveryFile}}}),
    [](const ::testing::TestParamInfo<TPaneScenario> &info) { return info.param.Name; });

// Guards against ListView1 outliving the model it shows when the window goes: a view that
// paints or asks its model anything then reads freed memory.
TEST_F(FileRowsTest, TheViewGoesBeforeItsModel)
{
    const QPointer<const TFileListModel> model(&Model());
    bool modelWasThere = false;
    QObject::connect(&View(), &QObject::destroyed, [&] { modelWasThere = !model.isNull(); });
    form.reset();
    EXPECT_TRUE(modelWasThere);
    EXPECT_TRUE(model.isNull());
}

// Guards against twin groups made on the window's thread, a cancelled grouping that leaves
// its filter behind, and a list changed under the worker while it reads the records.
TEST_F(TwinGroupsView, GroupingRunsOnTheWorkerAndAChangeOfTheListMeanwhileIsGroupedAgain)
{
    const std::vector<std::string> before = ShownPaths();
    TWorkerGate gate;
    Action("N_NmFilter").trigger();
    WaitAtGate(gate, 1);
    EXPECT_TRUE(Pane().Working());
    EXPECT_TRUE(StatusText(0).startsWith("Grouping twins")) << StatusText(0).toStdString();
    EXPECT_EQ(ShownPaths(), before);
    PressInList(Qt::Key_Escape);
    EXPECT_FALSE(Pane().Working());
    EXPECT_EQ(ShownPaths(), before);
    EXPECT_EQ(Files().FilterKind, fkNone);
    EXPECT_FALSE(Action("N_NmFilter").isChecked());

    Action("N_NmFilter").trigger();
    WaitAtGate(gate, 2);
    // A file deleted while the grouping is held: the records are grouped again without it.
    const TFileRec *gone =
        Model().RecAt(int(std::find(before.begin(), before.end(), "H/d.bin") - before.begin()));
    ASSERT_NE(gone, nullptr);
    Pane().RemoveRecs({gone});
    WaitAtGate(gate, 3);
    gate.Open();
    WaitForScan();
    EXPECT_EQ(Files().FilterKind, fkName);
    const std::vector<std::string> shown = ShownPaths();
    // G/d.bin lost its only name twin with H/d.bin: the marks are made again, it shows no more.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
              (std::set<std::string>{"F/p.txt", "G/p.txt"}));
    EXPECT_TRUE(StatusText(0).startsWith("Total : ")) << StatusText(0).toStdString();
}

// Guards against Select Copies offered where nothing was compared (it picked one of two
// different recordings of one name as a copy), or withheld where groups are proven; where
// groups only look alike, the menu says why it is greyed out.
TEST_F(TwinGroupsView, SelectCopiesIsEnabledOnlyWhileGroupsProvenByContentAreShown)
{
    QMenu &selectCopies = Named<QMenu>("SelectCopies1");
    auto enabled = [&] {
        const bool item = selectCopies.menuAction()->isEnabled();
        for (const char *keep : {"KeepOldest1", "KeepNewest1", "KeepFirstListed1"})
            EXPECT_EQ(Action(keep).isEnabled(), item) << keep;
        return item;
    };
    EXPECT_FALSE(enabled()) << "no filter";
    const struct
    {
        const char *action;
        bool enabled;
        bool reason; // the greyed item tells why
    } steps[] = {
        {"N_SzFilter", false, true},  {"ClearFilter1", false, false}, {"N_NmFilter", false, true},
        {"N_CtFilter", true, false},  {"N_CtFilter", false, false},   {"N_DtFilter", false, true},
        {"N_DtFilter", false, false}, {"N_NSPFilter", false, true},   {"N_CtFilter", true, false}};
    for (const auto &step : steps) {
        Filter(step.action);
        EXPECT_EQ(enabled(), step.enabled) << step.action;
        EXPECT_EQ(!selectCopies.menuAction()->statusTip().isEmpty(), step.reason) << step.action;
    }
    // Every row of the groups gone: nothing left to select.
    std::vector<const TFileRec *> shown(Model().Rows().begin(), Model().Rows().end());
    Pane().RemoveRecs(shown);
    EXPECT_FALSE(enabled()) << "groups removed";
}

struct TFilterCopiesCase
{
    const char *Action;
    std::set<std::string> Selected; // by Keep the Oldest, also when asked for directly
    const char *Kind;               // the filter panel's word on the groups
};

class CopiesUnderEachFilter : public TwinGroupsView,
                              public ::testing::WithParamInterface<TFilterCopiesCase>
{
};

// The selection Select Copies makes under each filter: files are picked as copies only where
// their bytes were compared. Regression: under by Size, Name, Date, Name(no SP) and Part of
// Name it picked files never compared (G/d.bin differs from F/a.bin in its last byte; the
// d.bin files share only a name). The filter panel and the rows' tooltips say which kind the
// groups are.
TEST_P(CopiesUnderEachFilter, PicksOnlyFromGroupsProvenByContent)
{
    const TFilterCopiesCase &c = GetParam();
    if (std::string(c.Action) == "NameFilter2")
        Prompt::SetNextInput(QString("bin"));
    Filter(c.Action);
    ASSERT_TRUE(Model().Grouped()) << c.Action;
    Pane().SelectCopies(EKeepRule::Oldest);
    EXPECT_EQ(SelectedPaths(), c.Selected);
    Action("KeepOldest1").trigger();
    EXPECT_EQ(SelectedPaths(), c.Selected);
    EXPECT_TRUE(Named<QLabel>("FilterPanel").text().endsWith(c.Kind))
        << Named<QLabel>("FilterPanel").text().toStdString();
    const QString tip =
        Model().data(Model().index(0, TFileListModel::colName), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(c.Selected.empty() ? "Only looks alike" : "Proven"))
        << tip.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filters, CopiesUnderEachFilter,
                         ::testing::Values(TFilterCopiesCase{"N_SzFilter", {}, ", only alike"},
                                           TFilterCopiesCase{"N_NmFilter", {}, ", only alike"},
                                           TFilterCopiesCase{"N_DtFilter", {}, ", only alike"},
                                           TFilterCopiesCase{"N_NSPFilter", {}, ", only alike"},
                                           TFilterCopiesCase{"NameFilter2", {}, ", only alike"},
                                           TFilterCopiesCase{"N_CtFilter",
                                                             {"G/p.txt", "F/a.bin", "H/c.bin"},
                                                             ", proven the same"}),
                         [](const auto &info) { return std::string(info.param.Action); });

// "Compare by Content" of the group panel checks the rows shown only, and then shows the
// groups proven among them: of the name twins, the p.txt pair (equal bytes) stays and the
// d.bin pair (other sizes) goes; a.bin and b.bin, equal but never shown, stay out. Guards
// against a check of the whole list, and against an offer where groups are proven already.
TEST_F(TwinGroupsView, CompareByContentProvesTheGroupsShown)
{
    QToolButton &compare = Named<QToolButton>("CompareShownBtn");
    EXPECT_FALSE(compare.isVisible()) << "no groups";
    Filter("N_NmFilter");
    EXPECT_TRUE(compare.isVisible());
    compare.click();
    WaitForScan();
    EXPECT_EQ(Files().FilterKind, fkContent);
    EXPECT_TRUE(Action("N_CtFilter").isChecked());
    EXPECT_EQ(ShownPaths(), (std::vector<std::string>{"F/p.txt", "G/p.txt"}));
    EXPECT_FALSE(compare.isVisible()) << "proven";
    Action("KeepOldest1").trigger();
    EXPECT_EQ(SelectedPaths(), std::set<std::string>{"G/p.txt"});
}

// A folder seen through a bindfs mirror shows its file on another device with the same inode,
// size and time: maybe the very same file. Select Copies may keep it but never picks it, and
// a remover never takes a file away on the word of its mirror (the fault: the "copy" deleted,
// and the file kept with it). A true copy beside them is picked as before.
class MirrorView : public FileRowsTest
{
  private:
    TTestCacheHome m_cacheHome; // made before the window, gone after it
};

TEST_F(MirrorView, AFileMaybeSeenTwiceIsNeverACopy)
{
    if (::access("/usr/bin/bindfs", X_OK) != 0)
        GTEST_SKIP() << "bindfs is not installed (scripts/setup installs it)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "FUSE is not available here (/dev/fuse cannot be opened)";
    const std::string bytes = RandomBytes(4000, 5);
    dir.file("tree/clip.mp4", bytes);
    dir.file("copy/clip copy.mp4", bytes);
    dir.setTime("tree/clip.mp4", 2001, 1, 1, 0, 0, 0);
    dir.setTime("copy/clip copy.mp4", 2002, 1, 1, 0, 0, 0);
    struct TMount // unmounted before the folders go
    {
        std::string Point;
        bool Mounted = false;
        ~TMount()
        {
            for (const char *unmount : {"/usr/bin/fusermount3", "/usr/bin/fusermount"}) {
                if (Mounted && ::access(unmount, X_OK) == 0 &&
                    RunProgram({unmount, "-u", "-z", Point}).ExitCode == 0)
                    return;
            }
        }
    } mount{dir.folder("mirror")};
    const ProgramRun mounted = RunProgram({"/usr/bin/bindfs", dir / "tree", mount.Point});
    if (mounted.ExitCode != 0)
        GTEST_SKIP() << "bindfs could not mount here: " << mounted.Err;
    mount.Mounted = true;
    std::vector<TFolderRec> entries;
    for (const char *folder : {"tree/", "mirror/", "copy/"})
        entries.push_back({dir / folder, false, "", 1024});
    SetEntries(entries);
    Pane().ScanEntries(entries);
    WaitForScan();
    Action("N_CtFilter").trigger();
    WaitForScan();
    ASSERT_EQ(Model().rowCount(), 3);
    const auto recOf = [&](const std::string &path) {
        for (const TFileRec *rec : Model().Rows()) {
            if (rec->FullPath() == path)
                return rec;
        }
        ADD_FAILURE() << "no row of " << path;
        return Model().Rows().front();
    };
    const TFileRec *tree = recOf(dir / "tree/clip.mp4"), *seen = recOf(dir / "mirror/clip.mp4"),
                   *copy = recOf(dir / "copy/clip copy.mp4");
    EXPECT_TRUE(
        Model()
            .data(Model().index(RowOf("clip.mp4"), TFileListModel::colName), Qt::ToolTipRole)
            .toString()
            .startsWith("Maybe the same file"));

    // Kept: the older file (or its mirror); picked: the true copy only.
    Action("KeepOldest1").trigger();
    EXPECT_EQ(Pane().SelectedRecs(), std::vector<const TFileRec *>{copy});
    // Kept: the copy; the file and its mirror are never picked.
    Action("KeepNewest1").trigger();
    EXPECT_EQ(Pane().SelectedCount(), 0);

    // The file removed while the true copy stays: the copy keeps the data.
    EXPECT_EQ(Pane().CopyChecks({tree}).Refusal(tree->FullPath()), "");
    // The file and the true copy removed, its mirror "kept": refused, it may be the same file.
    EXPECT_NE(Pane().CopyChecks({tree, copy}).Refusal(tree->FullPath()), "");
    EXPECT_NE(Pane().CopyChecks({seen, copy}).Refusal(seen->FullPath()), "");
}

// Regression: by Content chosen while a scan ran cancelled the scan and checked the rows shown
// before it (another folder's), so the tree and the rows told of different folders. The
// filter holds, and the scan's list is checked once it has come.
TEST_F(TwinGroupsView, ByContentChosenWhileAScanIsHeldChecksTheScansList)
{
    ShowTreeFolder(dir / "H/");
    ASSERT_EQ(Files().Count(), 3);
    {
        TWorkerGate gate;
        Pane().ScanEntries(entries);
        WaitAtGate(gate, 1);
        Action("N_CtFilter").trigger();
        EXPECT_EQ(Files().FilterKind, fkContent);
        gate.Open();
        WaitForScan();
    }
    EXPECT_EQ(Files().Count(), 11);
    EXPECT_EQ(Files().FilterKind, fkContent);
    EXPECT_TRUE(Action("N_CtFilter").isChecked());
    EXPECT_EQ(ShownPaths(),
              (std::vector<std::string>{"F/p.txt", "G/p.txt", "F/a.bin", "G/b.bin", "H/c.bin"}));
}

// Ctrl+F5 as a real key press on an X11 display, the focus in the file list.
TEST_F(TwinGroupsView, CtrlF5PressedOnAnX11DisplayShowsTheContentTwins)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, kWaitMs));
    PressKeysWithXdotool("ctrl+F5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Files().FilterKind == fkContent; }, kWaitMs));
    EXPECT_EQ(ShownPaths().size(), 5u);
}

struct GroupCase
{
    const char *action;
    std::vector<std::set<std::string>> groups; // in view order
};

class GroupAlternation : public TwinGroupsView, public ::testing::WithParamInterface<GroupCase>
{
};

// Guards against groups split across the view or backgrounds that do not change per group.
TEST_P(GroupAlternation, EachGroupTogetherWithItsOwnBackgroundAndTheCountShown)
{
    Filter(GetParam().action);
    std::vector<std::set<std::string>> groups;
    int lastGroup = -1;
    for (int row = 0; row < Model().rowCount(); ++row) {
        const TRowGroup *group = Model().GroupOf(Model().RecAt(row));
        ASSERT_NE(group, nullptr) << row;
        if (group->Group != lastGroup)
            groups.emplace_back();
        ASSERT_EQ(group->Group, int(groups.size()) - 1) << "group apart at row " << row;
        lastGroup = group->Group;
        groups.back().insert(Relative(*Model().RecAt(row)));
        const QVariant background =
            Model().data(Model().index(row, TFileListModel::colName), Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), group->Group % 2 == 1) << row;
    }
    std::set<std::set<std::string>> expected(GetParam().groups.begin(), GetParam().groups.end());
    EXPECT_EQ(std::set<std::set<std::string>>(groups.begin(), groups.end()), expected);
    EXPECT_TRUE(GroupPanel().startsWith(
        groups.size() == 1 ? QString("1 group") : QString("%1 groups").arg(groups.size())))
        << GroupPanel().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, GroupAlternation,
    ::testing::Values(
        GroupCase{"N_SzFilter",
                  {{"F/p.txt", "G/p.txt"}, {"F/a.bin", "G/b.bin", "G/d.bin", "H/c.bin"}}},
        GroupCase{"N_CtFilter", {{"F/p.txt", "G/p.txt"}, {"F/a.bin", "G/b.bin", "H/c.bin"}}},
        GroupCase{"N_NmFilter", {{"F/p.txt", "G/p.txt"}, {"G/d.bin", "H/d.bin"}}},
        GroupCase{"N_DtFilter", {{"F/p.txt", "G/p.txt"}, {"F/a.bin", "G/b.bin", "H/c.bin"}}},
        GroupCase{"N_NSPFilter", {{"F/x dat.txt", "G/xdat.txt"}, {"F/y z.txt", "H/yz.txt"}}}));

// The part-name filter shows one group of every name holding the text, also after a new scan
// (guards against its marks lost with the list they were made for).
TEST_F(TwinGroupsView, PartNameShowsOneGroupAlsoAfterANewScan)
{
    Prompt::SetNextInput(QString("bin"));
    Filter("NameFilter2");
    EXPECT_EQ(ShownPaths().size(), 5u);
    EXPECT_EQ(GroupPanel(), "1 group");
    Rescan();
    EXPECT_EQ(Files().FilterKind, fkPartName);
    EXPECT_EQ(ShownPaths().size(), 5u);
    EXPECT_EQ(GroupPanel(), "1 group");
}

// Guards against the part-name marks made on the window's thread (a pass over every record
// before the worker starts), a cancelled part name that leaves its filter behind, and a
// superseded one whose rows show up later.
TEST_F(TwinGroupsView, PartNameMarksAreMadeOnTheWorkerAndASupersededOneNeverShows)
{
    const std::vector<std::string> before = ShownPaths();
    const auto anyPartMark = [&] {
        for (int i = 0; i < Files().Count(); ++i) {
            if (Files().GetRec(i)->Marks & mkPartName)
                return true;
        }
        return false;
    };
    TWorkerGate gate;
    Prompt::SetNextInput(QString("bin"));
    Action("NameFilter2").trigger();
    WaitAtGate(gate, 1);
    // Held before the marks: none is made yet, the rows are as they were, events are handled.
    EXPECT_FALSE(anyPartMark());
    EXPECT_TRUE(Pane().Working());
    EXPECT_EQ(ShownPaths(), before);
    EXPECT_TRUE(TimerFires());
    PressInList(Qt::Key_Escape);
    EXPECT_FALSE(Pane().Working());
    EXPECT_EQ(ShownPaths(), before);
    EXPECT_EQ(Files().FilterKind, fkNone);
    EXPECT_FALSE(Action("NameFilter2").isChecked());

    Prompt::SetNextInput(QString("bin"));
    Action("NameFilter2").trigger();
    WaitAtGate(gate, 2);
    Action("N_NmFilter").trigger();
    WaitAtGate(gate, 3);
    gate.Open();
    WaitForScan();
    EXPECT_EQ(Files().FilterKind, fkName);
    const std::vector<std::string> shown = ShownPaths();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
              (std::set<std::string>{"F/p.txt", "G/p.txt", "G/d.bin", "H/d.bin"}));
    EXPECT_TRUE(Action("N_NmFilter").isChecked());
    EXPECT_FALSE(Action("NameFilter2").isChecked());
}

// Guards against the content twins' rows gathered and sorted on the window's thread, and a
// superseded sort of them showing up later.
TEST_F(TwinGroupsView, ContentTwinsAreSortedOnTheWorkerAndASupersededSortNeverShows)
{
    Filter("N_CtFilter");
    const std::vector<std::string> twins = ShownPaths();
    ASSERT_EQ(twins.size(), 5u);
    {
        TWorkerGate gate;
        Pane().ShowFileList(skDate);
        WaitAtGate(gate, 1);
        EXPECT_TRUE(Pane().Working());
        EXPECT_TRUE(StatusText(0).startsWith("Grouping twins")) << StatusText(0).toStdString();
        EXPECT_EQ(ShownPaths(), twins);
        EXPECT_TRUE(TimerFires());
        Action("N_SzFilter").trigger();
        WaitAtGate(gate, 2);
        gate.Open();
        WaitForScan();
    }
    EXPECT_EQ(Files().FilterKind, fkSize);
    const std::vector<std::string> shown = ShownPaths();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "G/d.bin"), shown.end());

    // Sorted under the content filter, its rows come in their groups as the check made them.
    Filter("N_CtFilter");
    Pane().ShowFileList(skDate);
    WaitForScan();
    EXPECT_EQ(ShownPaths(), twins);
    EXPECT_EQ(GroupPanel(), "2 groups, 3 KB to free");
    EXPECT_EQ(Files().FilterKind, fkContent);
}

struct CopiesCase
{
    const char *action;
    std::set<std::string> selected;
};

class SelectCopies : public TwinGroupsView, public ::testing::WithParamInterface<CopiesCase>
{
};

// Guards against keeping the wrong file, selecting the kept file's own hard link, or
// selecting outside the groups.
TEST_P(SelectCopies, SelectsAllButTheKeptFileOfEachGroup)
{
    Filter("N_CtFilter");
    Action(GetParam().action).trigger();
    EXPECT_EQ(SelectedPaths(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(
    Keeps, SelectCopies,
    ::testing::Values(CopiesCase{"KeepOldest1", {"G/p.txt", "F/a.bin", "H/c.bin"}},
                      CopiesCase{"KeepNewest1", {"F/p.txt", "G/b.bin"}},
                      // G comes first in the folder list.
                      CopiesCase{"KeepFirstListed1", {"F/p.txt", "F/a.bin", "H/c.bin"}}));

// Regression: after the copies went, the status line still told the old groups ("2 groups,
// 3 KB to free") and the files left kept their "=" though none had a twin any more. Removed
// records regroup the filter shown and make the marks again, on the worker.
TEST_F(TwinGroupsView, RemovedRecordsLeaveTheGroupsAndMarksAsTheyNowAre)
{
    Filter("N_CtFilter");
    ASSERT_EQ(GroupPanel(), "2 groups, 3 KB to free");
    const auto recOf = [&](const std::string &path) {
        for (const TFileRec *rec : Model().Rows())
            if (Relative(*rec) == path)
                return rec;
        ADD_FAILURE() << path;
        return static_cast<const TFileRec *>(nullptr);
    };
    // Each group keeps one file (H/c.bin is another name of F/a.bin): no group is left.
    std::filesystem::remove(dir / "G/p.txt");
    std::filesystem::remove(dir / "G/b.bin");
    Pane().RemoveRecs({recOf("G/p.txt")});
    Pane().RemoveRecs({recOf("G/b.bin")});
    WaitForScan();
    EXPECT_EQ(ShownPaths(), (std::vector<std::string>{}));
    EXPECT_EQ(GroupPanel(), "0 groups, 0 KB to free");

    Filter("N_SzFilter");
    // p.txt has no size twin left; a.bin, its link and the 2,048-byte impostor are alike.
    const std::vector<std::string> shown = ShownPaths();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
              (std::set<std::string>{"F/a.bin", "G/d.bin", "H/c.bin"}));
    Action("ClearFilter1").trigger();
    WaitForScan();
    EXPECT_FALSE(AttrOf(RowOf("p.txt")).contains("=")) << "its only same-size twin went";
    EXPECT_TRUE(AttrOf(RowOf("a.bin")).contains("="));
}

// Copies made with cp -p or rsync -a share their date. Regression: Keep the Oldest kept the
// one whose path sorts first, Backup/..., and selected the originals for deletion; nothing in
// the list showed which row would stay.
class SameDateCopies : public FileRowsTest
{
  protected:
    void SetUp() override
    {
        FileRowsTest::SetUp();
        for (const char *name : {"Backup/IMG_1.jpg", "Camera/2020/IMG_1.jpg"})
            dir.file(name, std::string(3000, '1'));
        for (const char *name : {"Backup/IMG_2.jpg", "Photos/2019/IMG_2.jpg"})
            dir.file(name, std::string(4000, '2'));
        for (const char *name : {"Backup/IMG_1.jpg", "Camera/2020/IMG_1.jpg", "Backup/IMG_2.jpg",
                                 "Photos/2019/IMG_2.jpg"})
            dir.setTime(name, 2020, 5, 1, 10, 0, 0);
    }
    // Scans the entries and shows the content twins.
    void ShowTwins(const std::vector<TFolderRec> &entries)
    {
        SetEntries(entries);
        Pane().ScanEntries(entries);
        WaitForScan();
        Action("N_CtFilter").trigger();
        WaitForScan();
        ASSERT_EQ(Model().rowCount(), 4);
    }
    std::set<std::string> Selected()
    {
        std::set<std::string> paths;
        for (const TFileRec *rec : Pane().SelectedRecs())
            paths.insert(rec->FullPath().substr(dir.path().size()));
        return paths;
    }
    QVariant Cell(const std::string &path, int column, int role)
    {
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (Model().RecAt(row)->FullPath() == dir / path)
                return Model().data(Model().index(row, column), role);
        }
        ADD_FAILURE() << path;
        return {};
    }
};

TEST_F(SameDateCopies, TheOriginalsAreKeptAndTheKeptRowsShowWhy)
{
    ShowTwins({{dir.path(), true, "", 0}});
    // Kept before any choice: the oldest rule, the tie going to the folder not named like a
    // backup.
    for (const char *kept : {"Camera/2020/IMG_1.jpg", "Photos/2019/IMG_2.jpg"}) {
        EXPECT_TRUE(Cell(kept, TFileListModel::colAttr, Qt::DisplayRole).toString().endsWith("K"))
            << kept;
        EXPECT_TRUE(Cell(kept, TFileListModel::colName, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(Cell(kept, TFileListModel::colAttr, Qt::ToolTipRole).toString(),
                  "Kept: the oldest of its group; of those alike by that, it is not in a folder "
                  "named like a backup or a copy");
    }
    for (const char *copy : {"Backup/IMG_1.jpg", "Backup/IMG_2.jpg"}) {
        EXPECT_FALSE(Cell(copy, TFileListModel::colAttr, Qt::DisplayRole).toString().endsWith("K"));
        EXPECT_FALSE(Cell(copy, TFileListModel::colName, Qt::FontRole).value<QFont>().bold());
    }
    Action("KeepOldest1").trigger();
    EXPECT_EQ(Selected(), (std::set<std::string>{"Backup/IMG_1.jpg", "Backup/IMG_2.jpg"}));
    Action("KeepNewest1").trigger();
    EXPECT_EQ(Selected(), (std::set<std::string>{"Backup/IMG_1.jpg", "Backup/IMG_2.jpg"}));

    // "Keep in This Folder" on a row of Backup/: its files stay from now on.
    View().setCurrentIndex(Model().index(0, 0));
    for (int row = 0; row < Model().rowCount(); ++row) {
        if (*Model().RecAt(row)->Folder == dir / "Backup/")
            View().setCurrentIndex(Model().index(row, 0));
    }
    Action("KeepInFolder1").trigger();
    EXPECT_EQ(Cell("Backup/IMG_2.jpg", TFileListModel::colAttr, Qt::ToolTipRole).toString(),
              QString("Kept: in %1Backup/, the folder you chose to keep files in")
                  .arg(QString::fromStdString(dir.path())));
    Action("KeepOldest1").trigger();
    EXPECT_EQ(Selected(),
              (std::set<std::string>{"Camera/2020/IMG_1.jpg", "Photos/2019/IMG_2.jpg"}));
}

// The user's entries come first: listed before the others, Backup/ is the folder to keep.
TEST_F(SameDateCopies, TheFolderListsOrderComesBeforeTheBackupRule)
{
    ShowTwins({{dir / "Backup/", false, "", 0},
               {dir / "Camera/", true, "", 0},
               {dir / "Photos/", true, "", 0}});
    Action("KeepOldest1").trigger();
    EXPECT_EQ(Selected(),
              (std::set<std::string>{"Camera/2020/IMG_1.jpg", "Photos/2019/IMG_2.jpg"}));
    EXPECT_EQ(Cell("Backup/IMG_1.jpg", TFileListModel::colAttr, Qt::ToolTipRole).toString(),
              "Kept: the oldest of its group; of those alike by that, its folder comes first in "
              "the folder list");
}

// The media samples, scanned (see MediaRowsFixture.h).
class LengthTwinsView : public MediaRowsTest
{
  protected:
    void SetUp() override
    {
        MediaRowsTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_EQ(Files().Count(), 7);
        }
    }
    QString Cell(const std::string &name, int column)
    {
        return Model().data(Model().index(RowOf(name), column), Qt::DisplayRole).toString();
    }
};

struct TLengthStepCase
{
    int Step;
    std::vector<std::vector<std::string>> Groups; // in view order
};

class LengthSteps : public LengthTwinsView, public ::testing::WithParamInterface<TLengthStepCase>
{
};

// "by Length" shows the videos (and apart, the sounds) whose lengths lie within the step of
// their group's shortest, each group ordered by duration, with the step's boundary on real
// files: 5.0 s and 9.0 s are 4 s apart, so a step of 3 parts them and 4 joins them; the 12 s
// tone joins no video. Guards against a text or a cut file with a media name joining a group,
// a sound among videos, the groups' order by name instead of duration, and Select Copies
// picking files whose lengths only look alike.
TEST_P(LengthSteps, GroupsFollowTheStep)
{
    InitParam.LengthStep = GetParam().Step;
    Action("N_LnFilter").trigger();
    WaitForScan();
    EXPECT_EQ(Files().FilterKind, fkLength);
    EXPECT_TRUE(Action("N_LnFilter").isChecked());
    std::vector<std::vector<std::string>> groups;
    int last = -1;
    for (const TFileRec *rec : Model().Rows()) {
        const TRowGroup *group = Model().GroupOf(rec);
        ASSERT_NE(group, nullptr);
        if (group->Group != last)
            groups.emplace_back();
        last = group->Group;
        groups.back().push_back(rec->Name);
    }
    EXPECT_EQ(groups, GetParam().Groups);
    EXPECT_EQ(GroupPanel().toStdString(),
              groups.size() == 1 ? "1 group" : std::to_string(groups.size()) + " groups");
    Pane().SelectCopies(EKeepRule::Oldest);
    EXPECT_EQ(Pane().SelectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LengthSteps,
    ::testing::Values(TLengthStepCase{2, {{"clip.mp4", "clip small.mkv"}}},
                      TLengthStepCase{3, {{"clip.mp4", "clip small.mkv"}}},
                      TLengthStepCase{4, {{"clip.mp4", "clip small.mkv", "long.mp4"}}},
                      TLengthStepCase{8, {{"clip.mp4", "clip small.mkv", "long.mp4"}}},
                      TLengthStepCase{0, {}}));

// by Length shows the durations it grouped by, in a Length column placed before the Folder
// column, which stays the last and keeps its room (it was squeezed to "/home/…ideos/").
TEST_F(LengthTwinsView, ByLengthShowsTheLengthColumnAndTheFolderKeepsItsRoom)
{
    QHeaderView &header = *View().horizontalHeader();
    ASSERT_TRUE(header.isSectionHidden(TFileListModel::colLength));
    const int folderWidth = header.sectionSize(TFileListModel::colFolder);
    Action("N_LnFilter").trigger();
    WaitForScan();
    ASSERT_EQ(Files().FilterKind, fkLength);
    EXPECT_FALSE(header.isSectionHidden(TFileListModel::colLength));
    EXPECT_TRUE(InitParam.LengthColumn);
    EXPECT_TRUE(Action("LengthColumn1").isChecked());
    EXPECT_LT(header.visualIndex(TFileListModel::colLength),
              header.visualIndex(TFileListModel::colFolder));
    EXPECT_EQ(header.visualIndex(TFileListModel::colFolder), header.count() - 1);
    // The Length column takes no more than its own room from the Folder column.
    EXPECT_GE(header.sectionSize(TFileListModel::colFolder) +
                  header.sectionSize(TFileListModel::colLength),
              folderWidth);
    EXPECT_EQ(Cell("clip.mp4", TFileListModel::colLength), "0:05");
}

// Guards against a cancelled length check replacing the rows or keeping its filter checked.
TEST_F(LengthTwinsView, ACancelledLengthCheckLeavesTheRows)
{
    const std::vector<std::string> before = ShownNames();
    TWorkerGate gate;
    Action("N_LnFilter").trigger();
    WaitAtGate(gate, 1);
    EXPECT_TRUE(StatusText(0).startsWith("Reading media lengths: ")) << StatusText(0).toStdString();
    PressInList(Qt::Key_Escape);
    WaitForScan();
    EXPECT_EQ(ShownNames(), before);
    EXPECT_EQ(Files().FilterKind, fkNone);
    EXPECT_FALSE(Action("N_LnFilter").isChecked());
}

// The media columns are hidden until switched on from the header's popup, remember the
// choice in the settings, and fill in as the facts arrive; other files stay blank.
TEST_F(LengthTwinsView, MediaColumnsSwitchFromTheHeaderAndFillIn)
{
    QHeaderView &header = *View().horizontalHeader();
    EXPECT_TRUE(header.isSectionHidden(TFileListModel::colLength));
    EXPECT_TRUE(header.isSectionHidden(TFileListModel::colResolution));
    EXPECT_EQ(Model().headerData(TFileListModel::colLength, Qt::Horizontal, Qt::DisplayRole),
              "Length");
    Action("LengthColumn1").trigger();
    Action("ResolutionColumn1").trigger();
    EXPECT_FALSE(header.isSectionHidden(TFileListModel::colLength));
    EXPECT_FALSE(header.isSectionHidden(TFileListModel::colResolution));
    EXPECT_TRUE(InitParam.LengthColumn);
    EXPECT_TRUE(InitParam.ResolutionColumn);
    // The view asks for the cells it paints; the facts come a moment later, and the cells
    // are told to change.
    QSignalSpy changed(&Model(), &QAbstractItemModel::dataChanged);
    View().viewport()->repaint();
    TMediaFactsFeed &feed = Pane().MediaFacts();
    for (const std::string name : {"clip.mp4", "clip small.mkv", "long.mp4", "tone.m4a",
                                   "picture.png", "truncated.mp4", "notes.mp4"}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return feed.Find(s_dir->path() + name); }, kWaitMs))
            << name;
    }
    EXPECT_FALSE(changed.isEmpty());
    const struct
    {
        const char *name, *length, *resolution;
    } cells[] = {
        {"clip.mp4", "0:05", "320x240"}, {"clip small.mkv", "0:05", "160x120"},
        {"long.mp4", "0:09", "320x240"}, {"tone.m4a", "0:12", ""},
        {"picture.png", "", "320x240"},  {"truncated.mp4", "", ""},
        {"notes.mp4", "", ""},
    };
    for (const auto &cell : cells) {
        EXPECT_EQ(Cell(cell.name, TFileListModel::colLength), cell.length) << cell.name;
        EXPECT_EQ(Cell(cell.name, TFileListModel::colResolution), cell.resolution) << cell.name;
    }
    Action("LengthColumn1").trigger();
    EXPECT_TRUE(header.isSectionHidden(TFileListModel::colLength));
    EXPECT_FALSE(InitParam.LengthColumn);
}

// Ctrl+F7 as a real key press on an X11 display, the focus in the file list.
TEST_F(LengthTwinsView, CtrlF7PressedOnAnX11DisplayShowsTheLengthTwins)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, kWaitMs));
    PressKeysWithXdotool("ctrl+F7");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Files().FilterKind == fkLength; }, kWaitMs));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"clip.mp4", "clip small.mkv"}));
}

TEST(LengthProgressText, TellsFilesRead)
{
    TMediaProgress progress;
    progress.FilesToRead = 1200;
    progress.FilesDone = 3;
    EXPECT_EQ(LengthProgressText(progress), "Reading media lengths: 3 of 1,200 files");
}

TEST(ContentProgressText, TellsBytesFilesAndTimeLeftOnceKnown)
{
    TTwinProgress progress;
    progress.BytesToRead = 4 * 1024 * 1024;
    progress.FilesToCheck = 1200;
    progress.FilesDone = 3;
    EXPECT_EQ(ContentProgressText(progress), "Checking content: 0 KB of 4 MB, 3 of 1,200 files");
}

TEST(UnlistedFoldersText, HowManyAndTheFirstOfTheMissingAndTheUnreadable)
{
    const struct
    {
        std::vector<std::string> missing, unreadable;
        const char *text;
    } cases[] = {
        {{}, {}, ""},
        {{"/mnt/usb/"}, {}, "1 folder not found: /mnt/usb/"},
        {{"/a/", "/b/", "/c/"}, {}, "3 folders not found, the first: /a/"},
        {{}, {"/root/x/"}, "1 folder could not be read: /root/x/"},
        {{"/a/"},
         {"/r/", "/s/"},
         "1 folder not found: /a/; 2 folders could not be read, the first: /r/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnlistedFoldersText(c.missing, c.unreadable), c.text) << c.text;
}

// Entries A (a folder with a file), Gone1 and Gone2 (no such folders), all selected.
class UnlistedFolders : public FileRowsTest
{
  protected:
    void SetUp() override
    {
        FileRowsTest::SetUp();
        a = dir.folder("A");
        dir.file("A/a.wmv");
        gone1 = dir / "Gone1/";
        gone2 = dir / "Gone2/";
        SetEntries({{a, false, "", 1024}, {gone1, false, "", 1024}, {gone2, false, "", 1024}});
    }
    QString Notice() { return Named<QLabel>("NoticePanel").text(); }
    bool Greyed(int row) { return FolderPane().ShownMissing(List().topLevelItem(row)); }
    QColor TextColor(int row) { return List().topLevelItem(row)->foreground(0).color(); }

    std::string a, gone1, gone2;
};

// Guards against an unplugged disk's entry scanning as an empty folder without a word.
TEST_F(UnlistedFolders, MissingFoldersAreNamedAndTheirRowsGreyedUntilAScanFindsThem)
{
    ClickEntry(0);
    ClickEntry(1, Qt::ControlModifier);
    ClickEntry(2, Qt::ControlModifier);
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"a.wmv"});
    EXPECT_EQ(Notice().toStdString(), "2 folders not found, the first: " + gone1);
    EXPECT_FALSE(Greyed(0));
    EXPECT_TRUE(Greyed(1));
    EXPECT_TRUE(Greyed(2));
    EXPECT_EQ(TextColor(1), List().palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(TextColor(0), TextColor(1));

    // The disk is back: a scan of that entry alone clears its grey, the other stays.
    dir.folder("Gone1");
    ClickEntry(0); // selected already: no scan, the selection narrows
    ClickEntry(1);
    EXPECT_EQ(Notice(), "");
    EXPECT_FALSE(Greyed(1));
    EXPECT_TRUE(Greyed(2));
    // Rebuilding the list keeps the marks.
    FolderPane().ShowFolderList();
    EXPECT_TRUE(Greyed(2));
    EXPECT_FALSE(Greyed(1));
}

// Guards against a folder the user may not read passing as an empty one; it exists, so its
// row is not greyed.
TEST_F(UnlistedFolders, UnprivilegedAnUnreadableFolderIsNamedButNotGreyed)
{
    const std::string locked = dir.folder("Locked");
    dir.file("Locked/hidden.wmv");
    ::chmod(locked.c_str(), 0);
    SetEntries({{locked, false, "", 1024}});
    ClickEntry(0);
    ::chmod(locked.c_str(), 0755);
    EXPECT_TRUE(ShownNames().empty());
    EXPECT_EQ(Notice().toStdString(), "1 folder could not be read: " + locked);
    EXPECT_FALSE(Greyed(0));
}

} // namespace
