/*
 * Reads the kernel's mount table and turns it into the roots the folder tree shows, finds which
 * mount holds a path, and reports free space. ParseMounts decodes the table text, IsDataVolume
 * filters out pseudo and system mounts, and TreeRootsFrom orders "/", the home folder and the
 * remaining volumes, skipping any path already taken. Mount points end with "/" so that the prefix
 * tests in IsUnder and MountPointOf match whole path components only.
 */
#include "Volumes.h"

#include "PathParts.h"
#include "Text.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/statvfs.h>

namespace {

using PathParts::WithSlash;

// The kernel writes blanks, tabs, newlines and backslashes in mount points as \ooo.
std::string DecodeMountField(const std::string &field)
{
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i) {
        // Example: "/media/my\040disk" becomes "/media/my disk", as 0*64 + 4*8 + 0 = 32 is a
        // blank. A backslash not followed by three digits is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            decoded +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

bool IsUnder(const std::string &path, const std::string &folder)
{
    // A plain byte prefix test; since folders end with "/", "/runner/" is not under "/run/".
    return path.compare(0, folder.size(), folder) == 0;
}

QString BaseNameLabel(const std::string &mountPoint)
{
    // Drops the trailing "/" and keeps the last component: "/run/media/u/USB/" gives "USB",
    // converted to display text.
    const std::string trimmed = mountPoint.substr(0, mountPoint.size() - 1);
    return ToDisplay(trimmed.substr(trimmed.rfind('/') + 1));
}

} // namespace

std::vector<MountEntry> ParseMounts(const std::string &text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        // Only the first three blank-separated fields are read, and a line with fewer is skipped;
        // the device and mount point are decoded, the type is kept as it is.
        if (fields >> device >> mountPoint >> fsType)
            mounts.push_back(
                {DecodeMountField(device), WithSlash(DecodeMountField(mountPoint)), fsType});
    }
    return mounts;
}

std::vector<MountEntry> ReadMounts()
{
    // When the file cannot be opened the stream yields no text, and the result is empty.
    std::ifstream file("/proc/self/mounts");
    std::stringstream text;
    text << file.rdbuf();
    return ParseMounts(text.str());
}

bool IsDataVolume(const MountEntry &mount)
{
    static const std::set<std::string> pseudoTypes = {"autofs",
                                                      "binfmt_misc",
                                                      "bpf",
                                                      "cgroup",
                                                      "cgroup2",
                                                      "configfs",
                                                      "debugfs",
                                                      "devpts",
                                                      "devtmpfs",
                                                      "efivarfs",
                                                      "fuse.gvfsd-fuse",
                                                      "fuse.portal",
                                                      "fusectl",
                                                      "hugetlbfs",
                                                      "mqueue",
                                                      "nfsd",
                                                      "nsfs",
                                                      "overlay",
                                                      "proc",
                                                      "pstore",
                                                      "ramfs",
                                                      "rpc_pipefs",
                                                      "securityfs",
                                                      "selinuxfs",
                                                      "squashfs",
                                                      "sysfs",
                                                      "tmpfs",
                                                      "tracefs",
                                                      "fuse.snapfuse"};
    static const std::vector<std::string> systemFolders = {
        "/proc/", "/sys/", "/dev/", "/run/", "/boot/", "/snap/", "/etc/", "/usr/", "/var/lib/"};
    // The type check comes first, so a pseudo file system is refused even under /run/media/; then
    // /run/media/ is accepted before the system-folder check, which would reject it as lying under
    // /run/.
    if (pseudoTypes.count(mount.fsType))
        return false;
    if (IsUnder(mount.mountPoint, "/run/media/"))
        return true;
    return std::none_of(systemFolders.begin(), systemFolders.end(), [&](const std::string &folder) {
        return IsUnder(mount.mountPoint, folder);
    });
}

std::vector<TreeRoot> TreeRootsFrom(const std::vector<MountEntry> &mounts, const std::string &home)
{
    std::vector<TreeRoot> roots = {
        {"/", QCoreApplication::translate("Volumes", "File System"), RootKind::FileSystem}};
    // Holds every path already used as a root, so a home folder at "/", a volume mounted at "/" or
    // at home, or a mount point on several lines of the table is listed once.
    std::set<std::string> taken = {"/"};
    const std::string homePath = WithSlash(home);
    if (taken.insert(homePath).second)
        roots.push_back({homePath, QCoreApplication::translate("Volumes", "Home"), RootKind::Home});

    std::vector<std::string> volumes;
    for (const MountEntry &mount : mounts)
        if (IsDataVolume(mount) && taken.insert(mount.mountPoint).second)
            volumes.push_back(mount.mountPoint);
    // Byte order of the mount points, so the volumes keep a fixed order whatever order the table
    // lists them in.
    std::sort(volumes.begin(), volumes.end());
    for (const std::string &volume : volumes)
        roots.push_back({volume, BaseNameLabel(volume), RootKind::Volume});
    return roots;
}

std::vector<TreeRoot> TreeRoots()
{
    return TreeRootsFrom(ReadMounts(), ToBytes(QDir::homePath()));
}

std::string MountPointOf(const std::string &path, const std::vector<MountEntry> &mounts)
{
    const std::string folder = WithSlash(path);
    std::string best;
    // The longest matching prefix wins: with mounts "/" and "/home/", "/home/u/x" gives "/home/";
    // WithSlash lets "/home" itself match "/home/".
    for (const MountEntry &mount : mounts)
        if (IsUnder(folder, mount.mountPoint) && mount.mountPoint.size() > best.size())
            best = mount.mountPoint;
    return best;
}

std::string MountPointOf(const std::string &path)
{
    char resolved[PATH_MAX];
    // Links are resolved first, so the answer is the mount holding the link's target; a missing
    // path gives "".
    if (!::realpath(path.c_str(), resolved))
        return {};
    return MountPointOf(resolved, ReadMounts());
}

std::optional<std::int64_t> FreeSpaceKB(const std::string &path)
{
    struct statvfs info;
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    // Counted in bytes, so volumes with blocks smaller than 1 KB do not show 0; split so that
    // huge volumes cannot overflow.
    const std::uint64_t blocks = info.f_bavail, blockSize = info.f_frsize;
    // Blocks are split as q*1024 + r, so q*1024 + r blocks of s bytes give q*s + r*s/1024 KB.
    // Example: 2049 blocks of 4096 bytes give 2*4096 + 1*4096/1024 = 8196 KB.
    return std::int64_t(blocks / 1024 * blockSize + blocks % 1024 * blockSize / 1024);
}

QString FreeSpaceText(std::int64_t kilobytes, const QLocale &locale)
{
    const double kb = double(kilobytes);
    // 10240 KB is 10 MB and 2097152 KB is 2 GB; 1536000 KB lies between and shows as 1500.0 MB in
    // the locale's format.
    if (kilobytes < 10240)
        return locale.toString(kb, 'f', 0) + QStringLiteral(" KB");
    if (kilobytes < 2097152)
        return locale.toString(kb / 1024, 'f', 1) + QStringLiteral(" MB");
    return locale.toString(kb / 1048576, 'f', 2) + QStringLiteral(" GB");
}
