#include "twins/OtherMounts.h"

#include <map>
#include <set>
#include <tuple>

namespace {

// What a file and its sight through another mount share.
using TSeenAs = std::tuple<std::uint64_t, std::int64_t, std::int64_t>;

TSeenAs SeenAs(const TFileIdentity &file)
{
    return {file.Inode, file.Size, file.ModifiedNs};
}

} // namespace

std::vector<bool> MaybeSameFiles(const std::vector<TFileIdentity> &files)
{
    // Distinct files that look alike in all this differ in their device.
    std::map<TSeenAs, std::size_t> count;
    for (const TFileIdentity &file : files)
        ++count[SeenAs(file)];
    std::vector<bool> maybe;
    for (const TFileIdentity &file : files)
        maybe.push_back(count[SeenAs(file)] >= 2);
    return maybe;
}

std::size_t DistinctFiles(const std::vector<TFileIdentity> &files)
{
    std::set<TSeenAs> seen;
    for (const TFileIdentity &file : files)
        seen.insert(SeenAs(file));
    return seen.size();
}
