#include "FileNames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

bool isSameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Both names lead to one entry (the same name, or two spellings on a file system that ignores
// case) and not to two hard links of one file, so rename(2) cannot lose anything.
bool namesOneEntry(const std::string &from, const std::string &to)
{
    struct stat fromStat, toStat;
    return ::lstat(from.c_str(), &fromStat) == 0 && ::lstat(to.c_str(), &toStat) == 0 &&
           isSameEntry(fromStat, toStat) && (S_ISDIR(fromStat.st_mode) || fromStat.st_nlink == 1);
}

// For file systems that refuse RENAME_NOREPLACE. A file is linked to its new name, which
// fails when the name exists, then its old name goes. A folder cannot be linked: it is renamed
// only after checking that the name is free, and rename(2) could then at worst replace an
// empty folder made in between, never a file or a folder with contents.
std::error_code renameWithoutFlag(const std::string &from, const std::string &to)
{
    struct stat fromStat;
    if (::lstat(from.c_str(), &fromStat) != 0)
        return lastError();
    if (S_ISDIR(fromStat.st_mode)) {
        struct stat toStat;
        if (::lstat(to.c_str(), &toStat) == 0)
            return std::make_error_code(std::errc::file_exists);
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    }
    if (::link(from.c_str(), to.c_str()) != 0)
        return lastError();
    if (::unlink(from.c_str()) != 0) {
        const std::error_code error = lastError();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

} // namespace

namespace FileNames {

bool IsValidName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::error_code RenameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    if (error == EEXIST && namesOneEntry(from, to))
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return renameWithoutFlag(from, to);
    return std::error_code(error, std::generic_category());
}

std::error_code RenameInFolder(const std::string &folder, const std::string &oldName,
                               const std::string &newName)
{
    if (!IsValidName(newName))
        return std::make_error_code(std::errc::invalid_argument);
    return RenameNoReplace(folder + oldName, folder + newName);
}

std::error_code DeleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();
}

} // namespace FileNames
