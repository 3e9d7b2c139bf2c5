#include "MediaRowsFixture.h"
#include "UnderXvfb.h"
#include "app/panes/PreviewPane.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QSplitter>

namespace {

constexpr int kWaitMs = 20000;

double LumaVariance(const QImage &image)
{
    double sum = 0, squares = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const double luma = qGray(rgb.pixel(x, y));
            sum += luma;
            squares += luma * luma;
        }
    }
    const double n = double(rgb.width()) * rgb.height();
    return n > 0 ? squares / n - (sum / n) * (sum / n) : 0;
}

class PreviewPaneTest : public MediaRowsTest
{
  protected:
    TPreviewPane &Preview() { return Named<TPreviewPane>("PreviewPane"); }
    // Selects the file's row and waits for its preview.
    void ShowPreviewOf(const std::string &name)
    {
        SelectRows({name});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Preview().Ready() && Preview().ShownPath() == s_dir->path() + name; },
            kWaitMs));
    }
};

// Hidden at first; Preview1 in the file-list popup shows it below the folder tree and the
// settings keep that.
TEST_F(PreviewPaneTest, HiddenUntilSwitchedOnBelowTheTree)
{
    EXPECT_TRUE(Preview().isHidden());
    EXPECT_EQ(Action("Preview1").shortcut(), QKeySequence(Qt::Key_F11));
    Action("Preview1").trigger();
    EXPECT_TRUE(Preview().isVisible());
    const auto &splitter = Named<QSplitter>("Splitter3");
    EXPECT_EQ(splitter.indexOf(&Tree()), 0);
    EXPECT_EQ(splitter.indexOf(&Preview()), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Preview().height() > 50; }, kWaitMs));
    form.reset();
    EXPECT_TRUE(InitParam.PreviewShown);
    EXPECT_GT(InitParam.PreviewHeight, 0);
}

// A clip shows a real still (not blank: the fault of a frame never decoded) and its facts; a
// picture shows itself; a text named like a clip shows nothing and no error.
TEST_F(PreviewPaneTest, ShowsTheStillOrThePictureAndTheFacts)
{
    Action("Preview1").trigger();
    ShowPreviewOf("clip.mp4");
    EXPECT_EQ(Preview().Picture().size(), QSize(320, 240)); // never enlarged
    EXPECT_GT(LumaVariance(Preview().Picture()), 100.0);
    EXPECT_TRUE(
        Preview().FactsLine().startsWith(QString("0:05 \u00b7 320x240 \u00b7 h264/aac \u00b7 ")))
        << Preview().FactsLine().toStdString();
    EXPECT_FALSE(Named<QLabel>("PreviewPicture").pixmap().isNull());

    ShowPreviewOf("picture.png");
    EXPECT_EQ(Preview().Picture().size(), QSize(320, 240));
    EXPECT_GT(LumaVariance(Preview().Picture()), 100.0);
    EXPECT_EQ(Preview().FactsLine(), "320x240");

    for (const char *name : {"notes.mp4", "truncated.mp4"}) {
        ShowPreviewOf(name);
        EXPECT_TRUE(Preview().Picture().isNull()) << name;
        EXPECT_EQ(Preview().FactsLine(), "") << name;
    }
    ShowPreviewOf("tone.m4a");
    EXPECT_TRUE(Preview().Picture().isNull());
    EXPECT_TRUE(Preview().FactsLine().startsWith("0:12 \u00b7 aac"))
        << Preview().FactsLine().toStdString();
    EXPECT_TRUE(Prompt::TakeShownMessages().empty());
}

// An empty box is no riddle: it says what to select, also after a file without a picture.
TEST_F(PreviewPaneTest, EmptyPreviewSaysWhatToSelect)
{
    const auto &picture = Named<QLabel>("PreviewPicture");
    Action("Preview1").trigger();
    EXPECT_EQ(picture.text(), "Select a picture or video");
    ShowPreviewOf("clip.mp4");
    EXPECT_EQ(picture.text(), "");
    EXPECT_FALSE(picture.pixmap().isNull());
    ShowPreviewOf("notes.mp4");
    EXPECT_EQ(picture.text(), "Select a picture or video");
    EXPECT_TRUE(picture.pixmap().isNull());
}

// A file seen before shows at once from memory; a new selection while one is being made
// ends with the newest file's preview, never the older one's.
TEST_F(PreviewPaneTest, RemembersPreviewsAndFollowsTheNewestSelection)
{
    Action("Preview1").trigger();
    ShowPreviewOf("clip.mp4");
    const QImage first = Preview().Picture();
    ShowPreviewOf("long.mp4");
    SelectRows({"clip.mp4"});
    EXPECT_TRUE(Preview().Ready());
    EXPECT_EQ(Preview().Picture(), first);

    SelectRows({"long.mp4"});
    SelectRows({"clip small.mkv"});
    ShowPreviewOf("clip small.mkv");
    EXPECT_EQ(Preview().Picture().size(), QSize(160, 120));
}

// F11 as a real key press on an X11 display, the focus in the file list.
TEST_F(PreviewPaneTest, F11PressedOnAnX11DisplaySwitchesThePreview)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }, kWaitMs));
    for (const bool shown : {true, false}) {
        PressKeysWithXdotool("F11");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Preview().isVisible() == shown; }, kWaitMs));
    }
}

} // namespace
