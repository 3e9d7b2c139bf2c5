#pragma once

// Disk work of unknown length run on a thread of its own while a modal window says what is
// being done; the window keeps repainting meanwhile and shows itself only when the work takes
// longer than half a second.

#include <QString>
#include <functional>

class QWidget;

// Runs work on a worker thread and returns when it has ended. work must not touch widgets.
void RunInBackground(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void()> &work);
