#include "Archive.h"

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

// Copies the member's data into a new file of the folder, replacing an extracted file of that
// name; any other entry of that name stays and the member is skipped. The file is created
// anew without following links, so nothing outside the folder can be reached through it.
// A member that cannot be read whole leaves no file. Returns the reader's status:
// ARCHIVE_FATAL when reading cannot go on.
int WriteMember(archive *reader, archive_entry *entry, int folderFd, const std::string &name,
                std::set<FileId> &extracted)
{
    struct stat existing;
    if (::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (extracted.erase(IdOf(existing)) == 0)
            return ARCHIVE_FAILED;
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    const int out = ::openat(folderFd, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return ARCHIVE_FAILED;
    int status = ARCHIVE_OK;
    la_int64_t end = 0;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        if (read < ARCHIVE_WARN) {
            status = read;
            break;
        }
        if (!WriteAll(out, static_cast<const char *>(block), size, offset)) {
            status = ARCHIVE_FAILED;
            break;
        }
        end = std::max(end, offset + la_int64_t(size));
    }
    // A sparse member may end in a hole that no block covers.
    if (status == ARCHIVE_OK && archive_entry_size_is_set(entry) &&
        end < archive_entry_size(entry) && ::ftruncate(out, archive_entry_size(entry)) != 0)
        status = ARCHIVE_FAILED;
    // The file list shows dates and compares them, so the member keeps its own.
    if (status == ARCHIVE_OK && archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(out, times);
    }
    struct stat written;
    if (status == ARCHIVE_OK && ::fstat(out, &written) != 0)
        status = ARCHIVE_FAILED;
    if (::close(out) != 0 && status == ARCHIVE_OK)
        status = ARCHIVE_FAILED;
    if (status == ARCHIVE_OK)
        extracted.insert(IdOf(written));
    else
        ::unlinkat(folderFd, name.c_str(), 0);
    return status;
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

TArchiveFile::~TArchiveFile()
{
    if (FTempFd < 0)
        return;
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

void TArchiveFile::OpenPath(const std::string &path)
{
    if (path == FFolder)
        return;
    if (!FArchiveName.empty())
        ClearFolder("*");
    if (IsArchive(path)) {
        Extract(path);
        FFolder = FTempFolder;
        FArchiveName = path;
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
    const auto matches = [&](const std::string &name) {
        const std::string extension = LowerAscii(Extension(name));
        return wanted == "*" ||
               (!extension.empty() && wanted.find(extension + ";") != std::string::npos);
    };
    const int listFd = ::dup(FTempFd);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::pair<std::string, FileId>> found;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info;
        if (::fstatat(FTempFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            FExtracted.count(IdOf(info)) && matches(entry->d_name))
            found.emplace_back(entry->d_name, IdOf(info));
    }
    ::closedir(dir);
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

bool TArchiveFile::Extract(const std::string &archivePath)
{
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
    bool whole = true;
    la_int64_t lastFailure = -1;
    for (;;) {
        archive_entry *entry = nullptr;
        int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
            whole = false;
            break;
        }
        if (status == ARCHIVE_FAILED) { // this member is unreadable; the next may not be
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
        status = WriteMember(reader.get(), entry, FTempFd, name, FExtracted);
        if (status != ARCHIVE_OK)
            whole = false;
        if (status == ARCHIVE_FATAL)
            break;
    }
    return whole;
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
