/*
 * Deletes a list of files on a worker thread while the window's thread runs a local event loop
 * behind a window-modal progress dialog. The two threads share two atomics: a count of items
 * handled, which a 100 ms timer copies into the bar and the label, and a cancel flag, which the
 * dialog's Cancel sets and the worker checks before each item. The loop ends when the thread
 * finishes, and the returned count says how many items from the front of the list were handled.
 */
#include "DeleteFilesJob.h"

#include "ScanWorker.h"
#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

QString DeleteProgressText(std::size_t done, std::size_t total)
{
    return QCoreApplication::translate("DeleteFilesJob", "Deleting: %1 of %2 files")
        .arg(ToDisplay(IntToCommaStr(std::int64_t(done))),
             ToDisplay(IntToCommaStr(std::int64_t(total))));
}

std::size_t DeleteFilesWithProgress(QWidget *parent, Deletion &deletion,
                                    const std::vector<DeleteItem> &items)
{
    std::atomic<std::size_t> done = 0;
    std::atomic<bool> cancel = false;
    // The lambda captures locals by reference, so the function must not return before the thread
    // has ended; the wait after the loop ensures that.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The deletion is the worker's alone until the window's thread has waited for it.
        for (const DeleteItem &item : items) {
            if (cancel)
                break;
            deletion.Delete(item.path, item.way);
            ++done;
            TWorkerGate::Pass(cancel);
        }
    }));
    worker->setObjectName("DeleteFilesWorker");

    QProgressDialog progress(DeleteProgressText(0, items.size()),
                             QCoreApplication::translate("DeleteFilesJob", "Cancel"), 0,
                             int(items.size()), parent);
    progress.setObjectName("DeleteProgress");
    progress.setWindowTitle(QCoreApplication::translate("DeleteFilesJob", "Delete File"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500); // a short delete needs no window
    // With both off, a value reaching the maximum neither hides nor resets the dialog; it stays
    // until the function returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        progress.setValue(int(done));
        progress.setLabelText(DeleteProgressText(done, items.size()));
    });
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    ticks.start(100);
    progress.setValue(0);
    loop.exec();
    // The loop quits on finished, and wait then makes sure the thread has fully ended before done
    // is read and the thread object is destroyed.
    worker->wait();
    return done;
}
