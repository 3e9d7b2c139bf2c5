/*
 * Provides helpers for a test's file checks and a temporary folder tree whose root is made by
 * mkdtemp and removed, contents and all, by the destructor. Each creating method joins its
 * relative path to m_root, which ends in '/', by plain concatenation and returns the full path.
 * TestDirOnOtherFileSystem makes a second tree under /dev/shm by pointing TMPDIR there while the
 * constructor runs.
 */
#include "TestDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void makeParents(const std::string &path)
{
    // create_directories throws std::filesystem::filesystem_error when a parent cannot be made.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

} // namespace

bool PathExists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FileContents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> NamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir's order depends on the file system, so the names are sorted to make results
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TestDir::TestDir()
{
    const char *base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the six X's in place, so pattern becomes
    // the created path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelmora-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    m_root = pattern + "/";
}

TestDir::~TestDir()
{
    // Passing ec keeps every failure here from throwing out of the destructor, so removal goes as
    // far as it can.
    std::error_code ec;
    // Make everything writable again so folders a test locked down can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_root, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Links are left alone because chmod follows them and would change their targets, which
        // may lie outside the tree.
        if (!it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(m_root.c_str(), 0700);
    std::filesystem::remove_all(m_root, ec);
}

std::string TestDir::file(const std::string &relative, const std::string &contents)
{
    const std::string full = m_root + relative;
    makeParents(full);
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + full + ": " + std::strerror(errno));
    // Empty contents skip the write and leave an empty file; a write shorter than contents counts
    // as a failure.
    if (!contents.empty() &&
        ::write(fd, contents.data(), contents.size()) != ssize_t(contents.size()))
        throw std::runtime_error("cannot write " + full);
    ::close(fd);
    return full;
}

std::string TestDir::sizedFile(const std::string &relative, std::int64_t size)
{
    const std::string full = file(relative);
    // truncate grows the new empty file to size without writing data; a negative size fails and
    // throws.
    if (::truncate(full.c_str(), size) != 0)
        throw std::runtime_error("cannot size " + full);
    return full;
}

std::string TestDir::folder(const std::string &relative)
{
    std::string full = m_root + relative;
    std::filesystem::create_directories(full);
    // The slash is added only when missing, so folder("a") and folder("a/") return the same path.
    if (full.back() != '/')
        full += '/';
    return full;
}

void TestDir::setTime(const std::string &relative, int year, int month, int day, int hour,
                      int minute, int second)
{
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0; tm_isdst -1 lets mktime decide daylight saving
    // for the local time.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    setTime(relative, std::mktime(&tm));
}

void TestDir::setTime(const std::string &relative, std::time_t when)
{
    const std::string full = m_root + relative;
    // Access time (times[0]) and modification time (times[1]) get the same whole second;
    // AT_SYMLINK_NOFOLLOW sets a link's own times, not its target's.
    struct timespec times[2];
    times[0].tv_sec = when;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set time of " + full);
}

std::unique_ptr<TestDir> TestDirOnOtherFileSystem(const TestDir &here)
{
    struct stat shm, local;
    // Returns nullptr when /dev/shm is missing, is on the same device as here, or is not writable.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(here.path().c_str(), &local) != 0 ||
        shm.st_dev == local.st_dev || ::access("/dev/shm", W_OK) != 0)
        return nullptr;
    // The old value is copied before setenv, which may overwrite the storage that getenv's pointer
    // refers to; afterwards TMPDIR is restored, or removed if it was unset.
    const char *old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/dev/shm", 1);
    auto dir = std::make_unique<TestDir>();
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    return dir;
}
