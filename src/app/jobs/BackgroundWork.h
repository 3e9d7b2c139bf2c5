#pragma once

// The one way a long file command runs (delete, copy noting, undo): its disk work on a thread
// of its own while the window waits. From the command's first instant the window takes no
// other command: keys, shortcuts, mouse buttons, the wheel and drops to any window but the
// progress window are dropped, and the cursor is busy. The modal progress window follows
// when the work takes longer than half a second; the window keeps repainting meanwhile. A
// second command can thus never start inside the first and free what the first still holds.

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

// What the progress window shows of a job.
struct TJobView
{
    QString Title;
    // The text now; asked on the window's thread a few times a second.
    std::function<QString()> Text;
    // Steps done of Steps; with no Steps, a busy bar.
    int Steps = 0;
    std::function<int()> Done;
    // Offers Cancel, which sets the flag the work is given.
    bool Cancellable = false;
    QString Name = "JobProgress"; // the progress window's object name
};

// Runs work on a worker thread and returns when it has ended. work must not touch widgets.
void RunModalJob(QWidget *parent, const TJobView &view,
                 const std::function<void(const std::atomic<bool> &cancel)> &work);

// Whether a job runs now: a command that would change files or records refuses to start.
bool ModalJobRunning();

// Test seam: how long a job runs before its progress window shows (500 ms), so a test can
// act on the window in the time before it.
void SetProgressWindowDelay(int ms);

// A job with a fixed text and no Cancel: the work taken back half-way would leave a command
// half undone.
void RunInBackground(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void()> &work);
