// by Look in the window: the look check of the listed pictures on the worker, its groups, Keep
// the Best Quality, the delete question of a file that only looks like the one kept, and the
// side-by-side preview of two rows of a group.

#include "FileRowsFixture.h"
#include "LookSamples.h"
#include "RunProgram.h"
#include "UnderXvfb.h"
#include "app/filelist/FileListStatus.h"
#include "app/filelist/ScanWorker.h"
#include "app/panes/PreviewPane.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kWaitMs = 30000;

// A photograph, its copy shrunk to half and saved as a JPEG, another photograph alike in kind
// (the same plasma of another seed), a picture cut after its first bytes and a text: made once
// for the suite by ImageMagick's convert.
class LookTwinsView : public FileRowsTest
{
  protected:
    static void SetUpTestSuite()
    {
        if (!LookToolsAvailable())
            return;
        s_dir = new TestDir;
        const std::string f = s_dir->path();
        const auto convert = [](std::vector<std::string> args) {
            args.insert(args.begin(), "/usr/bin/convert");
            return RunProgram(args).ExitCode == 0;
        };
        s_ok =
            convert({"-seed", "3", "-size", "480x360", "plasma:fractal", "-blur", "0x2",
                     f + "photo.png"}) &&
            convert({f + "photo.png", "-resize", "50%", "-quality", "75", f + "photo half.jpg"}) &&
            convert({"-seed", "4", "-size", "480x360", "plasma:fractal", "-blur", "0x2",
                     f + "other photo.png"});
        std::ofstream(f + "damaged.png", std::ios::binary)
            << FileContents(f + "photo.png").substr(0, 120);
        std::ofstream(f + "notes.txt") << "not a picture\n";
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << noLookTools;
        ASSERT_TRUE(s_ok);
        FileRowsTest::SetUp();
        const std::vector<TFolderRec> entries = {{s_dir->path(), false, "", 1024}};
        SetEntries(entries);
        Pane().ScanEntries(entries);
        WaitForScan();
        ASSERT_EQ(Files().Count(), 5);
    }

    // by Look chosen from the menu; waits until its groups are shown.
    void ShowLookTwins()
    {
        Action("N_LkFilter").trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Files().FilterKind == fkLook && !Pane().Working(); }, kWaitMs));
    }
    TPreviewPane &Preview() { return Named<TPreviewPane>("PreviewPane"); }
    std::string Path(const std::string &name) { return s_dir->path() + name; }

    static inline TestDir *s_dir = nullptr;
    static inline bool s_ok = false;

  private:
    // Made before the window, gone after it: the fact cache is the test's own.
    TTestCacheHome m_cacheHome;
};

// The half-size JPEG joins its original, the best quality (the most pixels) first; the other
// photograph, alike in kind, stays out, and so do the text and the cut picture, which the
// group panel names with the reason instead of passing over it as unique. Guards against
// groups by bytes or by size, a damaged file silently left out, and a wrong order of quality.
TEST_F(LookTwinsView, GroupsAResizedCopyWithItsOriginalAndNamesTheDamagedPicture)
{
    EXPECT_EQ(Action("N_LkFilter").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    ShowLookTwins();
    EXPECT_TRUE(Action("N_LkFilter").isChecked());
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"photo.png", "photo half.jpg"}));
    EXPECT_EQ(Named<QLabel>("FilterPanel").text(), "by Look: 2 of 5, look the same");
    const QString groups = GroupPanel();
    EXPECT_TRUE(groups.startsWith(
        "1 group, 1 file could not be read: " + QString::fromStdString(Path("damaged.png")) + " ("))
        << groups.toStdString();
    EXPECT_TRUE(Model()
                    .data(Model().index(0, TFileListModel::colName), Qt::ToolTipRole)
                    .toString()
                    .startsWith("Proven by look"));
}

// Keep the Best Quality selects every file of a look group but its best; the delete question
// of the file selected says which file it only looks like. Keep the Best Quality is greyed
// for groups by content, whose files are of one quality. Guards against look groups counted
// as unproven (Select Copies greyed), the best one selected, and a question that reads as if
// the bytes had been compared.
TEST_F(LookTwinsView, KeepTheBestQualitySelectsTheLesserCopyAndTheQuestionSaysItOnlyLooksAlike)
{
    ShowLookTwins();
    ASSERT_TRUE(Action("KeepBest1").isEnabled());
    EXPECT_TRUE(Action("KeepOldest1").isEnabled());
    Action("KeepBest1").trigger();
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"photo half.jpg"}));

    Prompt::SetNextChoice(2); // Cancel
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_Delete);
    const QStringList asked = Prompt::TakeShownMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Groups by look: 1 file to delete, 1 file kept.\r\n"
                                    "Do you delete this file?\r\n" +
                                    QString::fromStdString(Path("photo half.jpg"))))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith("\r\nIt looks like " + QString::fromStdString(Path("photo.png")) +
                                  ", which stays, but is not the same bytes: only what they "
                                  "show was compared."))
        << asked[0].toStdString();
    EXPECT_TRUE(std::filesystem::exists(Path("photo half.jpg")));

    Action("N_CtFilter").trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Files().FilterKind == fkContent && !Pane().Working(); }, kWaitMs));
    EXPECT_FALSE(Action("KeepBest1").isEnabled());
}

// Escape ends the look check while it reads: the rows and the filter stay as they were, and
// the status line told what was read meanwhile.
TEST_F(LookTwinsView, EscapeEndsTheLookCheckAndLeavesTheRows)
{
    const std::vector<std::string> before = ShownNames();
    TWorkerGate gate;
    Action("N_LkFilter").trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrivals() >= 1; }, kWaitMs));
    EXPECT_TRUE(StatusText(0).startsWith("Reading pictures: ")) << StatusText(0).toStdString();
    PressInList(Qt::Key_Escape);
    WaitForScan();
    EXPECT_EQ(ShownNames(), before);
    EXPECT_EQ(Files().FilterKind, fkNone);
    EXPECT_FALSE(Action("N_LkFilter").isChecked());
}

// Two rows of one group selected: the preview shows both side by side, each with its
// resolution, codec and size; one row again shows it alone with its usual line.
TEST_F(LookTwinsView, TwoRowsOfAGroupShowSideBySide)
{
    ShowLookTwins();
    Action("Preview1").trigger();
    SelectRows({"photo.png", "photo half.jpg"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Preview().SideBySide() && Preview().Ready(); }, kWaitMs));
    EXPECT_EQ(Preview().ShownPath(0), Path("photo.png"));
    EXPECT_EQ(Preview().ShownPath(1), Path("photo half.jpg"));
    EXPECT_EQ(Preview().Picture(0).size(), QSize(480, 360));
    EXPECT_EQ(Preview().Picture(1).size(), QSize(240, 180));
    EXPECT_TRUE(Preview().FactsLine(0).startsWith("480x360 \u00b7 png \u00b7 "))
        << Preview().FactsLine(0).toStdString();
    EXPECT_TRUE(Preview().FactsLine(0).endsWith(" KB")) << Preview().FactsLine(0).toStdString();
    EXPECT_TRUE(Preview().FactsLine(1).startsWith("240x180 \u00b7 mjpeg"))
        << Preview().FactsLine(1).toStdString();
    EXPECT_TRUE(Named<QLabel>("PreviewPicture2").isVisible());

    SelectRows({"photo half.jpg"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Preview().SideBySide() && Preview().Ready(); }, kWaitMs));
    EXPECT_EQ(Preview().ShownPath(), Path("photo half.jpg"));
    EXPECT_EQ(Preview().FactsLine(), "240x180");
    EXPECT_FALSE(Named<QLabel>("PreviewPicture2").isVisible());
}

// Ctrl+F9 and the selection of two rows as real key presses on an X11 display, the focus in
// the file list: the group comes, then both files side by side in the preview.
TEST_F(LookTwinsView, CtrlF9AndTwoRowsSelectedByKeysOnAnX11DisplayShowTheGroupSideBySide)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    Action("Preview1").trigger();
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, kWaitMs));
    PressKeysWithXdotool("ctrl+F9");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Files().FilterKind == fkLook && !Pane().Working(); },
                                kWaitMs));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"photo.png", "photo half.jpg"}));
    // Home alone is File+Folder's key.
    PressKeysWithXdotool("End");
    PressKeysWithXdotool("shift+Up");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Preview().SideBySide() && Preview().Ready(); }, kWaitMs));
    EXPECT_FALSE(Preview().Picture(0).isNull());
    EXPECT_FALSE(Preview().Picture(1).isNull());
}

TEST(LookProgressText, TellsPicturesRead)
{
    TLookProgress progress;
    progress.FilesToRead = 1200;
    progress.FilesDone = 3;
    EXPECT_EQ(LookProgressText(progress), "Reading pictures: 3 of 1,200");
}

} // namespace
