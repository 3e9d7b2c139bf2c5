#include "platform/DesktopIdentity.h"

#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::Contains;

// A missing resource leaves the window with the toolkit's blank icon and no error.
TEST(DesktopIdentity, ProgramIconHoldsTheRenderedSizes)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_THAT(sizes, Contains(QSize(48, 48)));
    EXPECT_THAT(sizes, Contains(QSize(128, 128)));
    // Drawn, not transparent: the middle of the folder is opaque.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_EQ(qAlpha(image.pixel(24, 34)), 255);
}

TEST(DesktopIdentity, ApplicationCarriesTheDesktopEntryNameAndTheIcon)
{
    UseDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "io.github.pelmora.Pelmora");
    EXPECT_EQ(DesktopId(), "io.github.pelmora.Pelmora");
    EXPECT_THAT(QGuiApplication::windowIcon().availableSizes(), Contains(QSize(48, 48)));
}
