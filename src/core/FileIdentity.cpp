/*
 * Builds a file's identity from stat data: device, inode, size and both times in nanoseconds; the
 * path form stats the entry itself.
 */
#include "FileIdentity.h"

namespace {

std::int64_t Nanoseconds(const timespec &time)
{
    // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

TFileIdentity IdentityOf(const struct stat &st)
{
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size), Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

std::optional<TFileIdentity> IdentityOf(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}
