#include "TestDir.h"
#include "core/DirList.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The names a reader gives, sorted; failed tells whether it ended in a failure.
std::vector<std::string> NamesRead(int fd, bool *failed = nullptr)
{
    std::vector<std::string> names;
    TDirNames reader(fd);
    while (const dirent *entry = reader.Next())
        names.emplace_back(entry->d_name);
    if (failed)
        *failed = reader.Failed();
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of count files with names long enough to need several reads of the buffer.
std::vector<std::string> MakeManyFiles(TestDir &dir, const std::string &folder, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("a rather long file name so that few fit in one read " + std::to_string(i) +
                        ".mp3");
        dir.file(folder + names.back());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FdGuard
{
  public:
    explicit FdGuard(int fd) : Fd(fd) {}
    ~FdGuard()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    const int Fd;
};

// Guards against entries lost or repeated where a folder takes more than one read.
TEST(DirNames, ReadsEveryEntryOfALargeFolderOnceWithoutDotEntries)
{
    TestDir dir;
    const std::vector<std::string> names = MakeManyFiles(dir, "big/", 3000);
    dir.folder("big/sub");
    std::vector<std::string> expected = names;
    expected.push_back("sub");
    std::sort(expected.begin(), expected.end());
    const FdGuard fd(OpenFolder(AT_FDCWD, dir / "big"));
    ASSERT_GE(fd.Fd, 0);
    bool failed = true;
    EXPECT_EQ(NamesRead(fd.Fd, &failed), expected);
    EXPECT_FALSE(failed);
}

// Guards against a descriptor read before (the archive's extraction folder is listed again
// and again) giving no entries the second time.
TEST(DirNames, ReadingADescriptorAgainStartsFromTheBeginning)
{
    TestDir dir;
    dir.file("one");
    dir.file("two");
    const FdGuard fd(OpenFolder(AT_FDCWD, dir.path()));
    ASSERT_GE(fd.Fd, 0);
    const std::vector<std::string> expected = {"one", "two"};
    EXPECT_EQ(NamesRead(fd.Fd), expected);
    EXPECT_EQ(NamesRead(fd.Fd), expected);
}

// Guards against two readers alive at once on one thread (a folder listed while another is
// being read) sharing the buffer that readers pass on to each other.
TEST(DirNames, NestedReadersOnOneThreadKeepTheirOwnEntries)
{
    TestDir dir;
    const std::vector<std::string> outerNames = MakeManyFiles(dir, "outer/", 400);
    const std::vector<std::string> innerNames = MakeManyFiles(dir, "inner/", 300);
    const FdGuard outerFd(OpenFolder(AT_FDCWD, dir / "outer"));
    const FdGuard innerFd(OpenFolder(AT_FDCWD, dir / "inner"));
    ASSERT_GE(outerFd.Fd, 0);
    ASSERT_GE(innerFd.Fd, 0);
    std::vector<std::string> outer;
    TDirNames reader(outerFd.Fd);
    while (const dirent *entry = reader.Next()) {
        outer.emplace_back(entry->d_name);
        if (outer.size() % 100 == 1) // readers taken and dropped while this one reads
            EXPECT_EQ(NamesRead(innerFd.Fd), innerNames);
    }
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(outer, outerNames);
    EXPECT_FALSE(reader.Failed());
}

TEST(DirNames, WhatIsNoOpenFolderFailsWithoutEntries)
{
    TestDir dir;
    const FdGuard file(::open(dir.file("plain.txt", "text").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(file.Fd, 0);
    for (const int fd : {file.Fd, -1}) {
        bool failed = false;
        EXPECT_TRUE(NamesRead(fd, &failed).empty()) << fd;
        EXPECT_TRUE(failed) << fd;
    }
}

} // namespace
