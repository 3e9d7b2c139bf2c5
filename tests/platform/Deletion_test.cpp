/*
 * Checks Deletion, which removes files one at a time, either for good or into the trash through a
 * Trash object, and records what was deleted, what failed with the system's reason, and what went
 * to the trash with what it takes to restore it. Delete returns true only when that file failed.
 * The failure tests put a failing file between two that delete normally, so a failure must neither
 * stop the next file nor be counted as deleted.
 */
#include "TestDir.h"
#include "TrashFixture.h"
#include "platform/Deletion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Paths = std::vector<std::string>;

// How the second of three files is made to fail; returns its path.
struct FailureCase
{
    const char *label;
    DeleteWay way;
    // Makes the failing second file, or only its path when it must be missing, and returns that
    // path.
    std::string (*prepare)(TestDir &dir);
    const char *reason;
    bool staysOnDisk;
};

const FailureCase kFailureCases[] = {
    {"a folder, for good", DeleteWay::ForGood,
     [](TestDir &dir) {
         dir.folder("b.mp4");
         return dir / "b.mp4";
     },
     "Is a directory", true},
    {"gone before its turn, for good", DeleteWay::ForGood,
     [](TestDir &dir) { return dir / "b.mp4"; }, "No such file or directory", false},
    {"gone before its turn, to the trash", DeleteWay::ToTrash,
     [](TestDir &dir) { return dir / "b.mp4"; }, "No such file or directory", false},
};

// Permission bits bind every user but root.
const FailureCase kPermissionCases[] = {
    {"in a folder we may not write, for good", DeleteWay::ForGood,
     [](TestDir &dir) {
         // Taking write permission from the folder makes removing or moving its file fail, while
         // the file itself stays.
         const std::string path = dir.file("locked/b.mp4", "b");
         ::chmod((dir / "locked").c_str(), 0555);
         return path;
     },
     "Permission denied", true},
    {"in a folder we may not write, to the trash", DeleteWay::ToTrash,
     [](TestDir &dir) {
         const std::string path = dir.file("locked/b.mp4", "b");
         ::chmod((dir / "locked").c_str(), 0555);
         return path;
     },
     "Permission denied", true},
};

// Regression: a file that could not be deleted was reported as deleted, so the user believed
// it gone while it stayed on disk.
void ExpectTheFailedFileStaysAndIsNamed(const FailureCase &c)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string a = dir.file("a.mp4", "a");
    const std::string b = c.prepare(dir);
    const std::string z = dir.file("z.mp4", "z");

    const Trash trash;
    Deletion deletion(trash);
    EXPECT_FALSE(deletion.Delete(a, c.way));
    EXPECT_TRUE(deletion.Delete(b, c.way));
    EXPECT_FALSE(deletion.Delete(z, c.way));

    // deleted() keeps request order and leaves out the failed file; failures() pairs that file's
    // path with the text the system gave.
    EXPECT_EQ(deletion.deleted(), (Paths{a, z}));
    EXPECT_EQ(deletion.failures(), (std::vector<DeleteFailure>{{b, c.reason}}));
    EXPECT_FALSE(PathExists(a));
    EXPECT_EQ(PathExists(b), c.staysOnDisk);
    EXPECT_FALSE(PathExists(z));
    // Only the trash way fills the trash's files folder, and only with the two files that did go.
    const Paths inTrash = c.way == DeleteWay::ToTrash ? Paths{"a.mp4", "z.mp4"} : Paths{};
    EXPECT_EQ(NamesIn(data.trash() + "files"), inTrash);
    EXPECT_EQ(deletion.trashed().size(), inTrash.size());
}

// The labels hold spaces and commas, which test names cannot, so each case is named by its index:
// case0, case1 and so on.
auto CaseName = [](const auto &info) { return "case" + std::to_string(info.index); };

class DeleteFailure1Of3 : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(DeleteFailure1Of3, TheFailedFileStaysAndIsNamedWithTheSystemsReason)
{
    ExpectTheFailedFileStaysAndIsNamed(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFailure1Of3, ::testing::ValuesIn(kFailureCases), CaseName);

// Permission cases get a suite of their own, with a test name starting Unprivileged, because root
// would delete the locked file anyway.
class DeleteFailure1Of3Locked : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(DeleteFailure1Of3Locked, UnprivilegedTheFailedFileStaysAndIsNamedWithTheSystemsReason)
{
    ExpectTheFailedFileStaysAndIsNamed(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFailure1Of3Locked, ::testing::ValuesIn(kPermissionCases),
                         CaseName);

TEST(Deletion, ForGoodUnlinksTheExactBytesAndLeavesTheTrashAlone)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string path = dir.file("caf\xE9 \"x\".mp4", "clip");
    const std::string link = dir / "link";
    // The link is deleted first: had that followed the link and removed the target, the second
    // Delete would fail. Both succeeding and an empty folder show the link itself was unlinked and
    // the odd name bytes reached the system unchanged.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const Trash trash;
    Deletion deletion(trash);
    EXPECT_FALSE(deletion.Delete(link, DeleteWay::ForGood));
    EXPECT_FALSE(deletion.Delete(path, DeleteWay::ForGood));
    EXPECT_EQ(NamesIn(dir.path()), Paths{});
    // Deleting for good never creates the trash folder.
    EXPECT_FALSE(PathExists(data.trash()));
    EXPECT_TRUE(deletion.trashed().empty());
}

TEST(Deletion, ToTheTrashKeepsWhatItTakesToRestore)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string path = dir.file("clip.mp4", "clip");
    const Trash trash;
    Deletion deletion(trash);
    EXPECT_FALSE(deletion.Delete(path, DeleteWay::ToTrash));
    ASSERT_EQ(deletion.trashed().size(), 1u);
    const TrashedFile &trashed = deletion.trashed().front();
    EXPECT_EQ(trashed.originalPath, path);
    // The file moves into files/ under its own name, and a matching .trashinfo file goes into
    // info/.
    EXPECT_EQ(trashed.trashedPath, data.trash() + "files/clip.mp4");
    EXPECT_EQ(trashed.infoPath, data.trash() + "info/clip.mp4.trashinfo");
}

} // namespace
