/*
 * Reads and replaces the program's own files through one process-wide table of failed reads, keyed
 * by resolved path, so that a file whose read failed is not written over. WriteFileAtomically
 * writes a uniquely named temporary beside the link-resolved target, copies the old mode onto it,
 * syncs it and renames it over the target. ReadWholeFile records or clears the failure under the
 * same resolved name. RemoveLeftoverTemporaries deletes temporaries whose writer process is gone.
 */
#include "SafeWrite.h"

#include "core/DirList.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// CreateTemporary and WriterOfTemporary both build names from this infix, so leftovers are
// recognised by the same pattern they were made with.
constexpr std::string_view kTemporaryInfix = ".tmp-";

// The files whose last read failed, by resolved path, with the reason. Shared by every
// reader and writer of the program's own files, whichever thread they run on.
class UnreadFiles
{
  public:
    void Remember(const std::string &target, int error)
    {
        const std::lock_guard lock(m_mutex);
        // A later failure replaces the reason kept for an earlier one.
        m_errors[target] = error;
    }
    void Forget(const std::string &target)
    {
        const std::lock_guard lock(m_mutex);
        m_errors.erase(target);
    }
    // The reason the file could not be read, or 0 when nothing keeps it from being replaced.
    int ErrorOf(const std::string &target) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_errors.find(target);
        return found == m_errors.end() ? 0 : found->second;
    }

  private:
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_errors;
};

UnreadFiles &Unread()
{
    // A function-local static is built on first use, and its initialisation is thread-safe.
    static UnreadFiles files;
    return files;
}

[[noreturn]] void ThrowSystemError(const std::string &fileName, int error)
{
    throw std::runtime_error(fileName + ": " + std::strerror(error));
}

// Writing through a symbolic link replaces the file it points to, not the link itself.
std::string ResolvedTarget(const std::string &fileName)
{
    char *resolved = ::realpath(fileName.c_str(), nullptr);
    if (!resolved)
        return fileName; // a file that does not exist yet
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Opens a new file beside target with a name no other writer uses.
int CreateTemporary(const std::string &target, std::string &temporaryName)
{
    static std::atomic<unsigned> counter{0};
    for (;;) {
        // The pid separates processes and the counter separates writes within one.
        temporaryName = target + std::string(kTemporaryInfix) + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // On EEXIST, such as a leftover from an earlier process with the same pid, it retries with
        // the next counter. Any other error returns -1 with errno kept for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// 0 on success, else the errno of the failed step.
int WriteAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        // Retries an interrupted write; a short write only advances the view, and the loop writes
        // the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        contents.remove_prefix(std::size_t(written));
    }
    return 0;
}

// The writer's process id when name is temporaryPrefix followed by "<pid>-<n>" (decimal
// numbers), else 0.
pid_t WriterOfTemporary(std::string_view name, std::string_view temporaryPrefix)
{
    if (!name.starts_with(temporaryPrefix))
        return 0;
    name.remove_prefix(temporaryPrefix.size());
    const std::size_t dash = name.find('-');
    const auto isNumber = [](std::string_view digits) {
        // At most 18 digits keeps atoll within long long. For example, "cfg.tmp-123-7" gives 123.
        return !digits.empty() && digits.size() <= 18 &&
               digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !isNumber(name.substr(0, dash)) ||
        !isNumber(name.substr(dash + 1)))
        return 0;
    const long long pid = std::atoll(std::string(name.substr(0, dash)).c_str());
    return pid > 0 && pid <= INT32_MAX ? pid_t(pid) : 0;
}

bool IsRunning(pid_t pid)
{
    // Signal 0 only tests that the process exists; EPERM means it exists under another user. This
    // process's own pid counts as not running.
    return pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

void WriteFileAtomically(const std::string &fileName, std::string_view contents)
{
    const std::string target = ResolvedTarget(fileName);
    // The refusal comes before anything is created beside the target.
    if (const int readError = Unread().ErrorOf(target))
        throw std::runtime_error(fileName + ": left as it is, because it could not be read (" +
                                 std::strerror(readError) + ")");
    std::string temporaryName;
    const int fd = CreateTemporary(target, temporaryName);
    if (fd < 0)
        ThrowSystemError(fileName, errno);

    int error = WriteAll(fd, contents);
    struct stat old;
    // When no target exists, stat fails and the new file keeps its creation mode. The mask 07777
    // drops the file-type bits.
    if (error == 0 && ::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno; // the replacement keeps the permissions of the file it replaces
    // Syncing before the rename means the rename never puts unflushed contents in place of the old
    // file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is always closed, but its error counts only when no earlier step failed.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporaryName.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporaryName.c_str());
        ThrowSystemError(fileName, error);
    }
}

bool ReadWholeFile(const std::string &fileName, std::string &contents)
{
    contents.clear();
    // ThrowSystemError never returns. Remembering under the resolved path lets WriteFileAtomically
    // find the entry through a link.
    const auto fail = [&fileName](int error) {
        Unread().Remember(ResolvedTarget(fileName), error);
        ThrowSystemError(fileName, error);
    };
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // A missing file has no contents that a write could lose.
        Unread().Forget(ResolvedTarget(fileName));
        return false;
    }
    if (fd < 0)
        fail(errno);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved because close may change it.
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        if (got == 0)
            break;
        contents.append(buffer, std::size_t(got));
    }
    ::close(fd);
    Unread().Forget(ResolvedTarget(fileName));
    return true;
}

void RemoveLeftoverTemporaries(const std::string &fileName)
{
    const std::string target = ResolvedTarget(fileName);
    const std::size_t slash = target.rfind('/');
    // For "/a/b.cfg" this gives the folder "/a/" and the prefix "b.cfg.tmp-".
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string prefix = target.substr(folder.size()) + std::string(kTemporaryInfix);
    const int fd = OpenFolder(AT_FDCWD, folder.empty() ? "." : folder);
    // If the folder cannot be opened, nothing is removed and no error is reported.
    if (fd < 0)
        return;
    TDirNames entries(fd, TDirNames::TFrom::Position);
    while (const dirent *entry = entries.Next()) {
        // The writer is 0 for any name that does not match the pattern exactly.
        const pid_t writer = WriterOfTemporary(entry->d_name, prefix);
        struct stat st;
        const std::string path = folder + entry->d_name;
        // lstat does not follow a link, so only a regular file of that name is unlinked.
        if (writer != 0 && !IsRunning(writer) && ::lstat(path.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::close(fd);
}
