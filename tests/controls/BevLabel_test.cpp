/*
 * Tests TBevelLabel by grabbing the widget into an RGB32 image and reading pixels whose palette
 * colours are all distinct, so each pixel shows which role painted it. Frame and ExpectFrame
 * sample edge midpoints and corners to tell which way a bevel faces. InkBounds boxes the red text,
 * and the text tests compare that box against a plain unrotated label's box, deriving each
 * expected position from it.
 */
#include "controls/BevLabel.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Light, Dark, Window and Base get these four values, and no two are alike.
const QRgb Highlight = qRgb(255, 255, 255);
const QRgb Shadow = qRgb(128, 128, 128);
const QRgb Face = qRgb(200, 200, 200);
const QRgb WindowColor = qRgb(0, 0, 255);

// A label with colours that tell frame, background and text apart: the text is red.
struct PaintedLabel
{
    TBevelLabel label;

    // The caption defaults to empty, so only the frame and the fill are drawn.
    PaintedLabel(int width, int height, const QString &caption = {})
    {
        QPalette palette = label.palette();
        palette.setColor(QPalette::Light, Highlight);
        palette.setColor(QPalette::Dark, Shadow);
        palette.setColor(QPalette::Window, Face);
        palette.setColor(QPalette::Base, WindowColor);
        palette.setColor(QPalette::WindowText, Qt::red);
        label.setPalette(palette);
        QFont font = label.font();
        // A pixel size keeps the text extent the same on any screen resolution.
        font.setPixelSize(12);
        label.setFont(font);
        label.resize(width, height);
        label.setText(caption);
    }

    // The RGB32 format lets pixel() compare directly with qRgb values.
    QImage Image() { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Pixels where the red text ink shows.
QRect InkBounds(const QImage &image)
{
    // The box starts empty and grows by union, and it stays empty when no red ink is found.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Grey has equal channels and never passes, so only clearly red pixels count.
            if (qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

struct FramePixels
{
    QRgb topLeft, top, left, topRight, bottomLeft, bottom, right, inside;
};

// Samples the edge midpoints, three corners and (1,1), the first pixel inside a one-pixel frame.
FramePixels Frame(const QImage &image)
{
    const int w = image.width(), h = image.height();
    return {image.pixel(0, 0),         image.pixel(w / 2, 0), image.pixel(0, h / 2),
            image.pixel(w - 1, 0),     image.pixel(0, h - 1), image.pixel(w / 2, h - 1),
            image.pixel(w - 1, h / 2), image.pixel(1, 1)};
}

void ExpectFrame(const QImage &image, QRgb topLeftColour, QRgb bottomRightColour, QRgb fill)
{
    const FramePixels frame = Frame(image);
    EXPECT_EQ(frame.topLeft, topLeftColour);
    EXPECT_EQ(frame.top, topLeftColour);
    EXPECT_EQ(frame.left, topLeftColour);
    // The corners at the top right and the bottom left belong to the bottom and right edges.
    EXPECT_EQ(frame.topRight, bottomRightColour);
    EXPECT_EQ(frame.bottomLeft, bottomRightColour);
    EXPECT_EQ(frame.bottom, bottomRightColour);
    EXPECT_EQ(frame.right, bottomRightColour);
    EXPECT_EQ(frame.inside, fill);
}

// A lowered bevel has shadow on the top and left edges and highlight on the bottom and right
// edges.
TEST(BevelLabel, NewLabelHasLoweredOnePixelInnerBevel)
{
    PaintedLabel painted(40, 20);
    EXPECT_EQ(painted.label.BevelInner(), bvLowered);
    EXPECT_EQ(painted.label.BevelOuter(), bvNone);
    ExpectFrame(painted.Image(), Shadow, Highlight, Face);
}

// SetDown(true) on an already lowered label changes nothing, and SetDown(false) raises it, which
// swaps the edge colours.
TEST(BevelLabel, DownTogglesOnlyOnChange)
{
    PaintedLabel painted(40, 20);
    painted.label.SetDown(true); // already lowered: nothing visible changes
    ExpectFrame(painted.Image(), Shadow, Highlight, Face);
    painted.label.SetDown(false);
    ExpectFrame(painted.Image(), Highlight, Shadow, Face);
    painted.label.SetDown(false);
    EXPECT_EQ(painted.label.BevelInner(), bvRaised);
    painted.label.SetDown(true);
    ExpectFrame(painted.Image(), Shadow, Highlight, Face);
}

// Traced from the left at row 10: x 0-1 is the outer raised bevel, 2-3 the border, 4-5 the inner
// lowered bevel, and 6 the client area. Mirrored on the right, x 34 lies in the inner bevel's
// highlight side.
TEST(BevelLabel, FramesNestOuterBorderInner)
{
    PaintedLabel painted(40, 20);
    painted.label.SetBevelOuter(bvRaised);
    painted.label.SetBorderWidth(2);
    painted.label.SetBevelWidth(2);
    const QImage image = painted.Image();
    EXPECT_EQ(image.pixel(1, 10), Highlight); // outer raised bevel, 2 deep
    EXPECT_EQ(image.pixel(2, 10), Face);      // border, 2 deep
    EXPECT_EQ(image.pixel(3, 10), Face);
    EXPECT_EQ(image.pixel(4, 10), Shadow); // inner lowered bevel, 2 deep
    EXPECT_EQ(image.pixel(5, 10), Shadow);
    EXPECT_EQ(image.pixel(34, 10), Highlight);
    EXPECT_EQ(image.pixel(6, 10), Face);
}

// An invalid QColor fills with Base, while a valid one fills with itself.
TEST(BevelLabel, ColourMinusOneFillsWithWindowColour)
{
    PaintedLabel painted(40, 20);
    painted.label.SetColor(QColor());
    EXPECT_EQ(painted.Image().pixel(10, 10), WindowColor);
    painted.label.SetColor(QColor(Qt::green));
    EXPECT_EQ(painted.Image().pixel(10, 10), qRgb(0, 255, 0));
}

TEST(BevelLabel, TextBorderAndOffsetMoveTextFromClientEdge)
{
    PaintedLabel plain(200, 40, "Folder");
    // With no inner bevel, no frame is drawn, so this box is the reference.
    plain.label.SetBevelInner(bvNone);
    const QRect base = InkBounds(plain.Image());
    ASSERT_FALSE(base.isEmpty());

    // The outer frame does not move formatted text: only the margins do.
    PaintedLabel framed(200, 40, "Folder");
    framed.label.SetBevelInner(bvNone);
    framed.label.SetBevelOuter(bvLowered);
    framed.label.SetTextBorder(4);
    const QImage image = framed.Image();
    ExpectFrame(image, Shadow, Highlight, Face);
    // A text border of 4 shifts the ink 4 pixels right and 4 pixels down.
    EXPECT_EQ(InkBounds(image), base.translated(4, 4));

    // The offset adds to x only: 4 + 6 = 10, while y stays 4.
    framed.label.SetTextOffset(6);
    EXPECT_EQ(InkBounds(framed.Image()), base.translated(10, 4));
}

TEST(BevelLabel, AlignmentPlacesFormattedText)
{
    PaintedLabel left(200, 40, "Folder");
    const QRect leftInk = InkBounds(left.Image());
    PaintedLabel right(200, 40, "Folder");
    right.label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
    const QRect rightInk = InkBounds(right.Image());
    EXPECT_EQ(rightInk.size(), leftInk.size());
    // On a label 200 wide, right-aligned ink starts past 150 and sits more than 10 pixels lower.
    EXPECT_GT(rightInk.left(), 150);
    EXPECT_GT(rightInk.top(), leftInk.top() + 10);
}

TEST(BevelLabel, RotationNeedsSingleLine)
{
    PaintedLabel straight(100, 30, "Folder");
    PaintedLabel turned(100, 30, "Folder");
    turned.label.SetTextRotate(trLeft);
    // Without SetSingleLine, trLeft leaves the image identical to unrotated text.
    EXPECT_EQ(turned.Image(), straight.Image());
}

TEST(BevelLabel, RotatedTextStartsAtLowerLeftAndReadsUpwards)
{
    PaintedLabel horizontal(100, 20, "MMMM");
    horizontal.label.SetSingleLine(true);
    const QRect flat = InkBounds(horizontal.Image());
    ASSERT_FALSE(flat.isEmpty());

    PaintedLabel painted(20, 100, "MMMM");
    painted.label.SetSingleLine(true);
    painted.label.SetTextRotate(trLeft);
    const QImage image = painted.Image();
    ExpectFrame(image, Shadow, Highlight, Face);
    const QRect ink = InkBounds(image);
    // Inside the frame R = (1, 1)-(19, 99): the text runs up from its lower left corner.
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_NEAR(ink.height(), flat.width(), 1);
    // The flat gap from the frame's inner edge at x = 1 becomes a gap measured up from row 98, the
    // last row inside the frame.
    EXPECT_NEAR(ink.bottom(), 98 - (flat.left() - 1), 1);
    EXPECT_NEAR(ink.left(), 1 + (flat.top() - 1), 1);
}

TEST(BevelLabel, RightRotationStartsAtUpperRight)
{
    PaintedLabel horizontal(100, 20, "MMMM");
    horizontal.label.SetSingleLine(true);
    const QRect flat = InkBounds(horizontal.Image());

    PaintedLabel painted(20, 100, "MMMM");
    painted.label.SetSingleLine(true);
    painted.label.SetTextRotate(trRight);
    const QRect ink = InkBounds(painted.Image());
    // For trRight, the gaps are measured down from row 1 and in from column 18.
    EXPECT_NEAR(ink.top(), 1 + (flat.left() - 1), 1);
    EXPECT_NEAR(ink.right(), 18 - (flat.top() - 1), 1);
    EXPECT_NEAR(ink.height(), flat.width(), 1);
}

TEST(BevelLabel, ReversedTextEndsAtLowerRight)
{
    PaintedLabel horizontal(100, 30, "MMMM");
    horizontal.label.SetSingleLine(true);
    const QRect flat = InkBounds(horizontal.Image());

    PaintedLabel painted(100, 30, "MMMM");
    painted.label.SetSingleLine(true);
    painted.label.SetTextRotate(trReverse);
    const QRect ink = InkBounds(painted.Image());
    EXPECT_NEAR(ink.width(), flat.width(), 1);
    EXPECT_NEAR(ink.height(), flat.height(), 1);
    // For trReverse, the gaps are measured from column 98 and row 28, the last pixels inside the
    // 100x30 frame.
    EXPECT_NEAR(ink.right(), 98 - (flat.left() - 1), 1);
    EXPECT_NEAR(ink.bottom(), 28 - (flat.top() - 1), 1);
}

} // namespace
