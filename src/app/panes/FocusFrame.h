#pragma once

// A frame round the list that has the keyboard focus, drawn in a colour that stands out from
// the window in light and dark palettes alike: the desktop's faint focus marks are easy to
// lose, and a keyboard user must see where the keys go.

class QColor;
class QPalette;
class QWidget;

// The palette's highlight when it differs from the window background by a contrast ratio of
// at least 3 (what a focus mark needs to be seen), else the window's text colour.
QColor FocusFrameColor(const QPalette &palette);
// The contrast ratio of two colours, from 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// Frames the item views of window while they have the focus, in the application's palette,
// and follows its changes.
void ShowFocusFrames(QWidget &window);
