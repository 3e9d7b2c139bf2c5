/*
 * Implements the number boxes declared in SpinBtns.h. Typed characters are filtered in each edit's
 * keyPressEvent before QLineEdit sees them, while pasted or dropped text is checked by
 * TNumberValidator instead. TValueEdit then tidies every new text in TextChanged, using
 * m_adjusting to ignore its own rewrites. TValueSpin joins a TValueEditEx and a TUpDown. Before
 * each button step it loads the shown number into the button position (BeforeStep), and afterwards
 * it writes the moved position back into the edit (Stepped).
 */
#include "SpinBtns.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t MaxValue = std::numeric_limits<std::uint32_t>::max();
constexpr int UpDownWidth = 16;
constexpr int UpDownGap = 2;
constexpr int NewEditWidth = 40;

// Clamps to the 32-bit maximum; for example the time value minutes * 60 + seconds can exceed it
// when the minutes part alone is already near that maximum.
std::uint32_t Saturated(std::uint64_t value)
{
    return value > MaxValue ? MaxValue : std::uint32_t(value);
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// The digits of the text, in order, as one number (held at the largest value); other
// characters are skipped.
std::uint32_t DigitsValue(QStringView text)
{
    // Holding the value at MaxValue after every digit keeps value * 10 + 9 within 64 bits, so any
    // length of text is read without overflow; "1.5" reads 15.
    std::uint64_t value = 0;
    for (QChar ch : text)
        if (IsDigit(ch))
            value = std::min<std::uint64_t>(value * 10 + (ch.unicode() - u'0'), MaxValue);
    return std::uint32_t(value);
}

// Clamps to -32768..32767, the range TUpDown keeps all its numbers in.
int Clamp16(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                        std::numeric_limits<std::int16_t>::max()));
}

// The character a key press types into a box: Backspace, or a printable character without
// Ctrl, Alt or Meta. Other keys (arrows, Delete, Enter, Esc, shortcuts such as Ctrl+V) are not
// typing and keep their usual handling.
std::optional<QChar> TypedChar(const QKeyEvent *event)
{
    // Backspace is reported as '\b' so that callers treat it as typing and can decide on it.
    if (event->key() == Qt::Key_Backspace)
        return QChar(u'\b');
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const QString text = event->text();
    // Empty text (a modifier key alone) and control characters, including DEL (127), are not
    // typing.
    if (text.isEmpty() || text[0].unicode() < 32 || text[0].unicode() == 127)
        return std::nullopt;
    return text[0];
}

// Where typed text goes in: the start of a selection, otherwise the caret.
int InsertPosition(const QLineEdit &edit)
{
    return edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
}

// Refuses edits (pasted or dropped text) that would leave anything but digits and at most one
// separator in the box; the box then keeps its previous text.
class TNumberValidator : public QValidator
{
  public:
    TNumberValidator(std::function<QChar()> separator, QObject *parent)
        : QValidator(parent), m_separator(std::move(separator))
    {
    }

    // An empty input passes, since it has no characters and no separator; a second separator or
    // any other character makes the whole edit fail.
    State validate(QString &input, int &) const override
    {
        // The separator is asked for on each validation, so a TValueEditEx switching to time mode
        // is checked with ':' without a new validator.
        const QChar separator = m_separator();
        int separators = 0;
        for (QChar ch : input) {
            if (ch == separator)
                ++separators;
            else if (!IsDigit(ch))
                return Invalid;
        }
        return separators <= 1 ? Acceptable : Invalid;
    }

  private:
    std::function<QChar()> m_separator;
};

} // namespace

// --- TValueEdit -----------------------------------------------------------------------------

TValueEdit::TValueEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TNumberValidator([] { return QChar(u'.'); }, this));
    // 40 pixels wide; the initial "0" is set before the connect below, so it raises no OnChange.
    resize(NewEditWidth, sizeHint().height());
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TValueEdit::TextChanged);
}

QString TValueEdit::NormalizeText(QString text)
{
    // Stops at one character so that a lone "0" stays; "0." goes to "." here and gets its zero
    // back below.
    while (text.size() >= 2 && text.startsWith(u'0'))
        text.remove(0, 1);
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    return text;
}

std::uint32_t TValueEdit::Value() const
{
    return DigitsValue(text());
}

void TValueEdit::SetValue(std::uint32_t value)
{
    setText(QString::number(value));
}

void TValueEdit::SetMaxColumn(int maxColumn)
{
    // An unchanged limit leaves the text alone; a new one trims at once, keeping the end: limit 3
    // turns "10005" into "005", then "5".
    if (maxColumn == m_maxColumn)
        return;
    m_maxColumn = maxColumn;
    QString trimmed = text();
    if (TrimToMaxColumn(trimmed))
        setText(trimmed); // the caret goes to the end
}

void TValueEdit::SetScale(int scale)
{
    // A smaller limit shortens a longer fraction at once, so the text never holds more
    // digits after the point than Scale allows.
    const int point = text().indexOf(u'.');
    // With scale 2, "3.14159" has its point at 1 and is cut to 1 + 1 + 2 = 4 characters, "3.14";
    // scale 0 or less, or no point, leaves the text.
    if (scale > 0 && point >= 0) {
        QString shortened = text();
        shortened.truncate(std::min<qsizetype>(shortened.size(), point + 1 + scale));
        setText(shortened);
    }
    m_scale = scale;
}

void TValueEdit::SetBase(int base)
{
    if (base <= 0)
        return;
    m_base = base;
    // Example with scale 2 and text "0.5": digits "05" gain one zero to "050", lose leading zeros
    // to "50", have too few digits so become "050", and get the point back: "0.50". An empty text
    // becomes "0.00".
    const int scale = std::max(m_scale, 0);
    QString digits = text().isEmpty() ? QStringLiteral("0") : text();
    const int point = digits.indexOf(u'.');
    const int following = point < 0 ? 0 : int(digits.size()) - point - 1;
    if (point >= 0)
        digits.remove(point, 1);
    if (following < scale)
        digits.append(QString(scale - following, u'0'));
    // As an integer: no leading zeros, then enough of them for a digit before the point.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() <= scale)
        digits.prepend(QString(scale + 1 - digits.size(), u'0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    setText(digits);
}

bool TValueEdit::TrimToMaxColumn(QString &text) const
{
    // Returns false and leaves text untouched when there is no limit or it already fits.
    if (m_maxColumn <= 0 || text.size() <= m_maxColumn)
        return false;
    text = NormalizeText(text.right(m_maxColumn));
    return true;
}

void TValueEdit::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QChar> typed = TypedChar(event);
    // Non-typing keys, and every key in a read-only box, keep QLineEdit's own handling.
    if (!typed || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar ch = *typed;
    const QString current = text();
    const int point = current.indexOf(u'.') + 1; // counted from 1, 0 when there is none
    // The fraction is full when the insert point is after the point and it already holds Scale
    // digits: "1.25" with Scale 2 has point 2 and 4 - 2 = 2 digits after it.
    const bool fractionFull = point > 0 && InsertPosition(*this) >= point && m_scale > 0 &&
                              current.size() - point >= m_scale;
    const bool refused = (point > 0 && ch == u'.') || (fractionFull && ch != u'\b') ||
                         !(ch == u'\b' || ch == u'.' || IsDigit(ch));
    if (refused) {
        // A refused key is accepted so it neither types nor reaches the parent.
        event->accept();
        return;
    }
    // Drops what the typed character would make redundant: a digit replaces a lone "0",
    // Backspace on a lone "0" empties the box.
    QString prepared = NormalizeText(current + ch);
    prepared.chop(1);
    if (prepared != current)
        setText(prepared);
    QLineEdit::keyPressEvent(event);
}

void TValueEdit::TextChanged()
{
    // The setText below re-enters this slot through textChanged; the guard makes that inner call
    // return, so OnChange is raised once per outer change.
    if (m_adjusting)
        return;
    const QString current = text();
    QString adjusted = NormalizeText(current);
    // The caret moves by the change in length: "007" with the caret at 3 becomes "7" with the
    // caret at 1.
    int caret = std::clamp(cursorPosition() + int(adjusted.size() - current.size()), 0,
                           int(adjusted.size()));
    if (TrimToMaxColumn(adjusted))
        caret = int(adjusted.size());
    if (adjusted != current) {
        m_adjusting = true;
        setText(adjusted);
        setCursorPosition(caret);
        m_adjusting = false;
    }
    emit OnChange();
}

// --- TValueEditEx ---------------------------------------------------------------------------

TValueEditEx::TValueEditEx(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Input-method composition does not arrive as key presses, so disabling it keeps all typing
    // under keyPressEvent's filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(new TNumberValidator([this] { return Separator(); }, this));
    resize(NewEditWidth, sizeHint().height());
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TValueEditEx::OnChange);
}

QChar TValueEditEx::Separator() const
{
    return m_timeEdit ? u':' : u'.';
}

std::uint32_t TValueEditEx::Value() const
{
    const QString current = text();
    const int separator = current.indexOf(Separator());
    if (m_timeEdit) {
        // In time mode, text without ':' is all seconds: "90" reads 90.
        if (separator < 0)
            return DigitsValue(current);
        const std::uint64_t minutes = DigitsValue(QStringView(current).left(separator));
        const std::uint64_t seconds = DigitsValue(QStringView(current).mid(separator + 1));
        // "2:05" reads 2 * 60 + 5 = 125.
        return Saturated(minutes * 60 + seconds);
    }
    if (current.isEmpty())
        return 0;
    QString digits = current;
    int following = 0;
    if (separator >= 0) {
        following = int(current.size()) - separator - 1;
        digits.remove(separator, 1);
    }
    // A shorter fraction is padded to PointNum digits: "12.5" with PointNum 2 becomes "125", then
    // "1250".
    if (following < m_pointNum)
        digits.append(QString(m_pointNum - following, u'0'));
    return DigitsValue(digits);
}

void TValueEditEx::SetValue(std::uint32_t value)
{
    setText(FormatValue(value));
}

QString TValueEditEx::FormatValue(std::uint32_t value) const
{
    if (m_timeEdit)
        return QStringLiteral("%1:%2").arg(value / 60).arg(value % 60, 2, 10, QChar(u'0'));
    QString digits = QString::number(value);
    if (m_pointNum <= 0)
        return digits;
    // With PointNum 2, 1250 gives "12.50", and a number of no more than two digits is padded
    // below: 5 gives "0.05".
    if (digits.size() > m_pointNum)
        return digits.insert(digits.size() - m_pointNum, u'.');
    return QStringLiteral("0.") + digits.rightJustified(m_pointNum, u'0');
}

void TValueEditEx::SetPointNum(int pointNum)
{
    if (pointNum == m_pointNum)
        return;
    // The value is read under the old PointNum before the change, so 1250 shown as "12.50" becomes
    // "125.0" with PointNum 1.
    const std::uint32_t value = Value();
    m_pointNum = pointNum;
    SetValue(value);
}

void TValueEditEx::SetTimeEdit(bool timeEdit)
{
    if (timeEdit == m_timeEdit)
        return;
    const std::uint32_t value = Value();
    m_timeEdit = timeEdit;
    // PointNum is reset to 2 on every switch, in either direction, before the kept value is
    // reformatted.
    m_pointNum = 2;
    SetValue(value);
}

void TValueEditEx::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QChar> typed = TypedChar(event);
    if (!typed || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar ch = *typed;
    const QString current = text();
    const int separator = current.indexOf(Separator()) + 1; // counted from 1, 0 when absent
    // A separator may be typed only when the text has none.
    const bool allowed = ch == u'\b' || IsDigit(ch) || (ch == Separator() && separator == 0);
    if (!allowed) {
        event->accept();
        return;
    }
    const int caret = InsertPosition(*this);
    const bool fractionFull =
        separator > 0 && caret >= separator && current.size() - separator >= m_pointNum;
    if (!fractionFull || ch == u'\b') {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A full fraction is typed over: the digit replaces the one after the caret.
    if (caret < current.size()) {
        setSelection(caret, 1);
        insert(QString(ch));
    }
    event->accept();
}

// --- TUpDown --------------------------------------------------------------------------------

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("UpButton"));
    m_down->setObjectName(QStringLiteral("DownButton"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_up, m_down}) {
        // The buttons never take focus, so a click leaves keyboard focus in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        // Holding a button repeats clicked, each one a Step.
        button->setAutoRepeat(true);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetMin(std::int64_t min)
{
    m_min = Clamp16(min);
}

void TUpDown::SetMax(std::int64_t max)
{
    m_max = Clamp16(max);
}

void TUpDown::SetPosition(std::int64_t position)
{
    m_position = Clamp16(position);
}

void TUpDown::Step(int direction)
{
    // BeforeStep comes first, so a listener can reset m_position to where the step should start.
    emit BeforeStep();
    // The step is computed in 64 bits so a large Increment cannot overflow int. The result is
    // clamped between the smaller and larger bound, so bounds set the wrong way round still hold.
    const std::int64_t moved = std::int64_t(m_position) + std::int64_t(direction) * m_increment;
    m_position =
        int(std::clamp<std::int64_t>(moved, std::min(m_min, m_max), std::max(m_min, m_max)));
    emit Stepped();
}

void TUpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The down button takes the odd pixel: height 21 gives up 10, down 11.
    const int upHeight = height() / 2;
    m_up->setGeometry(0, 0, width(), upHeight);
    m_down->setGeometry(0, upHeight, width(), height() - upHeight);
}

// --- TValueSpin -----------------------------------------------------------------------------

TValueSpin::TValueSpin(QWidget *parent)
    : QWidget(parent), m_edit(new TValueEditEx(this)), m_upDown(new TUpDown(this))
{
    m_edit->setObjectName(QStringLiteral("EditPart"));
    m_upDown->setObjectName(QStringLiteral("ButtonPart"));
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the control goes to its edit part.
    setFocusProxy(m_edit);
    connect(m_edit, &TValueEditEx::OnChange, this, &TValueSpin::OnChange);
    // A click continues from the number shown, typed or not.
    connect(m_upDown, &TUpDown::BeforeStep, this,
            [this] { m_upDown->SetPosition(m_edit->Value()); });
    // A position below 0 (possible with a negative Min) is shown as 0.
    connect(m_upDown, &TUpDown::Stepped, this,
            [this] { SetValue(std::uint32_t(std::max(m_upDown->Position(), 0))); });
    // Starts 40 + 2 + 16 = 58 pixels wide.
    resize(sizeHint());
}

std::uint32_t TValueSpin::Value() const
{
    return m_edit->Value();
}

void TValueSpin::SetValue(std::uint32_t value)
{
    // An unchanged value returns at once, with no OnChange.
    if (value == Value())
        return;
    m_edit->SetValue(value);
    // The position is read back from the edit and clamped to 16 bits, so a value above 32767
    // leaves the buttons at 32767.
    m_upDown->SetPosition(m_edit->Value());
    emit OnChange();
}

std::uint32_t TValueSpin::Min() const
{
    return std::uint32_t(m_upDown->Min());
}

void TValueSpin::SetMin(std::uint32_t min)
{
    m_upDown->SetMin(min);
    // The edit's own SetValue is used, so OnChange is raised once here, by the edit part.
    if (Value() < Min())
        m_edit->SetValue(Min());
}

std::uint32_t TValueSpin::Max() const
{
    return std::uint32_t(m_upDown->Max());
}

void TValueSpin::SetMax(std::uint32_t max)
{
    m_upDown->SetMax(max);
    if (Value() > Max())
        m_edit->SetValue(Max());
}

int TValueSpin::Increment() const
{
    return m_upDown->Increment();
}

void TValueSpin::SetIncrement(int increment)
{
    m_upDown->SetIncrement(increment);
}

bool TValueSpin::TimeEdit() const
{
    return m_edit->TimeEdit();
}

void TValueSpin::SetTimeEdit(bool timeEdit)
{
    m_edit->SetTimeEdit(timeEdit);
}

int TValueSpin::Point() const
{
    return m_edit->PointNum();
}

void TValueSpin::SetPoint(int point)
{
    m_edit->SetPointNum(point);
}

QColor TValueSpin::EditColor() const
{
    return m_edit->palette().color(QPalette::Base);
}

void TValueSpin::SetEditColor(const QColor &color)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, color);
    m_edit->setPalette(palette);
}

QSize TValueSpin::sizeHint() const
{
    return {NewEditWidth + UpDownGap + UpDownWidth, m_edit->sizeHint().height()};
}

void TValueSpin::keyPressEvent(QKeyEvent *event)
{
    // One step from the number shown, whatever Increment, Min and Max are; never below 0.
    const std::uint32_t value = Value();
    // At 0 or at the largest value the arrow keys are swallowed and not passed to the parent.
    if (event->key() == Qt::Key_Up && value < MaxValue)
        SetValue(value + 1);
    else if (event->key() == Qt::Key_Down && value > 0)
        SetValue(value - 1);
    else if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        QWidget::keyPressEvent(event);
}

void TValueSpin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_upDown->setGeometry(width() - UpDownWidth, 0, UpDownWidth, height());
    // The edit fills the width left of the buttons and the 2-pixel gap, never below 0.
    m_edit->setGeometry(0, 0, std::max(width() - UpDownWidth - UpDownGap, 0), height());
}
