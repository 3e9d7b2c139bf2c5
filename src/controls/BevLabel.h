#pragma once

// A label with a 3-D bevel frame round its text, which can also draw its text on one line
// turned by 90, 180 or 270 degrees.

#include <QLabel>
#include <optional>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// Direction of single-line text, counter-clockwise: none, 180, 90 (reads upwards), 270.
enum TTextRotate { trNone, trReverse, trLeft, trRight };

// The caption is QLabel's text, Alignment and Layout are its horizontal and vertical
// alignment (top-left by default), WordWrap its word wrap. Painting is entirely its own.
class TBevelLabel : public QLabel
{
    Q_OBJECT
  public:
    explicit TBevelLabel(QWidget *parent = nullptr);

    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    // The plain border between the two bevels, in the label's colour.
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    // True: a raised inner bevel becomes lowered; false: raised. Only a change has an effect.
    bool Down() const { return m_down; }
    void SetDown(bool down);
    // Margin between the inside of the frame and the text on all four sides.
    int TextBorder() const { return m_textBorder; }
    void SetTextBorder(int border);
    // Kept for stored layouts; painting does not use it.
    int LineBorder() const { return m_lineBorder; }
    void SetLineBorder(int border);
    // Extra indent of the text's left edge.
    int TextOffset() const { return m_textOffset; }
    void SetTextOffset(int offset);
    // Used only with SingleLine.
    TTextRotate TextRotate() const { return m_textRotate; }
    void SetTextRotate(TTextRotate rotate);
    bool SingleLine() const { return m_singleLine; }
    void SetSingleLine(bool singleLine);

    // The background. Unset: the palette's window colour. An invalid QColor stands for the
    // colour -1 and fills with the window colour of edit boxes (the palette's Base).
    QColor Color() const;
    void SetColor(const QColor &color);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    TBevelCut m_bevelInner = bvLowered;
    TBevelCut m_bevelOuter = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    bool m_down = false;
    int m_textBorder = 0;
    int m_lineBorder = 0;
    int m_textOffset = 0;
    TTextRotate m_textRotate = trNone;
    bool m_singleLine = false;
    std::optional<QColor> m_color;
};
