#include "Archive.h"

#include "core/DirList.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Compressed tars are named by two extensions, so these compare as endings of the name.
const char *const OtherEndings[] = {".7z",  ".rar",  ".iso",    ".tar",     ".tgz",    ".tbz2",
                                    ".txz", ".tzst", ".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"};

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

std::string BaseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// From the last "." of the name, with the "."; "" without one.
std::string Extension(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool EndsWith(const std::string &text, const std::string &ending)
{
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Whether the name matches one of the blank-separated wildcard patterns, letter case ignored.
bool MatchesPattern(const std::string &name, const std::string &patterns)
{
    for (size_t start = patterns.find_first_not_of(' '); start != std::string::npos;) {
        const size_t end = patterns.find(' ', start);
        const std::string pattern = patterns.substr(start, end - start);
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
        // The Windows idiom: a name without a full stop matches as if it ended with one, so
        // "*.*" means every file.
        if (name.find('.') == std::string::npos &&
            ::fnmatch(pattern.c_str(), (name + ".").c_str(), FNM_CASEFOLD) == 0)
            return true;
        start = patterns.find_first_not_of(' ', end);
    }
    return false;
}

// The name a member is extracted under: its base name. "" for anything but a regular file
// (folders, links, devices) and for names that cannot stay inside one folder.
std::string MemberFileName(archive_entry *entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry))
        return {};
    const char *path = archive_entry_pathname(entry);
    if (!path)
        path = archive_entry_pathname_utf8(entry);
    if (!path)
        return {};
    const std::string name = BaseName(path);
    return name == "." || name == ".." ? std::string() : name;
}

bool WriteAll(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
        offset += written;
    }
    return true;
}

using FileId = TArchiveFile::FileId;

// The change time tells a file made later under a reused inode from the one extracted.
FileId IdOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// What became of one member.
enum class MemberOutcome {
    Written,
    Skipped,     // damaged, unreadable or unwritable; the next member may be fine
    TooLarge,    // it would pass the room left: the extraction stops here
    ReadingEnds, // the archive cannot be read any further
    Stopped      // the watch asked to stop
};

std::int64_t DeclaredSize(archive_entry *entry)
{
    return archive_entry_size_is_set(entry) ? std::max<la_int64_t>(archive_entry_size(entry), 0)
                                            : 0;
}

// Copies the member's data into a new file of the folder, replacing an extracted file of that
// name; any other entry of that name stays and the member is skipped. The file is created
// anew without following links, so nothing outside the folder can be reached through it.
// Nothing is written at or beyond room bytes. A member that cannot be read whole (a damaged
// block, a bad checksum) or stopped by the watch leaves no file. extent: the bytes the
// member's file claims; made: the file's id once written.
MemberOutcome WriteMember(archive *reader, archive_entry *entry, int folderFd,
                          const std::string &name, std::int64_t room, std::set<FileId> &extracted,
                          std::int64_t &extent, FileId &made, TExtractWatch *watch,
                          std::int64_t archiveSize)
{
    extent = 0;
    struct stat existing;
    if (::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (extracted.erase(IdOf(existing)) == 0)
            return MemberOutcome::Skipped;
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    const int out = ::openat(folderFd, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return MemberOutcome::Skipped;
    MemberOutcome outcome = MemberOutcome::Written;
    la_int64_t end = 0;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        if (read != ARCHIVE_OK) { // ARCHIVE_WARN too: the data does not match its checksum
            outcome = read == ARCHIVE_FATAL ? MemberOutcome::ReadingEnds : MemberOutcome::Skipped;
            break;
        }
        // A sparse member's blocks come at their offsets: the holes before them count too.
        if (offset < 0 || offset + la_int64_t(size) > room) {
            outcome = MemberOutcome::TooLarge;
            break;
        }
        if (!WriteAll(out, static_cast<const char *>(block), size, offset)) {
            outcome = MemberOutcome::Skipped;
            break;
        }
        end = std::max(end, offset + la_int64_t(size));
        if (watch) {
            watch->Read(archive_filter_bytes(reader, -1), archiveSize);
            if (watch->Stopped()) {
                outcome = MemberOutcome::Stopped;
                break;
            }
        }
    }
    extent = std::max<std::int64_t>(end, DeclaredSize(entry));
    // A sparse member may end in a hole that no block covers.
    if (outcome == MemberOutcome::Written && end < extent && ::ftruncate(out, extent) != 0)
        outcome = MemberOutcome::Skipped;
    // The file list shows dates and compares them, so the member keeps its own.
    if (outcome == MemberOutcome::Written && archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(out, times);
    }
    struct stat written;
    if (outcome == MemberOutcome::Written && ::fstat(out, &written) != 0)
        outcome = MemberOutcome::Skipped;
    if (::close(out) != 0 && outcome == MemberOutcome::Written)
        outcome = MemberOutcome::Skipped;
    if (outcome == MemberOutcome::Written) {
        made = IdOf(written);
        extracted.insert(made);
    } else
        ::unlinkat(folderFd, name.c_str(), 0);
    return outcome;
}

std::string Megabytes(std::int64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

struct ReaderFree
{
    void operator()(archive *reader) const { archive_read_free(reader); }
};

struct FdClose
{
    int fd;
    ~FdClose() { ::close(fd); }
};

} // namespace

TArchiveFile::TArchiveFile() = default;

TArchiveFile::~TArchiveFile()
{
    if (FTempFd < 0)
        return;
    if (!FOwnsTempFolder) {
        ::close(FTempFd);
        return;
    }
    ClearFolder("*");
    ::close(FTempFd);
    ::rmdir(FTempFolder.c_str());
}

int TArchiveFile::ArchiveKind(const std::string &path) const
{
    const std::string name = LowerAscii(BaseName(path));
    const std::string extension = Extension(name);
    if (extension == ".lzh")
        return akLzh;
    for (const std::string &zipExtension : FZipExts)
        if (extension == LowerAscii(zipExtension))
            return akZip;
    for (const char *ending : OtherEndings)
        if (EndsWith(name, ending))
            return akOther;
    return akNone;
}

bool TArchiveFile::IsArchive(const std::string &path) const
{
    return ArchiveKind(path) != akNone;
}

void TArchiveFile::OpenPath(const std::string &path, TExtractWatch *watch)
{
    FCutShort.clear();
    // A scan shown again (a refresh, a rescan after a delete) lists the files as they are: a
    // file the user deleted must not come back from the archive.
    if (path == FFolder || (!FArchiveName.empty() && path == FArchiveName))
        return;
    if (!FArchiveName.empty())
        ClearFolder("*");
    if (IsArchive(path)) {
        ExtractInParser(path, watch);
        const bool stopped = watch && watch->Stopped();
        // A stopped archive is not current: selected again, it is extracted again.
        FFolder = stopped ? std::string() : FTempFolder;
        FArchiveName = stopped ? std::string() : path;
    } else {
        FFolder = path;
        FArchiveName.clear();
    }
}

void TArchiveFile::ClearFolder(const std::string &filter)
{
    if (FTempFd < 0)
        return;
    const std::string wanted = filter.empty() ? FExtFilter : filter;
    RemoveExtracted([&](const std::string &name, const FileId &) {
        const std::string extension = LowerAscii(Extension(name));
        return wanted == "*" ||
               (!extension.empty() && wanted.find(extension + ";") != std::string::npos);
    });
}

void TArchiveFile::RemoveExtracted(
    const std::function<bool(const std::string &, const FileId &)> &which)
{
    TDirNames names(FTempFd);
    std::vector<std::pair<std::string, FileId>> found;
    while (const dirent *entry = names.Next()) {
        struct stat info;
        if (::fstatat(FTempFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            FExtracted.count(IdOf(info)) && which(entry->d_name, IdOf(info)))
            found.emplace_back(entry->d_name, IdOf(info));
    }
    for (const auto &[name, id] : found)
        if (::unlinkat(FTempFd, name.c_str(), 0) == 0)
            FExtracted.erase(id);
}

std::string TArchiveFile::ExtractPattern() const
{
    std::string pattern = FExtFilter;
    std::replace(pattern.begin(), pattern.end(), ';', ' ');
    const size_t first = pattern.find_first_not_of(' ');
    const size_t last = pattern.find_last_not_of(' ');
    pattern = first == std::string::npos ? std::string() : pattern.substr(first, last - first + 1);
    std::string result;
    for (char c : pattern)
        result += c == '.' ? std::string("*.") : std::string(1, c);
    return result;
}

bool TArchiveFile::Extract(const std::string &archivePath, TExtractWatch *watch)
{
    FCutShort.clear();
    if (!IsArchive(archivePath) || !MakeTempFolder())
        return false;
    // Opened without waiting, so a pipe or device named like an archive cannot hang the tree.
    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const FdClose closeLater{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    const std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return false;
    const std::string pattern = ExtractPattern();
    const std::int64_t room = ExtractRoom();
    std::int64_t used = 0;
    bool whole = true;
    la_int64_t lastFailure = -1;
    std::set<FileId> written; // by this extraction, removed again when it is stopped
    for (;;) {
        if (watch && watch->Stopped())
            break;
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            whole = false;
            break;
        }
        // This member is unreadable (ARCHIVE_RETRY: a damaged header, which the reader steps
        // over when asked again); the next may be fine.
        if (status == ARCHIVE_FAILED || status == ARCHIVE_RETRY) {
            whole = false;
            const la_int64_t at = archive_read_header_position(reader.get());
            if (at == lastFailure) // no progress: stop rather than loop
                break;
            lastFailure = at;
            continue;
        }
        const std::string name = MemberFileName(entry);
        if (name.empty() || !MatchesPattern(name, pattern))
            continue;
        MemberOutcome outcome = MemberOutcome::TooLarge;
        std::int64_t extent = 0;
        FileId made;
        if (DeclaredSize(entry) <= room - used)
            outcome = WriteMember(reader.get(), entry, FTempFd, name, room - used, FExtracted,
                                  extent, made, watch, info.st_size);
        if (outcome == MemberOutcome::Written) {
            used += extent;
            written.insert(made);
            if (watch)
                watch->MemberWritten();
            continue;
        }
        whole = false;
        if (outcome == MemberOutcome::TooLarge)
            FCutShort = FRoomReason;
        if (outcome != MemberOutcome::Skipped)
            break;
    }
    if (watch && watch->Stopped()) {
        RemoveExtracted([&](const std::string &, const FileId &id) { return written.count(id); });
        return false;
    }
    return whole;
}

std::int64_t TArchiveFile::ExtractRoom()
{
    struct statvfs space;
    const std::int64_t free = ::fstatvfs(FTempFd, &space) == 0
                                  ? std::int64_t(space.f_bavail) * std::int64_t(space.f_frsize)
                                  : INT64_MAX;
    const std::int64_t spaceRoom = std::max<std::int64_t>(free - kFreeSpaceMargin, 0);
    if (FExtractLimit <= spaceRoom) {
        FRoomReason =
            "its files would take more than the extraction limit of " + Megabytes(FExtractLimit);
        return FExtractLimit;
    }
    FRoomReason = "its files would not fit into the free space of the temporary folder " +
                  FTempFolder + " (" + Megabytes(free) + " free, " + Megabytes(kFreeSpaceMargin) +
                  " of it kept free)";
    return spaceRoom;
}

bool TArchiveFile::MakeTempFolder()
{
    if (FTempFd >= 0)
        return true;
    const char *base = std::getenv("TMPDIR");
    std::string folder = base && *base == '/' ? base : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    folder += "pelmora-archive-XXXXXX";
    // mkdtemp makes a new folder of mode 0700 under a name nobody could have taken before.
    if (!::mkdtemp(folder.data()))
        return false;
    FTempFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FTempFd < 0) {
        ::rmdir(folder.c_str());
        return false;
    }
    FTempFolder = folder + "/";
    return true;
}
