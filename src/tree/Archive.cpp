#include "Archive.h"

#include "core/DirList.h"
#include "core/StrLibs.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Endings of the further formats, each alone or followed by one of CompressionEndings
// ("clips.cpio.gz"); .cb7, .cbr, .cbt and .cbz are comic books, pictures in 7z, RAR, tar, ZIP.
const char *const OtherEndings[] = {".7z",   ".cb7", ".rar", ".cbr", ".tar", ".cbt",
                                    ".cpio", ".cab", ".xar", ".iso", ".cbz"};
const char *const CompressionEndings[] = {"",    ".gz", ".bz2", ".xz", ".lzma",
                                          ".lz", ".z",  ".lz4", ".zst"};
// Compressed tars named by one ending.
const char *const TarEndings[] = {".tgz", ".taz", ".tbz", ".tbz2", ".tb2", ".txz", ".tlz", ".tzst"};
// Numbered names tried for one member before it is left out.
constexpr int kMaxNumbers = 10000;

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

// The name a member is extracted under: its base name. "" for anything but a regular file or
// a hard link to one (folders, symbolic links, devices) and for names that cannot stay inside
// one folder.
std::string MemberFileName(archive_entry *entry)
{
    // Some formats give a hard link no file type of its own.
    if (archive_entry_filetype(entry) != AE_IFREG && !archive_entry_hardlink(entry))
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
    Unreadable,  // its data is damaged or encrypted; the next member may be fine
    Unwritable,  // its file could not be written; the next member may be fine
    TooLarge,    // it would pass the room left: the extraction stops here
    ReadingEnds, // the archive cannot be read any further
    Stopped      // the watch asked to stop
};

std::int64_t DeclaredSize(archive_entry *entry)
{
    return archive_entry_size_is_set(entry) ? std::max<la_int64_t>(archive_entry_size(entry), 0)
                                            : 0;
}

// Copies the member's data into a new file of the folder under a name no entry has. The file
// is created anew without following links, so nothing outside the folder can be reached
// through it. Nothing is written at or beyond room bytes. A member that cannot be read whole
// (a damaged block, a bad checksum) or stopped by the watch leaves no file. extent: the bytes
// the member's file claims; made: the file's id once written.
MemberOutcome WriteMember(archive *reader, archive_entry *entry, int folderFd,
                          const std::string &name, std::int64_t room, std::int64_t &extent,
                          FileId &made, TExtractWatch *watch, std::int64_t archiveSize)
{
    extent = 0;
    const int out = ::openat(folderFd, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return MemberOutcome::Unwritable;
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
            outcome =
                read == ARCHIVE_FATAL ? MemberOutcome::ReadingEnds : MemberOutcome::Unreadable;
            break;
        }
        // A sparse member's blocks come at their offsets: the holes before them count too.
        if (offset < 0 || offset + la_int64_t(size) > room) {
            outcome = MemberOutcome::TooLarge;
            break;
        }
        if (!WriteAll(out, static_cast<const char *>(block), size, offset)) {
            outcome = MemberOutcome::Unwritable;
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
        outcome = MemberOutcome::Unwritable;
    // The file list shows dates and compares them, so the member keeps its own.
    if (outcome == MemberOutcome::Written && archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(out, times);
    }
    struct stat written;
    if (outcome == MemberOutcome::Written && ::fstat(out, &written) != 0)
        outcome = MemberOutcome::Unwritable;
    if (::close(out) != 0 && outcome == MemberOutcome::Written)
        outcome = MemberOutcome::Unwritable;
    if (outcome == MemberOutcome::Written)
        made = IdOf(written);
    else
        ::unlinkat(folderFd, name.c_str(), 0);
    return outcome;
}

// Frees the name a member is written under and gives it: the member's own name, else the
// first free numbered one ("video.2.mpg"). A file an earlier extraction made gives its name
// up and is removed; a file this extraction wrote (writtenNow) or one of the user's keeps it.
// next: per name, the number to try first. "" when no name can be had.
std::string TakeName(int folderFd, const std::string &name, std::map<std::string, int> &next,
                     const std::set<FileId> &writtenNow, std::set<FileId> &extracted)
{
    int &number = next.try_emplace(name, 1).first->second;
    for (int tries = 0; tries < kMaxNumbers; ++tries, ++number) {
        const std::string candidate = NumberedName(name, number);
        struct stat existing;
        if (::fstatat(folderFd, candidate.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return {};
            ++number;
            return candidate;
        }
        const FileId id = IdOf(existing);
        if (extracted.count(id) && !writtenNow.count(id)) {
            if (::unlinkat(folderFd, candidate.c_str(), 0) != 0)
                return {};
            extracted.erase(id);
            ++number;
            return candidate;
        }
    }
    return {};
}

// Gives the file extracted as `from` the further name `to` in the folder: one file with two
// names, as in the archive. The file's change time moves, so the ids kept of it (in written
// and extracted) are replaced by its new one.
bool LinkMember(int folderFd, const std::string &from, const std::string &to,
                std::set<FileId> &written, std::set<FileId> &extracted)
{
    struct stat before, after;
    if (::fstatat(folderFd, from.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 ||
        !written.count(IdOf(before)) ||
        ::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return false;
    if (::fstatat(folderFd, to.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0) {
        ::unlinkat(folderFd, to.c_str(), 0);
        return false;
    }
    written.erase(IdOf(before));
    extracted.erase(IdOf(before));
    written.insert(IdOf(after));
    extracted.insert(IdOf(after));
    return true;
}

// The base name of a member whose header could not be read whole, as far as it can be told;
// "" without one.
std::string DamagedMemberName(archive_entry *entry)
{
    const char *path = entry ? archive_entry_pathname(entry) : nullptr;
    return path ? BaseName(path) : std::string();
}

struct ReaderFree
{
    void operator()(archive *reader) const { archive_read_free(reader); }
};

// A reader of the formats that hold files a folder can show. Not mtree: a list of names and
// sizes whose data is not in it, so its members would show as files of zeros. Only the
// compressions libarchive decodes itself: those it would hand to an outside program (lrzip,
// lzop, grzip) would start a program on an untrusted file.
archive *NewReader()
{
    archive *reader = archive_read_new();
    for (int (*support)(archive *) :
         {archive_read_support_format_7zip,     archive_read_support_format_ar,
          archive_read_support_format_cab,      archive_read_support_format_cpio,
          archive_read_support_format_empty,    archive_read_support_format_iso9660,
          archive_read_support_format_lha,      archive_read_support_format_rar,
          archive_read_support_format_rar5,     archive_read_support_format_tar,
          archive_read_support_format_warc,     archive_read_support_format_xar,
          archive_read_support_format_zip,      archive_read_support_filter_bzip2,
          archive_read_support_filter_compress, archive_read_support_filter_gzip,
          archive_read_support_filter_lz4,      archive_read_support_filter_lzip,
          archive_read_support_filter_lzma,     archive_read_support_filter_rpm,
          archive_read_support_filter_uu,       archive_read_support_filter_xz,
          archive_read_support_filter_zstd})
        support(reader);
    return reader;
}

// The base names of the regular members (matching the pattern) that a reading from the start
// of the file lists after the first `reached` headers: those an extraction stopped by damage
// did not reach. A listing skips the data it does not read, so it may get further. Stops when
// the watch asks to.
std::vector<std::string> UnreachedMembers(int fd, long reached, const std::string &pattern,
                                          TExtractWatch *watch)
{
    std::vector<std::string> names;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return names;
    const std::unique_ptr<archive, ReaderFree> reader(NewReader());
    if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return names;
    la_int64_t lastFailure = -1;
    for (long header = 0; !(watch && watch->Stopped()); ++header) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF || status == ARCHIVE_FATAL)
            break;
        if (status == ARCHIVE_FAILED || status == ARCHIVE_RETRY) {
            const la_int64_t at = archive_read_header_position(reader.get());
            if (at == lastFailure)
                break;
            lastFailure = at;
            continue;
        }
        const std::string name = MemberFileName(entry);
        if (header >= reached && !name.empty() && MatchesPattern(name, pattern))
            names.push_back(name);
    }
    return names;
}

std::string Megabytes(std::int64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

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
    if (extension == ".lzh" || extension == ".lha")
        return akLzh;
    for (const std::string &zipExtension : FZipExts)
        if (extension == LowerAscii(zipExtension))
            return akZip;
    for (const char *ending : TarEndings)
        if (extension == ending)
            return akOther;
    for (const char *ending : OtherEndings)
        for (const char *compression : CompressionEndings)
            if (EndsWith(name, std::string(ending) + compression))
                return akOther;
    return akNone;
}

bool TArchiveFile::IsArchive(const std::string &path) const
{
    return ArchiveKind(path) != akNone;
}

void TArchiveFile::OpenPath(const std::string &path, TExtractWatch *watch)
{
    FExtraction = {};
    // A scan shown again (a refresh, a rescan after a delete) lists the files as they are: a
    // file the user deleted must not come back from the archive.
    if (path == FFolder || (!FArchiveName.empty() && path == FArchiveName))
        return;
    if (!FArchiveName.empty())
        ClearFolder("*");
    if (IsArchive(path)) {
        FExtraction = ExtractInParser(path, watch);
        // A stopped archive is not current: selected again, it is extracted again.
        const bool stopped = FExtraction.Ending == TExtractResult::Stopped;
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

TExtractResult TArchiveFile::Extract(const std::string &archivePath, TExtractWatch *watch)
{
    using Reason = TMemberLeftOut::Reason;
    TExtractResult result;
    result.Ending = TExtractResult::NotOpened;
    if (!MakeTempFolder())
        return result;
    // Opened without waiting, so a pipe or device named like an archive cannot hang the tree.
    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return result;
    const FdClose closeLater{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return result;

    // Opening chooses the format by the content already.
    const std::unique_ptr<archive, ReaderFree> reader(NewReader());
    result.Ending = TExtractResult::NoArchive;
    if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return result;
    result.Ending = TExtractResult::AllRead;
    const std::string pattern = ExtractPattern();
    const std::int64_t room = ExtractRoom();
    std::int64_t used = 0;
    bool headerRead = false;
    bool inDamage = false; // the last header could not be read
    la_int64_t lastFailure = -1;
    std::set<FileId> written; // by this extraction, removed again when it is stopped
    std::map<std::string, int> nextNumber;
    std::map<std::string, std::string> writtenAs; // member paths to the names written
    long headers = 0;                             // read, whole or not
    const auto leaveOut = [&](std::string name, Reason why) {
        result.LeftOut.push_back({std::move(name), why});
    };
    for (;;) {
        if (watch && watch->Stopped())
            break;
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            // Before any header, with no format that took the content, it is no archive.
            result.Ending = !headerRead && archive_format(reader.get()) == 0
                                ? TExtractResult::NoArchive
                            : archive_read_has_encrypted_entries(reader.get()) > 0
                                ? TExtractResult::RestEncrypted
                                : TExtractResult::RestDamaged;
            break;
        }
        headerRead = true;
        ++headers;
        // This member is unreadable (ARCHIVE_RETRY: a damaged header, which the reader steps
        // over when asked again, maybe block by block through the damage); the next may be
        // fine. One run of failures counts as one damaged member.
        if (status == ARCHIVE_FAILED || status == ARCHIVE_RETRY) {
            const la_int64_t at = archive_read_header_position(reader.get());
            if (at == lastFailure) { // no progress: stop rather than loop
                result.Ending = TExtractResult::RestDamaged;
                break;
            }
            if (!inDamage)
                leaveOut(DamagedMemberName(entry), Reason::Damaged);
            inDamage = true;
            lastFailure = at;
            continue;
        }
        inDamage = false;
        const std::string name = MemberFileName(entry);
        if (name.empty() || !MatchesPattern(name, pattern))
            continue;
        if (archive_entry_is_data_encrypted(entry)) {
            leaveOut(name, Reason::Encrypted);
            continue;
        }
        // A further name of an earlier member (one without data of its own): a further name
        // of its file, when that member was extracted.
        if (const char *linked = archive_entry_hardlink(entry);
            linked && DeclaredSize(entry) == 0) {
            const auto found = writtenAs.find(linked);
            const std::string target =
                found == writtenAs.end() ? std::string()
                                         : TakeName(FTempFd, name, nextNumber, written, FExtracted);
            if (found == writtenAs.end())
                leaveOut(name, Reason::Damaged);
            else if (target.empty() ||
                     !LinkMember(FTempFd, found->second, target, written, FExtracted))
                leaveOut(name, Reason::NotWritten);
            else {
                writtenAs[archive_entry_pathname(entry)] = target;
                if (target != name)
                    result.Renamed.push_back(target);
                if (watch)
                    watch->MemberWritten();
            }
            continue;
        }
        if (DeclaredSize(entry) > room - used) {
            leaveOut(name, Reason::OverTheLimit);
            result.Ending = TExtractResult::OutOfRoom;
            break;
        }
        const std::string target = TakeName(FTempFd, name, nextNumber, written, FExtracted);
        if (target.empty()) {
            leaveOut(name, Reason::NotWritten);
            continue;
        }
        std::int64_t extent = 0;
        FileId made;
        const MemberOutcome outcome = WriteMember(reader.get(), entry, FTempFd, target, room - used,
                                                  extent, made, watch, info.st_size);
        if (outcome == MemberOutcome::Written) {
            used += extent;
            written.insert(made);
            FExtracted.insert(made);
            if (const char *path = archive_entry_pathname(entry))
                writtenAs[path] = target;
            if (target != name)
                result.Renamed.push_back(target);
            if (watch)
                watch->MemberWritten();
            continue;
        }
        if (outcome == MemberOutcome::Stopped)
            break;
        leaveOut(name, outcome == MemberOutcome::Unwritable ? Reason::NotWritten
                       : outcome == MemberOutcome::TooLarge ? Reason::OverTheLimit
                       : archive_entry_is_encrypted(entry)  ? Reason::Encrypted
                                                            : Reason::Damaged);
        if (outcome == MemberOutcome::TooLarge) {
            result.Ending = TExtractResult::OutOfRoom;
            break;
        }
        if (outcome == MemberOutcome::ReadingEnds) {
            result.Ending = TExtractResult::RestDamaged;
            break;
        }
    }
    if (result.Ending == TExtractResult::RestDamaged ||
        result.Ending == TExtractResult::RestEncrypted)
        for (std::string &name : UnreachedMembers(fd, headers, pattern, watch))
            leaveOut(std::move(name), Reason::NotReached);
    if (watch && watch->Stopped()) {
        RemoveExtracted([&](const std::string &, const FileId &id) { return written.count(id); });
        result = {};
        result.Ending = TExtractResult::Stopped;
    }
    if (result.Ending == TExtractResult::OutOfRoom)
        result.CutShort = FRoomReason;
    return result;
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
