#include "core/FileClass.h"

#include "core/ParallelFor.h"
#include "core/StrLibs.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace {

// Room for items of the marks and the sort, a record each.
using TItemBuffer = TMappedArray<TKeyedRec>;

// 64 KB: every record maker of a scan leaves one chunk partly used, and 65,536 chunks still
// hold 4 GB of keys.
constexpr size_t keyChunkBits = 16;
constexpr size_t keyChunkSize = size_t(1) << keyChunkBits;
// A writer's record chunks grow from 64 KB to a huge page (2 MB on x86-64).
constexpr size_t firstRecChunk = 1024;
constexpr size_t lastRecChunk = (size_t(2) << 20) / sizeof(TFileRec);

constexpr std::string_view fullWidthSpace = "\xE3\x80\x80";
constexpr std::string_view fullWidthExclamation = "\xEF\xBC\x81";
constexpr std::string_view fullWidthQuestion = "\xEF\xBC\x9F";

// Every occurrence of from, found left to right, replaced by to (what a replacement makes
// is not searched again).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    size_t start = 0;
    for (size_t pos = FindAtCharBoundary(text, from); pos != std::string_view::npos;
         pos = FindAtCharBoundary(text, from, start)) {
        result.append(text.substr(start, pos - start));
        result.append(to);
        start = pos + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string ExportName(std::string_view name)
{
    std::string text = ReplaceAll(NameWithoutExt(name), fullWidthSpace, " ");
    text = ReplaceAll(text, "  ", " ");
    text = ReplaceAll(text, fullWidthExclamation, "!");
    return ReplaceAll(text, fullWidthQuestion, "?");
}

// The name without its blanks and full-width blanks into text; false when it has none. Made
// for every name a scan lists, so it writes in place instead of appending byte by byte.
bool StripBlanks(std::string_view name, std::string &text)
{
    text.resize(name.size());
    size_t kept = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ' ')
            continue;
        if (c == fullWidthSpace[0] && name.substr(i, fullWidthSpace.size()) == fullWidthSpace) {
            i += fullWidthSpace.size() - 1;
            continue;
        }
        text[kept++] = c;
    }
    text.resize(kept);
    return kept != name.size();
}

// The size step; below 1 it would divide by zero, so such values count as 1.
std::int64_t EffectiveRound(std::int32_t roundSize)
{
    return std::max<std::int32_t>(roundSize, 1);
}

// A worker gets at least this many items: fewer would cost more than they save.
constexpr size_t itemsAWorker = 32768;

// Calls work(range, begin, end) for ranges of [0, count) in parallel and returns their number
// (see ParallelRanges).
template <typename Work> unsigned InRanges(size_t count, Work work)
{
    return ParallelRanges(count, itemsAWorker, work);
}

// Calls keep(begin, end) for ranges of [0, count) in parallel; each keeps items of its range
// from the range's start on and returns where they end. The kept items then follow one
// another from the start of items, in order; returns them.
template <typename Keep>
std::span<TKeyedRec> KeepInRanges(std::span<TKeyedRec> items, size_t count, Keep keep)
{
    std::vector<std::pair<size_t, size_t>> kept(WorkerCount());
    InRanges(count, [&](unsigned range, size_t begin, size_t end) {
        kept[range] = {begin, keep(begin, end)};
    });
    size_t total = 0;
    for (const auto &[begin, end] : kept) {
        if (begin != total)
            std::copy(items.begin() + std::ptrdiff_t(begin), items.begin() + std::ptrdiff_t(end),
                      items.begin() + std::ptrdiff_t(total));
        total += end - begin;
    }
    return items.first(total);
}

bool ByKey(const TKeyedRec &a, const TKeyedRec &b)
{
    return a.Key < b.Key;
}

// The bits in which some key of items differs from the first.
std::uint64_t DifferingBits(std::span<const TKeyedRec> items, const TCancel &cancel)
{
    std::uint64_t differing = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        cancel.Poll(i);
        differing |= items[i].Key ^ items.front().Key;
    }
    return differing;
}

// Parts items by the eight key bits from the highest bit that differs down, in place (a
// bucket pass, which keeps the order of the keys between parts); returns each part's start
// and, last, the end. Items of equal keys are always in one part.
std::array<size_t, 257> PartByHighestByte(std::span<TKeyedRec> items, std::uint64_t differing,
                                          const TCancel &cancel)
{
    const int shift = std::max(0, int(std::bit_width(differing)) - 8);
    const auto digit = [shift](const TKeyedRec &item) { return size_t(item.Key >> shift & 0xFF); };
    std::array<size_t, 257> starts{};
    for (size_t i = 0; i < items.size(); ++i) {
        cancel.Poll(i);
        ++starts[digit(items[i]) + 1];
    }
    for (size_t d = 1; d < starts.size(); ++d)
        starts[d] += starts[d - 1];
    std::array<size_t, 256> next;
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    // An item out of place is carried along its cycle: each place it takes hands over the
    // item there to carry next, until one for the part at hand comes back. Every item is
    // then read and written once, where swapping moves most of them twice.
    for (size_t d = 0; d < 256; ++d) {
        cancel.ThrowIfSet();
        while (next[d] < starts[d + 1]) {
            TKeyedRec carried = items[next[d]];
            size_t home = digit(carried);
            if (home != d) {
                do {
                    std::swap(carried, items[next[home]++]);
                    home = digit(carried);
                } while (home != d);
                items[next[d]] = carried;
            }
            ++next[d];
        }
    }
    return starts;
}

// Sorts items by key in place on this thread: parted by the highest differing byte, each
// part again by its own, down to parts so small that comparing is quicker. Some passes over
// the keys a byte take far less than the dozen comparisons an item of a general sort.
void RadixSort(std::span<TKeyedRec> items, const TCancel &cancel)
{
    cancel.ThrowIfSet();
    constexpr size_t fewEnoughToCompare = 64;
    if (items.size() <= fewEnoughToCompare) {
        std::sort(items.begin(), items.end(), ByKey);
        return;
    }
    const std::uint64_t differing = DifferingBits(items, cancel);
    if (differing == 0)
        return;
    const std::array<size_t, 257> starts = PartByHighestByte(items, differing, cancel);
    for (size_t d = 0; d < 256; ++d) {
        if (starts[d + 1] - starts[d] > 1)
            RadixSort(items.subspan(starts[d], starts[d + 1] - starts[d]), cancel);
    }
}

// Sets each item's key to newKey(record, key), asking for the records, and for what newKey
// reads away from them (farOf(record), or null), some items ahead: the records of a run
// lie anywhere in memory, and so do their names' keys.
template <typename FarOf, typename NewKey>
void RekeyAhead(std::span<TKeyedRec> items, const TCancel &cancel, FarOf farOf, NewKey newKey)
{
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < items.size(); ++i) {
        cancel.Poll(i);
        if (i + 2 * ahead < items.size())
            __builtin_prefetch(items[i + 2 * ahead].Rec);
        if (i + ahead < items.size()) {
            if (const void *far = farOf(*items[i + ahead].Rec))
                __builtin_prefetch(far);
        }
        items[i].Key = newKey(*items[i].Rec, items[i].Key);
    }
}

// Hands each run of two or more items of equal keys among sorted items to sort, which may
// change their keys.
template <typename Sort>
void ForEachTie(std::span<TKeyedRec> items, const TCancel &cancel, Sort sort)
{
    for (size_t first = 0, runs = 0; first < items.size(); ++runs) {
        cancel.Poll(runs);
        size_t last = first + 1;
        while (last < items.size() && items[last].Key == items[first].Key)
            ++last;
        if (last - first >= 2)
            sort(items.subspan(first, last - first));
        first = last;
    }
}

// Sorts items by key, ties in no particular order, in place. A large span is first parted by
// its highest differing byte; the parts are then sorted in parallel, the largest first, and
// each sorted part is handed to finish on the thread that sorted it. Items of equal keys are
// always in one part.
template <typename Finish>
void SortByKey(std::span<TKeyedRec> items, const TCancel &cancel, Finish finish)
{
    const std::uint64_t differing = items.empty() ? 0 : DifferingBits(items, cancel);
    if (items.size() < 2 * itemsAWorker || differing == 0) {
        RadixSort(items, cancel);
        finish(items);
        return;
    }
    const std::array<size_t, 257> starts = PartByHighestByte(items, differing, cancel);
    std::vector<std::span<TKeyedRec>> parts;
    for (size_t d = 0; d < 256; ++d) {
        if (starts[d + 1] > starts[d])
            parts.push_back(items.subspan(starts[d], starts[d + 1] - starts[d]));
    }
    std::sort(parts.begin(), parts.end(),
              [](const auto &a, const auto &b) { return a.size() > b.size(); });
    ParallelFor(parts.size(), [&](size_t part) {
        RadixSort(parts[part], cancel);
        finish(parts[part]);
    });
}

// Gives the items, from the start, the records of recs that a twin rule may group (links and
// what is no regular file are left out) with their values, and returns them. value is
// called for every record, once, never for two at once. Many records are given in parallel,
// a range each: a value may be read from far away in memory.
template <typename Value>
std::span<TKeyedRec> GiveItems(std::span<TKeyedRec> items, const std::vector<TFileRec *> &recs,
                               const TCancel &cancel, Value &&value)
{
    return KeepInRanges(items, recs.size(), [&](size_t begin, size_t end) {
        size_t kept = begin;
        for (size_t i = begin; i < end; ++i) {
            cancel.Poll(i);
            const std::uint64_t key = value(*recs[i]);
            if (!(recs[i]->Attr & faNeverTwin))
                items[kept++] = {key, recs[i]};
        }
        return kept;
    });
}

// Gives the items as GiveItems does, then sorts them by value, each sorted part handed to
// finish as SortByKey does; returns the items given.
template <typename Value, typename Finish>
std::span<TKeyedRec> SortByValue(std::span<TKeyedRec> items, const std::vector<TFileRec *> &recs,
                                 const TCancel &cancel, Value &&value, Finish finish)
{
    const std::span given = GiveItems(items, recs, cancel, std::forward<Value>(value));
    SortByKey(given, cancel, finish);
    return given;
}

template <typename Value>
std::span<TKeyedRec> SortByValue(std::span<TKeyedRec> items, const std::vector<TFileRec *> &recs,
                                 const TCancel &cancel, Value &&value)
{
    return SortByValue(items, recs, cancel, std::forward<Value>(value),
                       [](std::span<TKeyedRec>) {});
}

// Keeps, at the start of items and in their order, those whose hash (the high 32 bits of
// the key) another item may share, and returns them. Each hash is folded to one of four slots
// an item, and only the items of slots met twice are kept: a slot that two hashes share costs
// an item, no more.
std::span<TKeyedRec> KeepSharedHashes(std::span<TKeyedRec> items, const TCancel &cancel)
{
    // A word of slots met and one of those met twice side by side, in one cache line.
    constexpr size_t slotsAWord = 64;
    const size_t slots = std::clamp<size_t>(4 * items.size(), slotsAWord, size_t(1) << 32);
    std::vector<std::uint64_t> slotWords(2 * ((slots + slotsAWord - 1) / slotsAWord));
    const auto slotOf = [slots](const TKeyedRec &item) {
        return size_t((item.Key >> 32) * slots >> 32);
    };
    const auto wordsOf = [&](size_t slot) { return &slotWords[2 * (slot / slotsAWord)]; };
    const auto bitOf = [](size_t slot) { return std::uint64_t(1) << (slot % slotsAWord); };
    // The slots lie anywhere in the words: asking for them some items ahead hides most of
    // the waiting.
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < items.size(); ++i) {
        cancel.Poll(i);
        if (i + ahead < items.size())
            __builtin_prefetch(wordsOf(slotOf(items[i + ahead])), 1);
        const size_t slot = slotOf(items[i]);
        std::uint64_t *words = wordsOf(slot);
        words[1] |= words[0] & bitOf(slot);
        words[0] |= bitOf(slot);
    }
    return KeepInRanges(items, items.size(), [&](size_t begin, size_t end) {
        size_t kept = begin;
        for (size_t i = begin; i < end; ++i) {
            cancel.Poll(i);
            const size_t slot = slotOf(items[i]);
            if (wordsOf(slot)[1] & bitOf(slot))
                items[kept++] = items[i];
        }
        return kept;
    });
}

// Gives a record twin marks: folders are compared against but take none.
void AddTwinMarks(TFileRec &rec, std::uint16_t marks)
{
    if (!(rec.Attr & faDirectory))
        rec.Marks |= marks;
}

// Marks every record (sorted by value) that shares its value with another record (equal) or
// whose value lies close enough to a different one (near, asked of neighbouring distinct
// values only: the nearest different values of a value are its neighbours in sorted order).
template <typename Near>
void MarkNumericTwins(std::span<const TKeyedRec> byValue, std::uint16_t equalMark,
                      std::uint16_t nearMark, const TCancel &cancel, Near near)
{
    // The records lie anywhere in memory: asking for them some items ahead hides most of
    // the waiting.
    constexpr size_t ahead = 16;
    for (size_t first = 0, runs = 0; first < byValue.size(); ++runs) {
        cancel.Poll(runs);
        if (first + ahead < byValue.size())
            __builtin_prefetch(byValue[first + ahead].Rec, 1);
        const std::uint64_t value = byValue[first].Key;
        size_t last = first + 1;
        while (last < byValue.size() && byValue[last].Key == value)
            ++last;
        std::uint16_t bits = last - first >= 2 ? equalMark : 0;
        if ((first > 0 && near(byValue[first - 1].Key, value)) ||
            (last < byValue.size() && near(value, byValue[last].Key)))
            bits |= nearMark;
        for (size_t i = first; i < last && bits; ++i)
            AddTwinMarks(*byValue[i].Rec, bits);
        first = last;
    }
}

// Calls visit(records) for every group of two or more records that are equal(a, b). The
// records come sorted by hashes that equal records share, hashIn(key) of each item's key;
// equal is asked only within runs of equal hashes, so unique names cost no comparison at all.
template <typename HashIn, typename Equal, typename Visit>
void ForEachGroupOfEqual(std::span<const TKeyedRec> byHash, const TCancel &cancel, HashIn hashIn,
                         Equal equal, Visit visit)
{
    std::vector<TFileRec *> rest, group, others;
    for (size_t first = 0, runs = 0; first < byHash.size(); ++runs) {
        cancel.Poll(runs);
        const std::uint64_t hash = hashIn(byHash[first].Key);
        size_t last = first + 1;
        while (last < byHash.size() && hashIn(byHash[last].Key) == hash)
            ++last;
        rest.clear();
        for (size_t i = first; last - first >= 2 && i < last; ++i)
            rest.push_back(byHash[i].Rec);
        // Nearly always one group; distinct texts with one hash split it.
        while (rest.size() >= 2) {
            group.assign(1, rest.front());
            others.clear();
            for (size_t i = 1; i < rest.size(); ++i)
                (equal(*rest.front(), *rest[i]) ? group : others).push_back(rest[i]);
            if (group.size() >= 2)
                visit(group);
            rest.swap(others);
        }
        first = last;
    }
}

// Of a sort key without its terminating zero. 32 bits keep the record at its size, and
// still make a collision rare among millions; a collision costs only a comparison.
std::uint32_t HashOf(std::string_view key)
{
    return std::uint32_t(std::hash<std::string_view>()(key));
}

// Eight bytes of a sort key from text on as a number that orders as the bytes do; zeros
// after the key's end.
std::uint64_t KeyWord(const char *text)
{
    std::uint64_t word = 0;
    for (int i = 0; i < 8 && text[i]; ++i)
        word |= std::uint64_t(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
    return word;
}

// Calls visit(records) for every chain of two or more records (sorted by value), ascending
// by value, in which each value lies less than step above the one before it (step 1: equal
// values only).
template <typename Visit>
void ForEachChain(std::span<const TKeyedRec> byValue, std::uint64_t step, const TCancel &cancel,
                  Visit visit)
{
    std::vector<TFileRec *> chain;
    for (size_t first = 0, runs = 0; first < byValue.size(); ++runs) {
        cancel.Poll(runs);
        // Near sizes may chain nearly every record into one chain.
        size_t last = first + 1;
        while (last < byValue.size() && byValue[last].Key - byValue[last - 1].Key < step) {
            cancel.Poll(last);
            ++last;
        }
        if (last - first >= 2) {
            chain.clear();
            for (size_t i = first; i < last; ++i)
                chain.push_back(byValue[i].Rec);
            visit(chain);
        }
        first = last;
    }
}

// A signed number as an unsigned one of the same order.
std::uint64_t Ordered(std::int64_t value)
{
    return std::uint64_t(value) ^ (std::uint64_t(1) << 63);
}

} // namespace

TFileLists::TRecordMaker::TRecordMaker(TFileLists &list)
    : m_list(list), m_names(list.Collator().Locale()), m_blankless(list.Collator().Locale())
{
}

TFileLists::TMadeRec TFileLists::TRecordMaker::Make(TDirEntry &&entry)
{
    TMadeRec rec(m_list.NewRec(m_recs));
    rec->Name = std::move(entry.Name);
    rec->Size = entry.Size;
    rec->Attr = entry.Attr;
    rec->Time = entry.Time;
    if (m_list.KeysWhileScanning)
        MakeKeys(*rec);
    return rec;
}

void TFileLists::TRecordMaker::MakeKeys(TFileRec &rec)
{
    m_key.clear();
    m_names.AppendSortKey(rec.Name, m_key);
    rec.m_nameKey = m_list.StoreKey(m_writer, m_key);
    // The key ends in its zero byte, which the hash leaves out.
    if (StripBlanks(rec.Name, m_stripped)) {
        m_key.clear();
        m_blankless.AppendSortKey(m_stripped, m_key);
    }
    rec.m_blanklessHash = HashOf(std::string_view(m_key).substr(0, m_key.size() - 1));
}

TFileLists::TFileLists() = default;
TFileLists::~TFileLists() = default;

void TFileLists::TRecReset::operator()(TFileRec *rec) const
{
    *rec = TFileRec();
}

// Records in one block of mapped memory.
class TFileLists::TRecChunk
{
  public:
    explicit TRecChunk(size_t count) : m_memory(count * sizeof(TFileRec)), m_count(count)
    {
        std::uninitialized_default_construct_n(Recs(), count);
    }
    ~TRecChunk() { std::destroy_n(Recs(), m_count); }
    TRecChunk(const TRecChunk &) = delete;
    TRecChunk &operator=(const TRecChunk &) = delete;

    TFileRec *Recs() const { return static_cast<TFileRec *>(m_memory.Data()); }

  private:
    TMappedMemory m_memory;
    size_t m_count;
};

TFileRec *TFileLists::NewRec(TRecWriter &writer)
{
    if (writer.Used == writer.Size) {
        writer.Size = std::min(writer.Size ? writer.Size * 2 : firstRecChunk, lastRecChunk);
        // Made outside the lock: mapping a huge page must not hold up the other makers.
        auto chunk = std::make_unique<TRecChunk>(writer.Size);
        writer.Chunk = chunk->Recs();
        writer.Used = 0;
        const std::lock_guard lock(m_chunksMutex);
        m_recChunks.push_back(std::move(chunk));
    }
    return &writer.Chunk[writer.Used++];
}

void TFileLists::Recycle(TFileRec *rec)
{
    TRecReset()(rec);
    m_freeRecs.push_back(rec);
}

const std::string *TFileLists::InternFolder(const std::string &folder)
{
    if (m_lastFolder && *m_lastFolder == folder)
        return m_lastFolder;
    auto found = m_folders.find(folder);
    if (found == m_folders.end()) {
        auto text = std::make_unique<const std::string>(folder);
        const std::string_view key = *text;
        found = m_folders.emplace(key, std::move(text)).first;
    }
    m_lastFolder = found->second.get();
    return m_lastFolder;
}

bool TFileLists::Adopt(TFileRec *rec, const std::string *folder)
{
    rec->Folder = folder;
    if (!m_index.Insert(rec)) {
        Recycle(rec);
        return false;
    }
    m_items.push_back(rec);
    if (rec->m_nameKey == TFileRec::noKey)
        m_allKeysMade = false;
    return true;
}

int TFileLists::AddFile(TDirEntry entry, const std::string &folder)
{
    TFileRec *rec = nullptr;
    if (m_freeRecs.empty()) {
        rec = NewRec(m_ownRecs);
    } else {
        rec = m_freeRecs.back();
        m_freeRecs.pop_back();
    }
    rec->Name = std::move(entry.Name);
    rec->Size = entry.Size;
    rec->Attr = entry.Attr;
    rec->Time = entry.Time;
    return Adopt(rec, InternFolder(folder)) ? int(m_items.size() - 1) : -1;
}

void TFileLists::AddRecords(const std::string &folder, std::span<TMadeRec> recs)
{
    if (recs.empty())
        return;
    const std::string *interned = InternFolder(folder);
    for (TMadeRec &rec : recs)
        Adopt(rec.release(), interned);
    // A huge page of items at a time.
    constexpr size_t roomStep = (size_t(2) << 20) / sizeof(TKeyedRec);
    if (m_items.size() > m_itemRoom.size())
        m_itemRoom.Resize((m_items.size() + roomStep - 1) / roomStep * roomStep);
}

TItemBuffer TFileLists::TakeItemRoom()
{
    TItemBuffer room = std::exchange(m_itemRoom, {});
    room.Resize(m_items.size());
    return room;
}

TFileRec *TFileLists::GetRec(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)] : nullptr;
}

void TFileLists::Clear()
{
    m_index.Clear();
    m_items.clear();
    m_freeRecs.clear();
    m_ownRecs = {};
    m_folders.clear();
    m_lastFolder = nullptr;
    m_foldersMet.clear();
    m_maker.reset();
    m_allKeysMade = true;
    m_itemRoom = {};
    const std::lock_guard lock(m_chunksMutex);
    m_recChunks.clear();
    m_keyChunks.clear();
}

std::uint64_t TFileLists::TotalKB() const
{
    std::uint64_t total = 0;
    for (const TFileRec *rec : m_items)
        total += std::uint64_t(rec->Size);
    return total / 1024;
}

std::string TFileLists::ListText(bool withFolder) const
{
    std::string text;
    for (const TFileRec *rec : m_items) {
        std::string line = ExportName(rec->Name);
        if (withFolder) {
            line.resize(std::max<size_t>(line.size(), 60), ' ');
            line += *rec->Folder;
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

const std::string &TFileLists::FolderMetAs(const std::string &folder, std::uint64_t device,
                                           std::uint64_t inode)
{
    const auto [met, added] = m_foldersMet.try_emplace({device, inode}, nullptr);
    if (added)
        met->second = InternFolder(folder);
    return *met->second;
}

void TFileLists::RenameFolder(const std::string &oldFolder, const std::string &newFolder)
{
    for (auto &[identity, folder] : m_foldersMet) {
        if (*folder == oldFolder)
            folder = InternFolder(newFolder);
    }
    bool changed = false;
    for (TFileRec *rec : m_items) {
        if (*rec->Folder == oldFolder) {
            rec->Folder = InternFolder(newFolder);
            changed = true;
        }
    }
    if (changed)
        RebuildIndex();
}

void TFileLists::SetName(TFileRec *rec, const std::string &name)
{
    m_index.Erase(rec);
    rec->Name = name;
    rec->m_nameKey = TFileRec::noKey;
    m_allKeysMade = false;
    m_index.Insert(rec);
}

void TFileLists::RebuildIndex()
{
    m_index.Clear();
    for (TFileRec *rec : m_items)
        m_index.Insert(rec);
}

bool TFileLists::Remove(const TFileRec *rec)
{
    const auto found = std::find(m_items.begin(), m_items.end(), rec);
    if (found == m_items.end())
        return false;
    m_index.Erase(rec);
    TFileRec *held = *found;
    m_items.erase(found);
    Recycle(held);
    return true;
}

void TFileLists::Remove(const std::vector<const TFileRec *> &recs)
{
    const std::unordered_set<const TFileRec *> doomed(recs.begin(), recs.end());
    std::erase_if(m_items, [&](TFileRec *item) {
        if (!doomed.contains(item))
            return false;
        m_index.Erase(item);
        Recycle(item);
        return true;
    });
}

TCollator &TFileLists::Collator()
{
    if (!m_collator)
        m_collator = std::make_unique<TCollator>();
    return *m_collator;
}

std::uint32_t TFileLists::StoreKey(TRecordMaker::TKeyWriter &writer, const std::string &key)
{
    // A chunk index in the high bits, the offset in the low bits; a key longer than a chunk
    // gets a chunk of its own.
    if (!writer.Chunk || writer.Used + key.size() > keyChunkSize) {
        TMappedMemory chunk(std::max(keyChunkSize, key.size()));
        const std::lock_guard lock(m_chunksMutex);
        if (m_keyChunks.size() >= (size_t(1) << (32 - keyChunkBits)))
            throw std::length_error("too many names to sort");
        m_keyChunks.push_back(std::move(chunk));
        writer.Chunk = static_cast<char *>(m_keyChunks.back().Data());
        writer.Index = std::uint32_t(m_keyChunks.size() - 1);
        writer.Used = 0;
    }
    std::memcpy(writer.Chunk + writer.Used, key.data(), key.size());
    const auto ref = std::uint32_t(writer.Index << keyChunkBits | writer.Used);
    writer.Used += key.size();
    return ref;
}

const char *TFileLists::KeyAt(std::uint32_t ref) const
{
    return static_cast<const char *>(m_keyChunks[ref >> keyChunkBits].Data()) +
           (ref & (keyChunkSize - 1));
}

void TFileLists::EnsureKeys(const TCancel &cancel)
{
    if (m_allKeysMade)
        return;
    std::vector<TFileRec *> missing;
    for (TFileRec *rec : m_items) {
        if (rec->m_nameKey == TFileRec::noKey)
            missing.push_back(rec);
    }
    if (missing.empty()) {
        m_allKeysMade = true;
        return;
    }
    if (!m_maker)
        m_maker = std::make_unique<TRecordMaker>(*this);
    // Many records (a list filled without a scan) are shared by workers, each with a maker
    // of its own, made here: a maker takes the list's collation.
    constexpr size_t recordsAWorker = 2048;
    std::vector<std::unique_ptr<TRecordMaker>> makers;
    for (unsigned range = 1; range < RangeCount(missing.size(), recordsAWorker); ++range)
        makers.push_back(std::make_unique<TRecordMaker>(*this));
    ParallelRanges(missing.size(), recordsAWorker, [&](unsigned range, size_t begin, size_t end) {
        TRecordMaker &maker = range == 0 ? *m_maker : *makers[range - 1];
        for (size_t i = begin; i < end; ++i) {
            cancel.Poll(i - begin);
            maker.MakeKeys(*missing[i]);
        }
    });
    m_allKeysMade = true;
}

TFileLists::TNameTwinKeys TFileLists::MakeNameTwinKeys(const TCancel &cancel)
{
    // The names' keys and blankless hashes are the records' own (made by the scan, or here
    // for records added without them).
    EnsureKeys(cancel);
    return TNameTwinKeys{std::make_unique<TCollator>(Collator().Locale())};
}

std::span<TKeyedRec> TFileLists::SortByNameHashes(std::span<TKeyedRec> items,
                                                  const TCancel &cancel) const
{
    // A name twin shares its blankless hash with another record; most records share it with
    // none, and are not sorted at all.
    const std::span given = GiveItems(items, m_items, cancel, [](const TFileRec &rec) {
        return std::uint64_t(rec.m_blanklessHash) << 32;
    });
    const std::span twins = KeepSharedHashes(given, cancel);
    // By the blankless hash first, which the record holds; only records that share it with
    // another have their name's key read and hashed, and each such run is sorted by both.
    // That orders the items as sorting them all by both would, without reading a key from
    // far away in memory for every record.
    const auto sortRunsByNameHash = [this, &cancel](std::span<TKeyedRec> part) {
        ForEachTie(part, cancel, [this, &cancel](std::span<TKeyedRec> run) {
            const auto nameKey = [this](const TFileRec &rec) { return KeyAt(rec.m_nameKey); };
            RekeyAhead(run, cancel, nameKey, [&](const TFileRec &rec, std::uint64_t blankless) {
                return blankless | HashOf(nameKey(rec));
            });
            RadixSort(run, cancel);
        });
    };
    SortByKey(twins, cancel, sortRunsByNameHash);
    return twins;
}

void TFileLists::ForEachNameTwinGroup(std::uint16_t mark, const TNameTwinKeys &keys,
                                      std::span<const TKeyedRec> byHashes, const TCancel &cancel,
                                      const TGroupVisit &visit) const
{
    auto nameKey = [this](const TFileRec &rec) { return KeyAt(rec.m_nameKey); };
    if (mark == mkSameName) {
        // Names equal with case ignored have equal keys, and so equal blankless names too.
        ForEachGroupOfEqual(
            byHashes, cancel, [](std::uint64_t hashes) { return hashes; },
            [&](const TFileRec &a, const TFileRec &b) {
                return std::strcmp(nameKey(a), nameKey(b)) == 0;
            },
            visit);
        return;
    }
    std::string strippedA, strippedB;
    const TFileRec *lastA = nullptr;
    ForEachGroupOfEqual(
        byHashes, cancel, [](std::uint64_t hashes) { return hashes >> 32; },
        [&](const TFileRec &a, const TFileRec &b) {
            // a is the same record for the whole group.
            if (&a != std::exchange(lastA, &a))
                StripBlanks(a.Name, strippedA);
            StripBlanks(b.Name, strippedB);
            return strippedA == strippedB || keys.Blankless->Compare(strippedA, strippedB) == 0;
        },
        [&](const std::vector<TFileRec *> &group) {
            // A twin needs a name that differs from its own: at least two distinct names.
            const bool distinctNames =
                std::any_of(group.begin() + 1, group.end(), [&](const TFileRec *rec) {
                    return std::strcmp(nameKey(*rec), nameKey(*group.front())) != 0;
                });
            if (distinctNames)
                visit(group);
        });
}

void TFileLists::ComputeMarks(std::string_view partName, TCancel cancel)
{
    const TNameTwinKeys keys = MakeNameTwinKeys(cancel);
    // Each record's marks before, in list order, so that a cancel leaves them as they were
    // (MarkTwins clears them as it gives the sizes their items).
    std::vector<std::uint16_t> before(m_items.size());
    InRanges(m_items.size(), [&](unsigned, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            cancel.Poll(i - begin);
            before[i] = m_items[i]->Marks;
        }
    });
    try {
        MarkTwins(partName, keys, cancel);
    } catch (const TCancelled &) {
        InRanges(m_items.size(), [&](unsigned, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                m_items[i]->Marks = before[i];
        });
        throw;
    }
}

void TFileLists::MarkTwins(std::string_view partName, const TNameTwinKeys &keys,
                           const TCancel &cancel)
{
    // One buffer for every grouping: the memory of a record stays low.
    const TItemBuffer buffer = TakeItemRoom();
    const std::span items = buffer.Items();

    const std::uint64_t round = std::uint64_t(EffectiveRound(RoundSize));
    const std::span bySize = SortByValue(items, m_items, cancel, [](TFileRec &rec) {
        rec.Marks = 0;
        return Ordered(rec.Size);
    });
    MarkNumericTwins(
        bySize, mkSameSize, mkNearSize, cancel,
        [round](std::uint64_t lower, std::uint64_t higher) { return higher - lower < round; });
    const std::span byTime =
        SortByValue(items, m_items, cancel, [](const TFileRec &rec) { return rec.Time; });
    MarkNumericTwins(byTime, mkSameDate, mkSameDate, cancel,
                     [](std::uint64_t lower, std::uint64_t higher) { return higher - lower < 2; });
    const std::span byHashes = SortByNameHashes(items, cancel);
    const auto markNameTwins = [this, &cancel](std::span<const TKeyedRec> part,
                                               const TNameTwinKeys &partKeys) {
        for (const std::uint16_t mark : {mkSameName, mkSpaceName}) {
            ForEachNameTwinGroup(mark, partKeys, part, cancel,
                                 [mark](const std::vector<TFileRec *> &group) {
                                     for (TFileRec *rec : group)
                                         AddTwinMarks(*rec, mark);
                                 });
        }
    };
    // The records of a group lie anywhere in memory, and many twins make this the longest
    // step: many items are marked in parallel, in ranges that end where the blankless hash
    // changes (no group reaches across a change), each with collators of its own.
    const unsigned ranges = RangeCount(byHashes.size(), itemsAWorker);
    std::vector<size_t> rangeEnds(ranges);
    std::vector<TNameTwinKeys> rangeKeys(ranges);
    for (unsigned range = 0; range < ranges; ++range) {
        size_t end = std::max(byHashes.size() * (range + 1) / ranges,
                              range > 0 ? rangeEnds[range - 1] : 0);
        while (end > 0 && end < byHashes.size() &&
               byHashes[end].Key >> 32 == byHashes[end - 1].Key >> 32)
            ++end;
        rangeEnds[range] = end;
        if (range > 0)
            rangeKeys[range] = MakeNameTwinKeys(cancel);
    }
    RunWorkers(ranges, [&](unsigned range) {
        const size_t begin = range > 0 ? rangeEnds[range - 1] : 0;
        markNameTwins(byHashes.subspan(begin, rangeEnds[range] - begin),
                      range > 0 ? rangeKeys[range] : keys);
    });
    if (partName.empty())
        return;
    for (size_t i = 0; i < m_items.size(); ++i) {
        cancel.Poll(i);
        TFileRec &rec = *m_items[i];
        if (!(rec.Attr & faNeverTwin) && ContainsAtCharBoundary(rec.Name, partName))
            rec.Marks |= mkPartName;
    }
}

std::vector<std::vector<TFileRec *>> TFileLists::TwinGroups(std::uint16_t kind,
                                                            std::string_view partName,
                                                            TCancel cancel)
{
    std::vector<std::vector<TFileRec *>> groups;
    auto keep = [&](const std::vector<TFileRec *> &group) {
        std::vector<TFileRec *> files;
        for (size_t i = 0; i < group.size(); ++i) {
            cancel.Poll(i);
            if (!(group[i]->Attr & faDirectory))
                files.push_back(group[i]);
        }
        if (files.size() >= (kind == mkPartName ? 1u : 2u))
            groups.push_back(std::move(files));
    };
    const TItemBuffer buffer = TakeItemRoom();
    const std::span items = buffer.Items();
    switch (kind) {
    case mkSameSize:
    case mkNearSize: {
        const std::uint64_t round = kind == mkSameSize ? 1 : EffectiveRound(RoundSize);
        ForEachChain(SortByValue(items, m_items, cancel,
                                 [](const TFileRec &rec) { return Ordered(rec.Size); }),
                     round, cancel, keep);
        break;
    }
    case mkSameDate:
        ForEachChain(
            SortByValue(items, m_items, cancel, [](const TFileRec &rec) { return rec.Time; }), 2,
            cancel, keep);
        break;
    case mkSameName:
    case mkSpaceName: {
        const TNameTwinKeys keys = MakeNameTwinKeys(cancel);
        ForEachNameTwinGroup(kind, keys, SortByNameHashes(items, cancel), cancel, keep);
        break;
    }
    case mkPartName: {
        std::vector<TFileRec *> group;
        for (size_t i = 0; i < m_items.size() && !partName.empty(); ++i) {
            cancel.Poll(i);
            TFileRec *rec = m_items[i];
            if (!(rec->Attr & faNeverTwin) && ContainsAtCharBoundary(rec->Name, partName))
                group.push_back(rec);
        }
        keep(group);
        break;
    }
    default:
        break;
    }
    return groups;
}

bool TFileLists::Passes(int index) const
{
    const TFileRec *rec = GetRec(index);
    return rec && PassesFilter(*rec, FilterKind);
}

bool TFileLists::PassesFilter(const TFileRec &rec, std::uint8_t filterKind)
{
    switch (filterKind) {
    case fkSize:
        return rec.Marks & (mkSameSize | mkNearSize);
    case fkName:
        return rec.Marks & mkSameName;
    case fkPartName:
        return rec.Marks & mkPartName;
    case fkSpaceName:
        return rec.Marks & mkSpaceName;
    case fkDate:
        return rec.Marks & mkSameDate;
    default:
        return true;
    }
}

int TFileLists::SizeMark(int index) const
{
    const TFileRec *rec = GetRec(index);
    if (!rec)
        return 0;
    if (rec->Marks & mkSameSize)
        return 1;
    return (rec->Marks & mkNearSize) ? 2 : 0;
}

// The chain of criteria of a sort key as a sequence of 64-bit words a record has at each
// level: the key's numbers, then the name's sort key eight bytes a word, then the folder's
// rank; records equal in all of them go by their bytes. Sorting by the first word and
// sorting each run of equal words by the next (only where words tie) orders the records as
// comparing the whole chain would, with 16 bytes a record.
class TFileLists::TSortChain
{
  public:
    TSortChain(const TFileLists &list, std::int32_t key, const TCollator &collator,
               const TCancel &cancel)
        : m_list(list), m_key(key), m_cancel(cancel)
    {
        m_round = EffectiveRound(list.RoundSize);
        m_numbers = key == skSize ? 1 : key == skMarks || key == skDate || key == skFolder ? 2 : 0;
        // Folders equal under the comparison share a rank, so the folder criterion is a number.
        std::vector<std::pair<std::string, const std::string *>> folders;
        // Every record's folder is interned there.
        for (const auto &interned : list.m_folders) {
            cancel.Poll(folders.size());
            folders.emplace_back(collator.SortKey(*interned.second), interned.second.get());
        }
        std::sort(folders.begin(), folders.end());
        std::uint32_t rank = 0;
        for (size_t i = 0; i < folders.size(); ++i) {
            if (i > 0 && folders[i].first != folders[i - 1].first)
                ++rank;
            m_ranks.emplace(folders[i].second, rank);
        }
    }

    static constexpr int firstLevel = 0;

    std::uint64_t Word(const TFileRec &rec, int level) const
    {
        if (level < m_numbers) {
            const std::uint64_t sizeGroup = Ordered(rec.Size / m_round);
            if (level == 1)
                return sizeGroup;
            switch (m_key) {
            case skMarks:
                return 0xFFFF - rec.Marks;
            case skDate:
                return rec.Time;
            case skFolder:
                return std::uint64_t(Rank(rec)) << 32 | rec.Time;
            default:
                return sizeGroup;
            }
        }
        if (level == rankLevel)
            return Rank(rec);
        return KeyWord(m_list.KeyAt(rec.m_nameKey) + 8 * size_t(level - m_numbers));
    }

    // Orders each run of equal words in items, sorted by their words at level.
    void SortTies(std::span<TKeyedRec> items, int level) const
    {
        ForEachTie(items, m_cancel,
                   [&](std::span<TKeyedRec> run) { SortRun(run, Next(level, run[0].Key)); });
    }

  private:
    static constexpr int rankLevel = INT_MAX - 1;
    static constexpr int bytesLevel = INT_MAX;

    std::uint32_t Rank(const TFileRec &rec) const { return m_ranks.at(rec.Folder); }

    int Next(int level, std::uint64_t word) const
    {
        if (level == rankLevel)
            return bytesLevel;
        // A name's key ends in its zero byte, after which a word holds zeros only.
        if (level >= m_numbers && (word & 0xFF) == 0)
            return rankLevel;
        return level + 1;
    }

    // Orders items that tie on every level before level.
    void SortRun(std::span<TKeyedRec> items, int level) const
    {
        if (level == bytesLevel) {
            // Equal under the comparison, yet different bytes: keep a fixed order all the same.
            std::sort(items.begin(), items.end(), [](const TKeyedRec &a, const TKeyedRec &b) {
                if (const int order = a.Rec->Name.compare(b.Rec->Name))
                    return order < 0;
                return *a.Rec->Folder < *b.Rec->Folder;
            });
            return;
        }
        const bool keyWord = level >= m_numbers && level < rankLevel;
        RekeyAhead(
            items, m_cancel,
            [&](const TFileRec &rec) {
                return keyWord ? m_list.KeyAt(rec.m_nameKey) + 8 * size_t(level - m_numbers)
                               : nullptr;
            },
            [&](const TFileRec &rec, std::uint64_t) { return Word(rec, level); });
        RadixSort(items, m_cancel);
        SortTies(items, level);
    }

    const TFileLists &m_list;
    const std::int32_t m_key;
    const TCancel &m_cancel;
    std::int64_t m_round = 1;
    int m_numbers = 0; // of the key's own criteria before the name
    std::unordered_map<const std::string *, std::uint32_t> m_ranks;
};

void TFileLists::SortBy(std::int32_t key, TCancel cancel)
{
    EnsureKeys(cancel);
    const TSortChain chain(*this, key, Collator(), cancel);
    // Folders first: they gather at the end of the items, files at the start, and each part
    // is sorted on its own.
    const size_t count = m_items.size();
    const TItemBuffer buffer = TakeItemRoom();
    const std::span items = buffer.Items();
    // Gives the records of [begin, end) their items in the same places, files from the start
    // and folders from the end; returns where its folders start.
    const auto give = [&](size_t begin, size_t end) {
        size_t files = begin, folders = end;
        for (size_t i = begin; i < end; ++i) {
            cancel.Poll(i);
            TFileRec *rec = m_items[i];
            items[(rec->Attr & faDirectory) ? --folders : files++] = {
                chain.Word(*rec, TSortChain::firstLevel), rec};
        }
        return files;
    };
    // Many records are given in parallel, a range each: files, folders, files, folders. Range
    // by range, the folders gathered so far then change places with as many of the range's
    // last files (the order within files and within folders is the sort's to make).
    std::vector<std::pair<size_t, size_t>> given(WorkerCount()); // start, end of the files
    const unsigned ranges = InRanges(count, [&](unsigned range, size_t begin, size_t end) {
        given[range] = {begin, give(begin, end)};
    });
    size_t files = given[0].second;
    for (unsigned range = 1; range < ranges; ++range) {
        const auto [begin, filesEnd] = given[range];
        const size_t moved = std::min(begin - files, filesEnd - begin);
        std::swap_ranges(items.begin() + std::ptrdiff_t(files),
                         items.begin() + std::ptrdiff_t(files + moved),
                         items.begin() + std::ptrdiff_t(filesEnd - moved));
        files += filesEnd - begin;
    }
    const auto sortTies = [&](std::span<TKeyedRec> part) {
        chain.SortTies(part, TSortChain::firstLevel);
    };
    SortByKey(items.first(files), cancel, sortTies);
    SortByKey(items.subspan(files), cancel, sortTies);
    const bool reverse = key == SortKey;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = reverse ? count - 1 - i : i;
        m_items[i] = items[at < count - files ? files + at : at - (count - files)].Rec;
    }
    SortKey = reverse ? -1 : key;
}

std::vector<TFileRec *> TFileLists::ViewRows(std::uint8_t filterKind, TCancel cancel) const
{
    std::vector<TFileRec *> rows;
    rows.reserve(m_items.size());
    // Every record passes: none is read, and the rows' fresh pages are mapped at once.
    if (filterKind == fkNone) {
        MapPagesAtOnce(rows.data(), m_items.size() * sizeof(TFileRec *));
        rows.assign(m_items.begin(), m_items.end());
        return rows;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        cancel.Poll(i);
        if (PassesFilter(*m_items[i], filterKind))
            rows.push_back(m_items[i]);
    }
    return rows;
}

void RemoveRec(TFileLists &list, const TFileRec *rec)
{
    list.Remove(rec);
}

void RemoveRecs(TFileLists &list, const std::vector<const TFileRec *> &recs)
{
    list.Remove(recs);
}

bool StillExists(const TFileRec &rec)
{
    const std::string path = rec.FullPath();
    const bool isFolder = rec.Attr & faDirectory;
    struct stat st;
    // A link whose target is missing was listed as a file, and it is still there.
    return ::stat(path.c_str(), &st) == 0 ? bool(S_ISDIR(st.st_mode)) == isFolder
                                          : !isFolder && ::lstat(path.c_str(), &st) == 0;
}

bool DropIfGone(TFileLists &list, const TFileRec *rec)
{
    if (!rec)
        return false;
    const bool exists = StillExists(*rec);
    if (!exists)
        list.Remove(rec);
    return exists;
}
