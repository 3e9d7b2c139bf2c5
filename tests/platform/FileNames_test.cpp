/*
 * Checks the name-level file calls: renaming inside a folder, renaming full paths without
 * replacing, checking whether a string is usable as a single name, and deleting one file. Each
 * call returns an error value that is false on success and compares equal to a std::errc value on
 * failure, so tests check both the code and the files left on disk. Every test builds its own
 * TestDir. The files are created with contents that show whether the right bytes ended up under
 * the right name. The refusal tests also check that a refused call left the source untouched.
 */
#include "TestDir.h"
#include "platform/FileNames.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// One rename to try, with the label that names the instance in the test output.
struct RenameCase
{
    const char *label;
    std::string oldName;
    std::string newName;
};

// Runs RenamesTheExactBytes once per RenameCase.
class RenameNames : public ::testing::TestWithParam<RenameCase>
{
};

TEST_P(RenameNames, RenamesTheExactBytes)
{
    TestDir dir;
    dir.file(GetParam().oldName, "data");
    // ASSERT rather than EXPECT, so a failed rename stops here instead of going on to read a file
    // that was never made.
    ASSERT_FALSE(FileNames::RenameInFolder(dir.path(), GetParam().oldName, GetParam().newName));
    // The old name must be gone, so a copy that leaves the source behind does not pass as a
    // rename.
    EXPECT_FALSE(PathExists(dir / GetParam().oldName));
    EXPECT_EQ(FileContents(dir / GetParam().newName), "data");
}

// The cases cover doubled and trailing blanks, both quote kinds, newlines, bytes that are not
// valid UTF-8, multibyte UTF-8, and a new name that is only an extension; each label becomes the
// instance name.
INSTANTIATE_TEST_SUITE_P(
    FileNames, RenameNames,
    ::testing::Values(RenameCase{"plain", "movie.wmv", "clip.wmv"},
                      RenameCase{"blanks", "my movie.wmv", "your  movie .wmv"},
                      RenameCase{"quotes", "say \"hi\".avi", "it's 'here'.avi"},
                      RenameCase{"newline", "two\nlines.mp4", "one\nmore\nline.mp4"},
                      RenameCase{"notUtf8", "bad\xff\xfe.mp3", "worse\x80\xc3.mp3"},
                      RenameCase{"japanese", "動画.mp4", "映像.mp4"},
                      RenameCase{"extensionOnly", "movie.wmv", ".wmv"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(FileNames, RenameOntoAnExistingFileIsRefusedAndChangesNothing)
{
    TestDir dir;
    dir.file("a.wmv", "first");
    dir.file("b.wmv", "second");
    // The existing target is refused with file_exists, and both files keep their own contents.
    EXPECT_EQ(FileNames::RenameInFolder(dir.path(), "a.wmv", "b.wmv"), std::errc::file_exists);
    EXPECT_EQ(FileContents(dir / "a.wmv"), "first");
    EXPECT_EQ(FileContents(dir / "b.wmv"), "second");
}

TEST(FileNames, RenameOntoAnExistingFolderIsRefused)
{
    TestDir dir;
    dir.file("a.wmv", "first");
    dir.folder("empty");
    dir.folder("full");
    dir.file("full/inside", "kept");
    for (const char *name : {"empty", "full"}) {
        SCOPED_TRACE(name);
        // A file onto a folder fails whether the folder is empty or not; only failure is checked
        // here, not which code.
        EXPECT_TRUE(FileNames::RenameInFolder(dir.path(), "a.wmv", name));
        EXPECT_EQ(FileContents(dir / "a.wmv"), "first");
    }
    // A folder renamed onto an empty folder would replace it with rename(2).
    dir.folder("other");
    // The folder-onto-empty-folder case must return file_exists, and both the source folder and
    // the other folder's contents must be left as they were.
    EXPECT_EQ(FileNames::RenameInFolder(dir.path(), "other", "empty"), std::errc::file_exists);
    EXPECT_TRUE(PathExists(dir / "other"));
    EXPECT_EQ(FileContents(dir / "full/inside"), "kept");
}

TEST(FileNames, RenameToItsOwnNameSucceeds)
{
    TestDir dir;
    dir.file("same.wmv", "data");
    EXPECT_FALSE(FileNames::RenameInFolder(dir.path(), "same.wmv", "same.wmv"));
    EXPECT_EQ(FileContents(dir / "same.wmv"), "data");
}

TEST(FileNames, RenameOntoAHardLinkOfTheSameFileIsRefused)
{
    // rename(2) between two links of one file "succeeds" and leaves both names in place.
    TestDir dir;
    dir.file("a.wmv", "data");
    // Makes b.wmv a second directory entry for the same inode as a.wmv, which is the case the
    // comment above describes.
    ASSERT_EQ(::link((dir / "a.wmv").c_str(), (dir / "b.wmv").c_str()), 0);
    // Two links of one file still count as an existing target, so the source name must survive.
    EXPECT_EQ(FileNames::RenameInFolder(dir.path(), "a.wmv", "b.wmv"), std::errc::file_exists);
    EXPECT_TRUE(PathExists(dir / "a.wmv"));
}

TEST(FileNames, RenamesAFolderWithItsContents)
{
    TestDir dir;
    dir.file("old/inside.txt", "x");
    // RenameNoReplace takes full paths, here with trailing slashes, and moves the folder together
    // with what it holds.
    EXPECT_FALSE(FileNames::RenameNoReplace(dir / "old/", dir / "new/"));
    EXPECT_EQ(FileContents(dir / "new/inside.txt"), "x");
}

TEST(FileNames, RefusesNamesThatAreNoNames)
{
    TestDir dir;
    dir.file("a.wmv", "data");
    dir.folder("sub");
    // Empty, dot, dot-dot, names holding a slash, and a name with an embedded NUL; the last is
    // built with an explicit length of 8 so the NUL byte is kept instead of ending the string.
    for (const std::string &name :
         {std::string(""), std::string("."), std::string(".."), std::string("sub/b.wmv"),
          std::string("/"), std::string("x/"), std::string("nul\0byte", 8)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileNames::IsValidName(name));
        // Each bad name fails in RenameInFolder with invalid_argument, not just in IsValidName,
        // and the source keeps its data.
        EXPECT_EQ(FileNames::RenameInFolder(dir.path(), "a.wmv", name),
                  std::errc::invalid_argument);
        EXPECT_EQ(FileContents(dir / "a.wmv"), "data");
    }
    // The slash name must not have been taken as a path into the existing sub folder.
    EXPECT_FALSE(PathExists(dir / "sub/b.wmv"));
    // Only exactly "." and ".." are refused, so three dots and a leading dot are ordinary names.
    EXPECT_TRUE(FileNames::IsValidName("..."));
    EXPECT_TRUE(FileNames::IsValidName(".hidden"));
}

TEST(FileNames, RenameOfAMissingFileReportsTheReason)
{
    TestDir dir;
    EXPECT_EQ(FileNames::RenameInFolder(dir.path(), "gone.wmv", "new.wmv"),
              std::errc::no_such_file_or_directory);
}

TEST(FileNames, DeleteRemovesExactlyThatFile)
{
    TestDir dir;
    // The two names differ only in their last byte before the extension, so deleting by altered or
    // shortened bytes would remove the neighbour instead.
    const std::string odd = dir.file("odd \"name\"\n\xff.wmv", "x");
    dir.file("odd \"name\"\n.wmv", "neighbour");
    EXPECT_FALSE(FileNames::DeleteFile(odd));
    EXPECT_FALSE(PathExists(odd));
    EXPECT_EQ(FileContents(dir / "odd \"name\"\n.wmv"), "neighbour");
}

TEST(FileNames, DeleteLeavesFoldersAndReportsWhy)
{
    TestDir dir;
    dir.file("sub/inside", "x");
    // A folder is not deleted: the call reports is_a_directory and its contents stay. A missing
    // path reports no_such_file_or_directory.
    EXPECT_EQ(FileNames::DeleteFile(dir / "sub"), std::errc::is_a_directory);
    EXPECT_TRUE(PathExists(dir / "sub/inside"));
    EXPECT_EQ(FileNames::DeleteFile(dir / "missing"), std::errc::no_such_file_or_directory);
}

} // namespace
