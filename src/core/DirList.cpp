#include "core/DirList.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr std::int64_t secondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const std::int64_t era = FloorDiv(year, 400);
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, int &year, int &month, int &day)
{
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const int dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = int(yearOfEra + era * 400 + (month <= 2));
}

const std::int64_t firstLocalSecond = DaysFromCivil(1980, 1, 1) * secondsPerDay;
const std::int64_t lastLocalSecond = DaysFromCivil(2107, 12, 31) * secondsPerDay + 86398;

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The caller's identity, for telling from the mode bits whether it may write an entry.
struct TWriter
{
    uid_t Uid = ::geteuid();
    gid_t Gid = ::getegid();
    std::vector<gid_t> Groups;

    TWriter()
    {
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            Groups.resize(size_t(count));
            Groups.resize(size_t(std::max(0, ::getgroups(count, Groups.data()))));
        }
    }

    bool MayWrite(const struct statx &st) const
    {
        if (Uid == 0)
            return true;
        if (st.stx_uid == Uid)
            return st.stx_mode & S_IWUSR;
        if (st.stx_gid == Gid ||
            std::find(Groups.begin(), Groups.end(), st.stx_gid) != Groups.end())
            return st.stx_mode & S_IWGRP;
        return st.stx_mode & S_IWOTH;
    }
};

// What a listing reads of an entry; the mount id tells its volume without a call per folder.
constexpr unsigned entryFields =
    STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_MTIME | STATX_MNT_ID;
// As fstatat reads: exact sizes on network volumes, and an automount point is not mounted by
// being listed.
constexpr int statFlags = AT_STATX_SYNC_AS_STAT | AT_NO_AUTOMOUNT;

// The flags of an entry's first statx: an entry that may be a link is read as itself, so that
// it can be told a link.
int FirstStatFlags(unsigned char type)
{
    return statFlags | (type == DT_UNKNOWN || type == DT_LNK ? AT_SYMLINK_NOFOLLOW : 0);
}

// Completes a status read with FirstStatFlags: a link gets its target's, keeping its own
// where the target is missing (rare, so one call each). Tells whether it is a link.
bool FollowLink(int dirFd, const char *name, struct statx &st)
{
    if (!S_ISLNK(st.stx_mode))
        return false;
    struct statx target;
    if (::statx(dirFd, name, statFlags, entryFields, &target) == 0)
        st = target;
    return true;
}

// Whether the volume the open descriptor lies on is mounted read-only; nullopt when it
// cannot be told.
std::optional<bool> IsOnReadOnlyVolume(int fd)
{
    struct statvfs volume;
    if (::fstatvfs(fd, &volume) != 0)
        return std::nullopt;
    return (volume.f_flag & ST_RDONLY) != 0;
}

} // namespace

std::uint32_t PackTime(const TPackedFields &f)
{
    return std::uint32_t(f.Year - 1980) << 25 | std::uint32_t(f.Month) << 21 |
           std::uint32_t(f.Day) << 16 | std::uint32_t(f.Hour) << 11 | std::uint32_t(f.Minute) << 5 |
           std::uint32_t(f.Second / 2);
}

TPackedFields UnpackTime(std::uint32_t packed)
{
    return {int(packed >> 25) + 1980, int(packed >> 21 & 0x0F), int(packed >> 16 & 0x1F),
            int(packed >> 11 & 0x1F), int(packed >> 5 & 0x3F),  int(packed & 0x1F) * 2};
}

bool IsValidPacked(const TPackedFields &f)
{
    return f.Month >= 1 && f.Month <= 12 && f.Day >= 1 && f.Day <= DaysInMonth(f.Year, f.Month) &&
           f.Hour <= 23 && f.Minute <= 59 && f.Second <= 59;
}

long TLocalTimePacker::OffsetOf(std::time_t utc)
{
    const std::int64_t quarter = FloorDiv(utc, 900);
    Slot &slot = m_cache[size_t(quarter & std::int64_t(m_cache.size() - 1))];
    if (slot.Quarter != quarter) {
        struct tm local;
        slot.Offset = ::localtime_r(&utc, &local) ? local.tm_gmtoff : 0;
        slot.Quarter = quarter;
    }
    return slot.Offset;
}

std::uint32_t TLocalTimePacker::Pack(std::time_t utc)
{
    const std::int64_t local = std::clamp<std::int64_t>(std::int64_t(utc) + OffsetOf(utc),
                                                        firstLocalSecond, lastLocalSecond);
    const std::int64_t days = FloorDiv(local, secondsPerDay);
    const int seconds = int(local - days * secondsPerDay);
    TPackedFields f{};
    CivilFromDays(days, f.Year, f.Month, f.Day);
    f.Hour = seconds / 3600;
    f.Minute = seconds / 60 % 60;
    f.Second = seconds % 60;
    return PackTime(f);
}

int OpenFolder(int atFd, const std::string &path, bool followLink)
{
    return ::openat(atFd, path.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC |
                        (followLink ? 0 : O_NOFOLLOW));
}

namespace {

// Large enough for a folder of a hundred entries in one call, small enough to take afresh
// for each folder.
constexpr size_t dirBufferSize = 32 * 1024;

// The buffer of the last reader done on this thread, kept for the next one: a buffer taken
// afresh for each folder makes the allocator give memory back and take it again each time.
thread_local std::unique_ptr<char[]> spareDirBuffer;

// The records getdents64 writes are handed out as glibc's dirent, which must be dirent64.
static_assert(sizeof(dirent) == sizeof(dirent64) &&
              offsetof(dirent, d_reclen) == offsetof(dirent64, d_reclen) &&
              offsetof(dirent, d_type) == offsetof(dirent64, d_type) &&
              offsetof(dirent, d_name) == offsetof(dirent64, d_name));

} // namespace

TDirNames::TDirNames(int fd, TFrom from) : m_fd(fd)
{
    // An earlier reading may have moved the descriptor's position.
    if (fd < 0 || (from == TFrom::Start && ::lseek(fd, 0, SEEK_SET) != 0)) {
        m_failed = true;
        return;
    }
    m_buffer = spareDirBuffer ? std::move(spareDirBuffer)
                              : std::make_unique_for_overwrite<char[]>(dirBufferSize);
}

TDirNames::~TDirNames()
{
    if (!spareDirBuffer)
        spareDirBuffer = std::move(m_buffer);
}

const dirent *TDirNames::Next()
{
    while (m_buffer && !m_ended) {
        if (m_next >= m_used) {
            const ssize_t got = ::getdents64(m_fd, m_buffer.get(), dirBufferSize);
            if (got <= 0) {
                m_failed = m_failed || got < 0;
                m_ended = true;
                return nullptr;
            }
            m_used = size_t(got);
            m_next = 0;
        }
        // Records of d_reclen bytes each, aligned for the type.
        const auto *entry = reinterpret_cast<const dirent *>(m_buffer.get() + m_next);
        m_next += entry->d_reclen;
        const char *name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            return entry;
    }
    return nullptr;
}

TEntryReader::TEntryReader(int dirFd, TLocalTimePacker &packer, TKnownVolumes &volumes)
    : m_dirFd(dirFd), m_packer(packer), m_volumes(volumes)
{
}

bool TEntryReader::Read(const char *name, unsigned char type, TDirEntry &out)
{
    struct statx st;
    if (::statx(m_dirFd, name, FirstStatFlags(type), entryFields, &st) != 0)
        return false;
    Fill(name, st, FollowLink(m_dirFd, name, st), out);
    return true;
}

void TEntryReader::Fill(const char *name, const struct statx &st, bool isLink, TDirEntry &out)
{
    static const TWriter writer;
    out.Name = name;
    out.Attr = isLink ? faSymLink : 0;
    out.Size = 0;
    if (S_ISDIR(st.stx_mode))
        out.Attr |= faDirectory;
    else
        out.Size = std::int64_t(st.stx_size);
    if (!S_ISDIR(st.stx_mode) && !S_ISREG(st.stx_mode))
        out.Attr |= faSpecial;
    if (name[0] == '.')
        out.Attr |= faHidden;
    if (!writer.MayWrite(st) || OnReadOnlyVolume(st, isLink))
        out.Attr |= faReadOnly;
    out.Time = m_packer.Pack(st.stx_mtime.tv_sec);
}

bool TEntryReader::OnReadOnlyVolume(const struct statx &st, bool followed)
{
    const bool mountTold = st.stx_mask & STATX_MNT_ID;
    if (mountTold) {
        for (const auto &[mount, readOnly] : m_volumes) {
            if (mount == st.stx_mnt_id)
                return readOnly;
        }
    }
    // The folder's volume, asked once per folder, is the entry's own unless the entry is the
    // root of another volume or a link followed elsewhere, so it is remembered for the
    // entry's mount only when neither. No entry is opened to ask its own volume: that could
    // mount an automount point.
    if (!m_folderReadOnly)
        m_folderReadOnly = IsOnReadOnlyVolume(m_dirFd).value_or(false);
    const bool rootTold = st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT;
    if (mountTold && rootTold && !followed && !(st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        m_volumes.emplace_back(st.stx_mnt_id, *m_folderReadOnly);
    return *m_folderReadOnly;
}

namespace {

// A batch smaller than this is read one by one: handing a batch to the kernel's workers costs
// about as much as four calls (measured on a virtual machine), and small folders never set up
// a ring.
constexpr unsigned smallestBatch = 8;

// A result not given by the ring, read one by one instead.
constexpr int notRead = 1;

} // namespace

TBatchEntryReader::TBatchEntryReader()
    : m_stats(std::make_unique_for_overwrite<struct statx[]>(Capacity)),
      m_results(std::make_unique_for_overwrite<int[]>(Capacity))
{
}

TBatchEntryReader::~TBatchEntryReader()
{
    if (m_ring)
        ::io_uring_queue_exit(m_ring.get());
}

void TBatchEntryReader::Clear()
{
    m_queue.clear();
    m_names.clear();
    m_toRead = 0;
    m_handing = false;
    m_next = 0;
}

void TBatchEntryReader::Add(const dirent &entry)
{
    Queue(entry, m_toRead++);
}

void TBatchEntryReader::AddFolder(const dirent &entry)
{
    Queue(entry, unread);
}

void TBatchEntryReader::Queue(const dirent &entry, std::uint16_t slot)
{
    m_queue.push_back({std::uint32_t(m_names.size()), slot, entry.d_type});
    m_names.append(entry.d_name, std::strlen(entry.d_name) + 1);
}

bool TBatchEntryReader::Next(TEntryReader &reader, TDirEntry &out, unsigned char &type)
{
    if (!m_handing) {
        ReadQueued(reader.m_dirFd);
        m_handing = true;
    }
    while (m_next < m_queue.size()) {
        const TQueued &item = m_queue[m_next++];
        type = item.Type;
        if (item.Slot == unread) {
            out.Name = m_names.data() + item.Name;
            out.Size = 0;
            out.Attr = faDirectory;
            out.Time = 0;
            return true;
        }
        if (Take(reader, item, out))
            return true;
    }
    Clear();
    return false;
}

void TBatchEntryReader::ReadQueued(int dirFd)
{
    std::fill_n(m_results.get(), m_toRead, notRead);
    if (m_toRead < smallestBatch || m_refused)
        return;
    if (!m_ring) {
        auto ring = std::make_unique<struct io_uring>();
        if (::io_uring_queue_init(Capacity, ring.get(), 0) != 0) {
            m_refused = true;
            return;
        }
        m_ring = std::move(ring);
    }
    Submit(dirFd);
}

// Names and status buffers stay put until every completion is taken: the kernel reads the
// names when the batch is submitted and writes the status when each call is done.
void TBatchEntryReader::Submit(int dirFd)
{
    for (const TQueued &item : m_queue) {
        if (item.Slot == unread)
            continue;
        // Never null: the ring holds Capacity entries and every completion is taken.
        io_uring_sqe *sqe = ::io_uring_get_sqe(m_ring.get());
        ::io_uring_prep_statx(sqe, dirFd, m_names.data() + item.Name, FirstStatFlags(item.Type),
                              entryFields, &m_stats[item.Slot]);
        ::io_uring_sqe_set_data64(sqe, item.Slot);
    }
    for (unsigned taken = 0; taken < m_toRead;) {
        const int got = ::io_uring_submit_and_wait(m_ring.get(), m_toRead - taken);
        // A signal, or the kernel short of memory for a moment: wait again.
        if (got < 0 && got != -EINTR && got != -EAGAIN && got != -EBUSY) {
            GiveUpRing(false);
            return;
        }
        unsigned head, seen = 0;
        io_uring_cqe *cqe;
        io_uring_for_each_cqe(m_ring.get(), head, cqe)
        {
            m_results[cqe->user_data] = cqe->res;
            ++seen;
        }
        ::io_uring_cq_advance(m_ring.get(), seen);
        taken += seen;
    }
    // A kernel without statx in io_uring refuses each call.
    const int *results = m_results.get();
    if (std::any_of(results, results + m_toRead,
                    [](int result) { return result == -EINVAL || result == -EOPNOTSUPP; }))
        GiveUpRing(true);
}

// From now on entries are read one by one. Unless every call of the batch is settled, the
// kernel may still write the status buffers, so they are left to it (once in a reader's
// life, and never on a sound kernel) and the whole batch is read again one by one.
void TBatchEntryReader::GiveUpRing(bool settled)
{
    if (!settled) {
        static_cast<void>(m_stats.release());
        m_stats = std::make_unique_for_overwrite<struct statx[]>(Capacity);
        std::fill_n(m_results.get(), m_toRead, notRead);
    }
    ::io_uring_queue_exit(m_ring.get());
    m_ring.reset();
    m_refused = true;
}

bool TBatchEntryReader::Take(TEntryReader &reader, const TQueued &item, TDirEntry &out)
{
    const char *name = m_names.data() + item.Name;
    const int result = m_results[item.Slot];
    if (result == -ENOENT)
        return false; // removed while we list
    // Any other failure is read again one by one, so it ends as the ordinary path ends.
    if (result != 0)
        return reader.Read(name, item.Type, out);
    struct statx &st = m_stats[item.Slot];
    reader.Fill(name, st, FollowLink(reader.m_dirFd, name, st), out);
    return true;
}
