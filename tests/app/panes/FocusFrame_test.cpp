#include "app/panes/FocusFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QPalette Palette(const char *window, const char *text, const char *highlight)
{
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(window));
        palette.setColor(group, QPalette::Base, QColor(window));
        palette.setColor(group, QPalette::WindowText, QColor(text));
        palette.setColor(group, QPalette::Text, QColor(text));
        palette.setColor(group, QPalette::Highlight, QColor(highlight));
    }
    return palette;
}

struct PaletteCase
{
    const char *name;
    QPalette palette;
    QColor frame;
};

void PrintTo(const PaletteCase &row, std::ostream *out)
{
    *out << row.name;
}

class FocusFrame : public ::testing::TestWithParam<PaletteCase>
{
};

// The frame stands out from the window in every palette (a contrast of 3 at least): the
// highlight where it does, the text colour where a theme's highlight is too faint.
TEST_P(FocusFrame, StandsOutFromTheWindow)
{
    const QPalette &palette = GetParam().palette;
    EXPECT_EQ(FocusFrameColor(palette), GetParam().frame);
    EXPECT_GE(ContrastRatio(FocusFrameColor(palette), palette.color(QPalette::Window)), 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, FocusFrame,
    ::testing::Values(
        PaletteCase{"Light", Palette("#efefef", "#000000", "#1060c0"), QColor("#1060c0")},
        PaletteCase{"Dark", Palette("#2b2b2b", "#f0f0f0", "#3d8fe0"), QColor("#3d8fe0")},
        PaletteCase{"DarkFaintHighlight", Palette("#303030", "#eeeeee", "#3c4650"),
                    QColor("#eeeeee")},
        PaletteCase{"LightPaleHighlight", Palette("#f5f5f5", "#101010", "#cfe3f7"),
                    QColor("#101010")}),
    [](const ::testing::TestParamInfo<PaletteCase> &info) { return info.param.name; });

TEST(FocusFrameContrast, KnownRatios)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor("#777777"), QColor("#777777")), 1.0, 0.001);
}

// Drawn on the real widget: the list with the focus has the frame, the other list not, and the
// desktop's palette changed later (a dark theme chosen while running) is followed.
TEST(FocusFrameDrawn, OnTheFocusedListInLightAndDarkPalettes)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QTreeWidget;
    auto *second = new QTreeWidget;
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(new QLineEdit);
    window.resize(300, 400);
    ShowFocusFrames(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QPalette desktop = QApplication::palette();
    for (const QPalette &palette :
         {Palette("#efefef", "#000000", "#1060c0"), Palette("#2b2b2b", "#f0f0f0", "#3c4650")}) {
        QApplication::setPalette(palette); // as a change of the desktop's theme does
        first->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
        const QColor frame = FocusFrameColor(palette);
        QTest::qWait(50); // the palette reaches the widgets through posted events
        const QImage focused = first->grab().toImage();
        const QImage other = second->grab().toImage();
        const QPoint edge(0, focused.height() / 2);
        EXPECT_EQ(QColor(focused.pixel(edge)).name(), frame.name());
        EXPECT_NE(QColor(other.pixel(edge)).name(), frame.name());
        EXPECT_GE(ContrastRatio(QColor(focused.pixel(edge)), palette.color(QPalette::Window)), 3.0);
    }
    QApplication::setPalette(desktop);
}

} // namespace
