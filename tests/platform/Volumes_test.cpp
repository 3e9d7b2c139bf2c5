/*
 * Checks the volume helpers: how a free-space size in kilobytes becomes localized text, how
 * mount-table text is parsed into entries, how the tree roots (file system, home, data volumes)
 * are picked from those entries, and which mount point holds a given path. The parsing and root
 * tests run on fixed sample text. The last three tests query the real machine through a temporary
 * folder, so they check only the shape of the result, not exact values.
 */
#include "TestDir.h"
#include "platform/Volumes.h"

#include <gtest/gtest.h>

namespace {

// One input size with the text expected under a US English and under a German locale; the two
// texts differ only in their thousands and decimal separators.
struct FreeSpaceCase
{
    std::int64_t kilobytes;
    const char *english;
    const char *german;
};

class FreeSpaceTextTest : public ::testing::TestWithParam<FreeSpaceCase>
{
};

TEST_P(FreeSpaceTextTest, SwitchesUnitsAtTheBoundariesWithTheLocaleSeparators)
{
    const FreeSpaceCase &c = GetParam();
    EXPECT_EQ(FreeSpaceText(c.kilobytes, QLocale(QLocale::English, QLocale::UnitedStates)),
              QString::fromUtf8(c.english));
    EXPECT_EQ(FreeSpaceText(c.kilobytes, QLocale(QLocale::German, QLocale::Germany)),
              QString::fromUtf8(c.german));
}

// Boundaries traced: up to 10239 KB the size stays in KB; 10240 KB is 10240/1024 = 10.0 MB;
// 2097151 KB is 2047.999 MB and rounds to 2,048.0 MB; 2097152 KB = 2*1024*1024 switches to GB with
// two decimals; 123456789 KB / 1048576 = 117.737 gives 117.74 GB.
INSTANTIATE_TEST_SUITE_P(Boundaries, FreeSpaceTextTest,
                         ::testing::Values(FreeSpaceCase{0, "0 KB", "0 KB"},
                                           FreeSpaceCase{9216, "9,216 KB", "9.216 KB"},
                                           FreeSpaceCase{10239, "10,239 KB", "10.239 KB"},
                                           FreeSpaceCase{10240, "10.0 MB", "10,0 MB"},
                                           FreeSpaceCase{1536000, "1,500.0 MB", "1.500,0 MB"},
                                           FreeSpaceCase{2097151, "2,048.0 MB", "2.048,0 MB"},
                                           FreeSpaceCase{2097152, "2.00 GB", "2,00 GB"},
                                           FreeSpaceCase{123456789, "117.74 GB", "117,74 GB"}));

// Thirteen lines in mount-table form (device, mount point, type, options, two numbers); blanks and
// backslashes in mount points are written as the octal escapes \040 and \134, and the last line
// has too few fields.
const char *const SampleMounts = "proc /proc proc rw,relatime 0 0\n"
                                 "sysfs /sys sysfs rw 0 0\n"
                                 "/dev/sda2 / ext4 rw 0 0\n"
                                 "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                                 "/dev/sdb1 /media/alice/My\\040Disk vfat rw 0 0\n"
                                 "/dev/sda3 /home ext4 rw 0 0\n"
                                 "/dev/loop3 /snap/core/123 squashfs ro 0 0\n"
                                 "/dev/sda2 /etc/hosts ext4 rw 0 0\n"
                                 "/dev/sdc1 /run/media/alice/USB ext4 rw 0 0\n"
                                 "server:/share /mnt/nas nfs4 rw 0 0\n"
                                 "/dev/sda1 /boot/efi vfat rw 0 0\n"
                                 "/dev/sdd1 /mnt/back\\134slash ext4 rw 0 0\n"
                                 "broken line\n";

TEST(MountsTest, ParseDecodesEscapedMountPointsAndEndsThemWithSlash)
{
    const std::vector<MountEntry> mounts = ParseMounts(SampleMounts);
    // Twelve of the thirteen lines parse; only the two-field line is dropped, so the indexes
    // follow the sample's line order.
    ASSERT_EQ(mounts.size(), 12u);
    EXPECT_EQ(mounts[4].device, "/dev/sdb1");
    EXPECT_EQ(mounts[4].mountPoint, "/media/alice/My Disk/");
    EXPECT_EQ(mounts[4].fsType, "vfat");
    // The root keeps its single slash rather than gaining a second one.
    EXPECT_EQ(mounts[2].mountPoint, "/");
    EXPECT_EQ(mounts[11].mountPoint, "/mnt/back\\slash/");
}

TEST(MountsTest, RootsAreFileSystemThenHomeThenDataVolumesInPathOrder)
{
    const std::vector<TreeRoot> roots = TreeRootsFrom(ParseMounts(SampleMounts), "/home/alice");
    std::vector<std::string> paths;
    for (const TreeRoot &root : roots)
        paths.push_back(root.path);
    // Expected order: the file system root, then home, then the other volumes sorted by path. The
    // proc, sysfs and tmpfs mounts, the squashfs loop mount, the second mount of /dev/sda2 at
    // /etc/hosts and /boot/efi are left out. Home is passed without a trailing slash and comes
    // back with one.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/home/alice/", "/home/",
                                               "/media/alice/My Disk/", "/mnt/back\\slash/",
                                               "/mnt/nas/", "/run/media/alice/USB/"}));
    EXPECT_EQ(roots[0].kind, RootKind::FileSystem);
    EXPECT_EQ(roots[1].kind, RootKind::Home);
    EXPECT_EQ(roots[3].kind, RootKind::Volume);
    // A volume's label is its last path component, with escapes decoded and no slash.
    EXPECT_EQ(roots[3].label, "My Disk");
}

TEST(MountsTest, HomeOnItsOwnVolumeOrEqualToRootAppearsOnce)
{
    const std::vector<MountEntry> mounts = ParseMounts("/dev/a / ext4 rw 0 0\n"
                                                       "/dev/b /home/bob ext4 rw 0 0\n");
    // With home as its own mount, that volume is not listed a second time. With home equal to the
    // root, it is not listed apart from the file system. Each case gives two roots.
    EXPECT_EQ(TreeRootsFrom(mounts, "/home/bob/").size(), 2u);
    EXPECT_EQ(TreeRootsFrom(mounts, "/").size(), 2u);
}

TEST(MountsTest, MountPointIsTheLongestMountHoldingThePathAtAFolderBoundary)
{
    const std::vector<MountEntry> mounts = ParseMounts(SampleMounts);
    const struct
    {
        const char *path;
        const char *mountPoint;
    } cases[] = {
        {"/", "/"},
        {"/usr/bin/", "/"},
        {"/home/alice/Videos/", "/home/"},
        {"/home", "/home/"},
        {"/homework/", "/"},
        {"/media/alice/My Disk/clips/", "/media/alice/My Disk/"},
        {"/media/alice/My Diskette/", "/"},
    };
    // A mount point matches only when the path equals it or continues past its slash. So /home
    // matches /home/ even without the slash, while /homework/ and ".../My Diskette/" fall back to
    // /.
    for (const auto &c : cases)
        EXPECT_EQ(MountPointOf(c.path, mounts), c.mountPoint) << c.path;
    // A path not starting with a slash belongs to no mount and gives the empty string.
    EXPECT_EQ(MountPointOf("relative/", mounts), "");
}

TEST(VolumesTest, FreeSpaceAndMountPointOfARealFolder)
{
    TestDir dir;
    const std::string folder = dir.folder("sub");
    // value_or(0) turns a failed query into 0, so the check fails both when no value comes back
    // and when the free space is zero.
    EXPECT_GT(FreeSpaceKB(folder).value_or(0), 0);
    // This overload reads the machine's own mount table instead of a parsed list.
    const std::string mountPoint = MountPointOf(folder);
    ASSERT_FALSE(mountPoint.empty());
    EXPECT_EQ(mountPoint.back(), '/');
    EXPECT_EQ(mountPoint.front(), '/');
}

TEST(VolumesTest, FailedQueriesGiveNothing)
{
    TestDir dir;
    // A folder that doesn't exist and an empty path both give no value rather than a number.
    EXPECT_FALSE(FreeSpaceKB(dir / "missing/").has_value());
    EXPECT_FALSE(FreeSpaceKB("").has_value());
    EXPECT_EQ(MountPointOf(dir / "missing/"), "");
}

TEST(VolumesTest, TheComputersRootsStartWithTheFileSystem)
{
    const std::vector<TreeRoot> roots = TreeRoots();
    ASSERT_GE(roots.size(), 1u);
    EXPECT_EQ(roots[0].path, "/");
    // Every root path ends in a slash, the same form that MountPointOf returns.
    for (const TreeRoot &root : roots)
        EXPECT_EQ(root.path.back(), '/') << root.path;
}

} // namespace
