/*
 * Tests UndoRecord for moves to the trash, moves, copies and renames. Each test runs the command
 * and builds the record from its result. It then changes the file system so that one entry cannot
 * be undone. ExpectResult then checks that Undo handles the rest, refuses that entry with a
 * reason, and reports which paths appeared and vanished. Names taken again are never replaced, and
 * a copy is removed only when it is unchanged since it was made.
 */
#include "TestDir.h"
#include "TrashFixture.h"
#include "platform/Deletion.h"
#include "platform/FileNames.h"
#include "platform/UndoRecord.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Paths = std::vector<std::string>;
using Refusals = std::vector<UndoRefusal>;

// The strerror text for EEXIST, given when an entry's old name is taken again.
const std::string kNameTaken = "File exists";
// The reason given when a copy no longer matches what was recorded, or could not be checked when
// recorded.
const std::string kChanged = "changed since it was copied";

// Compares all four lists of the result, each in order.
void ExpectResult(const UndoResult &result, const Paths &undone, const Refusals &refused,
                  const Paths &appeared, const Paths &vanished)
{
    EXPECT_EQ(result.undone, undone);
    EXPECT_EQ(result.refused, refused);
    EXPECT_EQ(result.appeared, appeared);
    EXPECT_EQ(result.vanished, vanished);
}

// --- delete to the trash ----------------------------------------------------------------------

TEST(UndoTrash, RestoresAllButTheFileWhoseNameIsTakenAgain)
{
    ScopedDataHome data;
    TestDir dir;
    const std::string a = dir.file("a.mp4", "a"), b = dir.file("b.mp4", "b"),
                      c = dir.file("caf\xE9.mp4", "c");
    const Trash trash;
    Deletion deletion(trash);
    // Deletion keeps the list of trashed entries that the record is then built from.
    for (const std::string &path : {a, b, c})
        ASSERT_FALSE(deletion.Delete(path, DeleteWay::ToTrash));
    const UndoRecord record = UndoRecord::ForTrash(deletion.trashed());
    EXPECT_EQ(record.kind(), UndoKind::DeleteToTrash);
    // A new b.mp4 takes b's old name after b went to the trash.
    dir.file("b.mp4", "a new b");

    // a and c come back, while b is refused at its trashed path. Nothing is listed as vanished for
    // a trash undo.
    ExpectResult(record.Undo(), {a, c}, {{data.trash() + "files/b.mp4", kNameTaken}}, {a, c}, {});
    EXPECT_EQ(FileContents(a), "a");
    EXPECT_EQ(FileContents(b), "a new b");
    EXPECT_EQ(FileContents(c), "c");
    // The refused b keeps both its file and its .trashinfo in the trash.
    EXPECT_EQ(NamesIn(data.trash() + "files"), Paths{"b.mp4"});
    EXPECT_EQ(NamesIn(data.trash() + "info"), Paths{"b.mp4.trashinfo"});
}

// --- move ------------------------------------------------------------------------------------

enum class MoveWay { SameFileSystem, SimulatedOther, RealOther };

class UndoMove : public ::testing::TestWithParam<MoveWay>
{
  protected:
    // Only RealOther needs a second file system and is skipped when there is none. SimulatedOther
    // forces cross-device handling through hooks instead.
    void SetUp() override
    {
        if (GetParam() == MoveWay::RealOther) {
            m_other = TestDirOnOtherFileSystem(m_dir);
            if (!m_other)
                GTEST_SKIP() << "no second file system; the simulated case covers it";
        }
    }
    // The destination lies on the other file system when one was made, otherwise in m_dir.
    std::string destFolder() { return m_other ? m_other->folder("to") : m_dir.folder("to"); }
    bool simulated() const { return GetParam() == MoveWay::SimulatedOther; }

    TestDir m_dir;
    std::unique_ptr<TestDir> m_other;
};

INSTANTIATE_TEST_SUITE_P(Ways, UndoMove,
                         ::testing::Values(MoveWay::SameFileSystem, MoveWay::SimulatedOther,
                                           MoveWay::RealOther));

TEST_P(UndoMove, MovesBackAllButTheEntryWhoseNameIsTakenAgain)
{
    // The name taken again: a file's by a file, a folder's by an empty folder (which a move
    // across file systems would otherwise merge into).
    for (const std::string taken : {"c.mp4", "album"}) {
        SCOPED_TRACE(taken);
        TestDir &here = m_dir;
        const std::string from = here.folder("from" + taken);
        const std::string a = here.file("from" + taken + "/a.mp4", "a");
        here.file("from" + taken + "/album/one.mp3", "one");
        const std::string album = from + "album", c = here.file("from" + taken + "/c.mp4", "c");
        // dest is made with mkdir directly, because destFolder returns only the shared to folder.
        const std::string dest = destFolder() + taken + "/";
        ::mkdir(dest.c_str(), 0755);
        FileOperation move(FileOpKind::Move, {a, album, c}, dest);
        FileOpTestHooks moveHooks;
        moveHooks.forceCrossDevice = simulated();
        move.setTestHooks(moveHooks);
        const FileOpResult moved = move.run();
        ASSERT_EQ(moved.done, (Paths{a, album, c}));
        // The record is built from the move's done list and the destination folder.
        UndoRecord record = UndoRecord::ForMove(moved, dest);
        EXPECT_EQ(record.kind(), UndoKind::Move);
        // The undo runs under the same cross-device setting as the move.
        record.setTestHooks({.forceCrossDevice = simulated()});
        // Then one entry's source name is taken again, by an empty folder or by a new file.
        if (taken == "album")
            here.folder("from" + taken + "/album");
        else
            here.file("from" + taken + "/c.mp4", "a new c");

        const UndoResult result = record.Undo();
        // other is the entry besides a that is not refused; it must be back at its source.
        const std::string other = taken == "album" ? c : album;
        const Paths back = taken == "album" ? Paths{a, c} : Paths{a, album};
        const std::string refused = dest + (taken == "album" ? "album" : "c.mp4");
        // The two undone entries appear at their sources and vanish from dest, while the refused
        // one stays in dest.
        ExpectResult(result, back, {{refused, kNameTaken}}, back,
                     {dest + "a.mp4", dest + (taken == "album" ? "c.mp4" : "album")});
        EXPECT_EQ(FileContents(a), "a");
        EXPECT_TRUE(PathExists(other));
        EXPECT_EQ(NamesIn(dest), Paths{taken});
        if (taken == "album") {
            // The empty folder that took album's name is not merged into: it stays empty, and the
            // moved album stays in dest.
            EXPECT_EQ(NamesIn(album), Paths{});
            EXPECT_EQ(FileContents(dest + "album/one.mp3"), "one");
        } else {
            EXPECT_EQ(FileContents(c), "a new c");
            EXPECT_EQ(FileContents(album + "/one.mp3"), "one");
            EXPECT_EQ(FileContents(dest + "c.mp4"), "c");
        }
    }
}

// --- copy ------------------------------------------------------------------------------------

struct CopyChange
{
    const char *label;
    const char *changed; // relative to the destination: the copy that changed
    void (*change)(const std::string &dest);
};

void SetModified(const std::string &path, timespec when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

timespec ModifiedOf(const std::string &path)
{
    struct stat st = {};
    ::lstat(path.c_str(), &st);
    return st.st_mtim;
}

void Append(const std::string &path)
{
    std::ofstream(path, std::ios::app) << 'x';
}

// Each case changes one thing in the destination after the copy; changed names the entry that Undo
// must then keep.
const CopyChange kCopyChanges[] = {
    {"grew", "c.mp4", [](const std::string &dest) { Append(dest + "c.mp4"); }},
    {"the same size, another time", "c.mp4",
     [](const std::string &dest) {
         // Only the time changes; the size stays the same.
         SetModified(dest + "c.mp4", {1000000000, 5});
     }},
    {"another file of the same size and time", "c.mp4",
     [](const std::string &dest) {
         // A different file with the copy's size and time replaces it, so size and time alone
         // cannot tell the two apart.
         const timespec when = ModifiedOf(dest + "c.mp4");
         std::ofstream(dest + "other") << 'C';
         SetModified(dest + "other", when);
         ::rename((dest + "other").c_str(), (dest + "c.mp4").c_str());
     }},
    {"a file added to a copied folder", "album",
     [](const std::string &dest) { std::ofstream(dest + "album/new.mp3") << "new"; }},
    {"a file in a copied folder changed", "album",
     [](const std::string &dest) { Append(dest + "album/sub/two.mp3"); }},
    {"a folder in a copied folder removed", "album",
     [](const std::string &dest) {
         ::unlink((dest + "album/sub/two.mp3").c_str());
         ::rmdir((dest + "album/sub").c_str());
     }},
    {"gone", "c.mp4", [](const std::string &dest) { ::unlink((dest + "c.mp4").c_str()); }},
    // Regression: the change time was not compared, and this copy was deleted for good.
    {"edited in place, its size and time put back (touch -r)", "c.mp4",
     [](const std::string &dest) {
         // One byte is overwritten, so the size stays the same, and the old modification time is
         // put back.
         const timespec when = ModifiedOf(dest + "c.mp4");
         const int fd = ::open((dest + "c.mp4").c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "C", 1), 1);
         ::close(fd);
         SetModified(dest + "c.mp4", when);
     }},
};

TEST(UndoCopy, RemovesOnlyTheCopiesUnchangedSince)
{
    for (const CopyChange &c : kCopyChanges) {
        SCOPED_TRACE(c.label);
        TestDir dir;
        const std::string a = dir.file("from/a.mp4", "a"), album = dir.folder("from/album");
        dir.file("from/album/one.mp3", "one");
        dir.file("from/album/sub/two.mp3", "two");
        const std::string cFile = dir.file("from/c.mp4", "c");
        const std::string dest = dir.folder("to");
        FileOperation copy(FileOpKind::Copy, {a, album, cFile}, dest);
        const FileOpResult copied = copy.run();
        ASSERT_EQ(copied.done.size(), 3u);
        const UndoRecord record = UndoRecord::ForCopy(copied, dest);
        EXPECT_EQ(record.kind(), UndoKind::Copy);
        c.change(dest);

        const std::string changed = dest + c.changed;
        // A removed copy is refused with the ENOENT text, and every other change with kChanged.
        const std::string reason =
            std::string(c.label) == "gone" ? "No such file or directory" : kChanged;
        Paths removed;
        // Every copy except the changed one is expected to be removed.
        for (const char *name : {"a.mp4", "album", "c.mp4"})
            if (dest + name != changed)
                removed.push_back(dest + name);
        // Removed copies count as both undone and vanished; nothing appears.
        ExpectResult(record.Undo(), removed, {{changed, reason}}, {}, removed);
        // dest keeps only the changed copy, or nothing when it was gone.
        EXPECT_EQ(NamesIn(dest), std::string(c.label) == "gone" ? Paths{} : Paths{c.changed});
        // The sources are never touched by undoing a copy.
        EXPECT_EQ(NamesIn(dir / "from"), (Paths{"a.mp4", "album", "c.mp4"}));
        EXPECT_EQ(FileContents(dir / "from/album/sub/two.mp3"), "two");
    }
}

// Regression: a copy that could not be listed when the copy ended was never proved unchanged,
// yet must not be removed.
TEST(UndoCopy, UnprivilegedACopyUnreadableWhenRecordedIsRefused)
{
    TestDir dir;
    const std::string album = dir.folder("from/album");
    dir.file("from/album/sub/two.mp3", "two");
    const std::string dest = dir.folder("to");
    FileOperation copy(FileOpKind::Copy, {album}, dest);
    ASSERT_EQ(copy.run().done.size(), 1u);
    ::chmod((dest + "album/sub").c_str(), 0);
    // The record is built while album/sub has mode 0 and cannot be listed. The mode is restored
    // before Undo, so only what the record holds decides the outcome.
    const UndoRecord record = UndoRecord::ForCopy({.done = {album}}, dest);
    ::chmod((dest + "album/sub").c_str(), 0755);

    // Although the copy is unchanged, it is refused and nothing is removed.
    ExpectResult(record.Undo(), {}, {{dest + "album", kChanged}}, {}, {});
    EXPECT_EQ(FileContents(dest + "album/sub/two.mp3"), "two");
}

// --- rename and prefix rename -------------------------------------------------------------

class UndoRename : public ::testing::TestWithParam<bool> // true: a prefix rename
{
};

INSTANTIATE_TEST_SUITE_P(PlainAndPrefix, UndoRename, ::testing::Bool());

TEST_P(UndoRename, RenamesBackAllButTheFileWhoseNameIsTakenAgain)
{
    TestDir dir;
    std::vector<MovedPath> renames;
    for (const char *name : {"a.mp4", "b.mp4", "caf\xE9.mp4"}) {
        const std::string from = dir.file(name, name);
        // Each file is renamed to old_<name>, and each rename's from and to paths are kept.
        renames.push_back({from, dir / (std::string("old_") + name)});
        // RenameNoReplace returns an empty error on success.
        ASSERT_FALSE(FileNames::RenameNoReplace(from, renames.back().to));
    }
    // The bool selects a plain or a prefix rename, and only the record's kind differs.
    const UndoRecord record = UndoRecord::ForRename(renames, GetParam());
    EXPECT_EQ(record.kind(), GetParam() ? UndoKind::PrefixRename : UndoKind::Rename);
    // A new b.mp4 takes the name that old_b.mp4 would go back to.
    dir.file("b.mp4", "a new b");

    const Paths back{renames[0].from, renames[2].from};
    // old_b.mp4 is refused at its renamed path; the other two are renamed back and their old_
    // names vanish.
    ExpectResult(record.Undo(), back, {{renames[1].to, kNameTaken}}, back,
                 {renames[0].to, renames[2].to});
    // The folder holds the restored names, the new b.mp4 and the refused old_b.mp4.
    EXPECT_EQ(NamesIn(dir.path()), (Paths{"a.mp4", "b.mp4", "caf\xE9.mp4", "old_b.mp4"}));
    EXPECT_EQ(FileContents(dir / "b.mp4"), "a new b");
    EXPECT_EQ(FileContents(dir / "old_b.mp4"), "b.mp4");
}

TEST(UndoRecord, ACommandThatDidNothingLeavesNothingToUndo)
{
    // Each factory gives an empty record when its input lists nothing done, and a single rename is
    // enough for a non-empty one.
    EXPECT_TRUE(UndoRecord::ForTrash({}).empty());
    EXPECT_TRUE(UndoRecord::ForMove(FileOpResult{}, "/x/").empty());
    EXPECT_TRUE(UndoRecord::ForCopy(FileOpResult{}, "/x/").empty());
    EXPECT_TRUE(UndoRecord::ForRename({}, false).empty());
    EXPECT_FALSE(UndoRecord::ForRename({{"/a", "/b"}}, false).empty());
}

} // namespace
