#include "ColumnWidth.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>
#include <cmath>

int ScaledWidth(const QWidget &widget, int width)
{
    QFont designFont = widget.font();
    designFont.setPointSizeF(8);
    const int designAverage = QFontMetrics(designFont).averageCharWidth();
    const int average = widget.fontMetrics().averageCharWidth();
    if (designAverage <= 0 || average <= 0)
        return width;
    return int(std::lround(double(width) * average / designAverage));
}

int WidthForText(const QAbstractItemView &view, const QString &text)
{
    // The item's text margin on each side and one pixel more, as the style draws a cell.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // Advances are fractional; a rounded-down width would elide the last character.
    return int(std::ceil(QFontMetricsF(view.font()).horizontalAdvance(text))) + 1 + 2 * margin;
}
