#pragma once

// The file list's work as one state: which work the worker runs for the pane (none, an
// archive's extraction, a scan, a grouping of twin rows, a content, length or look check), the
// newest request's generation and cancel flag, and what the work has made known of the list
// shown (the twins a check proved, the part-name marks) or waits for (a scan's result held
// while a command keeps records). Every request, cancel and result is one method here, and
// only Enter changes which work runs, so no two flags can disagree. Free of Qt: a test drives
// every transition from a table.

#include "core/FileClass.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct TScanResult;

enum class EWork {
    Idle,
    Extracting,
    Scanning,
    Grouping,
    CheckingContent,
    CheckingLengths,
    CheckingLooks
};

// A request's cancel flag, shared with the worker.
using TCancelFlag = std::shared_ptr<std::atomic<bool>>;

class TWorkState
{
  public:
    EWork Work() const { return m_work; }
    bool Busy() const { return m_work != EWork::Idle; }
    // A scan or an extraction runs: the rows shown are of the list it will replace.
    bool Scanning() const { return m_work == EWork::Extracting || m_work == EWork::Scanning; }
    bool Checking() const
    {
        return m_work == EWork::CheckingContent || m_work == EWork::CheckingLengths ||
               m_work == EWork::CheckingLooks;
    }
    // Of the newest request; a result of any other is stale.
    std::uint64_t Generation() const { return m_generation; }

    // --- requests: each supersedes the work running, whose cancel flag is set ---------------
    // A scan, which extracts an archive first. Its generation, and the filter of the grouping
    // it superseded: that filter holds for the scan's rows.
    struct TScanStart
    {
        std::uint64_t Generation = 0;
        std::optional<std::uint8_t> SupersededGrouping;
    };
    TScanStart StartScan(bool archive, TCancelFlag cancel);
    // A content, length or look check of the list shown; its generation. Nothing starts while a
    // scan runs (nullopt): the check would read the list the scan replaces. listRead is set by the
    // worker once it has let go of the records.
    std::optional<std::uint64_t> StartCheck(EWork check, TCancelFlag cancel, TCancelFlag listRead);
    // The rows of the list under a same-file filter, grouped on the worker; under fkNone no
    // rows, only the marks. The marks are made there first (MakeMarks) after records changed,
    // and under fkPartName unless made for the part name already.
    struct TGroupingStart
    {
        std::uint64_t Generation = 0;
        bool MakeMarks = false;
    };
    TGroupingStart StartGrouping(std::uint8_t filter, TCancelFlag cancel);
    // The filter of the grouping running, else nothing.
    std::optional<std::uint8_t> GroupingFilter() const;

    // --- cancels ------------------------------------------------------------------------
    // Escape, Stop: the work running ends. Whether work ran.
    bool Cancel();
    // A filter chosen: a check running would answer another filter and ends. Whether one ran.
    bool CancelCheck();
    // Before the window changes the records: a grouping, or a check that has not read the
    // records yet, ends (a scan reads records of its own). The filter of the grouping ended,
    // and whether a check ended.
    struct TTakenBack
    {
        std::optional<std::uint8_t> GroupingFilter;
        bool CheckEnded = false;
    };
    TTakenBack TakeRecordsBack();

    // --- results ------------------------------------------------------------------------
    // The scan's count of folders: an extraction has ended. Whether it is of the newest.
    bool ScanProgressed(std::uint64_t generation);
    // A scan's result. Stale: drop it. Held: a command keeps records; Release hands it back.
    // Shown: the work ends; with a new list (newList), nothing is proven of it and no marks
    // are made.
    enum class EScanFate { Stale, Held, Shown };
    EScanFate ScanDone(std::uint64_t generation, const std::shared_ptr<TScanResult> &result,
                       bool newList);
    // A check's result. Stale: drop it. Void: the check ends without a result (cancelled, or
    // records removed since it began). Proven: the list's twins are now those found; the check
    // ends, and their rows are to be grouped.
    enum class ECheckFate { Stale, Void, Proven };
    ECheckFate CheckDone(std::uint64_t generation, bool cancelled);
    // The filter whose twins are proven for the list shown: fkContent, fkLength, fkLook or
    // fkNone.
    std::uint8_t Proven() const { return m_proven; }
    // A grouping's result: whether the part-name marks it made are now in place (also for a
    // stale one, whose worker has let go of them), and the filter of its rows when they are
    // to be shown (the newest grouping's); the work then ends.
    struct TGroupDone
    {
        bool MarksReleased = false;
        std::optional<std::uint8_t> Shown;
    };
    TGroupDone GroupDone(std::uint64_t generation);

    // --- the list -----------------------------------------------------------------------
    // Records were removed: a check running answers a list no longer shown.
    void RecordsRemoved()
    {
        ++m_listVersion;
        RecordsChanged();
    }
    // Records were removed or renamed: the marks are to be made again.
    void RecordsChanged() { m_marksStale = true; }
    // A new part name: the marks must be made again.
    void PartNameChanged() { m_partNameMarked = false; }

    // --- holds --------------------------------------------------------------------------
    // A command keeps records across a question or a progress window: a scan's rows wait.
    void Hold() { ++m_holds; }
    // Ends a hold; the scan result that waited for the last one, if any.
    std::shared_ptr<TScanResult> Release();
    bool Held() const { return m_holds > 0; }

  private:
    // The one place that changes which work runs.
    void Enter(EWork work);
    // A new request: the one running is cancelled and its results become stale.
    std::uint64_t Supersede(TCancelFlag cancel);

    EWork m_work = EWork::Idle;
    std::uint64_t m_generation = 0;
    TCancelFlag m_cancel;                // of the newest request
    std::uint8_t m_groupFilter = fkNone; // of the grouping running
    TCancelFlag m_listRead;              // of the check running
    std::uint64_t m_listVersion = 0;     // counts removals of records
    std::uint64_t m_checkedVersion = 0;  // m_listVersion when the running check began
    std::uint8_t m_proven = fkNone;
    bool m_partNameMarked = false;
    bool m_marksStale = false;           // records changed since the marks were made
    std::uint64_t m_marksGeneration = 0; // of the newest grouping that makes the marks
    int m_holds = 0;
    std::shared_ptr<TScanResult> m_held; // the newest scan's result, waiting for the holds
};
