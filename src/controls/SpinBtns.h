#pragma once

// Boxes for non-negative whole numbers: a plain number edit, a number-or-duration edit, and
// the latter with up and down arrow buttons.

#include <QLineEdit>
#include <QWidget>
#include <cstdint>

class QToolButton;

// Digits with at most one "."; leading zeros are dropped as the user types. The point does
// not scale the value: "1.5" reads 15.
class TValueEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TValueEdit(QWidget *parent = nullptr);

    // "007" gives "7", "00.5" gives "0.5", "." gives "0."; a lone "0" stays.
    static QString NormalizeText(QString text);

    // The digits of the text with its point removed; an empty text reads 0.
    std::uint32_t Value() const;
    // Shows the number's digits, without a point.
    void SetValue(std::uint32_t value);

    // Largest number of characters; 0 or less: no limit. Longer texts lose their front.
    int MaxColumn() const { return m_maxColumn; }
    void SetMaxColumn(int maxColumn);
    // Largest number of digits typed after the point; 0 or less: no limit.
    int Scale() const { return m_scale; }
    void SetScale(int scale);
    // A positive factor; setting it rewrites the text with exactly Scale digits after the
    // point (0 or less is ignored).
    int Base() const { return m_base; }
    void SetBase(int base);

  signals:
    // After every change of the text, once the text has been normalized.
    void OnChange();

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    bool TrimToMaxColumn(QString &text) const;
    void TextChanged();

    int m_maxColumn = 0;
    int m_scale = 0;
    int m_base = 1;
    bool m_adjusting = false;
};

// A number with a fixed count of digits after the separator ("12.50" with PointNum 2 reads
// 1250), or in time mode minutes ":" seconds ("2:05" reads 125 seconds).
class TValueEditEx : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TValueEditEx(QWidget *parent = nullptr);

    std::uint32_t Value() const;
    void SetValue(std::uint32_t value);
    // The text SetValue shows for this number in the current mode.
    QString FormatValue(std::uint32_t value) const;

    // Digits after the separator; changing it keeps the value and reformats the text.
    int PointNum() const { return m_pointNum; }
    void SetPointNum(int pointNum);
    // Switching keeps the value, reformats it and sets PointNum to 2.
    bool TimeEdit() const { return m_timeEdit; }
    void SetTimeEdit(bool timeEdit);

  signals:
    // After every change of the text.
    void OnChange();

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QChar Separator() const;

    int m_pointNum = 0;
    bool m_timeEdit = false;
};

// The arrow-button part of a spin box: a position that the buttons move by Increment within
// Min and Max, all 16-bit signed.
class TUpDown : public QWidget
{
    Q_OBJECT
  public:
    explicit TUpDown(QWidget *parent = nullptr);

    // The setters hold numbers outside the 16-bit range at its ends.
    int Min() const { return m_min; }
    void SetMin(std::int64_t min);
    int Max() const { return m_max; }
    void SetMax(std::int64_t max);
    int Position() const { return m_position; }
    void SetPosition(std::int64_t position);
    int Increment() const { return m_increment; }
    void SetIncrement(int increment) { m_increment = increment; }

  signals:
    // Just before a button moves the position, so the owner can set where it starts.
    void BeforeStep();
    // After a button has moved the position.
    void Stepped();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void Step(int direction);

    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
};

// A TValueEditEx with up and down arrow buttons 16 pixels wide at its right. Only the buttons
// keep the number within Min and Max; a typed number is taken as it is.
class TValueSpin : public QWidget
{
    Q_OBJECT
  public:
    explicit TValueSpin(QWidget *parent = nullptr);

    std::uint32_t Value() const;
    // A new number is shown, the buttons' position follows and OnChange is raised (the edit
    // part's own change raises it as well, so twice in all).
    void SetValue(std::uint32_t value);

    // Stored 16-bit in the button part, so numbers above 32767 are held at 32767. A shown
    // number outside the new bound is brought to it.
    std::uint32_t Min() const;
    void SetMin(std::uint32_t min);
    std::uint32_t Max() const;
    void SetMax(std::uint32_t max);
    int Increment() const;
    void SetIncrement(int increment);
    bool TimeEdit() const;
    void SetTimeEdit(bool timeEdit);
    int Point() const;
    void SetPoint(int point);
    QColor EditColor() const;
    void SetEditColor(const QColor &color);

    QSize sizeHint() const override;

  signals:
    // When the value or the text changes.
    void OnChange();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    TValueEditEx *m_edit;
    TUpDown *m_upDown;
};
