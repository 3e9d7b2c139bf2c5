#include "FileRowsFixture.h"
#include "QtPrint.h"
#include "UnderXvfb.h"
#include "app/FileListPane.h"
#include "app/ScanWorker.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kWaitMs = 20000;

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

    // Waits until the worker has come to the gate the given number of times in all.
    void WaitAtGate(const TWorkerGate &gate, int arrivals)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrivals() >= arrivals; }, kWaitMs));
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
    EXPECT_TRUE(Pane().Scanning());

    // The event loop runs: a timer fires, a click selects a row of the rows shown.
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, kWaitMs));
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
    EXPECT_TRUE(Pane().Scanning());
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
        [&] { Pane().CancelScan(); },
        [&] { QTest::mouseClick(&Named<QToolButton>("StopBtn"), Qt::LeftButton); },
        [&] { Action("StopScan").trigger(); },
    };
    for (const auto &stop : stops) {
        TWorkerGate gate;
        Tree().SelectFolder(a);
        WaitAtGate(gate, 1);
        stop();
        EXPECT_FALSE(Pane().Scanning());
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
    QProcess xdotool;
    xdotool.start("xdotool", {"key", "Escape"});
    ASSERT_TRUE(xdotool.waitForFinished(kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Pane().Scanning(); }, kWaitMs));
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"b1.avi", "b2.avi"}));
}

// Guards against values cut off in a font larger than the 8-point one the widths were chosen
// for: sizes of GB, the minutes of dates.
TEST(FileListColumns, WidthsFollowTheFontAndTheWidestValuesFit)
{
    const QFont original = QApplication::font();
    const double ratioNameToType = 280.0 / 120.0;
    for (const qreal points : {8.0, 11.0, 16.0}) {
        QFont font = original;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        QWidget parent;
        QStatusBar bar;
        const TFolderTree tree;
        const TFileListPane pane(parent, bar, tree);
        const QHeaderView &header = *pane.View().header();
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
        const int name = header.sectionSize(TFileListModel::colName);
        const int type = header.sectionSize(TFileListModel::colType);
        EXPECT_NEAR(double(name) / type, ratioNameToType, 0.05) << points << " points";
        if (points == 8.0)
            EXPECT_EQ(name, 280);
        else
            EXPECT_GT(name, 280 * (points / 8.0) * 0.75) << points << " points";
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

} // namespace
