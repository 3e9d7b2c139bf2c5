#include "TestDir.h"
#include "WithoutIoUring.h"
#include "core/DirList.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <liburing.h>
#include <numeric>
#include <string>
#include <sys/stat.h>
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
        // Readers taken and dropped while this one reads.
        if (outer.size() % 100 == 1) {
            EXPECT_EQ(NamesRead(innerFd.Fd), innerNames);
        }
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

// An entry's fields as one text, so that a difference shows which.
std::string Described(const TDirEntry &entry)
{
    return entry.Name + " size " + std::to_string(entry.Size) + " attr " +
           std::to_string(entry.Attr) + " time " + std::to_string(entry.Time);
}

// Whether this process may set up an io_uring at all (containers often deny it).
bool IoUringWorks()
{
    io_uring ring;
    if (::io_uring_queue_init(1, &ring, 0) != 0)
        return false;
    ::io_uring_queue_exit(&ring);
    return true;
}

// A folder with every kind of entry a listing meets, more than one batch of them.
void MakeMixedFolder(TestDir &dir)
{
    for (int i = 0; i < int(TBatchEntryReader::Capacity) + 50; ++i) {
        const std::string name = "clip " + std::to_string(i) + ".avi";
        dir.sizedFile(name, i * 7);
        dir.setTime(name, std::time_t(1600000000 + i * 3600));
    }
    dir.file(".hidden", "12");
    dir.file("locked.avi", "123");
    ::chmod((dir / "locked.avi").c_str(), 0444);
    dir.file("sub/inner.avi");
    dir.folder("known");
    ASSERT_EQ(::symlink("locked.avi", (dir / "file link").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "folder link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "broken link").c_str()), 0);
}

// What a scan of the folder would get from a batch reader, in the order TDirNames gives: the
// folders named "known" queued unread, the rest read; handed on whenever the batch is full.
// Tells whether the batch went through io_uring.
std::vector<std::string> ReadInBatches(const std::string &folder, bool &batched)
{
    const FdGuard fd(OpenFolder(AT_FDCWD, folder));
    TLocalTimePacker packer;
    TKnownVolumes volumes;
    TEntryReader reader(fd.Fd, packer, volumes);
    TBatchEntryReader batch;
    std::vector<std::string> entries;
    TDirEntry entry;
    unsigned char type = DT_UNKNOWN;
    const auto take = [&] {
        while (batch.Next(reader, entry, type))
            entries.push_back(Described(entry));
    };
    TDirNames names(fd.Fd);
    while (const dirent *found = names.Next()) {
        if (std::string(found->d_name) == "known")
            batch.AddFolder(*found);
        else
            batch.Add(*found);
        if (batch.Full())
            take();
    }
    take();
    batched = batch.Batched();
    return entries;
}

// Guards against the batches changing what a listing gets: every field of every entry, in
// order, as the one-by-one reader gives it, with io_uring and where it is denied.
TEST(BatchEntryReader, GivesTheOneByOneReadersEntriesInTheirOrderBothWays)
{
    TestDir dir;
    MakeMixedFolder(dir);
    std::vector<std::string> expected;
    {
        const FdGuard fd(OpenFolder(AT_FDCWD, dir.path()));
        TLocalTimePacker packer;
        TKnownVolumes volumes;
        TEntryReader reader(fd.Fd, packer, volumes);
        TDirNames names(fd.Fd);
        TDirEntry entry;
        while (const dirent *found = names.Next()) {
            if (std::string(found->d_name) == "known")
                expected.push_back(Described({"known", 0, faDirectory, 0}));
            else if (reader.Read(found->d_name, found->d_type, entry))
                expected.push_back(Described(entry));
        }
    }
    ASSERT_EQ(expected.size(), TBatchEntryReader::Capacity + 57);

    bool batched = false;
    EXPECT_EQ(ReadInBatches(dir.path(), batched), expected);
    EXPECT_EQ(batched, IoUringWorks());
    ASSERT_TRUE(RunWithoutIoUring([&] {
        EXPECT_EQ(ReadInBatches(dir.path(), batched), expected);
        EXPECT_FALSE(batched);
    })) << "no seccomp filter could be set";
}

// Guards against an entry removed between the listing and the reading of its status being
// given with a stale or empty status, or ending the listing: with io_uring and without.
TEST(BatchEntryReader, EntryRemovedBeforeItsStatusIsReadIsLeftOut)
{
    TestDir dir;
    for (int i = 0; i < 20; ++i)
        dir.file(std::to_string(i), std::string(size_t(i), 'x'));
    // Lists the folder, removes the next file, then reads the status of all listed.
    int next = 0;
    const auto readAfterRemoving = [&] {
        const std::string removed = std::to_string(next++);
        const FdGuard fd(OpenFolder(AT_FDCWD, dir.path()));
        TLocalTimePacker packer;
        TKnownVolumes volumes;
        TEntryReader reader(fd.Fd, packer, volumes);
        TBatchEntryReader batch;
        TDirNames listing(fd.Fd);
        while (const dirent *found = listing.Next())
            batch.Add(*found);
        ASSERT_EQ(::unlink((dir / removed).c_str()), 0);
        std::vector<int> read;
        TDirEntry entry;
        unsigned char type = DT_UNKNOWN;
        while (batch.Next(reader, entry, type)) {
            read.push_back(std::stoi(entry.Name));
            EXPECT_EQ(entry.Size, read.back());
        }
        std::sort(read.begin(), read.end());
        std::vector<int> expected(size_t(20 - next));
        std::iota(expected.begin(), expected.end(), next);
        EXPECT_EQ(read, expected) << "removed " << removed;
    };
    readAfterRemoving();
    ASSERT_TRUE(RunWithoutIoUring(readAfterRemoving)) << "no seccomp filter could be set";
}

} // namespace
