#include "app/filelist/ScanWorker.h"

#include "core/Scan.h"
#include "look/LookPrints.h"
#include "media/LengthTwins.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// Progress to the window at most every 100 ms, and cancel from the request's flag.
class TWorkerWatch : public TScanWatch, public TExtractWatch
{
  public:
    TWorkerWatch(TScanWorker &worker, const TScanRequest &request)
        : m_worker(worker), m_request(request)
    {
    }

    bool Stopped() const override { return m_request.Cancel->load(); }

    void FilteredOut(std::int64_t files) override { m_filteredOut += files; }
    // Files filtered out since the last call.
    std::int64_t TakeFilteredOut() { return std::exchange(m_filteredOut, 0); }

    void Listed(std::int64_t files) override
    {
        ++m_folders;
        const auto now = std::chrono::steady_clock::now();
        const bool gated = TWorkerGate::Installed();
        if (gated || now - m_lastReport >= std::chrono::milliseconds(100)) {
            m_lastReport = now;
            emit m_worker.Progress(m_request.Generation, m_folders, files);
        }
        if (gated)
            TWorkerGate::Pass(*m_request.Cancel);
    }

    void Read(std::int64_t done, std::int64_t total) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastReport >= std::chrono::milliseconds(100)) {
            m_lastReport = now;
            emit m_worker.Extracting(m_request.Generation, done, total);
        }
        m_extracted = done;
        m_archiveSize = total;
    }

    void MemberWritten() override
    {
        if (!TWorkerGate::Installed())
            return;
        emit m_worker.Extracting(m_request.Generation, m_extracted, m_archiveSize);
        TWorkerGate::Pass(*m_request.Cancel);
    }

  private:
    TScanWorker &m_worker;
    const TScanRequest &m_request;
    std::int64_t m_folders = 0;
    std::int64_t m_filteredOut = 0;
    std::int64_t m_extracted = 0, m_archiveSize = 0;
    std::chrono::steady_clock::time_point m_lastReport = std::chrono::steady_clock::now();
};

// The twin kind whose groups a same-file filter shows; the size filter passes near sizes
// too, whose chains hold the equal ones.
std::uint16_t TwinKindOf(std::uint8_t filter)
{
    switch (filter) {
    case fkSize:
        return mkNearSize;
    case fkName:
        return mkSameName;
    case fkSpaceName:
        return mkSpaceName;
    case fkDate:
        return mkSameDate;
    default:
        return 0;
    }
}

// The regular files (folders and links left out) of the check's list that keep passes, each handed
// to take while the worker holds the list; then the list is let go of. Nothing when cancelled.
template <typename Keep, typename Take>
std::vector<TFileRec *> ReadListFiles(const TListCheck &check, Keep keep, Take take)
{
    std::vector<TFileRec *> recs;
    {
        const std::lock_guard inUse(*check.ListInUse);
        const TFileLists &list = *check.Files;
        for (int i = 0; i < list.Count() && !*check.Cancel; ++i) {
            TFileRec *rec = list.GetRec(i);
            if (!(rec->Attr & (faDirectory | faNeverTwin)) && keep(*rec)) {
                recs.push_back(rec);
                take(*rec);
            }
        }
        *check.ListRead = true;
    }
    if (*check.Cancel)
        recs.clear();
    return recs;
}

// The rows of a check's twins in the list: group by group, by size (the groups are
// numbered so), then name; lengths and looks in the order their check numbered the files in
// (by duration; the best quality first). Reads the records: the worker holds them.
void ProvenRows(const TFileLists &list, const TRowGroups &proven, bool inCheckOrder,
                const TCancel &cancel, TGroupResult &result)
{
    const std::vector<TFileRec *> all = list.ViewRows(fkNone, cancel);
    std::vector<TFileRec *> rows;
    for (size_t i = 0; i < all.size(); ++i) {
        cancel.Poll(i);
        if (proven.contains(all[i]))
            rows.push_back(all[i]);
    }
    size_t compared = 0;
    std::sort(rows.begin(), rows.end(), [&](const TFileRec *a, const TFileRec *b) {
        cancel.Poll(++compared);
        const TRowGroup &groupA = proven.at(a), &groupB = proven.at(b);
        if (groupA.Group != groupB.Group)
            return groupA.Group < groupB.Group;
        if (inCheckOrder)
            return groupA.File < groupB.File;
        return std::tie(a->Name, *a->Folder) < std::tie(b->Name, *b->Folder);
    });
    // A group of which files were deleted or moved away since the check is shown while two of
    // its files are left; the groups are numbered anew in view order.
    for (size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
        const int group = proven.at(rows[begin]).Group;
        std::unordered_set<int> files;
        for (end = begin; end < rows.size() && proven.at(rows[end]).Group == group; ++end)
            files.insert(proven.at(rows[end]).File);
        if (files.size() < 2)
            continue;
        for (size_t row = begin; row < end; ++row) {
            TRowGroup shown = proven.at(rows[row]);
            shown.Group = result.GroupCount;
            result.Rows.push_back(rows[row]);
            result.Groups.emplace(rows[row], shown);
        }
        if (!inCheckOrder)
            result.BytesToGain += std::uint64_t(rows[begin]->Size) * (files.size() - 1);
        ++result.GroupCount;
    }
}

// The rows of the list under a same-file filter, group by group, each group where its first
// record stands; the marks are made first when asked for. Only the reading of the records
// holds them: the grouping of what was read looks at the records' addresses alone.
void FilteredRows(const TGroupRequest &request, const TCancel &cancel, TGroupResult &result)
{
    const std::uint16_t kind = TwinKindOf(request.FilterKind);
    std::vector<std::vector<TFileRec *>> groups;
    std::vector<TFileRec *> rows;
    {
        const std::lock_guard inUse(*request.ListInUse);
        // Taken back by the window before the worker came to hold them.
        cancel.ThrowIfSet();
        TFileLists &list = *request.Files;
        if (request.MarksFor)
            list.ComputeMarks(*request.MarksFor, cancel);
        // Only the marks were asked for.
        if (request.FilterKind == fkNone)
            return;
        if (kind)
            groups = list.TwinGroups(kind, {}, cancel);
        rows = list.ViewRows(request.FilterKind, cancel);
    }
    // The list's group of each record (the part-name filter has one group of all).
    std::unordered_map<const TFileRec *, size_t> listGroupOf;
    for (size_t group = 0; group < groups.size(); ++group) {
        for (const TFileRec *rec : groups[group]) {
            cancel.Poll(listGroupOf.size());
            listGroupOf.try_emplace(rec, group);
        }
    }
    // Groups numbered in the order their first records stand in the list.
    std::unordered_map<size_t, size_t> numberOf;
    std::vector<std::vector<TFileRec *>> shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        cancel.Poll(i);
        TFileRec *rec = rows[i];
        const auto found = listGroupOf.find(rec);
        const size_t listGroup = found == listGroupOf.end() ? SIZE_MAX : found->second;
        const auto [number, added] = numberOf.try_emplace(listGroup, shown.size());
        if (added)
            shown.emplace_back();
        shown[number->second].push_back(rec);
    }
    for (size_t group = 0; group < shown.size(); ++group) {
        for (size_t file = 0; file < shown[group].size(); ++file) {
            cancel.Poll(result.Rows.size());
            result.Rows.push_back(shown[group][file]);
            result.Groups[shown[group][file]] = {int(group), int(file), false};
        }
    }
    result.GroupCount = int(shown.size());
}

} // namespace

// The gate's state lives outside the gate object, so a worker never waits on a gate that has
// gone.
struct TGateState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool installed = false;
    bool open = true;
    int arrivals = 0;
};

TGateState &GateState()
{
    static TGateState state;
    return state;
}

TWorkerGate::TWorkerGate()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    state.installed = true;
    state.open = false;
    state.arrivals = 0;
}

TWorkerGate::~TWorkerGate()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    state.installed = false;
    state.open = true;
    state.changed.notify_all();
}

void TWorkerGate::Open()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    state.open = true;
    state.changed.notify_all();
}

int TWorkerGate::Arrivals() const
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    return state.arrivals;
}

bool TWorkerGate::Installed()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    return state.installed;
}

void TWorkerGate::Pass(const std::atomic<bool> &cancel)
{
    TGateState &state = GateState();
    std::unique_lock lock(state.mutex);
    if (!state.installed)
        return;
    ++state.arrivals;
    // Woken by Open; the cancel flag is looked at every few milliseconds.
    while (!state.open && !cancel)
        state.changed.wait_for(lock, std::chrono::milliseconds(5));
}

void TScanWorker::Run(const TScanRequest &request)
{
    auto result = std::make_shared<TScanResult>();
    result->Generation = request.Generation;
    if (!request.Cancel->load()) {
        try {
            auto files = std::make_shared<TFileLists>();
            TWorkerWatch watch(*this, request);
            std::vector<std::string> unlisted;
            if (request.FromFolderList) {
                for (const TFolderRec &entry : request.Entries) {
                    const std::int64_t before = files->Count();
                    for (std::string &folder : ScanFolderEntry(*files, entry, &watch))
                        unlisted.push_back(std::move(folder));
                    const std::int64_t filteredOut = watch.TakeFilteredOut();
                    if (files->Count() == before && filteredOut > 0)
                        result->AllFilteredOut.push_back({entry.ExtFilter, filteredOut});
                }
            } else {
                files->RoundSize = request.RoundSize;
                std::string folder = request.TreeFolder;
                if (request.Archive) {
                    request.Archive->OpenPath(folder, &watch);
                    result->Extraction = request.Archive->Extraction();
                    folder = request.Archive->Folder();
                }
                if (!request.Cancel->load())
                    unlisted = ScanFolder(*files, nullptr, folder, &watch);
            }
            for (std::string &folder : unlisted) {
                struct stat st;
                const bool missing =
                    ::stat(folder.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
                (missing ? result->Missing : result->Unreadable).push_back(std::move(folder));
            }
            if (!request.Cancel->load()) {
                emit Counted(request.Generation, files->Count());
                // Summed while the records lie in scan order, one after the other in memory,
                // before the sort scatters them.
                result->TotalKB = files->TotalKB();
                const TCancel cancel(*request.Cancel);
                files->ComputeMarks({}, cancel);
                files->SortBy(skName, cancel);
                result->Rows = files->ViewRows();
            }
            // A list cancelled halfway is freed here, off the window's thread.
            if (!request.Cancel->load())
                result->Files = std::move(files);
        } catch (const TCancelled &) {
        } catch (const std::exception &error) {
            result->Error = error.what();
        }
    }
    emit Finished(result);
}

void TScanWorker::CheckContent(const TContentRequest &request)
{
    TWorkerGate::Pass(*request.Cancel);
    auto result = std::make_shared<TContentResult>();
    std::vector<TTwinInput> inputs;
    result->Recs = ReadListFiles(
        request, [&](const TFileRec &rec) { return !request.Only || request.Only->contains(&rec); },
        [&inputs](const TFileRec &rec) {
            inputs.push_back({rec.FullPath(), rec.Size});
        });
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TTwinOptions options;
    options.Cache = &cache;
    result->Twins = FindContentTwins(inputs, options, *request.Progress, *request.Cancel);
    emit ContentChecked(request.Generation, std::move(result));
}

void TScanWorker::Group(const TGroupRequest &request)
{
    auto result = std::make_shared<TGroupResult>();
    result->Generation = request.Generation;
    const TCancel cancel(*request.Cancel);
    TWorkerGate::Pass(*request.Cancel);
    try {
        if (request.Proven) {
            const std::lock_guard inUse(*request.ListInUse);
            cancel.ThrowIfSet();
            if (request.MarksFor)
                request.Files->ComputeMarks(*request.MarksFor, cancel);
            ProvenRows(*request.Files, *request.Proven,
                       request.FilterKind == fkLength || request.FilterKind == fkLook, cancel,
                       *result);
        } else {
            FilteredRows(request, cancel, *result);
        }
    } catch (const TCancelled &) {
    }
    result->Cancelled = cancel.IsSet();
    if (result->Cancelled) {
        result->Rows.clear();
        result->Groups.clear();
    }
    emit Grouped(std::move(result));
}

void TScanWorker::CheckLengths(const TLengthRequest &request)
{
    TWorkerGate::Pass(*request.Cancel);
    auto result = std::make_shared<TLengthResult>();
    std::vector<std::string> names;
    result->Recs = ReadListFiles(
        request, [](const TFileRec &rec) { return HasMediaExtension(rec.Name); },
        [&](const TFileRec &rec) {
            result->Paths.push_back(rec.FullPath());
            names.push_back(rec.Name);
        });
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    if (!request.Cancel->load())
        result->Facts = ReadMediaFacts(result->Paths, {&cache}, *request.Progress, *request.Cancel);
    result->Cancelled = request.Cancel->load();
    if (!result->Cancelled) {
        std::vector<TLengthEntry> lengths;
        for (size_t i = 0; i < result->Facts.size(); ++i)
            lengths.push_back({result->Facts[i].Seconds, MediaKindOf(result->Facts[i], names[i])});
        const std::vector<std::string> &paths = result->Paths;
        result->Groups = LengthTwinGroups(lengths, request.Step, [&](size_t a, size_t b) {
            return std::tie(names[a], paths[a]) < std::tie(names[b], paths[b]);
        });
    }
    emit LengthsChecked(request.Generation, std::move(result));
}

void TScanWorker::CheckLooks(const TLookRequest &request)
{
    TWorkerGate::Pass(*request.Cancel);
    auto result = std::make_shared<TLookResult>();
    std::vector<std::int64_t> sizes;
    result->Recs = ReadListFiles(
        request, [](const TFileRec &rec) { return IsLookCandidate(rec.Name); },
        [&](const TFileRec &rec) {
            result->Paths.push_back(rec.FullPath());
            sizes.push_back(rec.Size);
        });
    // Taken before the files are read: a file changed meanwhile then counts as changed since
    // the check, and a delete refuses it.
    for (const std::string &path : result->Paths) {
        if (request.Cancel->load())
            break;
        result->Identities.push_back(IdentityOf(path));
    }
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    if (!request.Cancel->load())
        result->Prints =
            ReadLookPrints(result->Paths, {&cache, {}}, *request.Progress, *request.Cancel);
    result->Cancelled = request.Cancel->load();
    if (!result->Cancelled) {
        for (std::vector<size_t> &group : LookTwinGroups(result->Prints, request.Rule)) {
            const auto best = std::ranges::find(group, BestQualityOf(group, result->Prints, sizes));
            std::rotate(group.begin(), best, best + 1);
            // Hard links to one file look alike without being two files.
            const auto inode = [&](size_t i) {
                const std::optional<TFileIdentity> &identity = result->Identities[i];
                return identity ? std::pair(identity->Device, identity->Inode)
                                : std::pair(std::uint64_t(0), std::uint64_t(i));
            };
            if (std::ranges::any_of(group, [&](size_t i) { return inode(i) != inode(group[0]); }))
                result->Groups.push_back(std::move(group));
        }
    }
    emit LooksChecked(request.Generation, std::move(result));
}
