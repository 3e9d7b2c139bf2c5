/*
 * Tests the pane's work-state machine with a table of scenarios. TDriver turns each Ev into one
 * call on TWorkState and answers in a few words. Along the way it keeps every cancel flag it
 * handed out and every generation a start returned, so results can be sent to the newest request
 * or to the one before it. The parameterized test plays each scenario's steps in order and checks
 * three things after every step: the answer, the EWork the state reports, and that every cancel
 * flag except the one for the running request is set.
 */
#include "app/filelist/WorkState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// What happens to the state: a request, a cancel, a result (of the newest request or of the
// one before it), a hold, a change of the list.
enum class Ev {
    ScanFolder,
    ScanArchive,
    ScanProgress,
    CheckContent,
    CheckLengths,
    CheckLooks,
    GroupBySize,
    GroupByPartName,
    GroupProven,
    Cancel,
    CancelCheck,
    TakeBack,
    ListRead,
    RemoveRecords,
    NewPartName,
    ScanResult,
    ScanFailed,
    // Each "...OfPrevious" result is addressed to the generation started just before the newest.
    // It shows that a superseded request's result is dropped rather than shown.
    ScanResultOfPrevious,
    CheckResult,
    CheckResultCancelled,
    CheckResultOfPrevious,
    GroupResult,
    GroupResultOfPrevious,
    // Hold and Release are counted. A scan result that arrives while any hold is open is kept back
    // until the last Release.
    Hold,
    Release,
    AskProven,
};

// Carries only the generation of the scan it stands for. Release can then pass a held result back
// through ScanDone under its own generation.
struct TScanResultStub
{
    std::uint64_t Generation;
};

// Drives a TWorkState as the pane does and tells each answer in words.
class TDriver
{
  public:
    // Each branch makes one TWorkState call and maps its result to the words used in the scenario
    // table. Events that have no answer of their own return the empty string.
    std::string Do(Ev event)
    {
        switch (event) {
        case Ev::ScanFolder:
        case Ev::ScanArchive: {
            // An archive scan starts in Extracting and a folder scan in Scanning. If the scan
            // supersedes a running grouping, the state returns that grouping's filter, which the
            // answer reports as still holding.
            const TWorkState::TScanStart start =
                m_state.StartScan(event == Ev::ScanArchive, NewFlag());
            return Started(start.Generation) +
                   (start.SupersededGrouping
                        ? ", grouping under " + std::to_string(*start.SupersededGrouping) + " holds"
                        : "");
        }
        case Ev::ScanProgress:
            // Progress is reported for the newest generation. After a Cancel that generation no
            // longer runs, so the answer is "stale". For an archive, the first progress moves the
            // state from Extracting to Scanning.
            return m_state.ScanProgressed(Newest()) ? "newest" : "stale";
        case Ev::CheckContent:
        case Ev::CheckLengths:
        case Ev::CheckLooks: {
            // Every check gets a fresh list-read flag shared with the state. Ev::ListRead sets it,
            // and once it is set, TakeBack leaves the check running instead of ending it.
            m_listRead = std::make_shared<std::atomic<bool>>(false);
            const auto check = event == Ev::CheckContent   ? EWork::CheckingContent
                               : event == Ev::CheckLengths ? EWork::CheckingLengths
                                                           : EWork::CheckingLooks;
            TCancelFlag flag = std::make_shared<std::atomic<bool>>(false);
            // During a scan or extraction no generation comes back. The flag is then never
            // recorded, because the state never sets a refused request's flag, and recording it
            // would make OnlyTheRunningRequestGoesOn fail.
            const std::optional<std::uint64_t> generation =
                m_state.StartCheck(check, flag, m_listRead);
            if (!generation)
                return "refused during the scan";
            m_flags.push_back(flag);
            return Started(*generation);
        }
        case Ev::GroupBySize:
        case Ev::GroupByPartName:
        case Ev::GroupProven: {
            // GroupProven groups by whatever filter the state reports as proven at that moment.
            // For example, it uses fkContent after a content check has answered "proven".
            const std::uint8_t filter = event == Ev::GroupBySize       ? fkSize
                                        : event == Ev::GroupByPartName ? fkPartName
                                                                       : m_state.Proven();
            const TWorkState::TGroupingStart start = m_state.StartGrouping(filter, NewFlag());
            // MakeMarks is reported for a part-name grouping while no shown grouping has made
            // marks yet. It is also reported for any filter after records were removed, as the
            // scenarios trace.
            return Started(start.Generation) + (start.MakeMarks ? ", makes the marks" : "");
        }
        case Ev::Cancel:
            return m_state.Cancel() ? "ended" : "nothing";
        case Ev::CancelCheck:
            return m_state.CancelCheck() ? "ended" : "nothing";
        case Ev::TakeBack: {
            // A grouping that ends reports its filter. Otherwise the answer says whether a check
            // that had not yet read the list was ended.
            const TWorkState::TTakenBack taken = m_state.TakeRecordsBack();
            if (taken.GroupingFilter)
                return "grouping under " + std::to_string(*taken.GroupingFilter) + " ended";
            return taken.CheckEnded ? "check ended" : "nothing";
        }
        case Ev::ListRead:
            *m_listRead = true;
            return "";
        case Ev::RemoveRecords:
            m_state.RecordsRemoved();
            return "";
        case Ev::NewPartName:
            m_state.PartNameChanged();
            return "";
        case Ev::ScanResult:
            return ScanDone(Newest(), true);
        case Ev::ScanFailed:
            return ScanDone(Newest(), false);
        case Ev::ScanResultOfPrevious:
            return ScanDone(Previous(), true);
        case Ev::CheckResult:
            return CheckDone(Newest(), false);
        case Ev::CheckResultCancelled:
            return CheckDone(Newest(), true);
        case Ev::CheckResultOfPrevious:
            return CheckDone(Previous(), false);
        case Ev::GroupResult:
            return GroupDone(Newest());
        case Ev::GroupResultOfPrevious:
            return GroupDone(Previous());
        case Ev::Hold:
            m_state.Hold();
            return "";
        case Ev::Release: {
            // Null until the last open hold is released. The held result is then delivered again
            // through ScanDone, which answers "shown", or "stale" if its scan was cancelled in the
            // meantime.
            const std::shared_ptr<TScanResult> held = m_state.Release();
            if (!held)
                return "";
            const auto generation = reinterpret_cast<const TScanResultStub *>(held.get());
            return "released: " + ScanDone(generation->Generation, true);
        }
        case Ev::AskProven:
            // Maps the proven filter to a word. Anything other than the three check filters,
            // including nothing proven yet, reads as "none".
            return m_state.Proven() == fkContent  ? "content"
                   : m_state.Proven() == fkLength ? "lengths"
                   : m_state.Proven() == fkLook   ? "looks"
                                                  : "none";
        }
        // Reached only for a value outside the enumerators the switch handles.
        return "?";
    }

    const TWorkState &State() const { return m_state; }

    // Every request but the newest running one has its cancel flag set.
    bool OnlyTheRunningRequestGoesOn() const
    {
        // Flags are stored in start order across every kind of request. Every flag except the last
        // must be set, because each newer start or cancel must have ended the one before.
        for (size_t i = 0; i + 1 < m_flags.size(); ++i) {
            if (!*m_flags[i])
                return false;
        }
        // The last flag may be set only when the state is no longer busy. For example, after a
        // Cancel both Busy() is false and the flag is set, which is accepted.
        return !m_state.Busy() || m_flags.empty() || !*m_flags.back();
    }

  private:
    // Keeps a shared copy of every flag handed to a start so the invariant check can read it
    // later.
    TCancelFlag NewFlag()
    {
        m_flags.push_back(std::make_shared<std::atomic<bool>>(false));
        return m_flags.back();
    }
    // Only successful starts record a generation, so a refused check does not move Newest or
    // Previous.
    std::string Started(std::uint64_t generation)
    {
        m_generations.push_back(generation);
        return "started";
    }
    // Returns 0 when nothing has been started, so a result can still be sent without any request
    // running.
    std::uint64_t Newest() const { return m_generations.empty() ? 0 : m_generations.back(); }
    // For recorded generations [3, 4] this returns 3. With fewer than two recorded it returns 0.
    std::uint64_t Previous() const
    {
        return m_generations.size() < 2 ? 0 : m_generations[m_generations.size() - 2];
    }
    // newList is false only for ScanFailed. The scenarios show that a failed scan is still shown
    // but keeps what was proven, while a new list forgets it.
    std::string ScanDone(std::uint64_t generation, bool newList)
    {
        // The state keeps a held result without looking into it.
        auto stub = std::make_shared<TScanResultStub>(TScanResultStub{generation});
        // The stub goes in as a TScanResult pointer, and Release casts it back to read its
        // generation.
        switch (m_state.ScanDone(generation, std::reinterpret_pointer_cast<TScanResult>(stub),
                                 newList)) {
        case TWorkState::EScanFate::Stale:
            return "stale";
        case TWorkState::EScanFate::Held:
            return "held";
        case TWorkState::EScanFate::Shown:
            return "shown";
        }
        return "?";
    }
    // A result marked cancelled answers "void" even when it belongs to the newest check, as does a
    // check during which records were removed.
    std::string CheckDone(std::uint64_t generation, bool cancelled)
    {
        switch (m_state.CheckDone(generation, cancelled)) {
        case TWorkState::ECheckFate::Stale:
            return "stale";
        case TWorkState::ECheckFate::Void:
            return "void";
        case TWorkState::ECheckFate::Proven:
            return "proven";
        }
        return "?";
    }
    std::string GroupDone(std::uint64_t generation)
    {
        const TWorkState::TGroupDone done = m_state.GroupDone(generation);
        // Shown holds the filter of the grouping that was shown. MarksReleased is reported
        // separately, so a stale result can still release the marks its grouping made.
        std::string said = done.Shown ? "shown under " + std::to_string(*done.Shown) : "stale";
        return said + (done.MarksReleased ? ", marks released" : "");
    }

    // One state per driver, so each scenario starts from Idle with no holds, nothing proven and no
    // marks.
    TWorkState m_state;
    std::vector<TCancelFlag> m_flags;
    std::vector<std::uint64_t> m_generations;
    // Stays null until the first check event.
    std::shared_ptr<std::atomic<bool>> m_listRead;
};

// One row of a scenario: the event to send, the EWork expected right after it, and the exact
// answer expected.
struct TStep
{
    Ev Event;
    EWork After;
    std::string Said;
};

// Name also becomes the instance's test name, so each one must be unique and made only of letters,
// digits and underscores.
struct TScenario
{
    const char *Name;
    std::vector<TStep> Steps;
};

// The fixture adds nothing. It only binds TScenario as the parameter type.
class WorkStateTransitions : public ::testing::TestWithParam<TScenario>
{
};

// The names are indexed by EWork's integer value, so their order must follow the enumerators.
// Comparing them as strings makes a failure print the state's name instead of a number.
const char *WorkName(EWork work)
{
    const char *const names[] = {"Idle",         "Extracting",      "Scanning",
                                 "Grouping",     "CheckingContent", "CheckingLengths",
                                 "CheckingLooks"};
    // Indexing assumes every EWork value is one of these seven.
    return names[int(work)];
}

// Step numbers count from 1 in failure messages, and all three checks run after every step, not
// only the last one.
TEST_P(WorkStateTransitions, EachStepLeadsToItsStateAndAnswer)
{
    TDriver driver;
    int number = 0;
    // A fresh driver for each scenario means generations, flags and holds never leak from one
    // scenario into the next.
    for (const TStep &step : GetParam().Steps) {
        ++number;
        const std::string said = driver.Do(step.Event);
        EXPECT_EQ(said, step.Said) << "step " << number;
        EXPECT_STREQ(WorkName(driver.State().Work()), WorkName(step.After)) << "step " << number;
        EXPECT_TRUE(driver.OnlyTheRunningRequestGoesOn()) << "step " << number;
    }
}

// The filter constants are turned into text the same way the driver formats them, so expected
// answers such as "shown under " + S match exactly.
const std::string S = std::to_string(fkSize);
const std::string P = std::to_string(fkPartName);
const std::string C = std::to_string(fkContent);
const std::string L = std::to_string(fkLength);
const std::string K = std::to_string(fkLook);

using W = EWork;

// Each TScenario runs as its own instance, named by its Name, so a failing scenario is reported
// under that name.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkStateTransitions,
    ::testing::Values(
        TScenario{"AScanShowsItsList",
                  {{Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanProgress, W::Scanning, "newest"},
                   {Ev::ScanResult, W::Idle, "shown"}}},
        TScenario{"AnArchiveIsExtractedThenScanned",
                  {{Ev::ScanArchive, W::Extracting, "started"},
                   {Ev::ScanProgress, W::Scanning, "newest"},
                   {Ev::ScanResult, W::Idle, "shown"}}},
        TScenario{"ANewerScanSupersedesAndTheOlderResultIsDropped",
                  {{Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanArchive, W::Extracting, "started"},
                   {Ev::ScanResultOfPrevious, W::Extracting, "stale"},
                   {Ev::ScanResult, W::Idle, "shown"}}},
        TScenario{"ACancelledScansResultIsDropped",
                  {{Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::Cancel, W::Idle, "ended"},
                   {Ev::ScanProgress, W::Idle, "stale"},
                   {Ev::ScanResult, W::Idle, "stale"},
                   {Ev::Cancel, W::Idle, "nothing"}}},
        // A check chosen during a scan would read the list the scan replaces: it is refused
        // (the pane sets its filter, and the scan's list is checked once shown).
        TScenario{"ACheckIsRefusedDuringAScanAndStartsOnItsList",
                  {{Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::CheckContent, W::Scanning, "refused during the scan"},
                   {Ev::CancelCheck, W::Scanning, "nothing"},
                   {Ev::ScanResult, W::Idle, "shown"},
                   {Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::CheckResult, W::Idle, "proven"},
                   {Ev::AskProven, W::Idle, "content"},
                   {Ev::GroupProven, W::Grouping, "started"},
                   {Ev::GroupResult, W::Idle, "shown under " + C}}},
        TScenario{"ALengthCheckIsRefusedDuringAnExtractionToo",
                  {{Ev::ScanArchive, W::Extracting, "started"},
                   {Ev::CheckLengths, W::Extracting, "refused during the scan"},
                   {Ev::ScanProgress, W::Scanning, "newest"},
                   {Ev::CheckLengths, W::Scanning, "refused during the scan"},
                   {Ev::ScanResult, W::Idle, "shown"},
                   {Ev::CheckLengths, W::CheckingLengths, "started"}}},
        TScenario{"ALookCheckIsRefusedDuringAScanAndProvesItsGroupsOnItsList",
                  {{Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::CheckLooks, W::Scanning, "refused during the scan"},
                   {Ev::ScanResult, W::Idle, "shown"},
                   {Ev::CheckLooks, W::CheckingLooks, "started"},
                   {Ev::ListRead, W::CheckingLooks, ""},
                   {Ev::TakeBack, W::CheckingLooks, "nothing"},
                   {Ev::CheckResult, W::Idle, "proven"},
                   {Ev::AskProven, W::Idle, "looks"},
                   {Ev::GroupProven, W::Grouping, "started"},
                   {Ev::GroupResult, W::Idle, "shown under " + K}}},
        TScenario{"ALookCheckEndsByEscapeByAFilterOrByANewerCheck",
                  {{Ev::CheckLooks, W::CheckingLooks, "started"},
                   {Ev::Cancel, W::Idle, "ended"},
                   {Ev::CheckResult, W::Idle, "stale"},
                   {Ev::CheckLooks, W::CheckingLooks, "started"},
                   {Ev::CancelCheck, W::Idle, "ended"},
                   {Ev::CheckLooks, W::CheckingLooks, "started"},
                   {Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::CheckResultOfPrevious, W::CheckingContent, "stale"},
                   {Ev::CheckResult, W::Idle, "proven"},
                   {Ev::AskProven, W::Idle, "content"}}},
        TScenario{"AScanSupersedingAGroupingKeepsItsFilter",
                  {{Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::ScanFolder, W::Scanning, "started, grouping under " + S + " holds"},
                   {Ev::GroupResultOfPrevious, W::Scanning, "stale"},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanResult, W::Idle, "shown"}}},
        TScenario{"TakingTheRecordsBackEndsACheckThatHasNotReadThem",
                  {{Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::TakeBack, W::Idle, "check ended"},
                   {Ev::CheckResult, W::Idle, "stale"}}},
        TScenario{"TakingTheRecordsBackLeavesACheckThatHasReadThem",
                  {{Ev::CheckLengths, W::CheckingLengths, "started"},
                   {Ev::ListRead, W::CheckingLengths, ""},
                   {Ev::TakeBack, W::CheckingLengths, "nothing"},
                   {Ev::CheckResult, W::Idle, "proven"},
                   {Ev::AskProven, W::Idle, "lengths"}}},
        TScenario{"ARemovalDuringACheckVoidsItsResult",
                  {{Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::ListRead, W::CheckingContent, ""},
                   {Ev::RemoveRecords, W::CheckingContent, ""},
                   {Ev::CheckResult, W::Idle, "void"},
                   {Ev::AskProven, W::Idle, "none"}}},
        TScenario{"ACancelledCheckIsVoidAndAFilterEndsARunningOne",
                  {{Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::CheckResultCancelled, W::Idle, "void"},
                   {Ev::CheckLengths, W::CheckingLengths, "started"},
                   {Ev::CancelCheck, W::Idle, "ended"},
                   {Ev::CheckResult, W::Idle, "stale"}}},
        TScenario{"ANewScansListForgetsWhatWasProvenAFailedScanDoesNot",
                  {{Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::CheckResult, W::Idle, "proven"},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::AskProven, W::Scanning, "content"},
                   {Ev::ScanFailed, W::Idle, "shown"},
                   {Ev::AskProven, W::Idle, "content"},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanResult, W::Idle, "shown"},
                   {Ev::AskProven, W::Idle, "none"}}},
        TScenario{"TakingTheRecordsBackEndsAGroupingAndTellsItsFilter",
                  {{Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::TakeBack, W::Idle, "grouping under " + S + " ended"},
                   {Ev::GroupResult, W::Idle, "stale"},
                   {Ev::TakeBack, W::Idle, "nothing"}}},
        TScenario{"RequestsSupersedeEachOtherWhateverTheirKind",
                  {{Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::CheckContent, W::CheckingContent, "started"},
                   {Ev::GroupResultOfPrevious, W::CheckingContent, "stale"},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::CheckResultOfPrevious, W::Scanning, "stale"},
                   {Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::ScanResultOfPrevious, W::Grouping, "stale"},
                   {Ev::GroupResult, W::Idle, "shown under " + S}}},
        TScenario{"PartNameMarksAreMadeOnceAndReleasedAlsoBySupersededWork",
                  {{Ev::GroupByPartName, W::Grouping, "started, makes the marks"},
                   {Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::GroupResultOfPrevious, W::Grouping, "stale, marks released"},
                   {Ev::GroupResult, W::Idle, "shown under " + S},
                   {Ev::GroupByPartName, W::Grouping, "started, makes the marks"},
                   {Ev::GroupResult, W::Idle, "shown under " + P + ", marks released"},
                   {Ev::GroupByPartName, W::Grouping, "started"},
                   {Ev::GroupResult, W::Idle, "shown under " + P},
                   {Ev::NewPartName, W::Idle, ""},
                   {Ev::GroupByPartName, W::Grouping, "started, makes the marks"}}},
        // After a delete the "=" of files whose twins went must go: the marks are made again
        // by the next grouping under any filter, until one that made them is shown.
        TScenario{"RemovedRecordsMakeTheMarksAgainUnderAnyFilter",
                  {{Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::GroupResult, W::Idle, "shown under " + S},
                   {Ev::RemoveRecords, W::Idle, ""},
                   {Ev::GroupBySize, W::Grouping, "started, makes the marks"},
                   {Ev::TakeBack, W::Idle, "grouping under " + S + " ended"},
                   {Ev::GroupBySize, W::Grouping, "started, makes the marks"},
                   {Ev::GroupResult, W::Idle, "shown under " + S + ", marks released"},
                   {Ev::GroupBySize, W::Grouping, "started"},
                   {Ev::RemoveRecords, W::Grouping, ""},
                   {Ev::ScanFolder, W::Scanning, "started, grouping under " + S + " holds"},
                   {Ev::ScanResult, W::Idle, "shown"},
                   {Ev::GroupBySize, W::Grouping, "started"}}},
        TScenario{"AScansResultWaitsForTheLastHold",
                  {{Ev::Hold, W::Idle, ""},
                   {Ev::Hold, W::Idle, ""},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanResult, W::Scanning, "held"},
                   {Ev::Release, W::Scanning, ""},
                   {Ev::Release, W::Idle, "released: shown"}}},
        TScenario{"AHeldResultOfASupersededScanIsDropped",
                  {{Ev::Hold, W::Idle, ""},
                   {Ev::ScanFolder, W::Scanning, "started"},
                   {Ev::ScanResult, W::Scanning, "held"},
                   {Ev::Cancel, W::Idle, "ended"},
                   {Ev::Release, W::Idle, "released: stale"}}}),
    [](const ::testing::TestParamInfo<TScenario> &info) { return info.param.Name; });

} // namespace
