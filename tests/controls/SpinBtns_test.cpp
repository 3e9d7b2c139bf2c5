/*
 * Tests three numeric input widgets: TValueEdit, a line edit that takes only digits and one point
 * and drops leading zeros, TValueEditEx, which adds a time mode with a colon and a fixed count of
 * fraction digits, and TValueSpin, which pairs a TValueEditEx with a TUpDown button part. Key
 * behaviour is driven by QTest keystrokes from a chosen caret or selection, and paste filtering is
 * reached through the clipboard. Table-driven cases run as parameterised gtest suites named by
 * each case's name field.
 */
#include "controls/SpinBtns.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Caret markers for StartWith; they are negative so they cannot clash with a real cursor index.
constexpr int AtEnd = -1;
constexpr int AllSelected = -2;

// Types the keys one by one; "\b" stands for Backspace.
void TypeKeys(QWidget *widget, const QString &keys)
{
    for (QChar ch : keys) {
        if (ch == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::keyClick(widget, char(ch.unicode()));
    }
}

void StartWith(QLineEdit &edit, const QString &text, int caret)
{
    edit.setText(text);
    // AllSelected selects everything so the next key types over it, AtEnd puts the caret after the
    // last character, and any other value is used as the cursor index.
    if (caret == AllSelected)
        edit.selectAll();
    else
        edit.setCursorPosition(caret == AtEnd ? int(text.size()) : caret);
}

// --- TValueEdit: keys ---------------------------------------------------------------------

struct EditKeysCase
{
    const char *name;
    QString start;
    int caret;
    // Fraction digits allowed after the point; 0 sets no limit, as NoScaleNoLimit shows.
    int scale;
    // Most digits kept: when typing exceeds it, the leading digits are dropped; 0 sets no limit.
    int maxColumn;
    QString keys;
    QString expected;
};

void PrintTo(const EditKeysCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueEditKeys : public ::testing::TestWithParam<EditKeysCase>
{
};

TEST_P(ValueEditKeys, TypedKeysGiveText)
{
    const EditKeysCase &c = GetParam();
    TValueEdit edit;
    edit.SetScale(c.scale);
    edit.SetMaxColumn(c.maxColumn);
    StartWith(edit, c.start, c.caret);
    TypeKeys(&edit, c.keys);
    EXPECT_EQ(edit.text(), c.expected);
}

// MaxColumnNormalizesAfterTrim traces as 1 replacing the lone zero, then 10, 100, 1005, trimmed to
// its last three digits 005 and shown as 5; BackspaceLeavingLeadingZero deletes the point of 0.5,
// leaving 05, shown as 5.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEditKeys,
    ::testing::Values(
        EditKeysCase{"DigitReplacesLoneZero", "0", AtEnd, 0, 0, "5", "5"},
        EditKeysCase{"PointAfterLoneZero", "0", AtEnd, 0, 0, ".", "0."},
        EditKeysCase{"BackspaceEmptiesLoneZero", "0", AtEnd, 0, 0, "\b", ""},
        EditKeysCase{"PointIntoEmptyBox", "", AtEnd, 0, 0, ".5", "0.5"},
        EditKeysCase{"SecondPointRefused", "1.2", AtEnd, 0, 0, ".", "1.2"},
        EditKeysCase{"LettersAndSignsRefused", "12", AtEnd, 0, 0, "a-+ ", "12"},
        EditKeysCase{"LeadingZeroTypedIsDropped", "5", 0, 0, 0, "0", "5"},
        EditKeysCase{"BackspaceLeavingLeadingZero", "0.5", 2, 0, 0, "\b", "5"},
        EditKeysCase{"ScaleRefusesThirdFractionDigit", "1.23", AtEnd, 2, 0, "4", "1.23"},
        EditKeysCase{"ScaleAllowsDigitBeforePoint", "1.23", 1, 2, 0, "4", "14.23"},
        EditKeysCase{"ScaleAllowsBackspaceAfterPoint", "1.23", AtEnd, 2, 0, "\b", "1.2"},
        EditKeysCase{"ScaleAllowsTypingOverSelection", "1.23", AllSelected, 2, 0, "5", "5"},
        EditKeysCase{"NoScaleNoLimit", "1.23", AtEnd, 0, 0, "45", "1.2345"},
        EditKeysCase{"MaxColumnKeepsLastDigits", "0", AtEnd, 0, 3, "1234", "234"},
        EditKeysCase{"MaxColumnNormalizesAfterTrim", "0", AtEnd, 0, 3, "1005", "5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ValueEdit, ReadOnlyBoxIgnoresTyping)
{
    TValueEdit edit;
    // Without read-only, the Backspace alone would empty the lone zero, as
    // BackspaceEmptiesLoneZero shows.
    edit.setReadOnly(true);
    StartWith(edit, "0", AtEnd);
    TypeKeys(&edit, "\b5.");
    EXPECT_EQ(edit.text(), "0");
}

// --- TValueEdit: value, properties, pasted text ------------------------------------------

TEST(ValueEdit, NewBoxShowsZeroRightAligned)
{
    TValueEdit edit;
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.width(), 40);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
}

TEST(ValueEdit, ValueIgnoresThePoint)
{
    // Value reads the digits as one integer with the point removed, so 1.5 is 15 and 1.50 is 150,
    // while an empty box or a bare 0. gives 0.
    const std::pair<QString, std::uint32_t> cases[] = {
        {"1.5", 15},
        {"1.50", 150},
        {"", 0},
        {"0.", 0},
        {"4096", 4096},
        // More digits than 32 bits hold: the largest value, not a wrapped one.
        {"99999999999", 4294967295u}};
    TValueEdit edit;
    for (const auto &[text, value] : cases) {
        edit.setText(text);
        EXPECT_EQ(edit.Value(), value) << text.toStdString();
    }
}

TEST(ValueEdit, WritingValueShowsDigits)
{
    TValueEdit edit;
    edit.setText("1.5");
    edit.SetValue(4096);
    EXPECT_EQ(edit.text(), "4096");
}

TEST(ValueEdit, TextIsNormalizedOnceWithOneChange)
{
    TValueEdit edit;
    QSignalSpy changes(&edit, &TValueEdit::OnChange);
    // 007 is shown as 7, and the spy expects a single OnChange rather than one for the raw text
    // and another for the normalized one.
    edit.setText("007");
    EXPECT_EQ(edit.text(), "7");
    EXPECT_EQ(changes.count(), 1);
}

TEST(ValueEdit, MaxColumnTrimsAtOnce)
{
    TValueEdit edit;
    edit.setText("12345");
    // Trimming keeps the last three digits and leaves the caret at the end of the new text, index
    // 3.
    edit.SetMaxColumn(3);
    EXPECT_EQ(edit.text(), "345");
    EXPECT_EQ(edit.cursorPosition(), 3);
}

TEST(ValueEdit, ScaleShortensLongerFraction)
{
    struct Case
    {
        int before, after;
        QString text, expected;
    };
    // Each case sets a scale, then the text, then a new scale; a smaller scale shortens 1.2345 or
    // 1.234 to 1.23, while a larger scale or 0 leaves the text as it is.
    const Case cases[] = {{0, 2, "1.2345", "1.23"},
                          // A smaller limit shortens too, so the text never exceeds it.
                          {3, 2, "1.234", "1.23"},
                          {2, 3, "1.23", "1.23"},
                          {3, 0, "1.234", "1.234"}};
    for (const Case &c : cases) {
        TValueEdit edit;
        edit.SetScale(c.before);
        edit.setText(c.text);
        edit.SetScale(c.after);
        EXPECT_EQ(edit.text(), c.expected) << c.before << " -> " << c.after;
        EXPECT_EQ(edit.Scale(), c.after);
    }
}

TEST(ValueEdit, BaseRewritesWithScaleDigits)
{
    struct Case
    {
        int scale;
        QString text, expected;
    };
    // SetBase(1) pads the fraction with zeros up to the scale, so 7 under scale 2 becomes 7.00 and
    // an empty box 0.00; under scale 0 the point is dropped, turning 1.5 into 15.
    const Case cases[] = {{2, "1.5", "1.50"}, {2, "7", "7.00"}, {2, "", "0.00"},
                          {2, "0.5", "0.50"}, {0, "15", "15"},  {0, "1.5", "15"},
                          {3, "12", "12.000"}};
    for (const Case &c : cases) {
        TValueEdit edit;
        edit.SetScale(c.scale);
        edit.setText(c.text);
        edit.SetBase(1);
        EXPECT_EQ(edit.text(), c.expected) << c.scale << " " << c.text.toStdString();
    }
}

TEST(ValueEdit, BaseOfZeroOrLessIsIgnored)
{
    TValueEdit edit;
    edit.SetScale(2);
    edit.setText("7");
    // Zero and negative bases leave the text unpadded and Base() reporting 1.
    edit.SetBase(0);
    edit.SetBase(-3);
    EXPECT_EQ(edit.text(), "7");
    EXPECT_EQ(edit.Base(), 1);
}

TEST(ValueEdit, PastedTextMustBeANumber)
{
    const std::pair<QString, QString> cases[] = {
        {"12a", "34"}, {"1.2.3", "34"}, {"-5", "34"}, {"007", "34007"}, {".5", "34.5"}};
    for (const auto &[pasted, expected] : cases) {
        TValueEdit edit;
        edit.setText("34");
        QApplication::clipboard()->setText(pasted);
        edit.paste();
        EXPECT_EQ(edit.text(), expected) << pasted.toStdString();
    }
}

TEST(ValueEdit, PasteReplacingAllIsNormalized)
{
    TValueEdit edit;
    edit.setText("34");
    edit.selectAll();
    QApplication::clipboard()->setText("007");
    edit.paste();
    EXPECT_EQ(edit.text(), "7");
}

// --- TValueEditEx ---------------------------------------------------------------------------

struct ExKeysCase
{
    const char *name;
    bool timeEdit;
    // Digits after the point or colon; once that many are present, typing there overwrites instead
    // of inserting.
    int pointNum;
    QString start;
    int caret;
    QString keys;
    QString expected;
};

void PrintTo(const ExKeysCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueEditExKeys : public ::testing::TestWithParam<ExKeysCase>
{
};

TEST_P(ValueEditExKeys, TypedKeysGiveText)
{
    const ExKeysCase &c = GetParam();
    TValueEditEx edit;
    edit.SetTimeEdit(c.timeEdit);
    edit.SetPointNum(c.pointNum);
    StartWith(edit, c.start, c.caret);
    TypeKeys(&edit, c.keys);
    EXPECT_EQ(edit.text(), c.expected);
}

// With two digits in time mode, a caret after the colon of 2:05 makes each digit overwrite the
// next one, so 4 gives 2:45, 43 gives 2:43, and a third digit is refused at the end. Digits typed
// before the colon insert as minutes, and unlike TValueEdit, 0 followed by 5 stays 05.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEditExKeys,
    ::testing::Values(ExKeysCase{"FullSecondsOverwritten", true, 2, "2:05", 2, "4", "2:45"},
                      ExKeysCase{"OverwriteMovesOn", true, 2, "2:05", 2, "43", "2:43"},
                      ExKeysCase{"OverwriteStopsAtEnd", true, 2, "2:05", 2, "437", "2:43"},
                      ExKeysCase{"MinutesInsertBeforeColon", true, 2, "2:05", 0, "1", "12:05"},
                      ExKeysCase{"SecondColonRefused", true, 2, "2:05", 1, ":", "2:05"},
                      ExKeysCase{"PointRefusedInTimeMode", true, 2, "205", AtEnd, ".", "205"},
                      ExKeysCase{"ColonWhenNoneYet", true, 2, "2", AtEnd, ":3", "2:3"},
                      ExKeysCase{"BackspaceOnFullFraction", true, 2, "2:05", AtEnd, "\b", "2:0"},
                      ExKeysCase{"TypingOverSelection", true, 2, "2:05", AllSelected, "3", "3"},
                      ExKeysCase{"ShortFractionInserts", false, 2, "1.5", AtEnd, "7", "1.57"},
                      ExKeysCase{"FullFractionOverwritten", false, 2, "1.50", 2, "9", "1.90"},
                      ExKeysCase{"NoLoneZeroRule", false, 0, "0", AtEnd, "5", "05"},
                      ExKeysCase{"LettersRefused", false, 2, "12", AtEnd, "x:", "12"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ValueEditEx, ReadOnlyBoxIgnoresTyping)
{
    TValueEditEx edit;
    edit.SetTimeEdit(true);
    edit.setReadOnly(true);
    StartWith(edit, "2:05", 2);
    TypeKeys(&edit, "4\b");
    EXPECT_EQ(edit.text(), "2:05");
}

TEST(ValueEditEx, FormatValue)
{
    struct Case
    {
        bool timeEdit;
        int pointNum;
        std::uint32_t value;
        QString text;
    };
    // Time values are seconds shown as minutes:seconds, so 125 = 2*60 + 5 gives 2:05 and 3600
    // gives 60:00 with no hour field; otherwise the value is split by pointNum digits, so 1250
    // gives 12.50 and 5 gives 0.05. Each text must read back to the same value.
    const Case cases[] = {{true, 2, 125, "2:05"},   {true, 2, 59, "0:59"},
                          {true, 2, 3600, "60:00"}, {false, 2, 1250, "12.50"},
                          {false, 2, 5, "0.05"},    {false, 2, 12, "0.12"},
                          {false, 2, 100, "1.00"},  {false, 0, 125, "125"}};
    for (const Case &c : cases) {
        TValueEditEx edit;
        edit.SetTimeEdit(c.timeEdit);
        edit.SetPointNum(c.pointNum);
        edit.SetValue(c.value);
        EXPECT_EQ(edit.text(), c.text) << c.value;
        EXPECT_EQ(edit.Value(), c.value) << c.text.toStdString();
    }
}

TEST(ValueEditEx, ReadingValue)
{
    struct Case
    {
        bool timeEdit;
        QString text;
        std::uint32_t value;
    };
    // Text with no colon or point counts as whole units: 90 in time mode is 90 seconds, while 12
    // with two point digits is 12 * 100 = 1200; a trailing 1: or 1. counts the missing part as
    // zero.
    const Case cases[] = {{true, "1:30", 90}, {true, "90", 90},    {true, "1:", 60},
                          {true, "", 0},      {false, "12", 1200}, {false, "1.5", 150},
                          {false, "1.", 100}, {false, "", 0},      {false, "0.05", 5}};
    for (const Case &c : cases) {
        TValueEditEx edit;
        edit.SetTimeEdit(c.timeEdit);
        edit.SetPointNum(2);
        edit.setText(c.text);
        EXPECT_EQ(edit.Value(), c.value) << c.text.toStdString();
    }
}

TEST(ValueEditEx, SwitchingTimeEditKeepsValueAndSetsTwoDigits)
{
    TValueEditEx edit;
    edit.SetValue(125);
    // The stored number 125 is kept across the switch, so the decimal view shows it as 1.25 with
    // PointNum set to 2.
    edit.SetTimeEdit(true);
    EXPECT_EQ(edit.text(), "2:05");
    edit.SetTimeEdit(false);
    EXPECT_EQ(edit.text(), "1.25");
    EXPECT_EQ(edit.PointNum(), 2);
}

TEST(ValueEditEx, PointNumKeepsValue)
{
    TValueEditEx edit;
    edit.SetValue(1250);
    edit.SetPointNum(2);
    EXPECT_EQ(edit.text(), "12.50");
    EXPECT_EQ(edit.Value(), 1250u);
}

TEST(ValueEditEx, PastedTextMustBeANumberOfTheMode)
{
    TValueEditEx edit;
    edit.SetTimeEdit(true);
    edit.setText("2");
    // Each refused paste leaves 2 unchanged; a colon-and-seconds paste of :30 at the end completes
    // a time.
    for (const QString pasted : {"1.5", "a", "1:2:3"}) {
        QApplication::clipboard()->setText(pasted);
        edit.paste();
        EXPECT_EQ(edit.text(), "2") << pasted.toStdString();
    }
    QApplication::clipboard()->setText(":30");
    edit.paste();
    EXPECT_EQ(edit.text(), "2:30");
}

// --- TValueSpin -----------------------------------------------------------------------------

QToolButton *Arrow(TValueSpin &spin, const char *name)
{
    // The arrow buttons are found by the object names UpButton and DownButton, and the edit part
    // by its type.
    return spin.findChild<QToolButton *>(name);
}

TValueEditEx *EditPart(TValueSpin &spin)
{
    return spin.findChild<TValueEditEx *>();
}

// The wait box of the setup dialog.
void MakeWaitBox(TValueSpin &spin)
{
    spin.SetMin(0);
    spin.SetMax(10000);
    spin.SetIncrement(1);
    spin.SetValue(2000);
}

TEST(ValueSpin, NewSpinLayout)
{
    TValueSpin spin;
    // A new spin is 58 px wide and as tall as its edit's size hint; at 100x30 the 16 px buttons
    // sit at 100 - 16 = 84, and the edit ends two pixels before them, width 82.
    EXPECT_EQ(spin.width(), 58);
    EXPECT_EQ(spin.height(), EditPart(spin)->sizeHint().height());
    spin.resize(100, 30);
    spin.show();
    const QWidget *buttons = spin.findChild<TUpDown *>();
    EXPECT_EQ(buttons->geometry(), QRect(84, 0, 16, 30));
    EXPECT_EQ(EditPart(spin)->geometry(), QRect(0, 0, 82, 30));
}

TEST(ValueSpin, ArrowAtMaxStays)
{
    TValueSpin spin;
    MakeWaitBox(spin);
    // Up at the maximum stays at 10000; down steps by the increment of 1.
    spin.SetValue(10000);
    QTest::mouseClick(Arrow(spin, "UpButton"), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 10000u);
    QTest::mouseClick(Arrow(spin, "DownButton"), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 9999u);
}

TEST(ValueSpin, TypedNumberOutsideRangeIsAccepted)
{
    TValueSpin spin;
    MakeWaitBox(spin);
    EditPart(spin)->selectAll();
    TypeKeys(EditPart(spin), "20000");
    EXPECT_EQ(spin.Value(), 20000u);
    // Only the buttons keep the range.
    QTest::mouseClick(Arrow(spin, "UpButton"), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 10000u);
}

TEST(ValueSpin, ArrowsContinueFromTypedNumber)
{
    TValueSpin spin;
    MakeWaitBox(spin);
    spin.SetIncrement(5);
    EditPart(spin)->selectAll();
    TypeKeys(EditPart(spin), "500");
    // The arrows start from the typed 500, not the 2000 set before: up adds 5, and two downs give
    // 505 - 10 = 495.
    QTest::mouseClick(Arrow(spin, "UpButton"), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 505u);
    QTest::mouseClick(Arrow(spin, "DownButton"), Qt::LeftButton);
    QTest::mouseClick(Arrow(spin, "DownButton"), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 495u);
}

TEST(ValueSpin, UpDownKeysStepByOneFromShownNumber)
{
    struct Case
    {
        QString typed;
        Qt::Key key;
        std::uint32_t expected;
    };
    // The arrow keys step by 1 even though Increment is 10, unlike the buttons.
    const Case cases[] = {{"500", Qt::Key_Up, 501},
                          {"500", Qt::Key_Down, 499},
                          {"10000", Qt::Key_Up, 10001}, // not held within Max
                          {"0", Qt::Key_Down, 0}};      // no wrap to the largest number
    for (const Case &c : cases) {
        TValueSpin spin;
        MakeWaitBox(spin);
        spin.SetIncrement(10);
        EditPart(spin)->selectAll();
        TypeKeys(EditPart(spin), c.typed);
        QTest::keyClick(EditPart(spin), c.key);
        EXPECT_EQ(spin.Value(), c.expected) << c.typed.toStdString();
    }
}

TEST(ValueSpin, OnChangeCounts)
{
    TValueSpin spin;
    QSignalSpy changes(&spin, &TValueSpin::OnChange);
    spin.SetValue(7);
    EXPECT_EQ(changes.count(), 2); // the edit part's change and the spin box's own
    spin.SetValue(7);
    EXPECT_EQ(changes.count(), 2);
    // A typed key is expected to raise one OnChange, unlike SetValue's two.
    TypeKeys(EditPart(spin), "1");
    EXPECT_EQ(changes.count(), 3);
}

TEST(ValueSpin, BoundsBringShownNumberIn)
{
    TValueSpin spin;
    MakeWaitBox(spin);
    spin.SetMax(1000);
    EXPECT_EQ(spin.Value(), 1000u);
    // Raising Min above the current value pulls it up to 1500, even though Max is now 1000.
    spin.SetMin(1500);
    EXPECT_EQ(spin.Value(), 1500u);
    // The button part is 16-bit: larger bounds are held at its top.
    spin.SetMax(40000);
    EXPECT_EQ(spin.Max(), 32767u);
}

TEST(ValueSpin, TimeEditAndPointReachEditPart)
{
    TValueSpin spin;
    spin.SetValue(125);
    spin.SetTimeEdit(true);
    EXPECT_EQ(EditPart(spin)->text(), "2:05");
    // SetPoint(0) does not outlast turning time mode off: the edit goes back to two digits and
    // shows 125 as 1.25.
    spin.SetPoint(0);
    spin.SetTimeEdit(false);
    EXPECT_EQ(EditPart(spin)->text(), "1.25");
    EXPECT_EQ(spin.Point(), 2);
}

TEST(ValueSpin, FocusGoesToEditPart)
{
    QWidget window;
    auto *before = new QPushButton("before", &window);
    auto *spin = new TValueSpin(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(spin);
    QWidget::setTabOrder(before, spin);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // Tab from the button before must land on the edit part, not on the spin box itself.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(EditPart(*spin)->hasFocus());
}

} // namespace
