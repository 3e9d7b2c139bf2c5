/*
 * Drives a TEditButton through layout, clipboard copy, enabling, its change signal, focus and
 * glyph splitting. The helpers reach its inner line edit and tool button by the object names
 * "Edit" and "Button", so renaming those children breaks every test here. Checks on geometry,
 * clicks or focus first show the widget.
 */
#include "controls/EditButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QLineEdit *Edit(TEditButton &field)
{
    return field.findChild<QLineEdit *>("Edit");
}

QToolButton *Button(TEditButton &field)
{
    return field.findChild<QToolButton *>("Button");
}

TEST(EditButton, LayoutOnResize)
{
    TEditButton field;
    field.resize(301, 23);
    field.show();
    // The button is a square as tall as the field, 23 px, placed at 301 - 23 = 278; the edit sits
    // inside a 1 px bevel, so x = 1, width 278 - 1 = 277 and height 23 - 2 = 21.
    EXPECT_EQ(Button(field)->geometry(), QRect(278, 0, 23, 23));
    EXPECT_EQ(Edit(field)->geometry(), QRect(1, 1, 277, 21));

    field.SetBevelWidth(3);
    // With a 3 px bevel the edit becomes x = 3, width 278 - 3 = 275 and height 23 - 6 = 17.
    EXPECT_EQ(Edit(field)->geometry(), QRect(3, 3, 275, 17));
}

TEST(EditButton, AutoCopyPutsTextOnClipboardBeforeOnBtnClick)
{
    for (const bool autoCopy : {true, false}) {
        TEditButton field;
        field.SetAutoCopy(autoCopy);
        field.SetText("/usr/bin/vlc");
        // Seeding the clipboard lets the case without AutoCopy show that the clipboard is still
        // untouched when OnBtnClick arrives.
        QApplication::clipboard()->setText("earlier text");
        QString clipboardAtClick;
        int clicks = 0;
        QObject::connect(&field, &TEditButton::OnBtnClick, [&] {
            clipboardAtClick = QApplication::clipboard()->text();
            ++clicks;
        });
        field.show();
        QTest::mouseClick(Button(field), Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(clipboardAtClick, autoCopy ? "/usr/bin/vlc" : "earlier text") << autoCopy;
    }
}

TEST(EditButton, ValidButtonKeepsButtonWhenDisabled)
{
    for (const bool validButton : {true, false}) {
        TEditButton field;
        field.show();
        int clicks = 0;
        QObject::connect(&field, &TEditButton::OnBtnClick, [&] { ++clicks; });
        // With ValidButton on, disabling the field leaves the button usable and clickable;
        // re-enabling brings both parts back in either case.
        field.SetValidButton(validButton);
        field.SetEnabled(false);
        EXPECT_FALSE(Edit(field)->isEnabled());
        EXPECT_EQ(Button(field)->isEnabled(), validButton);
        QTest::mouseClick(Button(field), Qt::LeftButton);
        EXPECT_EQ(clicks, validButton ? 1 : 0) << validButton;

        field.SetEnabled(true);
        EXPECT_TRUE(Edit(field)->isEnabled());
        EXPECT_TRUE(Button(field)->isEnabled());
    }
}

TEST(EditButton, ValidButtonSetWhileDisabled)
{
    TEditButton field;
    field.SetEnabled(false);
    // The flag set after disabling still turns the button on and off at once.
    field.SetValidButton(true);
    EXPECT_TRUE(Button(field)->isEnabled());
    field.SetValidButton(false);
    EXPECT_FALSE(Button(field)->isEnabled());
}

TEST(EditButton, OnChangeOnEveryEditChange)
{
    TEditButton field;
    int changes = 0;
    QObject::connect(&field, &TEditButton::OnChange, [&] { ++changes; });
    QTest::keyClicks(Edit(field), "ab");
    field.SetText("xyz");
    // Two typed keys plus one SetText give three signals, one per edit change.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(field.Text(), "xyz");
}

TEST(EditButton, FocusGoesIntoTheEdit)
{
    QWidget window;
    auto *before = new QPushButton("before", &window);
    auto *field = new TEditButton(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    QWidget::setTabOrder(before, field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(Edit(*field)->hasFocus());
    EXPECT_FALSE(Button(*field)->hasFocus());
}

TEST(EditButton, GlyphsSplitIntoNormalAndDisabledLook)
{
    QPixmap glyph(32, 16);
    glyph.fill(Qt::black);
    {
        QPainter painter(&glyph);
        painter.fillRect(16, 0, 16, 16, Qt::white);
    }
    TEditButton field;
    // Two glyphs in a 32x16 strip: the black left half is expected as the normal icon and the
    // white right half as the disabled one, each 16x16.
    field.SetNumGlyphs(2);
    field.SetGlyph(glyph);
    const QIcon icon = Button(field)->icon();
    EXPECT_EQ(Button(field)->iconSize(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Normal).toImage().pixel(8, 8), qRgb(0, 0, 0));
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Disabled).toImage().pixel(8, 8), qRgb(255, 255, 255));
}

} // namespace
