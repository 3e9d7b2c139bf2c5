#include "app/panes/FocusFrame.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The relative luminance of a colour on screen.
double Luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// Sets the frames' style sheet again whenever the window's palette changes.
class TFocusFrames : public QObject
{
  public:
    explicit TFocusFrames(QWidget &window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
        Apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && (event->type() == QEvent::ApplicationPaletteChange ||
                                     event->type() == QEvent::PaletteChange))
            Apply();
        return false;
    }

  private:
    void Apply()
    {
        // The desktop's palette, which a change of theme replaces: a style sheet would keep a
        // palette set on the window itself at what it was when the sheet came.
        // Unfocused views keep a frame of the same width, so their contents never move.
        const QPalette palette = QApplication::palette();
        const QString sheet =
            QStringLiteral("QAbstractItemView { border: 2px solid %1; }"
                           "QAbstractItemView:focus { border: 2px solid %2; }")
                .arg(palette.color(QPalette::Window).name(), FocusFrameColor(palette).name());
        if (sheet != m_window.styleSheet())
            m_window.setStyleSheet(sheet);
    }

    QWidget &m_window;
};

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double first = Luminance(a), second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor FocusFrameColor(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor highlight = palette.color(QPalette::Highlight);
    return ContrastRatio(highlight, window) >= 3 ? highlight : palette.color(QPalette::WindowText);
}

void ShowFocusFrames(QWidget &window)
{
    new TFocusFrames(window);
}
