#pragma once

// The roots the folder tree offers, the mounted volumes behind them and their free space.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One line of the kernel's mount table; the mount point ends with "/".
struct MountEntry
{
    std::string device;
    std::string mountPoint;
    std::string fsType;
};

enum class RootKind { FileSystem, Home, Volume };

// A top-level folder of the tree: its absolute path (ending with "/") and the label shown.
struct TreeRoot
{
    std::string path;
    QString label;
    RootKind kind;
};

// Parses the text of /proc/self/mounts, decoding the octal escapes of blanks and the like.
std::vector<MountEntry> ParseMounts(const std::string &text);
// The current mount table; empty when it cannot be read.
std::vector<MountEntry> ReadMounts();

// Whether a mount holds user data: not a pseudo or system file system.
bool IsDataVolume(const MountEntry &mount);

// "/" first, then the home folder, then the data volumes ordered by mount point, each once.
std::vector<TreeRoot> TreeRootsFrom(const std::vector<MountEntry> &mounts, const std::string &home);
// The roots of this computer and user.
std::vector<TreeRoot> TreeRoots();

// The mount point (ending with "/") of the longest mount that holds the absolute path;
// "" when none does.
std::string MountPointOf(const std::string &path, const std::vector<MountEntry> &mounts);
// The mount point of the volume that holds an existing path (links resolved); "" on failure.
std::string MountPointOf(const std::string &path);

// Kilobytes the user may still write on the volume holding the path; nothing on failure.
std::optional<std::int64_t> FreeSpaceKB(const std::string &path);

// "10,239 KB", "10.0 MB", "2.00 GB": KB below 10240 KB, MB below 2097152 KB, GB above,
// with the locale's grouping and decimal separators.
QString FreeSpaceText(std::int64_t kilobytes, const QLocale &locale = QLocale());
