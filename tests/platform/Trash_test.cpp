/*
 * Tests Trash, which moves files into a freedesktop-style trash and back again. ScopedDataHome
 * points the home trash at a temporary folder. The VolumeTrash fixture adds a second volume,
 * either real or simulated through TrashTestHooks, to cover the per-volume trash folders. The
 * tests check where each file lands, the .trashinfo contents, folder modes, and the error codes of
 * CanTrash and MoveToTrash. They also check that Restore neither overwrites a name taken again nor
 * takes back an entry other than the one trashed.
 */
#include "TestDir.h"
#include "TrashFixture.h"
#include "platform/Trash.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Paths = std::vector<std::string>;

// realpath resolves links and returns no trailing slash. A slash is added so names can be
// appended, and an empty string marks failure.
std::string resolved(const std::string &folder)
{
    char buffer[PATH_MAX];
    return ::realpath(folder.c_str(), buffer) ? std::string(buffer) + "/" : std::string();
}

// The DeletionDate line must be local time within the seconds the trashing took.
void ExpectDeletionDateBetween(const std::string &info, std::time_t before, std::time_t after)
{
    std::smatch date;
    // The regex requires DeletionDate to be the last line, ending in a newline, in the form
    // YYYY-MM-DDThh:mm:ss with no time zone.
    ASSERT_TRUE(std::regex_search(info, date,
                                  std::regex("\nDeletionDate=(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):"
                                             "(\\d\\d):(\\d\\d)\n$")))
        << info;
    std::tm local{};
    local.tm_year = std::stoi(date[1]) - 1900;
    local.tm_mon = std::stoi(date[2]) - 1;
    local.tm_mday = std::stoi(date[3]);
    local.tm_hour = std::stoi(date[4]);
    local.tm_min = std::stoi(date[5]);
    local.tm_sec = std::stoi(date[6]);
    // tm_isdst -1 lets mktime decide daylight saving itself. The stamp is then read back as local
    // time and compared with the time() values taken around the move.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    EXPECT_GE(when, before);
    EXPECT_LE(when, after);
}

TEST(PercentEncodePath, KeepsOnlyUnreservedBytesAndSlashes)
{
    // Letters, digits, the four unreserved marks and slashes stay as they are. Every other byte
    // becomes %XX in upper-case hex, so a space becomes %20.
    EXPECT_EQ(PercentEncodePath("/Az09-_.~/"), "/Az09-_.~/");
    EXPECT_EQ(PercentEncodePath("a b%#?&=+;,:@!*'()[]"),
              "a%20b%25%23%3F%26%3D%2B%3B%2C%3A%40%21%2A%27%28%29%5B%5D");
    // The length 5 is passed so that the NUL byte belongs to the string; it is encoded too, as
    // %00.
    EXPECT_EQ(PercentEncodePath(std::string("\xFF\x80\n\x00z", 5)), "%FF%80%0A%00z");
    // A multi-byte character is encoded byte by byte, three escapes here.
    EXPECT_EQ(PercentEncodePath("日"), "%E6%97%A5");
}

// --- the home trash --------------------------------------------------------------------------

struct NameCase
{
    const char *name;
    const char *encoded;
};

class HomeTrashName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(HomeTrashName, FileAndTrashinfoHoldTheExactBytes)
{
    const NameCase c = GetParam();
    ScopedDataHome data;
    TestDir dir;
    const std::string folder = resolved(dir.path());
    // The expected Path line uses the folder unencoded, which is only right if encoding leaves the
    // folder unchanged.
    ASSERT_EQ(PercentEncodePath(folder), folder) << "the temporary folder needs plain bytes";
    const std::string path = dir.file(std::string("sub/") + c.name, "the clip");

    const Trash trash;
    EXPECT_EQ(trash.homeTrash(), data.trash());
    // An empty error from CanTrash means the file may go to the home trash.
    EXPECT_FALSE(trash.CanTrash(path));
    const std::time_t before = std::time(nullptr);
    const Trash::Outcome outcome = trash.MoveToTrash(path);
    const std::time_t after = std::time(nullptr);

    ASSERT_FALSE(outcome.error) << outcome.error.message();
    TrashedFile expected{path, data.trash() + "files/" + c.name,
                         data.trash() + "info/" + c.name + ".trashinfo"};
    // The entry as it lies in the trash, for Undo to know it again.
    expected.identity = IdentityOf(expected.trashedPath).value_or(TFileIdentity{});
    EXPECT_EQ(outcome.file, expected);
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(FileContents(expected.trashedPath), "the clip");
    const std::string info = FileContents(expected.infoPath);
    // Everything before the DeletionDate line must match exactly: the header, then Path= with the
    // full original path and its file name percent-encoded.
    EXPECT_EQ(info.substr(0, info.find("\nDeletionDate=")),
              "[Trash Info]\nPath=" + folder + "sub/" + c.encoded);
    ExpectDeletionDateBetween(info, before, after);
    struct stat st;
    ASSERT_EQ(::stat(data.trash().c_str(), &st), 0);
    // The home trash folder is made with mode 0700, open only to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The names cover plain text, reserved characters, a non-UTF-8 byte, multi-byte UTF-8, a newline
// and a leading dot. The second field is how each name appears in the Path line.
INSTANTIATE_TEST_SUITE_P(
    Names, HomeTrashName,
    ::testing::Values(NameCase{"clip.mp4", "clip.mp4"},
                      NameCase{"a b%#?.mp4", "a%20b%25%23%3F.mp4"},
                      NameCase{"caf\xE9.mp4", "caf%E9.mp4"}, // Latin-1, not UTF-8
                      NameCase{"日本.mp4", "%E6%97%A5%E6%9C%AC.mp4"},
                      NameCase{"new\nline", "new%0Aline"}, NameCase{".hidden", ".hidden"}));

TEST(HomeTrash, ANameAlreadyInTheTrashGetsTheNextFreeNumber)
{
    ScopedDataHome data;
    TestDir dir;
    const Trash trash;
    // The first clip.mp4 takes the plain name.
    ASSERT_FALSE(trash.MoveToTrash(dir.file("one/clip.mp4", "first")).error);
    // Another program's leftovers: a file without its .trashinfo, and a .trashinfo alone.
    data.dir().file("Trash/files/orphan.mp4", "orphan");
    data.dir().file("Trash/info/lonely.mp4.trashinfo", "lonely");

    // A name counts as taken when either the file or its .trashinfo exists, so both leftovers push
    // the new orphan and lonely to .2.
    const Trash::Outcome second = trash.MoveToTrash(dir.file("two/clip.mp4", "second"));
    const Trash::Outcome orphan = trash.MoveToTrash(dir.file("orphan.mp4", "new orphan"));
    const Trash::Outcome lonely = trash.MoveToTrash(dir.file("lonely.mp4", "new lonely"));
    const Trash::Outcome third = trash.MoveToTrash(dir.file("three/clip.mp4", "third"));

    // The number goes before the extension, and the next free one is used: clip.mp4, then
    // clip.2.mp4, then clip.3.mp4.
    EXPECT_EQ(second.file.trashedPath, data.trash() + "files/clip.2.mp4");
    EXPECT_EQ(third.file.trashedPath, data.trash() + "files/clip.3.mp4");
    EXPECT_EQ(orphan.file.trashedPath, data.trash() + "files/orphan.2.mp4");
    EXPECT_EQ(lonely.file.trashedPath, data.trash() + "files/lonely.2.mp4");
    EXPECT_EQ(FileContents(data.trash() + "files/clip.mp4"), "first");
    EXPECT_EQ(FileContents(data.trash() + "files/clip.2.mp4"), "second");
    EXPECT_EQ(FileContents(data.trash() + "files/orphan.mp4"), "orphan");
    EXPECT_EQ(FileContents(data.trash() + "info/lonely.mp4.trashinfo"), "lonely");
    // The numbered entry's .trashinfo still records the second file's original path, not the
    // numbered name.
    EXPECT_NE(FileContents(data.trash() + "info/clip.2.mp4.trashinfo").find("/two/clip.mp4\n"),
              std::string::npos);
    // The leftovers are left as they are: lonely.mp4.trashinfo is kept, and orphan.mp4 gets no
    // .trashinfo.
    EXPECT_EQ(NamesIn(data.trash() + "info"),
              (Paths{"clip.2.mp4.trashinfo", "clip.3.mp4.trashinfo", "clip.mp4.trashinfo",
                     "lonely.2.mp4.trashinfo", "lonely.mp4.trashinfo", "orphan.2.mp4.trashinfo"}));
}

// Regression: a name of 250 bytes made a .trashinfo name too long for the file system.
TEST(HomeTrash, ALongNameIsCutOnACharacterBoundary)
{
    ScopedDataHome data;
    TestDir dir;
    std::string name;
    // 82 characters make 246 bytes, so with .mp4 the name is 250 bytes.
    while (name.size() < 246)
        name += "日"; // three bytes each: 246 bytes
    name += ".mp4";
    const Trash trash;
    ASSERT_FALSE(trash.MoveToTrash(dir.file(name, "1")).error);
    // The second file needs a numbered name, and 252 bytes plus .trashinfo would exceed NAME_MAX,
    // so the stem must be shortened.
    const Trash::Outcome second = trash.MoveToTrash(dir.file(name, "2"));
    ASSERT_FALSE(second.error) << second.error.message();
    // Skipping the trash folder and the six bytes of "files/" leaves the bare trashed name.
    const std::string trashName = second.file.trashedPath.substr(data.trash().size() + 6);
    // The 10 is the length of ".trashinfo", so this checks that the info file's name fits as well.
    EXPECT_LE(trashName.size() + 10, size_t(NAME_MAX));
    EXPECT_TRUE(trashName.ends_with(".2.mp4")) << trashName;
    // The total stays a multiple of three only if whole characters were dropped from the stem.
    EXPECT_EQ(trashName.size() % 3, 0u) << "a character was cut in two"; // ".2.mp4" is 6 bytes
    // The Path line still holds the full original name, uncut.
    EXPECT_NE(FileContents(second.file.infoPath).find(PercentEncodePath(name) + "\n"),
              std::string::npos);
}

TEST(HomeTrash, AQueryChangesNothingAndTheTrashIsMadeWhenNeeded)
{
    // XDG_DATA_HOME then points three levels into folders that do not exist yet; ScopedDataHome
    // still restores the old value afterwards.
    ScopedDataHome data;
    ::setenv("XDG_DATA_HOME", (data.dir() / "not/yet/there").c_str(), 1);
    TestDir dir;
    const std::string path = dir.file("clip.mp4");
    const Trash trash;
    // CanTrash agrees even though the trash does not exist yet, and it makes no folder.
    EXPECT_FALSE(trash.CanTrash(path));
    EXPECT_FALSE(PathExists(data.dir() / "not"));
    // A missing file gives no_such_file_or_directory, and a relative path gives invalid_argument.
    EXPECT_EQ(trash.CanTrash(dir / "missing.mp4"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(trash.CanTrash("relative/clip.mp4"), std::errc::invalid_argument);
    // Only the move creates the whole chain of folders, down to Trash/files.
    ASSERT_FALSE(trash.MoveToTrash(path).error);
    EXPECT_TRUE(PathExists(data.dir() / "not/yet/there/Trash/files/clip.mp4"));
}

TEST(HomeTrash, AFolderAndALinkGoAsTheyAre)
{
    ScopedDataHome data;
    TestDir dir;
    dir.file("album/one.mp3", "one");
    ASSERT_EQ(::symlink("album/one.mp3", (dir / "link").c_str()), 0);
    const Trash trash;
    // A folder goes in whole with its contents, even when named with a trailing slash.
    ASSERT_FALSE(trash.MoveToTrash(dir / "album/").error);
    ASSERT_FALSE(trash.MoveToTrash(dir / "link").error);
    EXPECT_EQ(FileContents(data.trash() + "files/album/one.mp3"), "one");
    struct stat st;
    // lstat confirms that the link itself went to the trash, not the file it points at.
    ASSERT_EQ(::lstat((data.trash() + "files/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Regression: a failed rename after the .trashinfo was written left it in the trash, so the
// desktop's trash view listed a file that was not there.
TEST(HomeTrash, AFailedMoveLeavesNoTrashinfo)
{
    ScopedDataHome data;
    // With files and info already there, the move fails only at the rename, after the .trashinfo
    // would be written.
    data.dir().folder("Trash/files");
    data.dir().folder("Trash/info");
    // The folder holding the trash cannot go into itself: the kernel refuses the rename.
    const Trash trash;
    const Trash::Outcome outcome = trash.MoveToTrash(data.dir() / "Trash");
    // rename fails with EINVAL when a folder would move into itself, and the outcome passes that
    // error on.
    EXPECT_EQ(outcome.error, std::errc::invalid_argument);
    // No .trashinfo is left, and the trash's files folder is still in place.
    EXPECT_EQ(NamesIn(data.trash() + "info"), Paths{});
    EXPECT_TRUE(PathExists(data.trash() + "files"));
}

TEST(HomeTrash, UnprivilegedAFileInAFolderWeMayNotWriteStays)
{
    ScopedDataHome data;
    TestDir dir;
    // The folder is made read-only after the file is created, so the file cannot leave it and the
    // move fails.
    const std::string path = dir.file("locked/clip.mp4", "clip");
    ::chmod((dir / "locked").c_str(), 0555);
    const Trash::Outcome outcome = Trash().MoveToTrash(path);
    // The error is reported, the file keeps its contents, and nothing is written to the trash.
    EXPECT_EQ(outcome.error, std::errc::permission_denied);
    EXPECT_EQ(FileContents(path), "clip");
    EXPECT_EQ(NamesIn(data.trash() + "info"), Paths{});
}

TEST(HomeTrash, UnprivilegedNoTrashWhereTheDataFolderCannotBeMade)
{
    ScopedDataHome data;
    ::setenv("XDG_DATA_HOME", (data.dir() / "locked/share").c_str(), 1);
    // The data folder's parent is read-only, so the home trash cannot be created under it.
    data.dir().folder("locked");
    ::chmod((data.dir() / "locked").c_str(), 0555);
    TestDir dir;
    const std::string path = dir.file("clip.mp4", "clip");
    const Trash trash;
    // CanTrash reports beforehand the same error that MoveToTrash then gives, and the file is not
    // touched.
    EXPECT_EQ(trash.CanTrash(path), std::errc::permission_denied);
    EXPECT_EQ(trash.MoveToTrash(path).error, std::errc::permission_denied);
    EXPECT_EQ(FileContents(path), "clip");
}

// --- the trash of another volume ------------------------------------------------------------

// true: a real second file system (/dev/shm), false: the home trash's file system made to
// count as another one.
class VolumeTrash : public ::testing::TestWithParam<bool>
{
  protected:
    // With true, a folder on another file system is requested, and the test is skipped when there
    // is none. With false, a plain TestDir is used, and homeOnOtherDevice makes the home trash
    // count as being on another device.
    void SetUp() override
    {
        if (GetParam()) {
            m_other = TestDirOnOtherFileSystem(m_data.dir());
            if (!m_other)
                GTEST_SKIP() << "no second file system; the simulated case covers it";
        } else {
            m_other = std::make_unique<TestDir>();
        }
        m_top = resolved(m_other->path());
        TrashTestHooks hooks;
        hooks.homeOnOtherDevice = !GetParam();
        // topFolderOf reports m_top as the top for any folder under it and an empty string for all
        // others, so only paths under m_top belong to the volume.
        hooks.topFolderOf = [this](const std::string &folder) {
            return folder.starts_with(m_top) ? m_top : std::string();
        };
        m_trash.setTestHooks(hooks);
    }
    TestDir &volume() { return *m_other; }
    // The per-user trash folder names use the numeric user id.
    std::string uid() const { return std::to_string(::getuid()); }

    ScopedDataHome m_data;
    std::unique_ptr<TestDir> m_other;
    std::string m_top;
    Trash m_trash;
};

INSTANTIATE_TEST_SUITE_P(RealAndSimulated, VolumeTrash, ::testing::Bool());

struct VolumeCase
{
    const char *label;
    // Prepares the volume's top folder; the trash folder expected, relative to it.
    std::string (*prepare)(TestDir &volume, const std::string &uid);
};

// Each case sets up the volume's top and returns the trash folder expected. The shared .Trash is
// used only when it is a real sticky folder; otherwise the per-user .Trash-$uid is used.
const VolumeCase kVolumeCases[] = {
    {"no shared trash: the user's own is made",
     [](TestDir &, const std::string &uid) { return ".Trash-" + uid + "/"; }},
    {"the administrator's sticky .Trash",
     [](TestDir &volume, const std::string &uid) {
         ::chmod(volume.folder(".Trash").c_str(), 01777);
         // Inside a sticky .Trash, the user's trash is the subfolder named after the uid.
         return ".Trash/" + uid + "/";
     }},
    {".Trash without the sticky bit is not used",
     [](TestDir &volume, const std::string &uid) {
         ::chmod(volume.folder(".Trash").c_str(), 0777);
         return ".Trash-" + uid + "/";
     }},
    {".Trash as a link to a sticky folder is not used",
     [](TestDir &volume, const std::string &uid) {
         ::chmod(volume.folder("elsewhere").c_str(), 01777);
         ::symlink("elsewhere", (volume / ".Trash").c_str());
         return ".Trash-" + uid + "/";
     }},
    {"an existing .Trash-$uid of ours",
     [](TestDir &volume, const std::string &uid) {
         // The folder is made, and its files subfolder with it, then set to 0700 so it is one the
         // check accepts as ours.
         volume.folder(".Trash-" + uid + "/files");
         ::chmod((volume / (".Trash-" + uid)).c_str(), 0700);
         return ".Trash-" + uid + "/";
     }},
};

TEST_P(VolumeTrash, TheVolumesTrashHoldsAPathRelativeToItsTop)
{
    for (const VolumeCase &c : kVolumeCases) {
        SCOPED_TRACE(c.label);
        // The first six bytes of the label give each case's file a different name.
        const std::string name = std::string(c.label).substr(0, 6);
        const std::string trashFolder = m_top + c.prepare(volume(), uid());
        const std::string path = volume().file("sub/caf\xE9 " + name + ".mp4", "clip");
        // CanTrash must agree for every one of these layouts.
        EXPECT_FALSE(m_trash.CanTrash(path));
        const Trash::Outcome outcome = m_trash.MoveToTrash(path);
        ASSERT_FALSE(outcome.error) << outcome.error.message();
        EXPECT_EQ(outcome.file.trashedPath, trashFolder + "files/caf\xE9 " + name + ".mp4");
        EXPECT_EQ(FileContents(outcome.file.trashedPath), "clip");
        EXPECT_FALSE(PathExists(path));
        const std::string info = FileContents(outcome.file.infoPath);
        // On another volume the Path line is relative to the volume's top, starting with sub/, and
        // the space in the name becomes %20.
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=sub/caf%E9%20" + PercentEncodePath(name) +
                                     ".mp4\nDeletionDate="))
            << info;
        struct stat st;
        ASSERT_EQ(::lstat(trashFolder.c_str(), &st), 0);
        // lstat checks the trash folder itself, so a link would not pass, and even the one inside
        // the shared .Trash has mode 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The home trash stays empty: the file never leaves its own volume.
        EXPECT_EQ(NamesIn(m_data.trash()), Paths{}) << "nothing in the home trash";
        // All trash folders are removed after each case, so the next case starts from a bare top.
        std::filesystem::remove_all(m_top + ".Trash");
        std::filesystem::remove_all(m_top + ".Trash-" + uid());
        std::filesystem::remove_all(m_top + "elsewhere");
    }
}

struct UnusableCase
{
    const char *label;
    void (*prepare)(TestDir &volume, const std::string &uid);
    std::errc error;
};

// Each case leaves .Trash-$uid in a shape that cannot be used. All of them give not_a_directory,
// including a link to a real folder.
const UnusableCase kUnusableCases[] = {
    {".Trash-$uid is a file",
     [](TestDir &volume, const std::string &uid) { volume.file(".Trash-" + uid); },
     std::errc::not_a_directory},
    {".Trash-$uid is a link to a folder",
     [](TestDir &volume, const std::string &uid) {
         volume.folder("elsewhere");
         ::symlink("elsewhere", (volume / (".Trash-" + uid)).c_str());
     },
     std::errc::not_a_directory},
    {".Trash-$uid/files is a file",
     [](TestDir &volume, const std::string &uid) {
         volume.file(".Trash-" + uid + "/files");
         ::chmod((volume / (".Trash-" + uid)).c_str(), 0700);
     },
     std::errc::not_a_directory},
};

TEST_P(VolumeTrash, NoUsableTrashIsSaidBeforeAndLeavesTheFile)
{
    for (const UnusableCase &c : kUnusableCases) {
        SCOPED_TRACE(c.label);
        c.prepare(volume(), uid());
        const std::string path = volume().file("clip.mp4", "clip");
        // CanTrash reports the error beforehand, the move gives the same one, and the file stays.
        EXPECT_EQ(m_trash.CanTrash(path), c.error);
        EXPECT_EQ(m_trash.MoveToTrash(path).error, c.error);
        EXPECT_EQ(FileContents(path), "clip");
        std::filesystem::remove_all(m_top + ".Trash-" + uid());
        std::filesystem::remove_all(m_top + "elsewhere");
    }
}

TEST_P(VolumeTrash, UnprivilegedNoTrashOnAVolumeWhoseTopWeMayNotWrite)
{
    // The top is made read-only after the file exists, so no .Trash-$uid can be created there.
    const std::string path = volume().file("sub/clip.mp4", "clip");
    ::chmod(m_top.c_str(), 0555);
    EXPECT_EQ(m_trash.CanTrash(path), std::errc::permission_denied);
    EXPECT_EQ(m_trash.MoveToTrash(path).error, std::errc::permission_denied);
    EXPECT_EQ(FileContents(path), "clip");
}

TEST_P(VolumeTrash, AQueryMakesNoTrashFolder)
{
    const std::string path = volume().file("clip.mp4");
    EXPECT_FALSE(m_trash.CanTrash(path));
    // The top still holds only the file, so CanTrash made no trash folder.
    EXPECT_EQ(NamesIn(m_top), Paths{"clip.mp4"});
}

// --- a bind mount -----------------------------------------------------------------------------

// Regression: a file seen through a bind mount of the home's file system has the home trash's
// device, so the question said it went to the trash, and the move then failed with "Invalid
// cross-device link". It goes to the trash of its own mount instead.
TEST(BindMount, AFileGoesToTheTrashOfItsOwnMount)
{
    // Only root may bind-mount, so the test is skipped for other users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mount --bind needs root";
    ScopedDataHome data;
    TestDir dir;
    const std::string real = dir.folder("real"), seen = dir.folder("seen");
    dir.file("real/clip.mp4", "clip");
    if (::mount(real.c_str(), seen.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "mount --bind refused here: " << std::strerror(errno);
    // The mount is detached lazily when the test ends, also when an ASSERT returns early.
    struct Unmount
    {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{seen};

    const std::string path = seen + "clip.mp4";
    const Trash trash;
    // The path's device matches the home trash, yet CanTrash must agree and the move must succeed.
    EXPECT_FALSE(trash.CanTrash(path));
    const Trash::Outcome outcome = trash.MoveToTrash(path);
    ASSERT_FALSE(outcome.error) << outcome.error.message();
    // The file's own trash is .Trash-$uid at the resolved top of the bind mount.
    const std::string ownTrash = resolved(seen) + ".Trash-" + std::to_string(::getuid()) + "/";
    EXPECT_EQ(outcome.file.trashedPath, ownTrash + "files/clip.mp4");
    // real and seen show the same files, so the file is gone from real as well.
    EXPECT_FALSE(PathExists(real + "clip.mp4"));
    // Restore returns an empty error on success, and the file is back, visible through real.
    EXPECT_FALSE(Trash::Restore(outcome.file));
    EXPECT_EQ(FileContents(real + "clip.mp4"), "clip");
}

// --- restoring -------------------------------------------------------------------------------

TEST(Restore, PutsTheFileBackAndRemovesItsTrashinfo)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string path = dir.file("caf\xE9.mp4", "clip");
    const Trash::Outcome outcome = Trash().MoveToTrash(path);
    ASSERT_FALSE(outcome.error);
    // Restore moves the file back under its original non-UTF-8 name and removes its .trashinfo,
    // leaving both trash folders empty.
    EXPECT_FALSE(Trash::Restore(outcome.file));
    EXPECT_EQ(FileContents(path), "clip");
    EXPECT_EQ(NamesIn(data.trash() + "files"), Paths{});
    EXPECT_EQ(NamesIn(data.trash() + "info"), Paths{});
}

TEST(Restore, NeverReplacesANameTakenAgain)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string path = dir.file("clip.mp4", "old");
    const Trash::Outcome outcome = Trash().MoveToTrash(path);
    ASSERT_FALSE(outcome.error);
    dir.file("clip.mp4", "new");
    // A new file at the original path gives file_exists. The new file, the trashed one and the
    // .trashinfo all stay as they were.
    EXPECT_EQ(Trash::Restore(outcome.file), std::errc::file_exists);
    EXPECT_EQ(FileContents(path), "new");
    EXPECT_EQ(FileContents(outcome.file.trashedPath), "old");
    EXPECT_TRUE(PathExists(outcome.file.infoPath));
}

// Regression: after the trash was emptied and another file took the name, Undo moved that
// other file to the first one's place and removed its .trashinfo.
TEST(Restore, LeavesAnotherFileInTheSlotAlone)
{
    ScopedDataHome data;
    TestDir dir;
    // The two files alike in name, size and modification time.
    const timespec times[2] = {{1'000'000'000, 5}, {1'000'000'000, 5}};
    const std::string path = dir.file("clip.mp4", "mine");
    // The time is set after the file is written, because writing would change it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const Trash trash;
    const Trash::Outcome mine = trash.MoveToTrash(path);
    ASSERT_FALSE(mine.error);
    // Emptied by the desktop, then another program's file takes the name.
    ASSERT_EQ(::unlink(mine.file.trashedPath.c_str()), 0);
    ASSERT_EQ(::unlink(mine.file.infoPath.c_str()), 0);
    // "othr" is as long as "mine", so the sizes match as well.
    const std::string other = dir.file("elsewhere/clip.mp4", "othr");
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    const Trash::Outcome theirs = trash.MoveToTrash(other);
    ASSERT_FALSE(theirs.error);
    // The second file takes the freed slot, so both records name the same trashed path.
    ASSERT_EQ(theirs.file.trashedPath, mine.file.trashedPath);

    // Restore must tell the two entries apart by more than name, size and time, and refuses with
    // NotTheEntryTrashed.
    EXPECT_EQ(Trash::Restore(mine.file), NotTheEntryTrashed());
    // Nothing was moved to the first file's original place.
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(FileContents(theirs.file.trashedPath), "othr");
    EXPECT_TRUE(PathExists(theirs.file.infoPath));
    // Their own undo still works.
    EXPECT_FALSE(Trash::Restore(theirs.file));
    EXPECT_EQ(FileContents(other), "othr");
}

} // namespace
