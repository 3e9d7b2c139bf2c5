/*
 * A compound field: a QLineEdit inset by the bevel width and a QToolButton kept square at the
 * widget's full height on its right. LayOut places both from the current size on every resize, and
 * sizeHint makes the edit part NewEditWidth wide. A button click may first copy the edit's text to
 * the clipboard, then emits OnBtnClick; text changes are passed on to OnChange.
 */
#include "EditButton.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int NewEditWidth = 121;

} // namespace

TEditButton::TEditButton(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_button->setObjectName(QStringLiteral("Button"));
    // The button takes no focus, so Tab never stops on it.
    m_button->setFocusPolicy(Qt::NoFocus);
    UpdateGlyph();
    // Reached by Tab as one field; the focus always lands in the edit box.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_edit, &QLineEdit::textChanged, this, &TEditButton::OnChange);
    connect(m_button, &QToolButton::clicked, this, &TEditButton::ButtonClicked);
    resize(sizeHint());
    LayOut();
}

QString TEditButton::Text() const
{
    return m_edit->text();
}

void TEditButton::SetText(const QString &text)
{
    m_edit->setText(text);
}

bool TEditButton::ReadOnly() const
{
    return m_edit->isReadOnly();
}

void TEditButton::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

QColor TEditButton::EditColor() const
{
    return m_edit->palette().color(QPalette::Base);
}

void TEditButton::SetEditColor(const QColor &color)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, color);
    m_edit->setPalette(palette);
}

void TEditButton::SetBevelWidth(int width)
{
    m_bevelWidth = width;
    // updateGeometry lets layouts ask for the new sizeHint; LayOut refits the parts at the current
    // size at once.
    updateGeometry();
    LayOut();
}

void TEditButton::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    UpdatePartsEnabled();
}

void TEditButton::SetValidButton(bool validButton)
{
    m_validButton = validButton;
    UpdatePartsEnabled();
}

void TEditButton::UpdatePartsEnabled()
{
    // ValidButton keeps the button usable while the edit box is disabled; the edit box follows
    // Enabled alone.
    m_button->setEnabled(m_validButton || m_enabled);
    m_edit->setEnabled(m_enabled);
}

void TEditButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    UpdateGlyph();
}

void TEditButton::SetNumGlyphs(int numGlyphs)
{
    // Clamped to at least 1 so the strip width is never divided by zero.
    m_numGlyphs = std::max(numGlyphs, 1);
    UpdateGlyph();
}

void TEditButton::UpdateGlyph()
{
    if (m_glyph.isNull()) {
        m_button->setIcon(QIcon());
        m_button->setText(QStringLiteral("..."));
        return;
    }
    // The glyph is a strip of equal images: a 32-pixel strip with two glyphs gives 16-pixel
    // images, the first for the normal state, the second for disabled, any further ones ignored.
    const int imageWidth = m_glyph.width() / m_numGlyphs;
    QIcon icon;
    icon.addPixmap(m_glyph.copy(0, 0, imageWidth, m_glyph.height()), QIcon::Normal);
    if (m_numGlyphs >= 2)
        icon.addPixmap(m_glyph.copy(imageWidth, 0, imageWidth, m_glyph.height()), QIcon::Disabled);
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(imageWidth, m_glyph.height()));
}

bool TEditButton::FlatButton() const
{
    return m_button->autoRaise();
}

void TEditButton::SetFlatButton(bool flat)
{
    m_button->setAutoRaise(flat);
}

QSize TEditButton::sizeHint() const
{
    // The edit box's height plus its margins; the button is a square of that height.
    const int height = m_edit->sizeHint().height() + 2 * m_bevelWidth;
    // With an edit hint of 22 and bevel 1 the height is 24 and the width 146, which LayOut splits
    // into 1 of bevel, a 121-pixel edit box and a 24-pixel button.
    return {NewEditWidth + height + m_bevelWidth, height};
}

void TEditButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TEditButton::LayOut()
{
    const int side = height();
    m_button->setGeometry(width() - side, 0, side, side);
    m_edit->setGeometry(m_bevelWidth, m_bevelWidth, width() - side - m_bevelWidth,
                        side - 2 * m_bevelWidth);
}

void TEditButton::ButtonClicked()
{
    // The copy comes before the signal, so a handler already finds the text on the clipboard.
    if (m_autoCopy)
        QApplication::clipboard()->setText(m_edit->text());
    emit OnBtnClick();
}
