#pragma once

// The file list's work: the worker's thread, the one state of the work (TWorkState) and the
// progress shown while it runs. The pane asks for a scan, a check or a grouping here; every
// request supersedes the one running, and only results of the newest reach the pane. The
// records a grouping or a check reads are taken back here before the window changes them.

#include "app/filelist/ScanWorker.h"
#include "app/filelist/WorkState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

class TFileListWork : public QObject
{
    Q_OBJECT

  public:
    explicit TFileListWork(QObject *parent);
    // Cancels the work running and waits for the worker, which stops within a fraction of a
    // second.
    ~TFileListWork() override;

    const TWorkState &State() const { return m_state; }

    // A scan of a folder (an archive's extraction first) or of folder-list entries; see
    // TWorkState::StartScan.
    TWorkState::TScanStart Scan(TScanRequest request);
    // A content check of files (of only these records of them, when given), or a length
    // check; false when refused because a scan runs.
    bool CheckContent(std::shared_ptr<TFileLists> files,
                      std::shared_ptr<const std::unordered_set<const TFileRec *>> only);
    bool CheckLengths(std::shared_ptr<TFileLists> files, double step);
    // A look check of the list's pictures and videos under the rule; false as above.
    bool CheckLooks(std::shared_ptr<TFileLists> files, const TLookRule &rule);
    // The rows of files under a same-file filter; under fkPartName the marks are made for
    // partName first unless made already: then true, and the size marks are not to be shown
    // until a grouping tells them released. proven: the twins a check found, under fkContent,
    // fkLength or fkLook.
    bool Group(std::shared_ptr<TFileLists> files, std::uint8_t filter, const std::string &partName,
               std::shared_ptr<const TRowGroups> proven);
    // See TWorkState::Cancel and CancelCheck.
    bool Cancel();
    bool CancelCheck();
    // See TWorkState::TakeRecordsBack; returns once the worker has let go of the records.
    TWorkState::TTakenBack TakeRecordsBack();
    // See TWorkState::Hold and Release: a scan's result held for the last hold comes now.
    void Hold() { m_state.Hold(); }
    void Release();
    // See TWorkState::RecordsRemoved, RecordsChanged and PartNameChanged.
    void RecordsRemoved() { m_state.RecordsRemoved(); }
    void RecordsChanged() { m_state.RecordsChanged(); }
    void PartNameChanged() { m_state.PartNameChanged(); }
    // Frees a list on the worker's thread: a million records take long to free.
    void Discard(std::shared_ptr<TFileLists> files);

  signals:
    // Work began (true) or ended (false).
    void BusyChanged(bool busy);
    // The status line's text of the work running, a few times a second.
    void ProgressChanged(const QString &text);
    // Every folder of the newest scan is listed, with records in all.
    void Counted(qint64 records);
    // The newest scan's result (also one held until the last hold ended); the work has ended.
    void ScanDone(const std::shared_ptr<TScanResult> &result);
    // The newest check's result; proven false when it ended without one. The work has ended.
    void ContentChecked(const std::shared_ptr<TContentResult> &result, bool proven);
    void LengthsChecked(const std::shared_ptr<TLengthResult> &result, bool proven);
    void LooksChecked(const std::shared_ptr<TLookResult> &result, bool proven);
    // A grouping's result: the filter of its rows for the newest, to be shown (the work has
    // ended); marksReleased when the part-name marks it made are in place (also for an older
    // one).
    void Grouped(const std::shared_ptr<TGroupResult> &result, std::optional<std::uint8_t> filter,
                 bool marksReleased);

  private:
    void Finished(const std::shared_ptr<TScanResult> &result);
    // A check's result has come: nothing when stale, else whether it proved its twins (the
    // work has ended).
    std::optional<bool> CheckDone(std::uint64_t generation, bool cancelled);
    void ShowProgress();
    // Starts or stops showing progress as the state has become busy or idle.
    void SyncBusy();
    // progressText tells the request's progress, read from its counters.
    template <typename Request, typename Progress>
    bool StartCheck(EWork check, Request request, void (TScanWorker::*run)(const Request &),
                    QString (*progressText)(const Progress &));

    TWorkState m_state;
    QThread m_thread;
    TScanWorker *m_worker;
    bool m_busyShown = false;
    std::shared_ptr<std::mutex> m_listInUse = std::make_shared<std::mutex>(); // see TListCheck
    // The progress of the newest request.
    QElapsedTimer m_elapsed;
    QTimer m_progressTimer;
    qint64 m_folders = 0;
    qint64 m_filesFound = 0;
    std::string m_archiveName; // of the archive the newest scan extracts
    qint64 m_extractDone = 0, m_extractTotal = 0;
    std::function<QString()> m_checkProgress; // the status line's text of the check running
};
