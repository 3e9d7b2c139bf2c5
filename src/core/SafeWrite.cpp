#include "SafeWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
        temporaryName = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// 0 on success, else the errno of the failed step.
int WriteAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        contents.remove_prefix(std::size_t(written));
    }
    return 0;
}

} // namespace

void WriteFileAtomically(const std::string &fileName, std::string_view contents)
{
    const std::string target = ResolvedTarget(fileName);
    std::string temporaryName;
    const int fd = CreateTemporary(target, temporaryName);
    if (fd < 0)
        ThrowSystemError(fileName, errno);

    int error = WriteAll(fd, contents);
    struct stat old;
    if (error == 0 && ::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno; // the replacement keeps the permissions of the file it replaces
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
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
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0)
        ThrowSystemError(fileName, errno);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            ThrowSystemError(fileName, error);
        }
        if (got == 0)
            break;
        contents.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return true;
}
