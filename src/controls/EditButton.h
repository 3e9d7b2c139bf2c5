#pragma once

// A one-line edit box with a small square button at its right end, for fields such as a
// program path with a browse button.

#include <QPixmap>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TEditButton : public QWidget
{
    Q_OBJECT
  public:
    explicit TEditButton(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    QColor EditColor() const;
    void SetEditColor(const QColor &color);

    // Margin round the edit box inside the control.
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    // A button click first puts the edit text on the clipboard.
    bool AutoCopy() const { return m_autoCopy; }
    void SetAutoCopy(bool autoCopy) { m_autoCopy = autoCopy; }

    // Switches the field on or off. The control itself stays enabled so that with ValidButton
    // its button keeps working while the edit box is off. (Disabling a parent widget still
    // disables both parts, as for any child widget.)
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool ValidButton() const { return m_validButton; }
    void SetValidButton(bool validButton);

    // The button's picture: NumGlyphs images side by side, the first for the normal look,
    // the second (when there are two) for the disabled one. Without a picture the button
    // shows "...".
    const QPixmap &Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int numGlyphs);
    bool FlatButton() const;
    void SetFlatButton(bool flat);

    QSize sizeHint() const override;

  signals:
    // On every change of the edit text.
    void OnChange();
    // After a button click (and the copy to the clipboard, with AutoCopy).
    void OnBtnClick();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void LayOut();
    void ButtonClicked();
    void UpdatePartsEnabled();
    void UpdateGlyph();

    QLineEdit *m_edit;
    QToolButton *m_button;
    int m_bevelWidth = 1;
    bool m_autoCopy = true;
    bool m_enabled = true;
    bool m_validButton = false;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
};
