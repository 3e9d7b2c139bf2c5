/*
 * Runs a job's work on a QThread while a local QEventLoop keeps the window's thread painting. A
 * timer refreshes a QProgressDialog from the view's callbacks, and an application-wide event
 * filter drops input to every other window. RunModalJob sets s_running for ModalJobRunning and
 * restores the previous value on return, so a nested call leaves it true until the outer one ends.
 * RunInBackground passes a fixed text with no Cancel through the same path.
 */
#include "app/jobs/BackgroundWork.h"

#include "platform/BusyCursor.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <utility>

namespace {

// True while some RunModalJob is inside its event loop.
bool s_running = false;
// Passed to setMinimumDuration; SetProgressWindowDelay changes it for jobs started later.
int s_progressDelayMs = 500; // a short job needs no window

// Drops the user's input to every window but one while it lives.
class TInputBlock : public QObject
{
  public:
    explicit TInputBlock(const QWidget &allowed) : m_allowed(allowed)
    {
        // Installed on qApp, the filter sees events for every object in the application, not just
        // one window.
        qApp->installEventFilter(this);
    }
    ~TInputBlock() override { qApp->removeEventFilter(this); }
    TInputBlock(const TInputBlock &) = delete;
    TInputBlock &operator=(const TInputBlock &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only input events are candidates; paint, timer and all other events pass through, so
        // windows keep drawing.
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        // Input to the progress window, such as its Cancel button, still arrives.
        if (Allowed(watched))
            return false;
        // An accepted override keeps the window's shortcuts from seeing the key at all.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

  private:
    bool Allowed(QObject *watched) const
    {
        if (const auto *widget = qobject_cast<QWidget *>(watched))
            return widget->window() == &m_allowed;
        if (const auto *window = qobject_cast<QWindow *>(watched))
            return window == m_allowed.windowHandle();
        // Other receivers, such as the application object, count as not allowed, so their input is
        // dropped.
        return false;
    }

    const QWidget &m_allowed;
};

} // namespace

void RunModalJob(QWidget *parent, const TJobView &view,
                 const std::function<void(const std::atomic<bool> &cancel)> &work)
{
    // Lives on this stack frame and the worker reads it by reference, so worker->wait() must
    // return before the function ends.
    std::atomic<bool> cancel = false;
    // Without a text for it, no Cancel button.
    QProgressDialog progress(
        view.Text(),
        view.Cancellable ? QCoreApplication::translate("BackgroundWork", "Cancel") : QString(), 0,
        view.Steps, parent);
    progress.setObjectName(view.Name);
    progress.setWindowTitle(view.Title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(s_progressDelayMs);
    // With auto close and reset off, reaching Steps leaves the dialog in place until the worker
    // ends.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });

    const TBusyCursor busy;
    // Input is blocked from here until return, which covers the time before the dialog shows.
    const TInputBlock block(progress);
    const bool wasRunning = std::exchange(s_running, true);
    // The thread's lambda captures locals by reference; the unique_ptr deletes the thread only
    // after wait.
    std::unique_ptr<QThread> worker(QThread::create([&] { work(cancel); }));
    worker->setObjectName("JobWorker");
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (view.Done)
            progress.setValue(view.Done());
        // Text is called on every tick, so it must be callable from this thread while the worker
        // runs.
        progress.setLabelText(view.Text());
    });
    QEventLoop loop;
    // The loop quits when the thread finishes, whether or not the dialog ever showed.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    ticks.start(100);
    progress.setValue(0);
    loop.exec();
    // Joins the thread after finished was emitted, before the thread object and the captured
    // locals go away.
    worker->wait();
    s_running = wasRunning;
}

bool ModalJobRunning()
{
    return s_running;
}

void SetProgressWindowDelay(int ms)
{
    s_progressDelayMs = ms;
}

void RunInBackground(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void()> &work)
{
    // Steps 0 gives a busy bar, an empty Done makes each tick refresh only the text, and false
    // hides Cancel; the adapter ignores the cancel flag.
    RunModalJob(parent, {title, [text] { return text; }, 0, {}, false},
                [&work](const std::atomic<bool> &) { work(); });
}
