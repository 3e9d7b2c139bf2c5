#pragma once

// Column widths that fit the font in use. The window's default widths were chosen for an
// 8-point font; they grow with the font so the columns keep their proportions, and a column
// whose values must be read whole is at least as wide as its widest value.

class QAbstractItemView;
class QString;
class QWidget;

// width, chosen for the 8-point font of widget's family, scaled by the average character
// width of widget's font against that font's.
int ScaledWidth(const QWidget &widget, int width);
// The width a column of view needs to show text whole, with the cell's margins.
int WidthForText(const QAbstractItemView &view, const QString &text);
