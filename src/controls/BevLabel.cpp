/*
 * Paints a QLabel subclass entirely by hand: paintEvent shrinks an Area inward through an outer
 * bevel, a plain border and an inner bevel, fills what is left, then hands a text box to
 * PaintSingleLine or PaintFormatted. The text box is measured along the text's own direction, so
 * for a quarter turn its width and height are swapped and PaintSingleLine maps its corner back
 * onto the frame. Some setters return early when the value is unchanged; the others always
 * schedule a repaint.
 */
#include "BevLabel.h"

#include <QPainter>

namespace {

// A rectangle whose right and bottom edges lie just outside it, as frame arithmetic wants.
struct Area
{
    int left, top, right, bottom;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToRect() const { return {left, top, Width(), Height()}; }
    void Shrink(int by)
    {
        left += by;
        top += by;
        right -= by;
        bottom -= by;
    }
};

// Top and left edges in one colour, bottom and right in the other (the corners at the top
// right and bottom left belong to the second), `width` rings deep; shrinks the box.
void DrawFrame(QPainter &painter, Area &box, const QColor &topLeft, const QColor &bottomRight,
               int width)
{
    // Each ring draws the top and left edges one pixel short, so the top-right and bottom-left
    // corner pixels come from bottomRight, then shrinks by one: with width 1 a box 0,0,10,10 ends
    // as 1,1,9,9.
    for (int ring = 0; ring < width; ++ring) {
        painter.fillRect(QRect(box.left, box.top, box.Width() - 1, 1), topLeft);
        painter.fillRect(QRect(box.left, box.top, 1, box.Height() - 1), topLeft);
        painter.fillRect(QRect(box.right - 1, box.top, 1, box.Height()), bottomRight);
        painter.fillRect(QRect(box.left, box.bottom - 1, box.Width(), 1), bottomRight);
        box.Shrink(1);
    }
}

// Degrees counter-clockwise on screen; the caller turns the painter by the negative because Qt's
// positive rotation is clockwise with y pointing down.
int RotationDegrees(TTextRotate rotate)
{
    switch (rotate) {
    case trReverse:
        return 180;
    case trLeft:
        return 90;
    case trRight:
        return 270;
    case trNone:
        break;
    }
    return 0;
}

// One line from a start point set by the rotation, clipped to the inside of the frame.
void PaintSingleLine(QPainter &painter, const TBevelLabel &label, const Area &inside, Area text)
{
    // Face and size alone: the label's weight and style do not carry over.
    QFont font(label.font().family());
    // pixelSize() is -1 for a font sized in points, so only a positive value is copied; otherwise
    // the point size is.
    if (label.font().pixelSize() > 0)
        font.setPixelSize(label.font().pixelSize());
    else
        font.setPointSizeF(label.font().pointSizeF());
    const QFontMetrics metrics(font);
    const QString caption = label.text();
    const int textWidth = metrics.horizontalAdvance(caption);
    const int textHeight = metrics.height();
    const Qt::Alignment alignment = label.alignment();
    // Alignment moves the box's corner in the text's own coordinates: a 20-pixel-high box with
    // 14-pixel text under AlignVCenter gives top += 3.
    if (alignment & Qt::AlignVCenter)
        text.top += (text.Height() - textHeight) / 2;
    else if (alignment & Qt::AlignBottom)
        text.top = text.bottom - textHeight;
    if (alignment & Qt::AlignRight)
        text.left = text.right - textWidth;
    else if (alignment & Qt::AlignHCenter)
        text.left += (text.Width() - textWidth) / 2;

    QPoint start;
    // Maps that corner onto the frame's inside: for trLeft the text reads upwards, so its top
    // offset becomes x from the left and its left offset the distance up from the bottom.
    switch (label.TextRotate()) {
    case trNone:
        start = {inside.left + text.left, inside.top + text.top};
        break;
    case trReverse:
        start = {inside.right - text.left, inside.bottom - text.top};
        break;
    case trLeft:
        start = {inside.left + text.top, inside.bottom - text.left};
        break;
    case trRight:
        start = {inside.right - text.top, inside.top + text.left};
        break;
    }
    painter.save();
    painter.setClipRect(inside.ToRect());
    painter.translate(start);
    painter.rotate(-RotationDegrees(label.TextRotate())); // counter-clockwise on screen
    painter.setFont(font);
    // Drawing at the ascent puts the top of the glyphs, not the baseline, at the start point.
    painter.drawText(0, metrics.ascent(), caption);
    painter.restore();
}

// Formatted text placed in the text box by the label's alignment; the box stays in client
// coordinates and the text is not clipped.
void PaintFormatted(QPainter &painter, const TBevelLabel &label, Area text)
{
    const Qt::Alignment alignment = label.alignment();
    int flags = Qt::TextExpandTabs | (label.wordWrap() ? Qt::TextWordWrap : 0);
    if (alignment & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (alignment & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    const QString caption = label.text();
    // The width is clamped to 0 so a text border wider than the label gives no negative rectangle;
    // word wrap breaks lines at it.
    const QRect measured =
        label.fontMetrics().boundingRect(QRect(0, 0, std::max(text.Width(), 0), 0), flags, caption);
    const int textWidth = measured.width() + 1;
    const int textHeight = measured.height() + 1;
    // Centring keeps the midpoint: with top 0, bottom 30 and a text height of 11 the box becomes 9
    // to 20.
    if (alignment & Qt::AlignVCenter) {
        const int top = text.top;
        text.top = (top + text.bottom - textHeight) / 2;
        text.bottom = (top + text.bottom + textHeight) / 2;
    } else if (alignment & Qt::AlignBottom) {
        text.top = text.bottom - textHeight;
    }
    if (alignment & Qt::AlignRight) {
        text.left = text.right - textWidth;
    } else if (alignment & Qt::AlignHCenter) {
        const int left = text.left;
        text.left = (left + text.right - textWidth) / 2;
        text.right = (left + text.right + textWidth) / 2;
    }
    painter.setFont(label.font());
    // AlignTop because the box is already placed vertically; TextDontClip lets text larger than
    // the box spill over it.
    painter.drawText(text.ToRect(), flags | Qt::AlignTop | Qt::TextDontClip, caption);
}

} // namespace

TBevelLabel::TBevelLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TBevelLabel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    update();
}

void TBevelLabel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    update();
}

void TBevelLabel::SetBevelWidth(int width)
{
    m_bevelWidth = width;
    update();
}

void TBevelLabel::SetBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void TBevelLabel::SetDown(bool down)
{
    if (down == m_down)
        return;
    m_down = down;
    // Pressing lowers the inner bevel and releasing raises it; either way the outer bevel is
    // removed and does not come back.
    SetBevelInner(down ? bvLowered : bvRaised);
    SetBevelOuter(bvNone);
}

void TBevelLabel::SetTextBorder(int border)
{
    if (border == m_textBorder)
        return;
    m_textBorder = border;
    update();
}

void TBevelLabel::SetLineBorder(int border)
{
    if (border == m_lineBorder)
        return;
    m_lineBorder = border;
    update();
}

void TBevelLabel::SetTextOffset(int offset)
{
    if (offset == m_textOffset)
        return;
    m_textOffset = offset;
    update();
}

void TBevelLabel::SetTextRotate(TTextRotate rotate)
{
    if (rotate == m_textRotate)
        return;
    m_textRotate = rotate;
    update();
}

void TBevelLabel::SetSingleLine(bool singleLine)
{
    if (singleLine == m_singleLine)
        return;
    m_singleLine = singleLine;
    update();
}

QColor TBevelLabel::Color() const
{
    return m_color.value_or(palette().color(QPalette::Window));
}

void TBevelLabel::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TBevelLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An invalid colour, whether set or from the palette, falls back to Base.
    const QColor fill = Color().isValid() ? Color() : palette().color(QPalette::Base);
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    Area inside{0, 0, width(), height()};
    // bvSpace draws like bvRaised: only bvLowered swaps the two colours.
    auto drawBevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const bool lowered = cut == bvLowered;
        DrawFrame(painter, inside, lowered ? shadow : highlight, lowered ? highlight : shadow,
                  m_bevelWidth);
    };
    // Order matters, as each call shrinks inside: with bevel width 1, border 2 and both bevels,
    // the fill starts 4 pixels in from every edge.
    drawBevel(m_bevelOuter);
    DrawFrame(painter, inside, fill, fill, m_borderWidth);
    drawBevel(m_bevelInner);
    painter.fillRect(inside.ToRect(), fill);

    // A quarter turn applies only to single-line text; the box then takes the inside's height as
    // its width.
    const bool turned = m_singleLine && (m_textRotate == trLeft || m_textRotate == trRight);
    Area textBox{0, 0, turned ? inside.Height() : inside.Width(),
                 turned ? inside.Width() : inside.Height()};
    textBox.Shrink(m_textBorder);
    textBox.left += m_textOffset;
    painter.setPen(palette().color(QPalette::WindowText));
    if (m_singleLine)
        PaintSingleLine(painter, *this, inside, textBox);
    else
        PaintFormatted(painter, *this, textBox);
}
