#include "core/FileClass.h"

#include "core/StrLibs.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace {

// 64 KB: every record maker of a scan leaves one chunk partly used, and 65,536 chunks still
// hold 4 GB of keys.
constexpr size_t keyChunkBits = 16;
constexpr size_t keyChunkSize = size_t(1) << keyChunkBits;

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

// The name without its blanks and full-width blanks into text; false when it has none.
bool StripBlanks(std::string_view name, std::string &text)
{
    text.clear();
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ' ')
            continue;
        if (name.compare(i, fullWidthSpace.size(), fullWidthSpace) == 0) {
            i += fullWidthSpace.size() - 1;
            continue;
        }
        text += name[i];
    }
    return text.size() != name.size();
}

// The size step; below 1 it would divide by zero, so such values count as 1.
std::int64_t EffectiveRound(std::int32_t roundSize)
{
    return std::max<std::int32_t>(roundSize, 1);
}

// A value of a record and the record's index.
using TValued = std::pair<std::uint64_t, std::uint32_t>;

// Sorts by value (least significant digit first, 11 bits a pass; a pass in which every value
// has the same digit is skipped). Grouping a million sizes, times or hashes this way costs a
// fraction of a comparison sort.
void RadixSort(std::vector<TValued> &items)
{
    constexpr int digitBits = 11;
    constexpr size_t buckets = size_t(1) << digitBits;
    std::vector<TValued> sorted(items.size());
    std::vector<size_t> starts(buckets);
    for (int shift = 0; shift < 64; shift += digitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const TValued &item : items)
            ++starts[item.first >> shift & (buckets - 1)];
        if (std::find(starts.begin(), starts.end(), items.size()) != starts.end())
            continue;
        size_t start = 0;
        for (size_t &bucket : starts)
            start += std::exchange(bucket, start);
        for (const TValued &item : items)
            sorted[starts[item.first >> shift & (buckets - 1)]++] = item;
        items.swap(sorted);
    }
}

// Marks every record that shares its value with another record (equal) or whose value lies
// close enough to a different one (near, asked of neighbouring distinct values only: the
// nearest different values of a value are its neighbours in sorted order).
template <typename Near>
void MarkNumericTwins(std::vector<TValued> &byValue, std::uint16_t equalMark,
                      std::uint16_t nearMark, Near near, std::vector<std::uint16_t> &marks)
{
    RadixSort(byValue);
    for (size_t first = 0; first < byValue.size();) {
        const std::uint64_t value = byValue[first].first;
        size_t last = first + 1;
        while (last < byValue.size() && byValue[last].first == value)
            ++last;
        std::uint16_t bits = last - first >= 2 ? equalMark : 0;
        if ((first > 0 && near(byValue[first - 1].first, value)) ||
            (last < byValue.size() && near(value, byValue[last].first)))
            bits |= nearMark;
        for (size_t i = first; i < last; ++i)
            marks[byValue[i].second] |= bits;
        first = last;
    }
}

// Calls visit(indexes) for every group of two or more records that are equal(a, b). The
// records come with hashes that equal records share; equal is asked only within runs of
// equal hashes, so unique names cost no comparison at all.
template <typename Equal, typename Visit>
void ForEachGroupOfEqual(std::vector<TValued> &byHash, Equal equal, Visit visit)
{
    RadixSort(byHash);
    std::vector<std::uint32_t> rest, group, others;
    for (size_t first = 0; first < byHash.size();) {
        size_t last = first + 1;
        while (last < byHash.size() && byHash[last].first == byHash[first].first)
            ++last;
        rest.clear();
        for (size_t i = first; last - first >= 2 && i < last; ++i)
            rest.push_back(byHash[i].second);
        // Nearly always one group; distinct texts with one hash split it.
        while (rest.size() >= 2) {
            group.assign(1, rest.front());
            others.clear();
            for (size_t i = 1; i < rest.size(); ++i)
                (equal(rest.front(), rest[i]) ? group : others).push_back(rest[i]);
            if (group.size() >= 2)
                visit(group);
            rest.swap(others);
        }
        first = last;
    }
}

// Of a sort key without its terminating zero. 32 bits keep the radix sort at three passes
// and the record at its size, and still make a collision rare among millions; a collision
// costs only a comparison.
std::uint32_t HashOf(std::string_view key)
{
    return std::uint32_t(std::hash<std::string_view>()(key));
}

// The first 16 bytes of a sort key as two numbers that order as the bytes do; zeros after
// the key's end.
std::array<std::uint64_t, 2> KeyPrefix(const char *key)
{
    std::array<std::uint64_t, 2> prefix = {0, 0};
    for (int i = 0; i < 16 && key[i]; ++i)
        prefix[size_t(i / 8)] |= std::uint64_t(static_cast<unsigned char>(key[i]))
                                 << (56 - 8 * (i % 8));
    return prefix;
}

// Calls visit(indexes) for every chain of two or more records, ascending by value, in which
// each value lies less than step above the one before it (step 1: equal values only).
template <typename Visit>
void ForEachChain(std::vector<TValued> &byValue, std::uint64_t step, Visit visit)
{
    RadixSort(byValue);
    std::vector<std::uint32_t> chain;
    for (size_t first = 0; first < byValue.size();) {
        size_t last = first + 1;
        while (last < byValue.size() && byValue[last].first - byValue[last - 1].first < step)
            ++last;
        if (last - first >= 2) {
            chain.clear();
            for (size_t i = first; i < last; ++i)
                chain.push_back(byValue[i].second);
            visit(chain);
        }
        first = last;
    }
}

// Sorts the halves of a large vector on two threads, then hands the items to take in order,
// merging the halves on the way: on two cores the sort takes little more than half its time,
// and no merged copy of the items is made.
template <typename T, typename Less, typename Take>
void SortOnTwoThreads(std::vector<T> &items, Less less, Take take)
{
    constexpr size_t worthASecondThread = 65536;
    auto middle = items.end();
    if (items.size() < worthASecondThread) {
        std::sort(items.begin(), items.end(), less);
    } else {
        middle = items.begin() + std::ptrdiff_t(items.size() / 2);
        auto firstHalf =
            std::async(std::launch::async, [&] { std::sort(items.begin(), middle, less); });
        std::sort(middle, items.end(), less);
        firstHalf.get();
    }
    auto first = items.begin(), second = middle;
    while (first != middle || second != items.end()) {
        // Of equal items the first half's goes first, as in a stable merge.
        if (second == items.end() || (first != middle && !less(*second, *first)))
            take(*first++);
        else
            take(*second++);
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

std::unique_ptr<TFileRec> TFileLists::TRecordMaker::Make(TDirEntry &&entry)
{
    auto rec = std::make_unique<TFileRec>();
    rec->Name = std::move(entry.Name);
    rec->Size = entry.Size;
    rec->Attr = entry.Attr;
    rec->Time = entry.Time;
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

std::shared_ptr<const std::string> TFileLists::InternFolder(const std::string &folder)
{
    if (m_lastFolder && *m_lastFolder == folder)
        return m_lastFolder;
    auto found = m_folders.find(folder);
    if (found == m_folders.end()) {
        auto text = std::make_shared<const std::string>(folder);
        found = m_folders.emplace(*text, text).first;
    }
    m_lastFolder = found->second;
    return m_lastFolder;
}

bool TFileLists::Adopt(std::unique_ptr<TFileRec> rec, std::shared_ptr<const std::string> folder)
{
    rec->Folder = std::move(folder);
    if (!m_index.Insert(rec.get()))
        return false;
    m_items.push_back(std::move(rec));
    return true;
}

int TFileLists::AddFile(TDirEntry entry, const std::string &folder)
{
    auto rec = std::make_unique<TFileRec>();
    rec->Name = std::move(entry.Name);
    rec->Size = entry.Size;
    rec->Attr = entry.Attr;
    rec->Time = entry.Time;
    return Adopt(std::move(rec), InternFolder(folder)) ? int(m_items.size() - 1) : -1;
}

void TFileLists::AddRecords(const std::string &folder, std::span<std::unique_ptr<TFileRec>> recs)
{
    if (recs.empty())
        return;
    const std::shared_ptr<const std::string> interned = InternFolder(folder);
    for (std::unique_ptr<TFileRec> &rec : recs)
        Adopt(std::move(rec), interned);
}

TFileRec *TFileLists::GetRec(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void TFileLists::Clear()
{
    m_index.Clear();
    m_items.clear();
    m_folders.clear();
    m_lastFolder.reset();
    m_maker.reset();
    const std::lock_guard lock(m_keyChunksMutex);
    m_keyChunks.clear();
}

std::uint64_t TFileLists::TotalKB() const
{
    std::uint64_t total = 0;
    for (const auto &rec : m_items)
        total += std::uint64_t(rec->Size);
    return total / 1024;
}

std::string TFileLists::ListText(bool withFolder) const
{
    std::string text;
    for (const auto &rec : m_items) {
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

void TFileLists::RenameFolder(const std::string &oldFolder, const std::string &newFolder)
{
    bool changed = false;
    for (const auto &rec : m_items) {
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
    m_index.Insert(rec);
}

void TFileLists::RebuildIndex()
{
    m_index.Clear();
    for (const auto &rec : m_items)
        m_index.Insert(rec.get());
}

bool TFileLists::Remove(const TFileRec *rec)
{
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [rec](const auto &item) { return item.get() == rec; });
    if (found == m_items.end())
        return false;
    m_index.Erase(rec);
    m_items.erase(found);
    return true;
}

void TFileLists::Remove(const std::vector<const TFileRec *> &recs)
{
    const std::unordered_set<const TFileRec *> doomed(recs.begin(), recs.end());
    std::erase_if(m_items, [&](const std::unique_ptr<TFileRec> &item) {
        if (!doomed.contains(item.get()))
            return false;
        m_index.Erase(item.get());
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
        const std::lock_guard lock(m_keyChunksMutex);
        if (m_keyChunks.size() >= (size_t(1) << (32 - keyChunkBits)))
            throw std::length_error("too many names to sort");
        m_keyChunks.push_back(std::make_unique<char[]>(std::max(keyChunkSize, key.size())));
        writer.Chunk = m_keyChunks.back().get();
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
    return m_keyChunks[ref >> keyChunkBits].get() + (ref & (keyChunkSize - 1));
}

void TFileLists::EnsureKeys()
{
    std::vector<TFileRec *> missing;
    for (const auto &rec : m_items) {
        if (rec->m_nameKey == TFileRec::noKey)
            missing.push_back(rec.get());
    }
    if (missing.empty())
        return;
    if (!m_maker)
        m_maker = std::make_unique<TRecordMaker>(*this);
    // Many records (a list filled without a scan) share the work with a second thread.
    constexpr size_t worthASecondThread = 4096;
    const size_t half = missing.size() < worthASecondThread ? missing.size() : missing.size() / 2;
    std::future<void> secondHalf;
    TRecordMaker second(*this);
    if (half < missing.size()) {
        secondHalf = std::async(std::launch::async, [&] {
            for (size_t i = half; i < missing.size(); ++i)
                second.MakeKeys(*missing[i]);
        });
    }
    for (size_t i = 0; i < half; ++i)
        m_maker->MakeKeys(*missing[i]);
    if (secondHalf.valid())
        secondHalf.get();
}

TFileLists::TNameTwinKeys TFileLists::MakeNameTwinKeys()
{
    // The names' keys and blankless hashes are the records' own (made by the scan, or here
    // for records added without them).
    EnsureKeys();
    return TNameTwinKeys{std::make_unique<TCollator>(Collator().Locale())};
}

void TFileLists::ForEachNameTwinGroup(std::uint16_t mark, const TNameTwinKeys &keys,
                                      const TGroupVisit &visit) const
{
    const auto count = std::uint32_t(m_items.size());
    std::vector<TValued> byValue(count);
    auto nameKey = [this](std::uint32_t i) { return KeyAt(m_items[i]->m_nameKey); };
    if (mark == mkSameName) {
        for (std::uint32_t i = 0; i < count; ++i)
            byValue[i] = {HashOf(nameKey(i)), i};
        ForEachGroupOfEqual(
            byValue,
            [&](std::uint32_t a, std::uint32_t b) {
                return std::strcmp(nameKey(a), nameKey(b)) == 0;
            },
            visit);
        return;
    }
    // Without its blanks a name keeps its own key unless it has blanks, and so its hash.
    for (std::uint32_t i = 0; i < count; ++i)
        byValue[i] = {m_items[i]->m_blanklessHash, i};
    std::string strippedA, strippedB;
    ForEachGroupOfEqual(
        byValue,
        [&](std::uint32_t a, std::uint32_t b) {
            StripBlanks(m_items[a]->Name, strippedA);
            StripBlanks(m_items[b]->Name, strippedB);
            return strippedA == strippedB || keys.Blankless->Compare(strippedA, strippedB) == 0;
        },
        [&](const std::vector<std::uint32_t> &group) {
            // A twin needs a name that differs from its own: at least two distinct names.
            const bool distinctNames =
                std::any_of(group.begin() + 1, group.end(), [&](std::uint32_t i) {
                    return std::strcmp(nameKey(i), nameKey(group.front())) != 0;
                });
            if (distinctNames)
                visit(group);
        });
}

void TFileLists::ComputeMarks(std::string_view partName)
{
    const auto count = std::uint32_t(m_items.size());
    const TNameTwinKeys keys = MakeNameTwinKeys();

    // Sizes and times on a second thread, names on this one: the two halves share nothing but
    // the records they read.
    std::vector<std::uint16_t> numericMarks(count, 0);
    auto numeric = std::async(std::launch::async, [&] {
        std::vector<TValued> byValue(count);
        const std::uint64_t round = std::uint64_t(EffectiveRound(RoundSize));
        for (std::uint32_t i = 0; i < count; ++i)
            byValue[i] = {Ordered(m_items[i]->Size), i};
        MarkNumericTwins(
            byValue, mkSameSize, mkNearSize,
            [round](std::uint64_t lower, std::uint64_t higher) { return higher - lower < round; },
            numericMarks);
        for (std::uint32_t i = 0; i < count; ++i)
            byValue[i] = {m_items[i]->Time, i};
        MarkNumericTwins(
            byValue, mkSameDate, mkSameDate,
            [](std::uint64_t lower, std::uint64_t higher) { return higher - lower < 2; },
            numericMarks);
    });

    std::vector<std::uint16_t> marks(count, 0);
    for (const std::uint16_t mark : {mkSameName, mkSpaceName}) {
        ForEachNameTwinGroup(mark, keys, [&](const std::vector<std::uint32_t> &group) {
            for (const std::uint32_t i : group)
                marks[i] |= mark;
        });
    }

    numeric.get();
    for (std::uint32_t i = 0; i < count; ++i) {
        TFileRec &rec = *m_items[i];
        rec.Marks = (rec.Attr & faDirectory) ? 0 : marks[i] | numericMarks[i];
        if (!partName.empty() && ContainsAtCharBoundary(rec.Name, partName))
            rec.Marks |= mkPartName;
    }
}

std::vector<std::vector<TFileRec *>> TFileLists::TwinGroups(std::uint16_t kind,
                                                            std::string_view partName)
{
    const auto count = std::uint32_t(m_items.size());
    std::vector<std::vector<TFileRec *>> groups;
    auto keep = [&](const std::vector<std::uint32_t> &group) {
        std::vector<TFileRec *> files;
        for (const std::uint32_t i : group) {
            if (!(m_items[i]->Attr & faDirectory))
                files.push_back(m_items[i].get());
        }
        if (files.size() >= (kind == mkPartName ? 1u : 2u))
            groups.push_back(std::move(files));
    };
    std::vector<TValued> byValue(count);
    switch (kind) {
    case mkSameSize:
    case mkNearSize: {
        const std::uint64_t round = kind == mkSameSize ? 1 : EffectiveRound(RoundSize);
        for (std::uint32_t i = 0; i < count; ++i)
            byValue[i] = {Ordered(m_items[i]->Size), i};
        ForEachChain(byValue, round, keep);
        break;
    }
    case mkSameDate:
        for (std::uint32_t i = 0; i < count; ++i)
            byValue[i] = {m_items[i]->Time, i};
        ForEachChain(byValue, 2, keep);
        break;
    case mkSameName:
    case mkSpaceName:
        ForEachNameTwinGroup(kind, MakeNameTwinKeys(), keep);
        break;
    case mkPartName: {
        std::vector<std::uint32_t> group;
        for (std::uint32_t i = 0; i < count && !partName.empty(); ++i) {
            if (ContainsAtCharBoundary(m_items[i]->Name, partName))
                group.push_back(i);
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

void TFileLists::SortBy(std::int32_t key)
{
    EnsureKeys();
    const std::int64_t round = EffectiveRound(RoundSize);

    // Folders equal under the comparison share a rank, so the folder criterion is a number.
    std::unordered_map<const std::string *, std::uint32_t> folderRanks;
    {
        std::vector<std::pair<std::string, const std::string *>> folders;
        // Every record's folder is interned there.
        for (const auto &interned : m_folders) {
            const std::string *folder = interned.second.get();
            folderRanks.emplace(folder, 0);
            folders.emplace_back(Collator().SortKey(*folder), folder);
        }
        std::sort(folders.begin(), folders.end());
        std::uint32_t rank = 0;
        for (size_t i = 0; i < folders.size(); ++i) {
            if (i > 0 && folders[i].first != folders[i - 1].first)
                ++rank;
            folderRanks[folders[i].second] = rank;
        }
    }

    // Each key's criteria before the common tail (name, then folder) as two numbers; the
    // first 16 bytes of the name key decide most comparisons without touching the key.
    struct Item
    {
        std::uint64_t First;
        std::uint64_t Second;
        std::array<std::uint64_t, 2> NamePrefix;
        const char *NameKey;
        TFileRec *Rec;
        std::uint32_t FolderRank;
        bool IsFile; // folders first
    };
    // Records come in runs of one folder, so the rank is looked up once a run.
    const std::string *runFolder = nullptr;
    std::uint32_t runRank = 0;
    auto rankOf = [&](const std::string *folder) {
        if (folder != runFolder) {
            runFolder = folder;
            runRank = folderRanks.at(folder);
        }
        return runRank;
    };
    std::vector<Item> items;
    items.reserve(m_items.size());
    for (const auto &owned : m_items) {
        TFileRec *rec = owned.get();
        const std::uint64_t sizeGroup = Ordered(rec->Size / round);
        const char *nameKey = KeyAt(rec->m_nameKey);
        Item item{0,
                  0,
                  KeyPrefix(nameKey),
                  nameKey,
                  rec,
                  rankOf(rec->Folder.get()),
                  !(rec->Attr & faDirectory)};
        switch (key) {
        case skMarks:
            item.First = 0xFFFF - rec->Marks;
            item.Second = sizeGroup;
            break;
        case skSize:
            item.First = sizeGroup;
            break;
        case skDate:
            item.First = rec->Time;
            item.Second = sizeGroup;
            break;
        case skFolder:
            item.First = std::uint64_t(item.FolderRank) << 32 | rec->Time;
            item.Second = sizeGroup;
            break;
        default:
            break;
        }
        items.push_back(item);
    }
    const auto before = [](const Item &a, const Item &b) {
        if (a.IsFile != b.IsFile)
            return b.IsFile;
        if (a.First != b.First)
            return a.First < b.First;
        if (a.Second != b.Second)
            return a.Second < b.Second;
        if (a.NamePrefix[0] != b.NamePrefix[0])
            return a.NamePrefix[0] < b.NamePrefix[0];
        if (a.NamePrefix[1] != b.NamePrefix[1])
            return a.NamePrefix[1] < b.NamePrefix[1];
        if (const int order = std::strcmp(a.NameKey, b.NameKey))
            return order < 0;
        if (a.FolderRank != b.FolderRank)
            return a.FolderRank < b.FolderRank;
        // Equal under the comparison, yet different bytes: keep a fixed order all the same.
        if (const int order = a.Rec->Name.compare(b.Rec->Name))
            return order < 0;
        return *a.Rec->Folder < *b.Rec->Folder;
    };
    // The records go into their owners' slots in the new order, from the end when reversed.
    // Each slot's record is in the items and gets a slot of its own, so it is let go, not freed.
    const bool reverse = key == SortKey;
    size_t next = 0;
    SortOnTwoThreads(items, before, [&](const Item &item) {
        std::unique_ptr<TFileRec> &slot = m_items[reverse ? items.size() - 1 - next : next];
        ++next;
        (void)slot.release();
        slot.reset(item.Rec);
    });
    SortKey = reverse ? -1 : key;
}

std::vector<TFileRec *> TFileLists::ViewRows(std::uint8_t filterKind) const
{
    std::vector<TFileRec *> rows;
    rows.reserve(m_items.size());
    for (const auto &rec : m_items) {
        if (PassesFilter(*rec, filterKind))
            rows.push_back(rec.get());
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
