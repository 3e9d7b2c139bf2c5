#include "TestDir.h"
#include "core/SafeWrite.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

using testing::HasSubstr;

namespace {

// A process id that no process can have (above the kernel's largest), so its writer is gone.
const std::string kGone = "99999999";
// The init process, which always runs.
const std::string kRunning = "1";

struct LeftoverCase
{
    std::string name;
    bool removed;
};

// Regression: temporaries of a save killed midway stayed in the settings folder for ever.
TEST(RemoveLeftoverTemporaries, RemovesOnlyOurTemporariesOfThatFileWhoseWriterIsGone)
{
    const std::string own = std::to_string(::getpid());
    const LeftoverCase cases[] = {
        {"pelmora.ini.tmp-" + kGone + "-0", true},
        {"pelmora.ini.tmp-" + kGone + "-17", true},
        {"pelmora.ini.tmp-" + own + "-3", true},       // an earlier process of the same id
        {"pelmora.ini.tmp-" + kRunning + "-0", false}, // its writer may be saving right now
        {"pelmora.ini", false},
        {"pelmora.ini.tmp-", false},
        {"pelmora.ini.tmp-" + kGone, false},
        {"pelmora.ini.tmp-" + kGone + "-", false},
        {"pelmora.ini.tmp--0", false},
        {"pelmora.ini.tmp-" + kGone + "-0.bak", false},
        {"pelmora.ini.tmp-x" + kGone + "-0", false},
        {"pelmora.ini.tmp-+5-0", false},
        {"pelmora.ini.bak", false},
        {"Pelmora.ini.tmp-" + kGone + "-0", false},
        {"pelmora.lst.tmp-" + kGone + "-0", false}, // another file's, removed with that file
        {"xpelmora.ini.tmp-" + kGone + "-0", false},
        {"notes.txt", false},
    };
    TestDir dir;
    const std::string ini = dir.file("pelmora.ini", "A=1\r\n");
    for (const auto &test : cases)
        if (test.name != "pelmora.ini")
            dir.file(test.name, "x");
    // Only regular files are ours: a folder or a link of such a name stays.
    dir.folder("pelmora.ini.tmp-" + kGone + "-1");
    std::filesystem::create_symlink(dir / "notes.txt", dir / ("pelmora.ini.tmp-" + kGone + "-2"));

    RemoveLeftoverTemporaries(ini);

    for (const auto &test : cases)
        EXPECT_EQ(PathExists(dir / test.name), !test.removed) << test.name;
    EXPECT_TRUE(PathExists(dir / ("pelmora.ini.tmp-" + kGone + "-1")));
    EXPECT_TRUE(PathExists(dir / ("pelmora.ini.tmp-" + kGone + "-2")));
    EXPECT_EQ(FileContents(dir / "notes.txt"), "x");
}

TEST(RemoveLeftoverTemporaries, LooksBesideTheFileALinkLeadsTo)
{
    TestDir dir;
    const std::string real = dir.file("real/pelmora.lst", "");
    std::filesystem::create_symlink(real, dir / "pelmora.lst");
    dir.file("real/pelmora.lst.tmp-" + kGone + "-0", "x");
    dir.file("pelmora.lst.tmp-" + kGone + "-0", "x"); // not where a save writes

    RemoveLeftoverTemporaries(dir / "pelmora.lst");

    EXPECT_FALSE(PathExists(dir / ("real/pelmora.lst.tmp-" + kGone + "-0")));
    EXPECT_TRUE(PathExists(dir / ("pelmora.lst.tmp-" + kGone + "-0")));
}

TEST(RemoveLeftoverTemporaries, MissingFolderOrFileIsNoError)
{
    TestDir dir;
    EXPECT_NO_THROW(RemoveLeftoverTemporaries(dir / "gone/pelmora.ini"));
    EXPECT_NO_THROW(RemoveLeftoverTemporaries(dir / "pelmora.ini"));
}

// Regression: a file that could not be read was replaced by what the program held instead of
// its contents (an empty folder list).
TEST(WriteFileAtomically, FileThatCouldNotBeReadIsNotReplacedUntilItIsRead)
{
    TestDir dir;
    const std::string loop = dir / "pelmora.lst";
    std::filesystem::create_symlink(loop, loop); // open() fails with ELOOP, also for root
    std::string contents;
    EXPECT_THROW(ReadWholeFile(loop, contents), std::runtime_error);

    try {
        WriteFileAtomically(loop, "new\r\n");
        FAIL() << "replaced";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(loop + ": left as it is"));
        EXPECT_THAT(error.what(),
                    HasSubstr("could not be read (Too many levels of symbolic links)"));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
    EXPECT_EQ(std::filesystem::read_symlink(loop), loop);

    // Once the file reads, it may be written again.
    std::filesystem::remove(loop);
    dir.file("pelmora.lst", "old\r\n");
    ASSERT_TRUE(ReadWholeFile(loop, contents));
    WriteFileAtomically(loop, "new\r\n");
    EXPECT_EQ(FileContents(loop), "new\r\n");
}

} // namespace
