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

struct io_uring;

// Attribute bits of a listed entry.
constexpr std::uint32_t faReadOnly = 0x01;  // the user may not write it
constexpr std::uint32_t faHidden = 0x02;    // the name begins with "."
constexpr std::uint32_t faSysFile = 0x04;   // never set on Linux
constexpr std::uint32_t faVolumeID = 0x08;  // never set on Linux
constexpr std::uint32_t faDirectory = 0x10; // a folder, or a link to one
constexpr std::uint32_t faArchive = 0x20;   // never set on Linux
constexpr std::uint32_t faSymLink = 0x40;   // a symbolic link: a recursive scan leaves it alone
// Neither a regular file nor a folder (a FIFO, socket or device), or a link to nothing: no
// twin rule may read or count it.
constexpr std::uint32_t faSpecial = 0x80;
// What no twin rule groups, nor counts against another file: a link is never a twin, not even
// of its target, and what is no regular file cannot be compared.
constexpr std::uint32_t faNeverTwin = faSymLink | faSpecial;

// One entry of a listing. A symbolic link carries the size, time and kind of its target (the
// link's own when the target is missing) and faSymLink.
struct TDirEntry
{
    std::string Name;
    std::int64_t Size = 0; // 0 for folders
    std::uint32_t Attr = 0;
    std::uint32_t Time = 0; // packed local time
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

    // Fills every field of out for the entry of that name and type (d_type) TDirNames gave;
    // false when the entry is gone. faReadOnly comes from the entry's mode and its folder's
    // volume.
    bool Read(const char *name, unsigned char type, TDirEntry &out);

  private:
    friend class TBatchEntryReader;
    // The fields of out from the entry's status as read: the one conversion of both readers.
    void Fill(const char *name, const struct statx &st, bool isLink, TDirEntry &out);
    bool OnReadOnlyVolume(const struct statx &st, bool followed);

    int m_dirFd;
    TLocalTimePacker &m_packer;
    TKnownVolumes &m_volumes;
    std::optional<bool> m_folderReadOnly; // asked at most once, where the mount is not known
};

// Reads the status of a folder's entries in batches: one io_uring submission makes a batch's
// statx calls and waits for them, where TEntryReader makes a system call per entry, which
// costs much where calls are dear (virtual machines). The entries come back in the order
// queued, with the fields TEntryReader gives. Where io_uring cannot be set up (denied in
// containers, disabled, an old kernel) or refuses statx, entries are read one by one,
// silently. One per thread, kept for every folder the thread lists: setting up the ring
// costs as much as a few hundred calls, so it is set up at the first batch large enough.
class TBatchEntryReader
{
  public:
    // The most entries whose status one submission reads.
    static constexpr unsigned Capacity = 256;

    TBatchEntryReader();
    ~TBatchEntryReader();
    TBatchEntryReader(const TBatchEntryReader &) = delete;
    TBatchEntryReader &operator=(const TBatchEntryReader &) = delete;

    // Whether statx calls go through io_uring now.
    bool Batched() const { return m_ring != nullptr; }

    // Drops what is queued: a listing begins with it, as one cut short may leave entries.
    void Clear();
    // Queues an entry TDirNames gave, its status to be read.
    void Add(const dirent &entry);
    // Queues a folder known by its type (DT_DIR), handed on in its place with its name and
    // faDirectory only, its status not read.
    void AddFolder(const dirent &entry);
    // Whether Capacity entries wait for their status, or the queue is long with folders, so
    // Next must hand them on first.
    bool Full() const { return m_toRead == Capacity || m_queue.size() == 16 * Capacity; }

    // The queued entries one per call, in the order queued, with the type they were queued
    // with: the first call reads the status of all of them through reader, whose folder they
    // are in. An entry gone meanwhile is left out. False at the end, the queue then empty.
    bool Next(TEntryReader &reader, TDirEntry &out, unsigned char &type);

  private:
    struct TQueued
    {
        std::uint32_t Name; // offset in m_names, which Full keeps small
        std::uint16_t Slot; // in m_stats and m_results; unread for AddFolder's
        unsigned char Type;
    };
    static constexpr std::uint16_t unread = UINT16_MAX;

    void Queue(const dirent &entry, std::uint16_t slot);
    void ReadQueued(int dirFd);
    void Submit(int dirFd);
    bool Take(TEntryReader &reader, const TQueued &item, TDirEntry &out);
    void GiveUpRing(bool settled);

    std::vector<TQueued> m_queue;
    std::string m_names; // each name with its terminating zero
    std::uint16_t m_toRead = 0;
    bool m_handing = false; // the status read, entries being handed on
    size_t m_next = 0;      // the next entry Next hands on
    std::unique_ptr<struct statx[]> m_stats;
    std::unique_ptr<int[]> m_results; // 0, -errno, or notRead to read one by one
    std::unique_ptr<struct io_uring> m_ring;
    bool m_refused = false; // io_uring could not be set up or refused statx
};
