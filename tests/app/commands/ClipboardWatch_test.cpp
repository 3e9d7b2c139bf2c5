/*
 * Tests the clipboard watch of the main window: each test writes a fresh .ini with a CLIPBOARD
 * mode, builds the form and toggles its ClipCheckBtn tool button. In mode 0 the button is
 * disabled; in modes 1 and 2 pressing it joins the watch, and text copied afterwards lands in the
 * FindStr box, with mode 2 also triggering FindSelectBtn and bringing the window to the front. The
 * Prompt seams record shown messages and supply answers, and SetClipboardSource lets one test hand
 * the watch no clipboard. The last test copies from another process with xclip on an X11 display,
 * handing over to RunUnderXvfb when the platform is not xcb.
 */
#include "NamedChild.h"
#include "QtPrint.h"
#include "TestDir.h"
#include "UnderXvfb.h"
#include "app/Main.h"
#include "app/commands/ClipboardWatch.h"
#include "platform/ConfigLocation.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

// Each test starts the program in a fresh configuration folder with the given settings.
class ClipboardWatchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Points the program at this test's own folder, so the .ini that Start writes is the one
        // read; it must be set before any form is built.
        qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
        Prompt::ResetSeams();
        // Drops messages left by an earlier test, so each test's TakeShownMessages sees only its
        // own.
        Prompt::TakeShownMessages();
    }
    void TearDown() override
    {
        form.reset();
        // Puts back the clipboard source that the nullptr test replaced, so a later test's watch
        // gets a clipboard again.
        TClipboardWatch::SetClipboardSource({});
        Prompt::ResetSeams();
    }

    void Start(int clipboardMode)
    {
        // A form from an earlier Start in the same test goes before the .ini is rewritten for the
        // next mode.
        form.reset();
        std::ofstream(ConfigFilePath(".ini")) << "CLIPBOARD=" << clipboardMode << "\r\n";
        // Fresh settings, so a mode from an earlier Start does not carry over into the new form.
        InitParam = TInitParam();
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QToolButton &Button() { return NamedChild<QToolButton>(*form, "ClipCheckBtn"); }
    TClipboardWatch &Watch() { return NamedChild<TClipboardWatch>(*form, "ClipboardWatch"); }
    QString FindText() { return NamedChild<QComboBox>(*form, "FindStr").currentText(); }
    void ClickButton() { QTest::mouseClick(&Button(), Qt::LeftButton); }

    TestDir config;
    std::unique_ptr<TForm1> form;
};

TEST_F(ClipboardWatchTest, ButtonAtStartUpIsUpAndEnabledExactlyWithAMode)
{
    // Mode 0 means no watching: the button is shown but disabled, and no mode starts it pressed.
    for (const int mode : {0, 1, 2}) {
        Start(mode);
        EXPECT_FALSE(Button().isChecked()) << mode;
        EXPECT_EQ(Button().isEnabled(), mode > 0) << mode;
        EXPECT_TRUE(Button().isCheckable());
        EXPECT_EQ(Button().toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(Button().icon().isNull());
        EXPECT_FALSE(Watch().Joined());
    }
}

TEST_F(ClipboardWatchTest, TextPresentWhenSwitchedOnIsNotTakenALaterCopyIs)
{
    Start(1);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Text already on the clipboard at switch-on must stay out of the find box; only a later copy
    // counts.
    clipboard->setText("present before");
    ClickButton();
    EXPECT_TRUE(Button().isChecked());
    EXPECT_TRUE(Watch().Joined());
    EXPECT_EQ(FindText(), "");

    clipboard->setText("abc");
    EXPECT_EQ(FindText(), "abc");

    // Up and down again: the contents of that moment are not taken either.
    ClickButton();
    EXPECT_FALSE(Watch().Joined());
    clipboard->setText("while off");
    EXPECT_EQ(FindText(), "abc");
    ClickButton();
    EXPECT_EQ(FindText(), "abc");
    clipboard->setText("def");
    EXPECT_EQ(FindText(), "def");
}

// Mode 1 only fills the find box; mode 2 then runs Find+Select on that text.
TEST_F(ClipboardWatchTest, ModesThroughTheApplicationsClipboard)
{
    for (const int mode : {1, 2}) {
        Start(mode);
        NamedChild<QComboBox>(*form, "FindStr").addItems({"older", "oldest"});
        QStringList searchedFor;
        QObject::connect(&NamedChild<QAction>(*form, "FindSelectBtn"), &QAction::triggered,
                         form.get(), [&] { searchedFor << FindText(); });
        ClickButton();

        // Spaces at both ends and a line break check that the text is taken exactly as copied.
        const QString copied = "  two lines\nof text ";
        QGuiApplication::clipboard()->setText(copied);
        EXPECT_EQ(FindText(), copied) << "mode " << mode; // not trimmed, line break kept
        EXPECT_EQ(searchedFor, mode == 2 ? QStringList{copied} : QStringList{}) << "mode " << mode;
        if (mode == 1) {
            EXPECT_EQ(NamedChild<QComboBox>(*form, "FindStr").count(), 2)
                << "mode 1 leaves the history alone";
        }

        // An image changes the clipboard but carries no text, so neither the find box nor the
        // search count may change.
        QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
        EXPECT_EQ(FindText(), copied) << "a picture is no text";
        EXPECT_EQ(searchedFor.size(), mode == 2 ? 1 : 0);
    }
}

TEST_F(ClipboardWatchTest, ModeTwoBringsTheWindowToTheFront)
{
    Start(2);
    ClickButton();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QGuiApplication::clipboard()->setText("abc");
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

TEST_F(ClipboardWatchTest, NoClipboardToWatchIsReportedAndTheButtonStaysDown)
{
    Start(1);
    // A source yielding no clipboard makes switching on fail; Ok answers the message this shows.
    TClipboardWatch::SetClipboardSource([]() -> QClipboard * { return nullptr; });
    Prompt::SetNextAnswer(QMessageBox::Ok);
    ClickButton();
    EXPECT_EQ(Prompt::TakeShownMessages(), QStringList{"Cannot watch the clipboard."});
    // After the failure the button stays down and the watch counts as joined, so the next click
    // switches it off without a new message.
    EXPECT_TRUE(Button().isChecked());
    EXPECT_TRUE(Watch().Joined());

    ClickButton();
    EXPECT_FALSE(Watch().Joined());
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Across programs on an X11 display

// Puts text on the X11 clipboard from another process.
void CopyInAnotherProgram(const QString &text)
{
    QProcess xclip;
    // Nothing reads xclip's output, so both streams go to the null device.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    ASSERT_TRUE(xclip.waitForStarted(kWaitMs));
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(kWaitMs));
}

// Text copied by another program reaches the find box while this window is not the active
// one; in mode 2 the window comes to the front as well.
TEST_F(ClipboardWatchTest, TextCopiedInAnotherProgramUnderX11)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xclip"});
        return;
    }
    if (!ProgramFound("xclip"))
        GTEST_SKIP() << "xclip is missing: clipboard observation across programs not tried";

    Start(1);
    QClipboard *clipboard = QGuiApplication::clipboard();
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);
    CopyInAnotherProgram("present before");
    // Waits until this process has seen the copy, so it is present at switch-on and not taken as a
    // later copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, kWaitMs));
    ClickButton();

    QWidget other;
    other.setWindowTitle("another window");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    CopyInAnotherProgram("mode one");
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindText() == "mode one"; }, kWaitMs))
        << FindText().toStdString();
    // In mode 1 the find box fills while the other window keeps the focus.
    EXPECT_TRUE(other.isActiveWindow());

    QSignalSpy searches(&NamedChild<QAction>(*form, "FindSelectBtn"), &QAction::triggered);
    // The mode is changed in place, without a restart; the next copy is then handled as mode 2.
    InitParam.ClipboardMode = 2;
    CopyInAnotherProgram("mode two");
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindText() == "mode two"; }, kWaitMs))
        << FindText().toStdString();
    EXPECT_EQ(searches.count(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

} // namespace
