/*
 * Runs the file list's work on one worker thread. Each request first asks m_state to start it and
 * gets a generation, stamps the request with it and queues the worker's method through a queued
 * invokeMethod. The worker's signals come back on this object's thread, where each handler asks
 * m_state whether that generation is still wanted: stale results are dropped, and a stale scan's
 * list is freed on the worker's thread. SyncBusy follows every change of the state, and
 * ShowProgress picks the status text from the state's current work.
 */
#include "app/filelist/FileListWork.h"

#include "app/filelist/FileListStatus.h"

#include <utility>

TFileListWork::TFileListWork(QObject *parent) : QObject(parent), m_worker(new TScanWorker)
{
    // No progress signal is connected for grouping or the checks, so this timer re-reads their
    // counters and the elapsed time four times a second.
    m_progressTimer.setInterval(250);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFileListWork::ShowProgress);

    // Every call queued to m_worker from here on runs on m_thread; the worker is deleted when the
    // thread finishes, after the destructor has quit it.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TScanWorker::Progress, this,
            [this](quint64 generation, qint64 folders, qint64 files) {
                // Progress of any scan other than the one the state accepts is dropped.
                if (!m_state.ScanProgressed(generation))
                    return;
                m_folders = folders;
                m_filesFound = files;
                ShowProgress();
            });
    connect(m_worker, &TScanWorker::Extracting, this,
            [this](quint64 generation, qint64 done, qint64 total) {
                if (generation != m_state.Generation())
                    return;
                m_extractDone = done;
                m_extractTotal = total;
                ShowProgress();
            });
    connect(m_worker, &TScanWorker::Counted, this, [this](quint64 generation, qint64 records) {
        if (generation == m_state.Generation() && m_state.Scanning())
            emit Counted(records);
    });
    connect(m_worker, &TScanWorker::Finished, this, &TFileListWork::Finished);
    connect(m_worker, &TScanWorker::ContentChecked, this,
            [this](quint64 generation, const std::shared_ptr<TContentResult> &result) {
                // CheckDone yields nothing for a stale result, so only the newest check's result
                // is emitted, with whether it proved its twins.
                if (const std::optional<bool> proven =
                        CheckDone(generation, result->Twins.Cancelled))
                    emit ContentChecked(result, *proven);
            });
    connect(m_worker, &TScanWorker::LengthsChecked, this,
            [this](quint64 generation, const std::shared_ptr<TLengthResult> &result) {
                if (const std::optional<bool> proven = CheckDone(generation, result->Cancelled))
                    emit LengthsChecked(result, *proven);
            });
    connect(m_worker, &TScanWorker::LooksChecked, this,
            [this](quint64 generation, const std::shared_ptr<TLookResult> &result) {
                if (const std::optional<bool> proven = CheckDone(generation, result->Cancelled))
                    emit LooksChecked(result, *proven);
            });
    connect(m_worker, &TScanWorker::Grouped, this,
            [this](const std::shared_ptr<TGroupResult> &result) {
                // The result of an older grouping still passes when its part-name marks are now
                // released; it is dropped only when it is neither shown nor releases marks.
                const TWorkState::TGroupDone done = m_state.GroupDone(result->Generation);
                if (!done.Shown && !done.MarksReleased)
                    return;
                SyncBusy();
                emit Grouped(result, done.Shown, done.MarksReleased);
            });
    m_thread.setObjectName("FileListWorker");
    m_thread.start();
}

std::optional<bool> TFileListWork::CheckDone(std::uint64_t generation, bool cancelled)
{
    // A stale result leaves the busy state alone; any other means the check has ended, so SyncBusy
    // can stop the progress display before the result goes out.
    const TWorkState::ECheckFate fate = m_state.CheckDone(generation, cancelled);
    if (fate == TWorkState::ECheckFate::Stale)
        return std::nullopt;
    SyncBusy();
    return fate == TWorkState::ECheckFate::Proven;
}

TFileListWork::~TFileListWork()
{
    // The flag is set before quit, because the thread's event loop ends only after the job it is
    // running returns, and wait() would otherwise last as long as that job.
    m_state.Cancel();
    m_thread.quit();
    m_thread.wait();
}

TWorkState::TScanStart TFileListWork::Scan(TScanRequest request)
{
    // An archive needs both a handler in the request and the handler's yes for TreeFolder; only
    // then is the extraction shown under the archive's name.
    const bool archive = request.Archive && request.Archive->IsArchive(request.TreeFolder);
    const TWorkState::TScanStart start = m_state.StartScan(archive, request.Cancel);
    request.Generation = start.Generation;
    m_folders = 0;
    m_filesFound = 0;
    // The name is the text after the last '/': "/a/b.zip" gives "b.zip"; with no '/', rfind gives
    // npos and npos + 1 wraps to 0, so the whole path is taken.
    m_archiveName =
        archive ? request.TreeFolder.substr(request.TreeFolder.rfind('/') + 1) : std::string();
    m_extractDone = 0;
    m_extractTotal = 0;
    SyncBusy();
    ShowProgress();
    // The request is moved into the lambda, so Run reads it on the worker's thread and this call
    // returns without waiting.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request = std::move(request)] { worker->Run(request); },
        Qt::QueuedConnection);
    return start;
}

template <typename Request, typename Progress>
bool TFileListWork::StartCheck(EWork check, Request request,
                               void (TScanWorker::*run)(const Request &),
                               QString (*progressText)(const Progress &))
{
    // No generation means the state refused the check, for example while a scan runs; nothing is
    // queued and the progress is left as it was.
    const std::optional<std::uint64_t> generation =
        m_state.StartCheck(check, request.Cancel, request.ListRead);
    if (!generation)
        return false;
    request.Generation = *generation;
    // The worker holds this mutex while it reads the records; TakeRecordsBack locks it to wait for
    // that.
    request.ListInUse = m_listInUse;
    // The request is moved to the worker below, so its Progress is captured here first;
    // ShowProgress then reads the counters the worker updates.
    m_checkProgress = [progressText, progress = request.Progress] {
        return progressText(*progress);
    };
    SyncBusy();
    ShowProgress();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, run, request = std::move(request)] { (worker->*run)(request); },
        Qt::QueuedConnection);
    return true;
}

bool TFileListWork::CheckContent(std::shared_ptr<TFileLists> files,
                                 std::shared_ptr<const std::unordered_set<const TFileRec *>> only)
{
    TContentRequest request;
    request.Files = std::move(files);
    request.Only = std::move(only);
    return StartCheck(EWork::CheckingContent, std::move(request), &TScanWorker::CheckContent,
                      &ContentProgressText);
}

bool TFileListWork::CheckLengths(std::shared_ptr<TFileLists> files, double step)
{
    TLengthRequest request;
    request.Files = std::move(files);
    request.Step = step;
    return StartCheck(EWork::CheckingLengths, std::move(request), &TScanWorker::CheckLengths,
                      &LengthProgressText);
}

bool TFileListWork::CheckLooks(std::shared_ptr<TFileLists> files, const TLookRule &rule)
{
    TLookRequest request;
    request.Files = std::move(files);
    request.Rule = rule;
    return StartCheck(EWork::CheckingLooks, std::move(request), &TScanWorker::CheckLooks,
                      &LookProgressText);
}

bool TFileListWork::Group(std::shared_ptr<TFileLists> files, std::uint8_t filter,
                          const std::string &partName, std::shared_ptr<const TRowGroups> proven)
{
    TGroupRequest request;
    // The state tells whether the part-name marks still have to be made; only then is MarksFor
    // set, otherwise it stays empty.
    const TWorkState::TGroupingStart start = m_state.StartGrouping(filter, request.Cancel);
    request.Generation = start.Generation;
    request.ListInUse = m_listInUse;
    request.Files = std::move(files);
    request.FilterKind = filter;
    if (start.MakeMarks)
        request.MarksFor = partName;
    // Proven twins come from a check, so they are passed only under a filter that a check serves.
    if (filter == fkContent || filter == fkLength || filter == fkLook)
        request.Proven = std::move(proven);
    SyncBusy();
    ShowProgress();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request = std::move(request)] { worker->Group(request); },
        Qt::QueuedConnection);
    return start.MakeMarks;
}

bool TFileListWork::Cancel()
{
    // Cancelling may leave the state idle, so the busy display is synced after it.
    const bool cancelled = m_state.Cancel();
    SyncBusy();
    return cancelled;
}

bool TFileListWork::CancelCheck()
{
    const bool cancelled = m_state.CancelCheck();
    SyncBusy();
    return cancelled;
}

TWorkState::TTakenBack TFileListWork::TakeRecordsBack()
{
    const TWorkState::TTakenBack taken = m_state.TakeRecordsBack();
    SyncBusy();
    // Work cancelled (also by Escape or a newer request) may still be reading the records:
    // the worker lets go of them at its next look at the cancel flag.
    {
        // Locking and at once unlocking blocks only for as long as the worker still holds the
        // mutex.
        const std::lock_guard waitForWorker(*m_listInUse);
    }
    return taken;
}

void TFileListWork::Release()
{
    // A result held during the hold goes through Finished, so it is judged by its generation like
    // one that has just come.
    if (std::shared_ptr<TScanResult> held = m_state.Release())
        Finished(held);
}

void TFileListWork::Finished(const std::shared_ptr<TScanResult> &result)
{
    // The third argument tells the state whether the result carries a list of files at all.
    switch (m_state.ScanDone(result->Generation, result, result->Files != nullptr)) {
    case TWorkState::EScanFate::Stale:
        // A stale result's list is freed on the worker's thread instead of stalling this one.
        Discard(std::move(result->Files));
        return;
    // The state keeps the result until Release hands it back.
    case TWorkState::EScanFate::Held:
        return;
    case TWorkState::EScanFate::Shown:
        SyncBusy();
        emit ScanDone(result);
        return;
    }
}

void TFileListWork::Discard(std::shared_ptr<TFileLists> files)
{
    if (!files)
        return;
    // The pointer moves into the queued lambda, so the reset, and any freeing it causes, happens
    // on the worker's thread.
    QMetaObject::invokeMethod(
        m_worker, [files = std::move(files)]() mutable { files.reset(); }, Qt::QueuedConnection);
}

void TFileListWork::SyncBusy()
{
    const bool busy = m_state.Busy();
    // BusyChanged is emitted only on a change, and m_elapsed restarts only when idle turns busy,
    // so a request that supersedes running work keeps counting from the first.
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    if (busy) {
        m_elapsed.start();
        m_progressTimer.start();
    } else {
        m_progressTimer.stop();
    }
    emit BusyChanged(busy);
}

void TFileListWork::ShowProgress()
{
    QString text;
    switch (m_state.Work()) {
    case EWork::Idle:
        // When idle nothing is emitted, and the last text stays.
        return;
    case EWork::Grouping:
        text = GroupingProgressText(m_elapsed.elapsed());
        break;
    case EWork::CheckingContent:
    case EWork::CheckingLengths:
    case EWork::CheckingLooks:
        text = m_checkProgress();
        break;
    case EWork::Extracting:
        text = ExtractProgressText(m_archiveName, m_extractDone, m_extractTotal);
        break;
    case EWork::Scanning:
        text = ScanProgressText(m_folders, m_filesFound, m_elapsed.elapsed());
        break;
    }
    emit ProgressChanged(text);
}
