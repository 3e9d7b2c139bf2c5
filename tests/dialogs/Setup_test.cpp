/*
 * Tests the setup dialog TSetupForm against a TInitParam that the fixture loads from a missing
 * file, which gives the first start's settings. WhenModalOpens queues work for whichever modal
 * widget is active when the event loop reaches it. RunDialog uses it to hand the setup form to a
 * lambda before calling Execute, and nested calls reach the file dialog opened by a browse button.
 * Prompt seams preset the next browse answer and are reset around each test. The OK cases come
 * from one table of before, edit and check steps run by a parameterized test. Snapshot gives a
 * single string for checking that cancelling changed nothing.
 */
#include "QtPrint.h"
#include "TestDir.h"
#include "controls/EditButton.h"
#include "controls/SpinBtns.h"
#include "dialogs/Setup.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A missing child is reported as a non-fatal failure naming it, and null is then returned.
template <typename T> T *Find(QWidget &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Runs `work` on the modal dialog open at the time the event loop gets to it.
void WhenModalOpens(const std::function<void(QWidget &)> &work)
{
    // work is copied in because the timer fires after this function has returned. A call made
    // while the setup dialog is open therefore lands on the file dialog that the next click opens.
    QTimer::singleShot(0, [work] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        work(*modal);
    });
}

// Runs Execute and lets `answer` work the open dialog, which it must close.
bool RunDialog(TInitParam &param, const std::function<void(TSetupForm &)> &answer)
{
    WhenModalOpens([answer](QWidget &modal) {
        auto *form = qobject_cast<TSetupForm *>(&modal);
        // An ASSERT leaves only this lambda, so when the form is missing, answer is skipped and
        // nothing closes the dialog.
        ASSERT_NE(form, nullptr) << "the setup dialog is not open";
        answer(*form);
    });
    return TSetupForm::Execute(nullptr, param);
}

void Click(TSetupForm &form, const char *button)
{
    QTest::mouseClick(Find<QPushButton>(form, button), Qt::LeftButton);
}

void ShowPage(TSetupForm &form, int index)
{
    Find<QTabWidget>(form, "PageControl1")->setCurrentIndex(index);
}

// Returns the editable line inside a field: the combo's own line edit, the field itself when it is
// a line edit, or otherwise the first QLineEdit beneath it.
QLineEdit *EditOf(TSetupForm &form, const char *name)
{
    QWidget *field = Find<QWidget>(form, name);
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->lineEdit();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit;
    return field->findChild<QLineEdit *>();
}

// Replaces a text box's text by typing, as the user does.
void Retype(TSetupForm &form, const char *name, const QString &text)
{
    QLineEdit *edit = EditOf(form, name);
    edit->setFocus();
    edit->selectAll();
    // Backspace after select-all clears the text even when the new text is empty, because
    // keyClicks with "" would leave the old text in place.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void ClickBrowse(TSetupForm &form, const char *field)
{
    // The browse button is the QToolButton found inside the TEditButton.
    QTest::mouseClick(Find<TEditButton>(form, field)->findChild<QToolButton *>(), Qt::LeftButton);
}

// Clicks on the box itself: a check box or radio button stretched by the layout is not
// clickable beyond its text.
void ClickBox(QAbstractButton *button)
{
    // Clicking at x 8 and mid-height hits the indicator at the left edge, for example (8, 10) on a
    // box 20 pixels high.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void ClickCheckBox(TSetupForm &form, const char *name)
{
    ClickBox(Find<QCheckBox>(form, name));
}

void ChooseMode(TSetupForm &form, const QString &item)
{
    // Clicks every radio button in CBWatcher whose text matches; when no text matches, nothing is
    // clicked and the mode stays as it was.
    for (QRadioButton *radio : Find<QWidget>(form, "CBWatcher")->findChildren<QRadioButton *>())
        if (radio->text() == item)
            ClickBox(radio);
}

// Returns an empty string when no radio button is checked.
QString CheckedMode(TSetupForm &form)
{
    for (QRadioButton *radio : Find<QWidget>(form, "CBWatcher")->findChildren<QRadioButton *>())
        if (radio->isChecked())
            return radio->text();
    return {};
}

QStringList VisiblePages(TSetupForm &form)
{
    auto *pages = Find<QTabWidget>(form, "PageControl1");
    QStringList visible;
    // count() includes hidden tabs, so visibility is checked index by index; the Special... page
    // stays hidden unless SpecialEnabled is set.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            visible << pages->tabText(i);
    return visible;
}

// Every setting the dialog edits, in one text, to see that nothing changed.
std::string Snapshot(const TInitParam &p)
{
    // Fields are joined with '|' and the history goes through CommaTextEncode, so a change to any
    // listed field changes the string. SpecialEnabled is not part of it.
    std::ostringstream out;
    out << p.ExtList << '|' << CommaTextEncode(p.ExtHistory) << '|' << p.RoundSize << '|'
        << p.SubFolder << '|' << p.PlayerPgm << '|' << p.EditorPgm << '|' << p.RecoverPgm << '|'
        << p.EncoderPgm << '|' << p.SpecialTool1 << '|' << p.SpecialTool2 << '|' << p.WaitPlayer
        << '|' << p.MediaType << '|' << p.PopupSkip << '|' << p.AutoDelete << '|' << p.ClipboardMode
        << '|' << p.ArchivesEnabled << '|' << p.DeleteToTrash << '|' << p.LengthStep << '|'
        << p.LookSimilarity;
    return out.str();
}

class SetupForm : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Clearing the seams before and after each test keeps a browse answer queued by one test
        // from reaching another.
        Prompt::ResetSeams();
        param.Load(dir / "pelmora.ini"); // no file: the first start's settings
    }
    void TearDown() override { Prompt::ResetSeams(); }

    TestDir dir;
    TInitParam param;
};

TEST_F(SetupForm, FirstStartShowsTheSettingsDefaults)
{
    const bool confirmed = RunDialog(param, [](TSetupForm &form) {
        EXPECT_EQ(form.windowTitle(), "Setup...");
        EXPECT_EQ(VisiblePages(form), (QStringList{"General", "Media Tools"}));
        EXPECT_EQ(Find<QTabWidget>(form, "PageControl1")->currentIndex(), 0);
        EXPECT_EQ(Find<QComboBox>(form, "ExtList")->currentText(), ".wmv");
        EXPECT_EQ(Find<QComboBox>(form, "ExtList")->count(), 0);
        EXPECT_EQ(Find<TValueEdit>(form, "DivSize")->text(), "4096");
        EXPECT_FALSE(Find<QCheckBox>(form, "SubCheck")->isChecked());
        EXPECT_EQ(CheckedMode(form), "None");
        EXPECT_FALSE(Find<QCheckBox>(form, "ArchCheck")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(form, "TrashCheck")->isChecked());
        EXPECT_EQ(Find<QCheckBox>(form, "TrashCheck")->text(), "Delete moves files to the trash");
        EXPECT_EQ(Find<TEditButton>(form, "MWPlayer")->Text(), "vlc");
        EXPECT_EQ(Find<TEditButton>(form, "MWEditor")->Text(), "kdenlive");
        EXPECT_EQ(Find<TEditButton>(form, "MWRecover")->Text(), "");
        EXPECT_EQ(Find<TEditButton>(form, "MWEncoder")->Text(), "");
        EXPECT_EQ(Find<QLineEdit>(form, "MediaType")->text(), ".wmv .mpg");
        EXPECT_EQ(Find<TValueSpin>(form, "WaitValue")->Value(), 4000u);
        EXPECT_EQ(EditOf(form, "LengthStep")->text(), "2.0");
        // Index 1 of the three similarity items is the first-start choice.
        EXPECT_EQ(Find<QComboBox>(form, "LookSimilarity")->currentText(),
                  "normal (6 of 64 bits may differ)");
        Click(form, "Button2");
    });
    EXPECT_FALSE(confirmed);
}

TEST_F(SetupForm, KeptOnTopAndCentredOnTheScreen)
{
    RunDialog(param, [](TSetupForm &form) {
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QPoint offset =
            form.geometry().center() - form.screen()->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
        Click(form, "Button2");
    });
}

TEST_F(SetupForm, SpecialPageOnlyWhenSwitchedOn)
{
    for (const bool special : {false, true}) {
        // On both runs the Special page's fields are filled, for example DRMDBG shows tool1, but
        // its tab is visible only when SpecialEnabled is set.
        param.SpecialEnabled = special;
        param.SpecialTool1 = "tool1";
        RunDialog(param, [special](TSetupForm &form) {
            EXPECT_EQ(VisiblePages(form).size(), special ? 3 : 2);
            if (special) {
                EXPECT_EQ(VisiblePages(form).last(), "Special...");
            }
            EXPECT_EQ(Find<TEditButton>(form, "DRMDBG")->Text(), "tool1");
            Click(form, "Button2");
        });
    }
}

// A media tool whose program is not there is named on its page, and no longer once the
// field names one that is.
TEST_F(SetupForm, NamesTheToolProgramsThatAreNotInstalled)
{
    param.PlayerPgm = "pelmora-no-such-player";
    param.EditorPgm = "sh";           // found in PATH
    param.RecoverPgm = "/bin/sh";     // a path
    param.EncoderPgm = "/etc/passwd"; // there, but no program
    RunDialog(param, [](TSetupForm &form) {
        ShowPage(form, 1);
        auto *note = Find<QLabel>(form, "ProgramsMissing");
        EXPECT_TRUE(note->isVisible());
        // The missing player name is listed, and so is /etc/passwd, which exists but is not a
        // program. sh, found on PATH, and /bin/sh are not listed.
        EXPECT_EQ(note->text(), "Not installed: pelmora-no-such-player, /etc/passwd");
        Retype(form, "MWPlayer", "sh");
        Retype(form, "MWEncoder", "");
        // The note updates while typing: the player now names sh, and an empty encoder field is
        // not counted as missing.
        EXPECT_EQ(note->text(), "");
        Click(form, "Button2");
    });
}

// ---------------------------------------------------------------------------------------------
// OK writes back

struct ConfirmCase
{
    // name becomes the test's suffix, before adjusts param before Execute, edit works the open
    // form before OK, and check inspects param afterwards.
    const char *name;
    std::function<void(TInitParam &)> before;
    std::function<void(TSetupForm &)> edit;
    std::function<void(const TInitParam &)> check;
};

// Leaves the first-start settings as they were loaded.
void Nothing(TInitParam &) {}

const ConfirmCase kConfirmCases[] = {
    {"UnchangedKeepsEverything", Nothing, [](TSetupForm &) {},
     [](const TInitParam &p) {
         EXPECT_EQ(p.ExtList, ".wmv");
         // Confirming the first start's ".wmv" adds it, as it is not yet in the history.
         EXPECT_EQ(p.ExtHistory, (std::vector<std::string>{".wmv"}));
         EXPECT_EQ(p.RoundSize, 4096);
         EXPECT_EQ(p.PlayerPgm, "vlc");
         EXPECT_EQ(p.MediaType, ".wmv .mpg");
         EXPECT_EQ(p.WaitPlayer, 4000);
         EXPECT_EQ(p.ClipboardMode, 0);
     }},
    {"UpperCaseFilterKnownInLowerCaseAddsNoHistory",
     [](TInitParam &p) {
         p.ExtHistory = {".avi", ".wmv"};
     },
     [](TSetupForm &form) { Retype(form, "ExtList", ".WMV"); },
     [](const TInitParam &p) {
         EXPECT_EQ(p.ExtList, ".WMV");
         EXPECT_EQ(p.ExtHistory, (std::vector<std::string>{".avi", ".wmv"}));
     }},
    {"EmptiedFilterAddsOneEmptyHistoryItem", [](TInitParam &p) { p.ExtHistory = {".wmv"}; },
     [](TSetupForm &form) { Retype(form, "ExtList", ""); },
     [](const TInitParam &p) {
         EXPECT_EQ(p.ExtList, "");
         EXPECT_EQ(p.ExtHistory, (std::vector<std::string>{".wmv", ""}));
     }},
    {"HistoryItemChosenFromTheDropDown",
     [](TInitParam &p) {
         p.ExtHistory = {".avi", ".mkv"};
     },
     [](TSetupForm &form) { Find<QComboBox>(form, "ExtList")->setCurrentIndex(1); },
     [](const TInitParam &p) {
         EXPECT_EQ(p.ExtList, ".mkv");
         EXPECT_EQ(p.ExtHistory, (std::vector<std::string>{".avi", ".mkv"}));
     }},
    {"MediaTypesLowerCasedLettersAToZOnly", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         // ".AVI .Mpg  .ÄRZ" becomes ".avi .mpg  .Ärz": only A to Z are lowered, Ä is kept and the
         // double space survives.
         Retype(form, "MediaType", ".AVI .Mpg  .ÄRZ");
     },
     [](const TInitParam &p) { EXPECT_EQ(p.MediaType, ".avi .mpg  .Ärz"); }},
    {"LengthStepInSeconds", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         Retype(form, "LengthStep", "5");
     },
     [](const TInitParam &p) { EXPECT_EQ(p.LengthStep, 5); }},
    {"LengthStepTakesHalfSeconds", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         Retype(form, "LengthStep", "0.5");
     },
     [](const TInitParam &p) { EXPECT_EQ(p.LengthStep, 0.5); }},
    {"LengthStepSetFinerByHandStaysUnlessChanged", [](TInitParam &p) { p.LengthStep = 0.25; },
     [](TSetupForm &) {}, [](const TInitParam &p) { EXPECT_EQ(p.LengthStep, 0.25); }},
    {"LookSimilarityChosen", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         auto *box = Find<QComboBox>(form, "LookSimilarity");
         EXPECT_EQ(box->count(), 3);
         EXPECT_EQ(box->itemText(0), "strict (4 of 64 bits may differ)");
         EXPECT_EQ(box->itemText(2), "loose (8 of 64 bits may differ)");
         box->setCurrentIndex(2);
     },
     [](const TInitParam &p) { EXPECT_EQ(p.LookSimilarity, 2); }},
    {"LookSimilarityOutsideTheItemsShowsAndKeepsNormal",
     [](TInitParam &p) { p.LookSimilarity = 9; },
     [](TSetupForm &form) {
         // A stored 9 is outside the three items, so the box shows index 1 and OK writes 1.
         EXPECT_EQ(Find<QComboBox>(form, "LookSimilarity")->currentIndex(), 1);
     },
     [](const TInitParam &p) { EXPECT_EQ(p.LookSimilarity, 1); }},
    {"RoundSizeReadWithoutItsPoint", Nothing,
     [](TSetupForm &form) { Retype(form, "DivSize", "1024.5"); },
     [](const TInitParam &p) { EXPECT_EQ(p.RoundSize, 10245); }},
    {"EmptyRoundSizeIsAcceptedAsZero", Nothing,
     [](TSetupForm &form) { Retype(form, "DivSize", ""); },
     [](const TInitParam &p) { EXPECT_EQ(p.RoundSize, 0); }},
    {"SwitchesAndMode", Nothing,
     [](TSetupForm &form) {
         // Each click toggles its box: SubCheck and ArchCheck go from off to on, TrashCheck from
         // on to off, and "Copy and Run Find" is stored as mode 2.
         ClickCheckBox(form, "SubCheck");
         ClickCheckBox(form, "ArchCheck");
         ClickCheckBox(form, "TrashCheck");
         ChooseMode(form, "Copy and Run Find");
     },
     [](const TInitParam &p) {
         EXPECT_TRUE(p.SubFolder);
         EXPECT_TRUE(p.ArchivesEnabled);
         EXPECT_FALSE(p.DeleteToTrash);
         EXPECT_EQ(p.ClipboardMode, 2);
     }},
    {"ModeOutsideTheItemsShowsTheNearest", [](TInitParam &p) { p.ClipboardMode = 7; },
     [](TSetupForm &form) { EXPECT_EQ(CheckedMode(form), "Copy and Run Find"); },
     [](const TInitParam &p) { EXPECT_EQ(p.ClipboardMode, 2); }},
    {"ProgramsTyped", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         Retype(form, "MWPlayer", "/opt/my player/play");
         Retype(form, "MWEditor", "");
         Retype(form, "MWRecover", "fix");
     },
     [](const TInitParam &p) {
         EXPECT_EQ(p.PlayerPgm, "/opt/my player/play");
         EXPECT_EQ(p.EditorPgm, "");
         EXPECT_EQ(p.RecoverPgm, "fix");
     }},
    {"BrowsedEncoderKeepsTheFullPath", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         // The preset answer replaces the file dialog, and the encoder field takes the full path
         // as given.
         Prompt::SetNextOpenFile(QString("/opt/tools/my encoder"));
         ClickBrowse(form, "MWEncoder");
         EXPECT_EQ(Find<TEditButton>(form, "MWEncoder")->Text(), "/opt/tools/my encoder");
     },
     [](const TInitParam &p) { EXPECT_EQ(p.EncoderPgm, "/opt/tools/my encoder"); }},
    {"BrowsedSpecialToolKeepsTheFileNameOnly", [](TInitParam &p) { p.SpecialEnabled = true; },
     [](TSetupForm &form) {
         ShowPage(form, 2);
         // Only the file name, "second tool", is kept from "/opt/tools/second tool".
         Prompt::SetNextOpenFile(QString("/opt/tools/second tool"));
         ClickBrowse(form, "DRM2WMV");
         EXPECT_EQ(Find<TEditButton>(form, "DRM2WMV")->Text(), "second tool");
     },
     [](const TInitParam &p) {
         EXPECT_EQ(p.SpecialTool1, "");
         EXPECT_EQ(p.SpecialTool2, "second tool");
     }},
    {"CancelledBrowseKeepsTheField", Nothing,
     [](TSetupForm &form) {
         ShowPage(form, 1);
         // With nullopt queued the browse yields no file, so the player keeps "vlc".
         Prompt::SetNextOpenFile(std::nullopt);
         ClickBrowse(form, "MWPlayer");
     },
     [](const TInitParam &p) { EXPECT_EQ(p.PlayerPgm, "vlc"); }},
    {"SpecialFields", [](TInitParam &p) { p.SpecialEnabled = true; },
     [](TSetupForm &form) {
         ShowPage(form, 2);
         // SendKey is written back as PopupSkip and AutoDel as AutoDelete.
         ClickCheckBox(form, "SendKey");
         ClickCheckBox(form, "AutoDel");
         Retype(form, "WaitValue", "20000"); // typed numbers are not held to the arrows' range
     },
     [](const TInitParam &p) {
         EXPECT_EQ(p.WaitPlayer, 20000);
         EXPECT_TRUE(p.PopupSkip);
         EXPECT_TRUE(p.AutoDelete);
     }},
    {"UntouchedFieldsKeepBytesThatAreNotUtf8",
     [](TInitParam &p) {
         // Fields holding bytes that are not UTF-8 must come back byte for byte when nobody edits
         // them.
         p.PlayerPgm = "/opt/\xFF/play";
         p.ExtList = ".\xFE";
         p.ExtHistory = {".\xFE"};
     },
     [](TSetupForm &) {},
     [](const TInitParam &p) {
         EXPECT_EQ(p.PlayerPgm, "/opt/\xFF/play");
         EXPECT_EQ(p.ExtList, ".\xFE");
         EXPECT_EQ(p.ExtHistory, (std::vector<std::string>{".\xFE"}));
     }},
};

class SetupConfirmed : public SetupForm, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(SetupConfirmed, WritesTheFieldsBack)
{
    // Runs one table row: adjust param, open the dialog, edit, press OK, then check what was
    // written back.
    const ConfirmCase &c = GetParam();
    c.before(param);
    const bool confirmed = RunDialog(param, [&c](TSetupForm &form) {
        c.edit(form);
        Click(form, "Button1");
    });
    EXPECT_TRUE(confirmed);
    c.check(param);
}

// Each row's name gives the test its suffix, for example
// Cases/SetupConfirmed.WritesTheFieldsBack/LengthStepInSeconds, so names in the table must be
// unique.
INSTANTIATE_TEST_SUITE_P(Cases, SetupConfirmed, ::testing::ValuesIn(kConfirmCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Other ways of closing

TEST_F(SetupForm, CancelEscAndCloseBoxDiscardEverythingBrowsedPathsIncluded)
{
    const std::pair<const char *, std::function<void(TSetupForm &)>> closers[] = {
        {"Cancel", [](TSetupForm &form) { Click(form, "Button2"); }},
        {"Esc", [](TSetupForm &form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"close box", [](TSetupForm &form) { form.close(); }},
    };
    // SpecialEnabled is set before the snapshot so that the third page with DRMDBG can be reached.
    param.SpecialEnabled = true;
    const std::string before = Snapshot(param);
    // param is shared by all three closers and compared with the same snapshot each time, so a
    // change leaking through one closer also fails the ones after it.
    for (const auto &[name, close] : closers) {
        const bool confirmed = RunDialog(param, [&close](TSetupForm &form) {
            Retype(form, "ExtList", ".avi");
            Retype(form, "DivSize", "1");
            ChooseMode(form, "Copy Find Text");
            ClickCheckBox(form, "ArchCheck");
            ClickCheckBox(form, "TrashCheck");
            ShowPage(form, 1);
            // Browsing fills the field straight away, so this checks that closing discards even
            // paths set this way.
            Prompt::SetNextOpenFile(QString("/opt/tools/encoder"));
            ClickBrowse(form, "MWEncoder");
            Retype(form, "MediaType", ".AVI");
            ShowPage(form, 2);
            Prompt::SetNextOpenFile(QString("/opt/tools/tool"));
            ClickBrowse(form, "DRMDBG");
            close(form);
        });
        EXPECT_FALSE(confirmed) << name;
        EXPECT_EQ(Snapshot(param), before) << name;
    }
}

// The real open-file dialog, preset with the field's text and offering programs of any name;
// the browse button first copies the field's text to the clipboard.
TEST_F(SetupForm, BrowseOpensTheFileDialogPresetWithTheField)
{
    const std::string program = dir.file("bin/player", "#!/bin/sh\n");
    param.PlayerPgm = program;
    RunDialog(param, [&program](TSetupForm &form) {
        ShowPage(form, 1);
        bool seen = false;
        // No seam is set, so the browse opens a real QFileDialog. This queued work fires inside
        // that dialog's loop, checks its filter and preselected file, and rejects it.
        WhenModalOpens([&](QWidget &modal) {
            auto *chooser = qobject_cast<QFileDialog *>(&modal);
            ASSERT_NE(chooser, nullptr) << "no file dialog";
            seen = true;
            EXPECT_EQ(chooser->nameFilters(), QStringList{"Programs (*)"});
            EXPECT_EQ(chooser->selectedFiles(), QStringList{QString::fromStdString(program)});
            chooser->reject();
        });
        ClickBrowse(form, "MWPlayer");
        EXPECT_TRUE(seen);
        // The browse copied the field's text to the clipboard, and rejecting the chooser left the
        // field unchanged.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(program));
        EXPECT_EQ(Find<TEditButton>(form, "MWPlayer")->Text(), QString::fromStdString(program));
        Click(form, "Button2");
    });
}

} // namespace
