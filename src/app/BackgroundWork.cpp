/*
 * Runs work on a thread of its own while a window-modal busy dialog covers parent, spinning a
 * local event loop until the thread finishes.
 */
#include "BackgroundWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <memory>

void RunInBackground(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void()> &work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->setObjectName("BackgroundWorker");
    // No Cancel: the work taken back half-way would leave a command half undone.
    QProgressDialog progress(text, QString(), 0, 0, parent);
    progress.setObjectName("BackgroundProgress");
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QEventLoop loop;
    // Connected before start, so work that ends at once still quits the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Starts the dialog's 500 ms timer; shorter work shows no dialog.
    progress.setValue(0);
    loop.exec();
    // finished is emitted before the thread fully ends, so this join must come before the QThread
    // is destroyed.
    worker->wait();
}
