#pragma once

// One record of the file list, and its same-file marks: what the list, its duplicate index
// and the views hold a pointer to.

#include <cstdint>
#include <string>

// Same-file marks of a record: which kinds of twin it has among the other records.
constexpr std::uint16_t mkSameSize = 0x0001;  // another record has exactly its size
constexpr std::uint16_t mkNearSize = 0x0002;  // another size differs by less than RoundSize
constexpr std::uint16_t mkSameName = 0x0004;  // another name equal with letter case ignored
constexpr std::uint16_t mkPartName = 0x0008;  // the name contains the partial-name text
constexpr std::uint16_t mkSameDate = 0x0010;  // another packed time differs by less than 2
constexpr std::uint16_t mkSpaceName = 0x0020; // another name differs but not without blanks
constexpr std::uint16_t mkSpecialTool = 0x8000;

// One directory entry. The fields are ordered so that a record takes 64 bytes: with a
// million records every padding byte counts. Records live in chunks their list owns.
struct TFileRec
{
    // A path ending in "/", shared by every record of the folder and owned by the list, so
    // valid as long as the record.
    const std::string *Folder = nullptr;
    // Exact file-system bytes. Change it only through TFileLists::SetName.
    std::string Name;
    std::int64_t Size = 0;   // bytes; 0 for folders
    std::uint32_t Time = 0;  // packed local time
    std::uint16_t Attr = 0;  // fa... bits (all below 0x100)
    std::uint16_t Marks = 0; // mk... bits of the last ComputeMarks

    std::string FullPath() const { return *Folder + Name; }

  private:
    friend class TFileLists;
    static constexpr std::uint32_t noKey = UINT32_MAX;
    std::uint32_t m_nameKey = noKey; // the name's sort key in the list's key store
    // The hash of the sort key of the name without its blanks (of the name's own key when it
    // has none); made with m_nameKey.
    std::uint32_t m_blanklessHash = 0;
};
static_assert(sizeof(void *) != 8 || sizeof(TFileRec) == 64);
