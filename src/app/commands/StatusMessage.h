#pragma once

// The status line's word after a command: what it did, or why it did nothing. It stands over
// the totals until the next word, a menu's tip, or half a minute; the panels on the right stay.

#include <cstddef>

class QString;
class QWidget;

// "1 file", "1,234 files": the count of a result line.
QString FilesText(std::size_t count);
// A result line of a command Undo takes back: text, then how to undo it.
QString UndoableResult(const QString &text);

// Shows text in the status line of the main window that holds inWindow.
void ShowStatusMessage(const QWidget &inWindow, const QString &text);
// The word shown now; empty when none.
QString StatusMessage(const QWidget &inWindow);
