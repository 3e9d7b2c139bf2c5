#pragma once

// Which file a directory entry is, and whether it is still as it was: device and inode say
// which file, size and the modification and change times in nanoseconds whether anything was
// written to it or its inode was touched since. Any write, truncation, chmod, rename or link
// changes the change time, and nothing but the kernel can set it back, so a file edited and
// given its old modification time again (touch -r) still shows as changed.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    bool operator==(const TFileIdentity &) const = default;
};

TFileIdentity IdentityOf(const struct stat &st);
// The entry itself (a link is not followed); nothing when it cannot be reached.
std::optional<TFileIdentity> IdentityOf(const std::string &path);
