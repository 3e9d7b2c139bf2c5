#pragma once

// The icons of the tool bars and menus, taken from the desktop's theme.

#include <QIcon>

// The pictures of the tool bars and menus by their image index (Exit 0, Find 1,
// Find+Select 2, Setup 6, the four tool actions 7 to 10, the special tool 11, the clipboard
// button 14): icons of the desktop's theme, with Qt's standard icons where the theme has none.
QIcon ImageListIcon(int index);
