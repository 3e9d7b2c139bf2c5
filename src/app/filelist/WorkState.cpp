/*
 * Carries out the file list's work state. Each Start method calls Supersede, which sets the
 * previous request's cancel flag and bumps the generation, and then Enter switches the work. Each
 * result method compares the generation it is given with m_generation, so the answer of a
 * superseded worker comes back Stale. m_listVersion and m_checkedVersion let CheckDone void a
 * check whose list lost records, and the mark fields decide when StartGrouping must make the marks
 * again. While holds last, the newest scan result waits in m_held until the last Release.
 */
#include "app/filelist/WorkState.h"

#include <cassert>
#include <utility>

void TWorkState::Enter(EWork work)
{
    m_work = work;
    // Leaving a check drops its listRead flag, so TakeRecordsBack only ever looks at the flag of
    // the check now running; StartCheck sets the flag right after Enter.
    if (!Checking())
        m_listRead.reset();
}

std::uint64_t TWorkState::Supersede(TCancelFlag cancel)
{
    // Before the first request m_cancel is null, so there is no flag to set.
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::move(cancel);
    // Pre-increment: the first request gets generation 1, so a result tagged 0 is never current.
    return ++m_generation;
}

TWorkState::TScanStart TWorkState::StartScan(bool archive, TCancelFlag cancel)
{
    TScanStart start;
    // Read before Enter replaces Grouping, because once the scan runs GroupingFilter answers
    // nullopt.
    start.SupersededGrouping = GroupingFilter();
    start.Generation = Supersede(std::move(cancel));
    Enter(archive ? EWork::Extracting : EWork::Scanning);
    return start;
}

std::optional<std::uint64_t> TWorkState::StartCheck(EWork check, TCancelFlag cancel,
                                                    TCancelFlag listRead)
{
    assert(check == EWork::CheckingContent || check == EWork::CheckingLengths ||
           check == EWork::CheckingLooks);
    // When the check is refused, the scan's generation stays current and its cancel flag stays
    // unset.
    if (Scanning())
        return std::nullopt;
    const std::uint64_t generation = Supersede(std::move(cancel));
    // Snapshot of the list version; RecordsRemoved bumps m_listVersion and CheckDone compares the
    // two.
    m_checkedVersion = m_listVersion;
    Enter(check);
    m_listRead = std::move(listRead);
    return generation;
}

TWorkState::TGroupingStart TWorkState::StartGrouping(std::uint8_t filter, TCancelFlag cancel)
{
    TGroupingStart start;
    start.Generation = Supersede(std::move(cancel));
    // E.g. records unchanged, filter fkPartName, m_partNameMarked false after PartNameChanged:
    // MakeMarks is true.
    start.MakeMarks = m_marksStale || (filter == fkPartName && !m_partNameMarked);
    if (start.MakeMarks)
        m_marksGeneration = start.Generation;
    m_groupFilter = filter;
    Enter(EWork::Grouping);
    return start;
}

std::optional<std::uint8_t> TWorkState::GroupingFilter() const
{
    if (m_work != EWork::Grouping)
        return std::nullopt;
    return m_groupFilter;
}

bool TWorkState::Cancel()
{
    if (!Busy())
        return false;
    *m_cancel = true;
    // A result still on its way belongs to an older generation now and is dropped.
    ++m_generation;
    Enter(EWork::Idle);
    return true;
}

bool TWorkState::CancelCheck()
{
    // Short-circuit: a grouping or scan that is running is left alone, and false comes back.
    return Checking() && Cancel();
}

TWorkState::TTakenBack TWorkState::TakeRecordsBack()
{
    TTakenBack taken;
    taken.GroupingFilter = GroupingFilter();
    // *m_listRead false means the worker still holds the records; a check that has already let go
    // keeps running.
    taken.CheckEnded = Checking() && m_listRead && !*m_listRead;
    if (taken.GroupingFilter || taken.CheckEnded)
        Cancel();
    return taken;
}

bool TWorkState::ScanProgressed(std::uint64_t generation)
{
    if (generation != m_generation)
        return false;
    // The first progress of an extracting scan moves it to Scanning; Scanning() answers true for
    // both.
    if (m_work == EWork::Extracting)
        Enter(EWork::Scanning);
    return true;
}

TWorkState::EScanFate TWorkState::ScanDone(std::uint64_t generation,
                                           const std::shared_ptr<TScanResult> &result, bool newList)
{
    if (generation != m_generation || !Scanning())
        return EScanFate::Stale;
    // While any hold lasts the work stays Scanning, and a newer held result replaces an older one.
    if (m_holds > 0) {
        m_held = result;
        return EScanFate::Held;
    }
    if (newList) {
        ++m_listVersion;
        m_proven = fkNone;
        m_partNameMarked = false;
        m_marksStale = false;
    }
    Enter(EWork::Idle);
    return EScanFate::Shown;
}

TWorkState::ECheckFate TWorkState::CheckDone(std::uint64_t generation, bool cancelled)
{
    if (generation != m_generation || !Checking())
        return ECheckFate::Stale;
    const EWork check = m_work;
    Enter(EWork::Idle);
    // Records removed meanwhile: the result no longer answers the list. (A filter chosen
    // meanwhile has cancelled the check.)
    if (cancelled || m_listVersion != m_checkedVersion)
        return ECheckFate::Void;
    m_proven = check == EWork::CheckingContent   ? fkContent
               : check == EWork::CheckingLengths ? fkLength
                                                 : fkLook;
    return ECheckFate::Proven;
}

TWorkState::TGroupDone TWorkState::GroupDone(std::uint64_t generation)
{
    TGroupDone done;
    // E.g. grouping 5 made marks, then scan 6 superseded it: GroupDone(5) gives MarksReleased true
    // and no Shown, and the mark flags stay unchanged.
    done.MarksReleased = generation == m_marksGeneration;
    if (generation == m_generation && m_work == EWork::Grouping) {
        done.Shown = m_groupFilter;
        // Marks are made with the part name in use, whatever the filter.
        if (done.MarksReleased) {
            m_partNameMarked = true;
            m_marksStale = false;
        }
        Enter(EWork::Idle);
    }
    return done;
}

std::shared_ptr<TScanResult> TWorkState::Release()
{
    assert(m_holds > 0);
    // Only the last Release returns the held result; exchange empties m_held so it comes back
    // once.
    if (--m_holds > 0)
        return nullptr;
    return std::exchange(m_held, nullptr);
}
