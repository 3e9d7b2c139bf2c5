/*
 * Deletes a list of files on RunModalJob's worker and checks each copy against TCopyChecks just
 * before acting on it. Meanwhile the progress window reads an atomic counter for its bar and text.
 */
#include "app/jobs/DeleteFilesJob.h"

#include "app/filelist/ScanWorker.h"
#include "app/jobs/BackgroundWork.h"
#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <atomic>

QString DeleteProgressText(std::size_t done, std::size_t total)
{
    return QCoreApplication::translate("DeleteFilesJob", "Deleting: %1 of %2 files")
        .arg(ToDisplay(IntToCommaStr(std::int64_t(done))),
             ToDisplay(IntToCommaStr(std::int64_t(total))));
}

std::size_t DeleteFilesWithProgress(QWidget *parent, Deletion &deletion,
                                    const std::vector<DeleteItem> &items, const TCopyChecks &checks)
{
    // Atomic because the worker increments it while the window's timer reads it through Text and
    // Done.
    std::atomic<std::size_t> done = 0;
    TJobView view;
    view.Title = QCoreApplication::translate("DeleteFilesJob", "Delete File");
    view.Text = [&] { return DeleteProgressText(done, items.size()); };
    view.Steps = int(items.size());
    view.Done = [&] { return int(done); };
    view.Cancellable = true;
    view.Name = "DeleteProgress";
    RunModalJob(parent, view, [&](const std::atomic<bool> &cancel) {
        // The deletion is the worker's alone until the job has ended.
        for (const DeleteItem &item : items) {
            // Checked before each file, so a cancel during a file lets that file finish and be
            // counted.
            if (cancel)
                break;
            if (const std::string refusal = checks.Refusal(item.path); !refusal.empty())
                deletion.Refuse(item.path, refusal);
            else
                deletion.Delete(item.path, item.way);
            // Refused files count too, so done is the number of items handled from the front.
            ++done;
            TWorkerGate::Pass(cancel);
        }
    });
    // Read after RunModalJob has joined the worker, so the count is final.
    return done;
}
