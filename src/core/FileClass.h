#pragma once

// The file list: one record per scanned directory entry, with the same-file marks, the filter
// and the sort order of the file list view.

#include "core/Cancel.h"
#include "core/Collation.h"
#include "core/DirList.h"
#include "core/FileRec.h"
#include "core/FolderLists.h"
#include "core/MappedMemory.h"
#include "core/RecordIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Filters of the file list view.
constexpr std::uint8_t fkNone = 0;
constexpr std::uint8_t fkSize = 1;
constexpr std::uint8_t fkName = 2;
constexpr std::uint8_t fkPartName = 3;
constexpr std::uint8_t fkSpaceName = 4;
constexpr std::uint8_t fkDate = 5;
// Twins proven by their bytes: the window keeps which records they are, so the list itself
// passes every record under it.
constexpr std::uint8_t fkContent = 6;
// Media files of about the same length (re-encodes): kept by the window like fkContent.
constexpr std::uint8_t fkLength = 7;
// Pictures and videos that look the same (resized, recompressed, re-encoded): kept by the
// window like fkContent.
constexpr std::uint8_t fkLook = 8;

// Sort keys: the column indexes of the file list view (the Type column sorts only the view).
constexpr std::int32_t skName = 0;
constexpr std::int32_t skMarks = 1;
constexpr std::int32_t skSize = 2;
constexpr std::int32_t skDate = 4;
constexpr std::int32_t skFolder = 5;

// The filter and the sort key of each same-filter menu item, by the item's tag (1 "by Size",
// 2 "by Name", 3 "by Date", 4 "by Name(no SP)"; 0 none).
inline constexpr std::array<std::uint8_t, 5> FilterKindOfTag = {fkNone, fkSize, fkName, fkDate,
                                                                fkSpaceName};
inline constexpr std::array<std::int32_t, 5> SortKeyOfTag = {-1, skSize, skName, skDate, skName};

// A record with a number to order it by: what the marks and the sort sort.
struct TKeyedRec
{
    std::uint64_t Key;
    TFileRec *Rec;
};

// The ordered list that owns its records. Views hold TFileRec pointers, which stay valid
// until the record is removed or the list is cleared. Used from one thread, but for the
// record makers of a scan.
class TFileLists
{
    // Where a record maker (or the list itself) puts its next records: a chunk of its own,
    // each next chunk of a writer twice the size of its last, up to a huge page of records,
    // so that a small scan leaves little unused and a large one lies on huge pages.
    struct TRecWriter
    {
        TFileRec *Chunk = nullptr;
        size_t Used = 0;
        size_t Size = 0;
    };
    class TRecChunk;

  public:
    // Empties a made record that never joined the list (a cancelled scan), keeping its slot.
    struct TRecReset
    {
        void operator()(TFileRec *rec) const;
    };
    // A record made for the list, not yet added to it.
    using TMadeRec = std::unique_ptr<TFileRec, TRecReset>;

    // Makes records with their sort keys and name hashes ready, on a scanning thread, so
    // that after the scan only grouping and sorting remain. One per thread, made on the
    // list's thread; each writes keys into key chunks of its own.
    class TRecordMaker
    {
      public:
        explicit TRecordMaker(TFileLists &list);
        // A record of the entry, without its folder (AddRecords gives it), in a chunk of
        // the list's records that this maker fills.
        TMadeRec Make(TDirEntry &&entry);
        // Gives the record its name's sort key and blankless hash.
        void MakeKeys(TFileRec &rec);

      private:
        TFileLists &m_list;
        TCollator m_names;
        TCollator m_blankless;
        struct TKeyWriter
        {
            char *Chunk = nullptr;
            size_t Used = 0;
            std::uint32_t Index = 0;
        } m_writer;
        TRecWriter m_recs;
        std::string m_key, m_stripped;
        friend class TFileLists;
    };

    std::uint8_t FilterKind = fkNone;
    std::int32_t SortKey = -1; // key of the last ascending sort, or -1
    std::int32_t RoundSize = 1024;
    // Whether a scan's walking threads make each record's name keys as they list it. A list
    // never sorted nor marked by name (the command line's content, length and look checks)
    // leaves them unmade, for the sort or the marks to make should they ever be asked.
    bool KeysWhileScanning = true;

    TFileLists();
    ~TFileLists();
    TFileLists(const TFileLists &) = delete;
    TFileLists &operator=(const TFileLists &) = delete;

    // Appends a record for the entry found in folder and returns its index, or -1 when a
    // record of exactly this folder and name exists. Constant time on average.
    int AddFile(TDirEntry entry, const std::string &folder);
    // Appends the records a TRecordMaker made for entries of folder, in order, with the same
    // duplicate test; refused records are emptied. Constant time a record on average. The
    // room for their items in the marks or the sort after the scan is mapped in step with
    // them, so that mapping it (dear on a virtual machine) does not hold up the rows; the
    // first marks or sort that follows takes it.
    void AddRecords(const std::string &folder, std::span<TMadeRec> recs);
    // Nothing for an index out of range.
    TFileRec *GetRec(int index) const;
    int Count() const { return int(m_items.size()); }
    // Frees every record; FilterKind, SortKey and RoundSize stay.
    void Clear();

    // Sum of all sizes in KB, rounded down.
    std::uint64_t TotalKB() const;
    // Every record's name without extension (full-width blanks and marks made plain, double
    // blanks halved), with WithFolder padded to 60 bytes and followed by its folder; CR LF
    // after each line.
    std::string ListText(bool withFolder) const;
    // The path the records of the folder of this identity (device, inode) are listed under:
    // the path the folder was first met by since the list was cleared, or this one when it
    // is new. One folder reached by two paths (a link to it, two spellings of it,
    // overlapping roots) so lists each of its entries once, under the first path met.
    const std::string &FolderMetAs(const std::string &folder, std::uint64_t device,
                                   std::uint64_t inode);
    // Records whose Folder equals oldFolder byte for byte get newFolder; subfolders stay.
    void RenameFolder(const std::string &oldFolder, const std::string &newFolder);
    // Gives a record a new name, keeping the duplicate test and the sort keys in step.
    void SetName(TFileRec *rec, const std::string &name);
    // Removes and frees this very record; false when the list does not hold it. O(n).
    bool Remove(const TFileRec *rec);
    // Removes and frees every listed record the list holds, in one pass: O(n + k), where
    // k removals one by one would cost O(n k).
    void Remove(const std::vector<const TFileRec *> &recs);

    // Recomputes every record's marks as if each were compared with every other record
    // (folders are compared against but get only mkPartName), clearing all other bits; the
    // part name is case-sensitive and matches only at character boundaries. A RoundSize
    // below 1 counts as 1. O(n log n); the keys that records lack (made by a record maker
    // during a scan otherwise) are made first, in parallel; sizes, times and names (both
    // name rules by one sort) are grouped one after the other, each sorted in parallel in
    // one buffer of 16 bytes a record. A cancel throws TCancelled within milliseconds and
    // leaves every record's marks as they were.
    void ComputeMarks(std::string_view partName, TCancel cancel = {});
    // The groups of files (folders left out) that are twins of one kind, each ordered by
    // value where the kind has one: mkSameSize equal sizes; mkNearSize sizes chained by steps
    // below RoundSize (equal ones included); mkSameDate times chained by steps below 2;
    // mkSameName and mkSpaceName as the marks tell them; mkPartName one group of every file
    // whose name holds partName. Groups of two or more files (part name: one or more), in no
    // particular order. O(n log n). A cancel throws TCancelled within milliseconds.
    std::vector<std::vector<TFileRec *>> TwinGroups(std::uint16_t kind, std::string_view partName,
                                                    TCancel cancel = {});
    // Whether the record at index passes FilterKind.
    bool Passes(int index) const;
    // 1 with an exact size twin, 2 with a near one, otherwise 0.
    int SizeMark(int index) const;
    // Sorts the records, folders first, by the key's chain: skName name, folder; skSize
    // Size / RoundSize, then as skName; skMarks Marks descending, then as skSize; skDate
    // Time, then as skSize; skFolder folder, Time, then as skSize (other keys: as skName).
    // Names and folders compare in the user's locale with letter case ignored; records
    // equal in all that keep a fixed order by their bytes. When key equals SortKey the whole
    // order is reversed (folders last) and SortKey becomes -1, otherwise key. Pointers to
    // the records stay valid. O(n log n) in parallel, with 16 bytes a record beside the
    // list. A cancel throws TCancelled within milliseconds and leaves the order as it was.
    void SortBy(std::int32_t key, TCancel cancel = {});
    void ResetSort() { SortKey = -1; }
    // The records that pass the filter, in list order: the rows of the view.
    std::vector<TFileRec *> ViewRows() const { return ViewRows(FilterKind); }
    // The same under another filter (FilterKind is not read); a cancel throws TCancelled.
    std::vector<TFileRec *> ViewRows(std::uint8_t filterKind, TCancel cancel = {}) const;

  private:
    class TSortChain;
    static bool PassesFilter(const TFileRec &rec, std::uint8_t filterKind);
    using TGroupVisit = std::function<void(const std::vector<TFileRec *> &)>;
    // What the name rules compare beside the records' keys and blankless hashes: the
    // collator of the names without blanks.
    struct TNameTwinKeys
    {
        std::unique_ptr<TCollator> Blankless;
    };
    // Makes the keys records lack first.
    TNameTwinKeys MakeNameTwinKeys(const TCancel &cancel);
    // ComputeMarks after the marks are saved: clears them and makes them anew.
    void MarkTwins(std::string_view partName, const TNameTwinKeys &keys, const TCancel &cancel);
    // Gives an item to every record that may share the hash of its name without blanks with
    // another, and sorts them by that hash, then by that of the name: one sort serves both
    // name rules. Returns them, at the start of items.
    std::span<TKeyedRec> SortByNameHashes(std::span<TKeyedRec> items, const TCancel &cancel) const;
    // Visits each group of mkSameName or mkSpaceName twins (folders included) among the
    // items SortByNameHashes sorted.
    void ForEachNameTwinGroup(std::uint16_t mark, const TNameTwinKeys &keys,
                              std::span<const TKeyedRec> byHashes, const TCancel &cancel,
                              const TGroupVisit &visit) const;
    const std::string *InternFolder(const std::string &folder);
    void RebuildIndex();
    bool Adopt(TFileRec *rec, const std::string *folder);
    // A default record in the writer's chunk, taking a new chunk when it is full.
    TFileRec *NewRec(TRecWriter &writer);
    // Empties a record the list let go of, for AddFile to use again.
    void Recycle(TFileRec *rec);
    TCollator &Collator();
    // Gives every record without them its name's sort key and blankless hash; a cancel keeps
    // the keys made so far.
    void EnsureKeys(const TCancel &cancel);
    // Room for an item a record: the room AddRecords kept, or new.
    TMappedArray<TKeyedRec> TakeItemRoom();
    // Stores a key in the writer's chunk, taking a new chunk when it is full.
    std::uint32_t StoreKey(TRecordMaker::TKeyWriter &writer, const std::string &key);
    const char *KeyAt(std::uint32_t ref) const;

    std::vector<TFileRec *> m_items;
    // Every record, held or empty, in chunks that never move (no allocation per record);
    // each record maker fills chunks of its own, taken under the mutex.
    std::vector<std::unique_ptr<TRecChunk>> m_recChunks;
    TRecWriter m_ownRecs;               // for AddFile
    std::vector<TFileRec *> m_freeRecs; // emptied by removals and refusals
    TRecordIndex m_index;               // duplicate test
    // Every folder text records have had since the list was cleared.
    std::unordered_map<std::string_view, std::unique_ptr<const std::string>> m_folders;
    const std::string *m_lastFolder = nullptr;
    // The folders met, by device and inode, each with the path it was met by first.
    std::map<std::pair<std::uint64_t, std::uint64_t>, const std::string *> m_foldersMet;
    std::unique_ptr<TCollator> m_collator;
    // Sort keys of the names, zero-terminated, in chunks that never move; each record maker
    // fills chunks of its own, taken under the mutex.
    std::vector<TMappedMemory> m_keyChunks;
    std::mutex m_chunksMutex;              // of the record and the key chunks
    std::unique_ptr<TRecordMaker> m_maker; // for records added without keys
    // No record lacks its keys: EnsureKeys need not look at every record after a scan.
    bool m_allKeysMade = true;
    TMappedArray<TKeyedRec> m_itemRoom; // see AddRecords
};

// Removes and frees this very record; nothing when the list does not hold it.
void RemoveRec(TFileLists &list, const TFileRec *rec);
// The same for many records at once (the files of one delete command).
void RemoveRecs(TFileLists &list, const std::vector<const TFileRec *> &recs);
// Whether the record's file (or folder, for a folder record) still exists; when it does not,
// the record is removed. False and nothing done for no record.
bool DropIfGone(TFileLists &list, const TFileRec *rec);
// Whether the record's file (or folder, for a folder record) is still there.
bool StillExists(const TFileRec &rec);
