/*
 * Drives the folder property dialog through TPropForm::Execute and checks what it shows and what
 * it writes back to a TFolderRec and the filter history. RunDialog queues a zero-delay timer
 * before calling Execute, so the timer fires inside the dialog's modal loop. There OpenForm
 * locates the dialog and a per-test lambda works its controls through Find, Click and Retype, and
 * then closes it. Execute's result and the record and history afterwards are then compared with
 * what each way of closing should leave. Every lambda has to close the dialog, or Execute does not
 * return.
 */
#include "controls/BevLabel.h"
#include "controls/SpinBtns.h"
#include "dialogs/FolderProp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Prefers the active modal widget, then falls back to any visible top-level TPropForm, and returns
// null when neither exists so RunDialog can report a failure instead of dereferencing nothing.
TPropForm *OpenForm()
{
    if (auto *form = qobject_cast<TPropForm *>(QApplication::activeModalWidget()))
        return form;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TPropForm *>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// Looks a child up by object name and returns null for an unknown name, so every test depends on
// the dialog keeping these names.
template <typename T> T *Find(TPropForm &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

// Runs Execute and lets `answer` work the open dialog, which it must close.
bool RunDialog(TFolderRec &rec, std::vector<std::string> &history,
               const std::function<void(TPropForm &)> &answer, QPoint topLeft = {40, 60})
{
    // The lambda captures by reference, which works because Execute only returns after the dialog
    // closes, so the timer has already run by then.
    QTimer::singleShot(0, [&] {
        TPropForm *form = OpenForm();
        if (!form) {
            ADD_FAILURE() << "the property dialog is not open";
            return;
        }
        answer(*form);
    });
    // Execute returns true after Button1 (OK) and false after Button2, Esc or the close box, as
    // the tests below expect.
    return TPropForm::Execute(nullptr, topLeft, rec, history);
}

void Click(TPropForm &form, const char *button)
{
    QTest::mouseClick(Find<QPushButton>(form, button), Qt::LeftButton);
}

// Only a QLineEdit is selected first, so the typed text replaces its content; any other widget
// just receives the keys.
void Retype(QWidget *widget, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
    QTest::keyClicks(widget, text);
}

TFolderRec SampleRec()
{
    // The fields are Path (two folders joined by a comma), Recursive off, ExtFilter ".avi" and
    // RoundSize 2048, which are the values the tests compare against.
    return {"/media/videos/,/srv/clips/", false, ".avi", 2048};
}

TEST(PropForm, ShowsRecordAtGivenPlace)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history;
    RunDialog(
        rec, history,
        [](TPropForm &form) {
            EXPECT_EQ(form.windowTitle(), "Property");
            EXPECT_EQ(form.pos(), QPoint(40, 60));
            EXPECT_EQ(Find<TBevelLabel>(form, "FolderName")->text(), "/media/videos/,/srv/clips/");
            EXPECT_FALSE(Find<QCheckBox>(form, "SubCheck")->isChecked());
            EXPECT_EQ(Find<QComboBox>(form, "ExtList")->currentText(), ".avi");
            // The record's filter appears as edit text, not as a drop-down item, and the history
            // passed in is empty.
            EXPECT_EQ(Find<QComboBox>(form, "ExtList")->count(), 0);
            EXPECT_EQ(Find<TValueEdit>(form, "DivSize")->Value(), 2048u);
            EXPECT_EQ(Find<TValueEdit>(form, "DivSize")->text(), "2048");
            Click(form, "Button2");
        },
        QPoint(40, 60));
}

TEST(PropForm, OkStoresFieldsAndRecordsFilter)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history{".wmv"};
    // The history starts as {".wmv"}, and OK appends the typed " .mp4 " with its spaces because no
    // entry matches it.
    const bool ok = RunDialog(rec, history, [](TPropForm &form) {
        QTest::mouseClick(Find<QCheckBox>(form, "SubCheck"), Qt::LeftButton);
        Retype(Find<QComboBox>(form, "ExtList")->lineEdit(), " .mp4 ");
        Retype(Find<TValueEdit>(form, "DivSize"), "4096");
        Click(form, "Button1");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.Path, "/media/videos/,/srv/clips/");
    EXPECT_TRUE(rec.Recursive);
    EXPECT_EQ(rec.ExtFilter, " .mp4 "); // as typed, not trimmed
    EXPECT_EQ(rec.RoundSize, 4096);
    EXPECT_EQ(history, (std::vector<std::string>{".wmv", " .mp4 "}));
}

// A new entry lists only .wmv; one click makes it take every common media file.
TEST(PropForm, AllMediaTypesFillsTheFilterInOneClick)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history;
    const bool ok = RunDialog(rec, history, [](TPropForm &form) {
        Click(form, "AllMediaTypes");
        EXPECT_EQ(Find<QComboBox>(form, "ExtList")->currentText(), AllMediaExtensions);
        // The dialog's default button stays OK.
        QTest::keyClick(Find<QComboBox>(form, "ExtList")->lineEdit(), Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.ExtFilter, AllMediaExtensions);
    // The extension and the whole filter are both padded with spaces, so ".mp4" counts only as a
    // whole word and not as part of a longer one.
    for (const char *ext : {".mp4", ".mkv", ".avi", ".mov", ".wmv", ".mpg", ".webm", ".mp3", ".m4a",
                            ".flac", ".jpg", ".png", ".heic"})
        EXPECT_NE((" " + rec.ExtFilter + " ").find(std::string(" ") + ext + " "), std::string::npos)
            << ext;
}

TEST(PropForm, CancelAndEscLeaveRecordAndHistory)
{
    // These are three ways of closing without OK, and each one must leave the record and history
    // as they were after every field was edited.
    const std::function<void(TPropForm &)> closes[] = {
        [](TPropForm &form) { Click(form, "Button2"); },
        [](TPropForm &form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [](TPropForm &form) { form.close(); }};
    for (const auto &close : closes) {
        TFolderRec rec = SampleRec();
        std::vector<std::string> history{".wmv"};
        const bool ok = RunDialog(rec, history, [&](TPropForm &form) {
            QTest::mouseClick(Find<QCheckBox>(form, "SubCheck"), Qt::LeftButton);
            Retype(Find<QComboBox>(form, "ExtList")->lineEdit(), ".mkv");
            Retype(Find<TValueEdit>(form, "DivSize"), "1");
            close(form);
        });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(rec.Recursive);
        EXPECT_EQ(rec.ExtFilter, ".avi");
        EXPECT_EQ(rec.RoundSize, 2048);
        EXPECT_EQ(history, std::vector<std::string>{".wmv"});
    }
}

TEST(PropForm, HistoryIgnoresLetterCase)
{
    struct Case
    {
        std::string filter;
        std::vector<std::string> before, after;
    };
    // Each case lists the filter confirmed, the history before and the history after. ".WMV" adds
    // nothing next to ".wmv", ".mp4" goes to the end, and "" is added once and not repeated when
    // "" is already present.
    const Case cases[] = {{".WMV", {".wmv"}, {".wmv"}},
                          {".wmv", {".avi", ".WMV"}, {".avi", ".WMV"}},
                          {".mp4", {".wmv"}, {".wmv", ".mp4"}},
                          {"", {".wmv"}, {".wmv", ""}}, // an empty filter is a filter too
                          {"", {""}, {""}}};
    for (const Case &c : cases) {
        TFolderRec rec = SampleRec();
        rec.ExtFilter = c.filter;
        std::vector<std::string> history = c.before;
        EXPECT_TRUE(RunDialog(rec, history, [](TPropForm &form) { Click(form, "Button1"); }));
        EXPECT_EQ(history, c.after) << c.filter;
    }
}

TEST(PropForm, EnterInFilterConfirms)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history;
    const bool ok = RunDialog(rec, history, [](TPropForm &form) {
        QLineEdit *filter = Find<QComboBox>(form, "ExtList")->lineEdit();
        Retype(filter, ".mov");
        QTest::keyClick(filter, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.ExtFilter, ".mov");
}

TEST(PropForm, OkHasFocusAndTabOrderFollowsButtonsThenGroup)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history;
    RunDialog(rec, history, [](TPropForm &form) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QStringList order;
        // The loop records the focused widget before each of five Tab presses, so the first entry
        // is the initial focus, which is expected to be Button1.
        for (int i = 0; i < 5; ++i) {
            QWidget *focused = QApplication::focusWidget();
            // Focus inside the combo box sits on its unnamed line edit, so the loop climbs to the
            // nearest named parent, which is "ExtList".
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget(); // the combo box's own line edit
            order << (focused ? focused->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order, QStringList({"Button1", "Button2", "ExtList", "DivSize", "SubCheck"}));
        // Rejecting the dialog closes it so Execute can return.
        form.reject();
    });
}

TEST(PropForm, UntouchedFilterKeepsItsBytes)
{
    TFolderRec rec = SampleRec();
    // Confirming with OK without touching the filter must hand back exactly these bytes.
    rec.ExtFilter = "\xff.avi";
    std::vector<std::string> history;
    EXPECT_TRUE(RunDialog(rec, history, [](TPropForm &form) { Click(form, "Button1"); }));
    EXPECT_EQ(rec.ExtFilter, "\xff.avi");
}

TEST(PropForm, RoundSizeBeyondRecordRangeIsHeld)
{
    TFolderRec rec = SampleRec();
    std::vector<std::string> history;
    RunDialog(rec, history, [](TPropForm &form) {
        // 3000000000 is beyond a 32-bit signed int, and the value written back is held at
        // 2147483647, the largest such int, instead of wrapping.
        Retype(Find<TValueEdit>(form, "DivSize"), "3000000000");
        Click(form, "Button1");
    });
    EXPECT_EQ(rec.RoundSize, 2147483647);
}

} // namespace
