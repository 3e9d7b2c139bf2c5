#pragma once

// Directory listing with the attribute bits and packed local times the file list keeps.

#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// Attribute bits of a listed entry.
constexpr std::uint32_t faReadOnly = 0x01;  // the user may not write it
constexpr std::uint32_t faHidden = 0x02;    // the name begins with "."
constexpr std::uint32_t faSysFile = 0x04;   // never set on Linux
constexpr std::uint32_t faVolumeID = 0x08;  // never set on Linux
constexpr std::uint32_t faDirectory = 0x10; // a folder, or a link to one
constexpr std::uint32_t faArchive = 0x20;   // never set on Linux

// One entry of a listing. A symbolic link carries the size, time and kind of its target (the
// link's own when the target is missing) and IsLink, so recursive scans can leave it alone.
struct TDirEntry
{
    std::string Name;
    std::int64_t Size = 0; // 0 for folders
    std::uint32_t Attr = 0;
    std::uint32_t Time = 0; // packed local time
    bool IsLink = false;
};

// The fields of a packed time: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour,
// 5-10 minute, 0-4 seconds / 2.
struct TPackedFields
{
    int Year, Month, Day, Hour, Minute, Second;
};

// Packs the fields; the year must lie in 1980..2107 and the seconds are rounded down to even.
std::uint32_t PackTime(const TPackedFields &fields);
TPackedFields UnpackTime(std::uint32_t packed);
bool IsValidPacked(const TPackedFields &fields);

// Packs file times as local time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
// Remembers the UTC offset per quarter hour, since asking the C library for every entry of a
// large scan costs more than the listing itself (offsets change only at quarter hours).
class TLocalTimePacker
{
  public:
    std::uint32_t Pack(std::time_t utc);

  private:
    struct Slot
    {
        std::int64_t Quarter = INT64_MIN;
        long Offset = 0;
    };
    long OffsetOf(std::time_t utc);
    std::vector<Slot> m_cache = std::vector<Slot>(1024);
};

// Opens a folder for reading its entries (close-on-exec, never waiting on a device), path
// taken relative to atFd (AT_FDCWD for the working folder). With followLink false a link
// there is refused, so a walk is never led out of its tree, even by a link put in a
// folder's place meanwhile. -1 with errno set on failure.
int OpenFolder(int atFd, const std::string &path, bool followLink = true);

// The program's one directory reader: the entries of an open folder in the order the file
// system gives them, "." and ".." left out. Every listing (scan, folder tree, archive
// folder, file operation) reads through it. It reads the descriptor itself with getdents64
// into a buffer of its own: a DIR stream would cost a dup, its checks and a close per
// folder, which a scan of a million files pays a few thousand times.
class TDirNames
{
  public:
    // Where reading begins: the folder's start, or where the descriptor stands, which for a
    // descriptor just opened is the start too and saves a seek.
    enum class TFrom { Start, Position };

    // Reads the folder fd refers to; fd stays the caller's.
    explicit TDirNames(int fd, TFrom from = TFrom::Start);
    ~TDirNames();
    TDirNames(const TDirNames &) = delete;
    TDirNames &operator=(const TDirNames &) = delete;

    // The next entry, or nullptr at the end or when reading fails (Failed tells which).
    const dirent *Next();
    bool Failed() const { return m_failed; }

  private:
    int m_fd;
    bool m_failed = false;
    bool m_ended = false;
    size_t m_used = 0; // bytes of the buffer holding entries
    size_t m_next = 0; // offset of the next entry in the buffer
    std::unique_ptr<char[]> m_buffer;
};

// The volumes the listings of one thread have met, by mount id, each with whether it is
// mounted read-only. Kept for one scan: asking each volume once instead of each folder's
// saves a call per folder, and a volume may be remounted between scans.
using TKnownVolumes = std::vector<std::pair<std::uint64_t, bool>>;

// Reads the status of the entries of one open folder, one statx each relative to the folder,
// into the sizes, attribute bits and packed times the file list keeps.
class TEntryReader
{
  public:
    // dirFd stays the caller's and must stay open while entries are read.
    TEntryReader(int dirFd, TLocalTimePacker &packer, TKnownVolumes &volumes);

    // Fills every field of out for the entry TDirNames gave; false when the entry is gone.
    // faReadOnly comes from the entry's mode and its folder's volume.
    bool Read(const dirent &entry, TDirEntry &out);

  private:
    bool OnReadOnlyVolume(const struct statx &st, bool followed);

    int m_dirFd;
    TLocalTimePacker &m_packer;
    TKnownVolumes &m_volumes;
    std::optional<bool> m_folderReadOnly; // asked at most once, where the mount is not known
};
