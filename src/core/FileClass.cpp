#include "core/FileClass.h"

#include "core/StrLibs.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <sys/stat.h>

namespace {

constexpr size_t keyChunkBits = 20;
constexpr size_t keyChunkSize = size_t(1) << keyChunkBits;

constexpr std::string_view fullWidthSpace = "\xE3\x80\x80";
constexpr std::string_view fullWidthExclamation = "\xEF\xBC\x81";
constexpr std::string_view fullWidthQuestion = "\xEF\xBC\x9F";

void ReplaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (size_t pos = FindAtCharBoundary(text, from); pos != std::string::npos;
         pos = FindAtCharBoundary(text, from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string ExportName(std::string_view name)
{
    std::string text(NameWithoutExt(name));
    ReplaceAll(text, fullWidthSpace, " ");
    ReplaceAll(text, "  ", " ");
    ReplaceAll(text, fullWidthExclamation, "!");
    ReplaceAll(text, fullWidthQuestion, "?");
    return text;
}

bool HasBlank(std::string_view name)
{
    return name.find(' ') != std::string_view::npos ||
           name.find(fullWidthSpace) != std::string_view::npos;
}

std::string WithoutBlanks(std::string_view name)
{
    std::string text(name);
    ReplaceAll(text, fullWidthSpace, "");
    std::erase(text, ' ');
    return text;
}

// The size step; below 1 it would divide by zero, so such values count as 1.
std::int64_t EffectiveRound(std::int32_t roundSize)
{
    return std::max<std::int32_t>(roundSize, 1);
}

// Marks every record that shares its value with another record (equal) or whose value lies
// close enough to a different one (near, asked of neighbouring distinct values only: the
// nearest different values of a value are its neighbours in sorted order).
template <typename Value, typename Near>
void MarkNumericTwins(std::vector<std::pair<Value, std::uint32_t>> &byValue,
                      std::uint16_t equalMark, std::uint16_t nearMark, Near near,
                      std::vector<std::uint16_t> &marks)
{
    std::sort(byValue.begin(), byValue.end());
    for (size_t first = 0; first < byValue.size();) {
        const Value value = byValue[first].first;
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

// Calls visit(indexes) for every group of two or more records with equal keys. The records
// come with the hashes of their keys; keys are asked for (keyOf(index)) and compared only
// within runs of equal hashes, so unique names cost no key comparison at all.
template <typename KeyOf, typename Visit>
void ForEachGroupOfEqualKeys(std::vector<std::pair<std::uint64_t, std::uint32_t>> &byHash,
                             KeyOf keyOf, Visit visit)
{
    std::sort(byHash.begin(), byHash.end());
    std::vector<std::pair<std::string, std::uint32_t>> run;
    std::vector<std::uint32_t> group;
    for (size_t first = 0; first < byHash.size();) {
        size_t last = first + 1;
        while (last < byHash.size() && byHash[last].first == byHash[first].first)
            ++last;
        if (last - first >= 2) {
            run.clear();
            for (size_t i = first; i < last; ++i)
                run.emplace_back(keyOf(byHash[i].second), byHash[i].second);
            std::sort(run.begin(), run.end());
            for (size_t a = 0; a < run.size();) {
                size_t b = a + 1;
                while (b < run.size() && run[b].first == run[a].first)
                    ++b;
                if (b - a >= 2) {
                    group.clear();
                    for (size_t k = a; k < b; ++k)
                        group.push_back(run[k].second);
                    visit(group);
                }
                a = b;
            }
        }
        first = last;
    }
}

// Of a zero-terminated sort key.
std::uint64_t HashOf(const char *key)
{
    return std::hash<std::string_view>()(key);
}

// Bytes [8 * part, 8 * part + 8) of a sort key as a number that orders as the bytes do;
// zeros after the key's end.
std::uint64_t KeyPrefix(const char *key, int part)
{
    const size_t length = std::strlen(key);
    std::uint64_t prefix = 0;
    for (size_t i = size_t(part) * 8; i < size_t(part) * 8 + 8; ++i)
        prefix = prefix << 8 | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

// A signed number as an unsigned one of the same order.
std::uint64_t Ordered(std::int64_t value)
{
    return std::uint64_t(value) ^ (std::uint64_t(1) << 63);
}

} // namespace

size_t TFileLists::RecHash::operator()(const TFileRec *rec) const
{
    return std::hash<std::string_view>()(rec->Name) ^
           std::hash<const void *>()(rec->Folder.get()) * 0x9E3779B97F4A7C15ull;
}

bool TFileLists::RecEqual::operator()(const TFileRec *a, const TFileRec *b) const
{
    return a->Folder == b->Folder && a->Name == b->Name;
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

int TFileLists::AddFile(const TDirEntry &entry, const std::string &folder)
{
    auto rec = std::make_unique<TFileRec>();
    rec->Folder = InternFolder(folder);
    rec->Name = entry.Name;
    rec->Size = entry.Size;
    rec->Attr = entry.Attr;
    rec->Time = entry.Time;
    if (!m_index.insert(rec.get()).second)
        return -1;
    m_items.push_back(std::move(rec));
    return int(m_items.size() - 1);
}

TFileRec *TFileLists::GetRec(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void TFileLists::Clear()
{
    m_index.clear();
    m_items.clear();
    m_folders.clear();
    m_lastFolder.reset();
    m_keyChunks.clear();
    m_keyChunkUsed = 0;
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
    Unindex(rec);
    rec->Name = name;
    rec->m_nameKey = TFileRec::noKey;
    m_index.insert(rec);
}

void TFileLists::Unindex(const TFileRec *rec)
{
    auto found = m_index.find(const_cast<TFileRec *>(rec));
    if (found != m_index.end() && *found == rec)
        m_index.erase(found);
    else // its name was changed behind our back, or it shared folder and name with another
        std::erase_if(m_index, [rec](const TFileRec *indexed) { return indexed == rec; });
}

void TFileLists::RebuildIndex()
{
    m_index.clear();
    for (const auto &rec : m_items)
        m_index.insert(rec.get());
}

bool TFileLists::Remove(const TFileRec *rec)
{
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [rec](const auto &item) { return item.get() == rec; });
    if (found == m_items.end())
        return false;
    Unindex(rec);
    m_items.erase(found);
    return true;
}

const TCollator &TFileLists::Collator()
{
    if (!m_collator)
        m_collator = std::make_unique<TCollator>();
    return *m_collator;
}

std::uint32_t TFileLists::StoreKey(const std::string &key)
{
    // A chunk index in the high bits, the offset in the low bits; a key longer than a chunk
    // gets a chunk of its own.
    if (m_keyChunks.empty() || m_keyChunkUsed + key.size() > keyChunkSize) {
        m_keyChunks.push_back(std::make_unique<char[]>(std::max(keyChunkSize, key.size())));
        m_keyChunkUsed = 0;
    }
    std::memcpy(m_keyChunks.back().get() + m_keyChunkUsed, key.data(), key.size());
    const auto ref = std::uint32_t((m_keyChunks.size() - 1) << keyChunkBits | m_keyChunkUsed);
    m_keyChunkUsed += key.size();
    return ref;
}

const char *TFileLists::KeyAt(std::uint32_t ref) const
{
    return m_keyChunks[ref >> keyChunkBits].get() + (ref & (keyChunkSize - 1));
}

void TFileLists::EnsureNameKeys()
{
    const TCollator &collator = Collator();
    std::string key;
    for (const auto &rec : m_items) {
        if (rec->m_nameKey == TFileRec::noKey) {
            key.clear();
            collator.AppendSortKey(rec->Name, key);
            rec->m_nameKey = StoreKey(key);
        }
    }
}

void TFileLists::ComputeMarks(std::string_view partName)
{
    EnsureNameKeys();
    const auto count = std::uint32_t(m_items.size());
    std::vector<std::uint16_t> marks(count, 0);
    {
        const std::uint64_t round = std::uint64_t(EffectiveRound(RoundSize));
        std::vector<std::pair<std::int64_t, std::uint32_t>> bySize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            bySize[i] = {m_items[i]->Size, i};
        MarkNumericTwins(
            bySize, mkSameSize, mkNearSize,
            [round](std::int64_t lower, std::int64_t higher) {
                return std::uint64_t(higher) - std::uint64_t(lower) < round;
            },
            marks);
    }
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> byTime(count);
        for (std::uint32_t i = 0; i < count; ++i)
            byTime[i] = {m_items[i]->Time, i};
        MarkNumericTwins(
            byTime, mkSameDate, mkSameDate,
            [](std::uint32_t lower, std::uint32_t higher) { return higher - lower < 2; }, marks);
    }
    auto nameKey = [this](std::uint32_t i) { return std::string(KeyAt(m_items[i]->m_nameKey)); };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash(count);
    for (std::uint32_t i = 0; i < count; ++i)
        byHash[i] = {HashOf(KeyAt(m_items[i]->m_nameKey)), i};
    ForEachGroupOfEqualKeys(byHash, nameKey, [&](const std::vector<std::uint32_t> &group) {
        for (const std::uint32_t i : group)
            marks[i] |= mkSameName;
    });

    // Without its blanks a name keeps its own key unless it has blanks.
    auto blanklessKey = [this](std::uint32_t i) {
        const std::string &name = m_items[i]->Name;
        if (!HasBlank(name))
            return std::string(KeyAt(m_items[i]->m_nameKey));
        std::string key = Collator().SortKey(WithoutBlanks(name));
        key.pop_back(); // its terminating zero, as the other keys are compared without it
        return key;
    };
    std::string key;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string &name = m_items[i]->Name;
        if (HasBlank(name)) {
            key.clear();
            Collator().AppendSortKey(WithoutBlanks(name), key);
            byHash[i] = {HashOf(key.c_str()), i};
        } else {
            byHash[i] = {HashOf(KeyAt(m_items[i]->m_nameKey)), i};
        }
    }
    ForEachGroupOfEqualKeys(byHash, blanklessKey, [&](const std::vector<std::uint32_t> &group) {
        // A twin needs a name that differs from its own: at least two distinct names.
        const char *firstName = KeyAt(m_items[group[0]]->m_nameKey);
        const bool distinctNames = std::any_of(group.begin() + 1, group.end(), [&](auto i) {
            return std::strcmp(KeyAt(m_items[i]->m_nameKey), firstName) != 0;
        });
        if (distinctNames) {
            for (const std::uint32_t i : group)
                marks[i] |= mkSpaceName;
        }
    });

    for (std::uint32_t i = 0; i < count; ++i) {
        TFileRec &rec = *m_items[i];
        rec.Marks = (rec.Attr & faDirectory) ? 0 : marks[i];
        if (!partName.empty() && ContainsAtCharBoundary(rec.Name, partName))
            rec.Marks |= mkPartName;
    }
}

bool TFileLists::Passes(int index) const
{
    const TFileRec *rec = GetRec(index);
    if (!rec)
        return false;
    switch (FilterKind) {
    case fkSize:
        return rec->Marks & (mkSameSize | mkNearSize);
    case fkName:
        return rec->Marks & mkSameName;
    case fkPartName:
        return rec->Marks & mkPartName;
    case fkSpaceName:
        return rec->Marks & mkSpaceName;
    case fkDate:
        return rec->Marks & mkSameDate;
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
    EnsureNameKeys();
    const std::int64_t round = EffectiveRound(RoundSize);

    // Folders equal under the comparison share a rank, so the folder criterion is a number.
    std::unordered_map<const std::string *, std::uint32_t> folderRanks;
    {
        std::vector<std::pair<std::string, const std::string *>> folders;
        for (const auto &rec : m_items) {
            if (folderRanks.try_emplace(rec->Folder.get(), 0).second)
                folders.emplace_back(Collator().SortKey(*rec->Folder), rec->Folder.get());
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
        std::uint64_t NamePrefix[2];
        const char *NameKey;
        TFileRec *Rec;
        std::uint32_t FolderRank;
        bool IsFile; // folders first
    };
    std::vector<Item> items;
    items.reserve(m_items.size());
    for (const auto &owned : m_items) {
        TFileRec *rec = owned.get();
        const std::uint64_t sizeGroup = Ordered(rec->Size / round);
        const char *nameKey = KeyAt(rec->m_nameKey);
        Item item{0,
                  0,
                  {KeyPrefix(nameKey, 0), KeyPrefix(nameKey, 1)},
                  nameKey,
                  rec,
                  folderRanks[rec->Folder.get()],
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
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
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
    });

    const bool reverse = key == SortKey;
    if (reverse)
        std::reverse(items.begin(), items.end());
    // The records keep their owners' slots, only in the new order.
    for (auto &owned : m_items)
        owned.release();
    for (size_t i = 0; i < items.size(); ++i)
        m_items[i].reset(items[i].Rec);
    SortKey = reverse ? -1 : key;
}

std::vector<TFileRec *> TFileLists::ViewRows() const
{
    std::vector<TFileRec *> rows;
    for (int i = 0; i < Count(); ++i) {
        if (Passes(i))
            rows.push_back(m_items[size_t(i)].get());
    }
    return rows;
}

void RemoveRec(TFileLists &list, const TFileRec *rec)
{
    list.Remove(rec);
}

bool DropIfGone(TFileLists &list, const TFileRec *rec)
{
    if (!rec)
        return false;
    struct stat st;
    const bool exists = ::stat(rec->FullPath().c_str(), &st) == 0 &&
                        bool(S_ISDIR(st.st_mode)) == bool(rec->Attr & faDirectory);
    if (!exists)
        list.Remove(rec);
    return exists;
}
