/*
 * Checks FileOperation, which copies or moves a list of source files and folders into one
 * destination folder and records each source under done, skipped, failed, cancelled or refused, or
 * records one refusal for the whole run. When a target already exists the operation calls a
 * conflict resolver, and on an error it calls an error resolver; Answers answers both from queues
 * and records every question. Test hooks set the copy chunk size, can force the path used across
 * file systems, and can run a callback after each chunk that returns an errno, cancels, or changes
 * the source. Most tests call run() on the test thread; start() runs the operation on its own
 * thread and emits finished.
 */
#include "TestDir.h"
#include "platform/FileOperation.h"

#include <QSignalSpy>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Paths = std::vector<std::string>;

// Bytes that differ from place to place, so a misplaced chunk shows.
std::string pattern(std::int64_t size)
{
    // Each byte i of the block is i*7 cut to a char, so neighbouring bytes differ and a chunk
    // written at the wrong offset no longer matches.
    std::string block(4093, '\0'); // a prime length, so blocks fall across chunk borders
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    std::string text;
    // The last pass can overshoot the size by up to one block plus its index digits, which is the
    // room reserved here.
    text.reserve(size_t(size) + block.size());
    // Appends the block followed by its decimal index until the size is reached. For size 10000
    // that gives 4094, 8188 and 12282 bytes after three passes, then resize cuts the text back to
    // 10000.
    for (int n = 0; std::int64_t(text.size()) < size; ++n)
        text.append(block).append(std::to_string(n));
    text.resize(size_t(size));
    return text;
}

// Small chunks keep the files of mid-copy tests small.
constexpr std::int64_t kChunk = 64 * 1024;

// With 64 KiB chunks, a file of kChunk*5/2 = 163840 bytes is copied as 65536 + 65536 + 32768, so
// the hooks run mid-file without large test files.
FileOpTestHooks smallChunks()
{
    FileOpTestHooks hooks;
    hooks.chunkBytes = kChunk;
    return hooks;
}

// Runs an operation on this thread, answering its questions from queues and noting them.
struct Answers
{
    // One answer per expected conflict question, taken from the front.
    std::deque<ConflictChoice> conflicts;
    std::deque<ErrorChoice> errors;
    Paths conflictsAsked;
    // Recording the reason with the path lets tests compare the exact text the user would see.
    Paths errorsAsked; // path + " | " + reason

    FileOpResult run(FileOperation &operation)
    {
        // An unqueued conflict question fails the test and answers Cancel, so a test that expects
        // no conflicts cannot go on by accident.
        operation.setConflictResolver([this](const std::string &target) {
            conflictsAsked.push_back(target);
            if (conflicts.empty()) {
                ADD_FAILURE() << "unexpected conflict question for " << target;
                return ConflictChoice::Cancel;
            }
            const ConflictChoice answer = conflicts.front();
            conflicts.pop_front();
            return answer;
        });
        operation.setErrorResolver([this](const std::string &path, const std::string &reason) {
            errorsAsked.push_back(path + " | " + reason);
            // An unqueued error is answered Skip without failing the test, because several tests
            // expect exactly one error and check errorsAsked afterwards.
            if (errors.empty())
                return ErrorChoice::Skip;
            const ErrorChoice answer = errors.front();
            errors.pop_front();
            return answer;
        });
        return operation.run();
    }
};

// Runs with small chunks unless other hooks are given, and fails the test if any question at all
// is asked.
FileOpResult runWithoutQuestions(FileOpKind kind, Paths sources, const std::string &dest,
                                 FileOpTestHooks hooks = smallChunks())
{
    FileOperation operation(kind, std::move(sources), dest);
    operation.setTestHooks(std::move(hooks));
    Answers answers;
    const FileOpResult result = answers.run(operation);
    EXPECT_EQ(answers.conflictsAsked, Paths{});
    EXPECT_EQ(answers.errorsAsked, Paths{});
    return result;
}

// --- moving and copying files ---------------------------------------------------------------

TEST(FileOperation, MovingTwoOfFiveFilesLeavesExactlyThree)
{
    TestDir dir;
    for (const char *name : {"1.wmv", "2.wmv", "3.wmv", "4.wmv", "5.wmv"})
        dir.file(std::string("from/") + name, name);
    // dir.folder returns the path with a trailing slash, which is why dest + name forms a path
    // throughout.
    const std::string dest = dir.folder("to");
    const FileOpResult result =
        runWithoutQuestions(FileOpKind::Move, {dir / "from/2.wmv", dir / "from/4.wmv"}, dest);
    // done lists the source paths in the order they were given.
    EXPECT_EQ(result.done, (Paths{dir / "from/2.wmv", dir / "from/4.wmv"}));
    EXPECT_EQ(NamesIn(dir / "from"), (Paths{"1.wmv", "3.wmv", "5.wmv"}));
    EXPECT_EQ(NamesIn(dest), (Paths{"2.wmv", "4.wmv"}));
    EXPECT_EQ(FileContents(dest + "4.wmv"), "4.wmv");
}

// The source check is asked of each source when its turn comes, after the sources before it
// were moved (so a kept file changed meanwhile is seen); a source it refuses stays, with the
// reason, and the rest go on.
TEST(FileOperation, TheSourceCheckIsAskedOfEachSourceWhenItsTurnComes)
{
    TestDir dir;
    for (const char *name : {"1.wmv", "2.wmv", "3.wmv"})
        dir.file(std::string("from/") + name, name);
    const std::string dest = dir.folder("to");
    FileOperation operation(FileOpKind::Move,
                            {dir / "from/1.wmv", dir / "from/2.wmv", dir / "from/3.wmv"}, dest);
    Paths movedBeforeAsked;
    operation.setSourceCheck([&](const std::string &source) {
        // Records how many files are already in the destination at each check. With 2 refused, the
        // counts are 0, 1, 1.
        movedBeforeAsked.push_back(std::to_string(NamesIn(dest).size()));
        // A non-empty string is the refusal reason for that source; an empty string lets it go
        // ahead.
        return source == dir / "from/2.wmv" ? std::string("changed since the check") : "";
    });
    const FileOpResult result = operation.run();
    EXPECT_EQ(movedBeforeAsked, (Paths{"0", "1", "1"}));
    EXPECT_EQ(result.done, (Paths{dir / "from/1.wmv", dir / "from/3.wmv"}));
    EXPECT_EQ(result.refused, (std::vector<std::pair<std::string, std::string>>{
                                  {dir / "from/2.wmv", "changed since the check"}}));
    EXPECT_EQ(NamesIn(dir / "from"), (Paths{"2.wmv"}));
}

TEST(FileOperation, AnEmptyDestinationDoesNothing)
{
    TestDir dir;
    const std::string file = dir.file("a.wmv", "a");
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move}) {
        // An empty destination is neither refused nor acted on: every result list stays empty and
        // the source keeps its contents.
        const FileOpResult result = runWithoutQuestions(kind, {file}, "");
        EXPECT_TRUE(result.refusal.empty());
        EXPECT_TRUE(result.done.empty() && result.failed.empty() && result.cancelled.empty());
        EXPECT_EQ(FileContents(file), "a");
    }
}

TEST(FileOperation, OddNamesAreMovedAndCopiedByTheirExactBytes)
{
    TestDir dir;
    // The names hold blanks, both quote kinds, a newline, bytes that are not valid UTF-8, and
    // multibyte UTF-8 with a comma. Each file holds its own name, so two swapped files would show.
    const Paths names = {"with blanks .wmv", "say \"hi\" 'there'.avi", "two\nlines.mp4",
                         "not\xff\xfeutf8.mp3", "動画,カンマ.mp4"};
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move}) {
        SCOPED_TRACE(kind == FileOpKind::Copy ? "copy" : "move");
        TestDir local;
        Paths sources;
        for (const std::string &name : names)
            sources.push_back(local.file("from/" + name, name));
        const std::string dest = local.folder("to");
        const FileOpResult result = runWithoutQuestions(kind, sources, dest);
        EXPECT_EQ(result.done, sources);
        for (const std::string &name : names)
            EXPECT_EQ(FileContents(dest + name), name);
        // A copy keeps all five sources and a move leaves none.
        EXPECT_EQ(NamesIn(local / "from").size(), kind == FileOpKind::Copy ? names.size() : 0u);
    }
}

TEST(FileOperation, ProgressEndsWithAllFilesAndBytesCounted)
{
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move}) {
        TestDir local;
        local.file("from/a", std::string(1000, 'a'));
        local.file("from/sub/b", std::string(234, 'b'));
        local.file("c", "cc");
        // The folder counts its nested file too: 3 files and 1000 + 234 + 2 = 1236 bytes.
        FileOperation operation(kind, {local / "from", local / "c"}, local.folder("to"));
        FileOpProgress last;
        // run() works on this thread, so the lambda sees each progress report and keeps the last
        // one.
        QObject::connect(&operation, &FileOperation::progress,
                         [&last](const FileOpProgress &progress) { last = progress; });
        operation.run();
        EXPECT_EQ(last.filesTotal, 3);
        EXPECT_EQ(last.filesDone, 3);
        EXPECT_EQ(last.bytesTotal, 1236);
        EXPECT_EQ(last.bytesDone, 1236);
    }
}

// --- conflicts ------------------------------------------------------------------------------

struct ConflictCase
{
    const char *label;
    FileOpKind kind;
    ConflictChoice answer;
    // The contents expected in the destination's a.wmv after the answer.
    std::string expectedA; // what the destination's a.wmv holds afterwards
    bool bTransferred;     // whether b.wmv, after the conflict, was copied or moved
};

class Conflict : public ::testing::TestWithParam<ConflictCase>
{
};

TEST_P(Conflict, TheAnswerDecidesTheExistingFile)
{
    // The destination holds an old a.wmv but no b.wmv, so exactly one conflict is asked, for
    // a.wmv, before b is handled.
    const ConflictCase &c = GetParam();
    TestDir dir;
    const std::string a = dir.file("from/a.wmv", "new a");
    const std::string b = dir.file("from/b.wmv", "new b");
    const std::string dest = dir.folder("to");
    dir.file("to/a.wmv", "old a");
    FileOperation operation(c.kind, {a, b}, dest);
    Answers answers;
    answers.conflicts = {c.answer};
    const FileOpResult result = answers.run(operation);

    EXPECT_EQ(answers.conflictsAsked, Paths{dest + "a.wmv"});
    EXPECT_EQ(FileContents(dest + "a.wmv"), c.expectedA);
    EXPECT_EQ(PathExists(dest + "b.wmv"), c.bTransferred);
    // Only a move answered Replace takes a.wmv from the source folder; skipping, cancelling and
    // copying all keep it.
    const bool aGone = c.kind == FileOpKind::Move && c.answer == ConflictChoice::Replace;
    EXPECT_EQ(PathExists(a), !aGone);
    // b leaves the source only when it was moved rather than copied, and only if the cancel did
    // not stop the run first.
    EXPECT_EQ(PathExists(b), !(c.kind == FileOpKind::Move && c.bTransferred));
    // Nothing but the two names: no temporary file left behind.
    EXPECT_EQ(NamesIn(dest), c.bTransferred ? (Paths{"a.wmv", "b.wmv"}) : (Paths{"a.wmv"}));
    switch (c.answer) {
    case ConflictChoice::Skip:
        EXPECT_EQ(result.skipped, Paths{a});
        EXPECT_EQ(result.done, Paths{b});
        break;
    case ConflictChoice::Replace:
        EXPECT_EQ(result.done, (Paths{a, b}));
        break;
    default:
        // Cancel puts both a, which was being asked about, and b, which was never reached, under
        // cancelled.
        EXPECT_EQ(result.cancelled, (Paths{a, b}));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileOperation, Conflict,
    ::testing::Values(
        ConflictCase{"copySkip", FileOpKind::Copy, ConflictChoice::Skip, "old a", true},
        ConflictCase{"copyReplace", FileOpKind::Copy, ConflictChoice::Replace, "new a", true},
        ConflictCase{"copyCancel", FileOpKind::Copy, ConflictChoice::Cancel, "old a", false},
        ConflictCase{"moveSkip", FileOpKind::Move, ConflictChoice::Skip, "old a", true},
        ConflictCase{"moveReplace", FileOpKind::Move, ConflictChoice::Replace, "new a", true},
        ConflictCase{"moveCancel", FileOpKind::Move, ConflictChoice::Cancel, "old a", false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(FileOperation, ReplaceAllAndSkipAllAnswerEveryLaterConflict)
{
    // A single ReplaceAll or SkipAll answer must cover all three conflicts, so exactly one
    // question is asked.
    for (ConflictChoice answer : {ConflictChoice::ReplaceAll, ConflictChoice::SkipAll}) {
        const bool replace = answer == ConflictChoice::ReplaceAll;
        SCOPED_TRACE(replace ? "Replace All" : "Skip All");
        TestDir dir;
        Paths sources;
        for (const char *name : {"a", "b", "c"}) {
            sources.push_back(dir.file(std::string("from/") + name, std::string("new ") + name));
            dir.file(std::string("to/") + name, std::string("old ") + name);
        }
        FileOperation operation(FileOpKind::Copy, sources, dir / "to/");
        Answers answers;
        answers.conflicts = {answer};
        const FileOpResult result = answers.run(operation);
        EXPECT_EQ(answers.conflictsAsked.size(), 1u);
        for (const char *name : {"a", "b", "c"})
            EXPECT_EQ(FileContents(dir / "to/" + name),
                      (replace ? "new " : "old ") + std::string(name));
        EXPECT_EQ(replace ? result.done : result.skipped, sources);
    }
}

TEST(FileOperation, AFailedReplacementKeepsTheOldFile)
{
    TestDir dir;
    // Two chunks of data, and the forced cross-device path copies instead of renaming, so
    // afterChunk can fail partway through the copy.
    const std::string source = dir.file("from/big.mp4", pattern(kChunk * 2));
    dir.file("to/big.mp4", "the old file");
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move}) {
        FileOperation operation(kind, {source}, dir / "to/");
        FileOpTestHooks hooks = smallChunks();
        hooks.forceCrossDevice = true;
        // Every chunk reports ENOSPC, so the replacement copy never completes.
        hooks.afterChunk = [](std::int64_t) { return ENOSPC; };
        operation.setTestHooks(hooks);
        Answers answers;
        answers.conflicts = {ConflictChoice::Replace};
        const FileOpResult result = answers.run(operation);
        EXPECT_EQ(result.failed, Paths{source});
        // The old file survives the failed replacement, and no partial or temporary file sits next
        // to it.
        EXPECT_EQ(FileContents(dir / "to/big.mp4"), "the old file");
        EXPECT_EQ(NamesIn(dir / "to"), Paths{"big.mp4"});
        EXPECT_TRUE(PathExists(source));
    }
}

// --- across file systems --------------------------------------------------------------------

class CrossDevice : public ::testing::TestWithParam<bool> // true: a real second file system
{
  protected:
    // With true, the test tries to place the destination on another file system and skips if none
    // is available. With false, both ends stay on one file system and the hooks force the
    // cross-device path instead.
    void SetUp() override
    {
        if (GetParam()) {
            m_other = TestDirOnOtherFileSystem(m_dir);
            if (!m_other)
                GTEST_SKIP() << "no second file system; the simulated case covers it";
        }
    }
    std::string destFolder() { return m_other ? m_other->folder("to") : m_dir.folder("to"); }
    FileOpTestHooks hooks() const
    {
        FileOpTestHooks hooks = smallChunks();
        // The simulation is forced only when there is no real second file system, so the same
        // copy-and-remove path runs in both instances.
        hooks.forceCrossDevice = !m_other;
        return hooks;
    }

    TestDir m_dir;
    std::unique_ptr<TestDir> m_other;
};

TEST_P(CrossDevice, AMoveCopiesThenRemovesTheSourceKeepingTimeAndMode)
{
    const std::string data = pattern(kChunk * 5 / 2);
    const std::string source = m_dir.file("from/clip.mp4", data);
    ::chmod(source.c_str(), 0640);
    // The mode and time are set before the move, so the test can check that the copy made across
    // file systems carries them over.
    m_dir.setTime("from/clip.mp4", 2009, 6, 7, 8, 9, 10);
    struct stat before;
    ::stat(source.c_str(), &before);
    const std::string dest = destFolder();

    const FileOpResult result = runWithoutQuestions(FileOpKind::Move, {source}, dest, hooks());
    EXPECT_EQ(result.done, Paths{source});
    EXPECT_FALSE(PathExists(source));
    EXPECT_TRUE(FileContents(dest + "clip.mp4") == data);
    struct stat after;
    ASSERT_EQ(::stat((dest + "clip.mp4").c_str(), &after), 0);
    // 07777 masks out the file-type bits and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The modification time is compared in whole seconds only.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(NamesIn(dest), Paths{"clip.mp4"});
}

TEST_P(CrossDevice, AFaultMidCopyKeepsTheSourceAndLeavesNoPartialTarget)
{
    const std::string data = pattern(kChunk * 5 / 2);
    const std::string source = m_dir.file("from/clip.mp4", data);
    const std::string other = m_dir.file("from/next.mp4", "next");
    const std::string dest = destFolder();
    FileOperation operation(FileOpKind::Move, {source, other}, dest);
    FileOpTestHooks faulty = hooks();
    // std::exchange returns the old value, so the first call returns ENOSPC and every later call
    // returns 0; only clip.mp4's first chunk fails.
    bool faulted = false; // the first chunk of the first file, then no more
    faulty.afterChunk = [&faulted](std::int64_t) {
        return std::exchange(faulted, true) ? 0 : ENOSPC;
    };
    operation.setTestHooks(faulty);
    Answers answers;
    answers.errors = {ErrorChoice::Skip};
    const FileOpResult result = answers.run(operation);

    // The reason is the system's text for ENOSPC. The queued Skip moves on to next.mp4.
    EXPECT_EQ(answers.errorsAsked, Paths{source + " | No space left on device"});
    EXPECT_EQ(result.failed, Paths{source});
    EXPECT_EQ(result.done, Paths{other});
    EXPECT_TRUE(FileContents(source) == data);
    EXPECT_EQ(NamesIn(dest), Paths{"next.mp4"});
}

TEST_P(CrossDevice, ACancelMidCopyKeepsTheSourceAndLeavesNoPartialTarget)
{
    const std::string data = pattern(kChunk * 5 / 2);
    const std::string source = m_dir.file("from/clip.mp4", data);
    const std::string other = m_dir.file("from/next.mp4", "next");
    const std::string dest = destFolder();
    FileOperation operation(FileOpKind::Move, {source, other}, dest);
    FileOpTestHooks cancelling = hooks();
    // Cancelling from inside the chunk callback stops the copy of the first file after its first
    // 64 KiB chunk.
    cancelling.afterChunk = [&operation](std::int64_t) {
        operation.cancel();
        return 0;
    };
    operation.setTestHooks(cancelling);
    const FileOpResult result = Answers().run(operation);

    // The file cut off mid-copy and the file never started are both listed as cancelled; neither
    // is moved and no partial target remains.
    EXPECT_EQ(result.cancelled, (Paths{source, other}));
    EXPECT_TRUE(FileContents(source) == data);
    EXPECT_TRUE(PathExists(other));
    EXPECT_EQ(NamesIn(dest), Paths{});
}

TEST_P(CrossDevice, ASourceThatShrinksMidCopyIsReportedAndKept)
{
    const std::string source = m_dir.file("from/growing.log", pattern(kChunk * 3));
    const std::string dest = destFolder();
    FileOperation operation(FileOpKind::Move, {source}, dest);
    FileOpTestHooks shrinking = hooks();
    // Cuts the source to 1.5 chunks after each chunk, so once the first 64 KiB is copied the file
    // no longer has the size it had when it was opened.
    shrinking.afterChunk = [&source](std::int64_t) {
        ::truncate(source.c_str(), kChunk * 3 / 2);
        return 0;
    };
    operation.setTestHooks(shrinking);
    Answers answers;
    const FileOpResult result = answers.run(operation);
    // No error answer is queued, so the Answers default of Skip applies, and the source stays
    // where it was.
    EXPECT_EQ(answers.errorsAsked,
              Paths{source + " | The file changed while it was being copied."});
    EXPECT_EQ(result.failed, Paths{source});
    EXPECT_TRUE(PathExists(source));
    EXPECT_EQ(NamesIn(dest), Paths{});
}

// Regression: a move across file systems copied the size seen at open and then removed the
// source, so bytes written to the source during the copy were lost and success was reported.
TEST_P(CrossDevice, ASourceWrittenToDuringTheCopyStaysAndItsCopyGoes)
{
    struct Case
    {
        const char *what;
        std::function<void(const std::string &source)> write;
        size_t grownBy;
    };
    const Case cases[] = {
        {"appended",
         [](const std::string &source) {
             // Appends 25 bytes: 24 characters plus the newline, which is the grownBy value.
             std::ofstream(source, std::ios::app) << "a line written meanwhile\n";
         },
         25},
        {"rewritten in place, same size",
         [](const std::string &source) {
             // Overwrites 7 bytes at offset 10 without changing the length, so the test requires a
             // change to be caught even when the size still matches.
             std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(10);
             file << "CHANGED";
         },
         0},
    };
    for (const Case &c : cases) {
        for (const bool inFolder : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inFolder ? ", in a moved folder" : ""));
            const std::string data = pattern(kChunk * 3);
            const std::string from = inFolder ? "album/" : "";
            const std::string source = m_dir.file("from/" + from + "clip.mp4", data);
            const std::string calm = m_dir.file("from/" + from + "calm.mp4", "calm");
            const std::string dest = destFolder();
            // In the folder variant the source is the album folder, so a failure of one file
            // inside it fails the whole folder.
            const Paths sources = inFolder ? Paths{m_dir / "from/album"} : Paths{source, calm};
            FileOperation operation(FileOpKind::Move, sources, dest);
            FileOpTestHooks writing = hooks();
            writing.afterChunk = [&](std::int64_t copied) {
                // The callback fires only when exactly one chunk has been copied, which only
                // clip.mp4 reaches. calm.mp4 is 4 bytes, so the callback sees 4 and does nothing.
                if (copied == kChunk) // a writer of the source, while the copy is being made
                    c.write(source);
                return 0;
            };
            operation.setTestHooks(writing);
            Answers answers;
            const FileOpResult result = answers.run(operation);

            EXPECT_EQ(answers.errorsAsked,
                      Paths{source + " | The file changed while it was being moved."});
            // The folder is kept because clip.mp4 is still in it, but calm.mp4 is still moved out
            // of it.
            EXPECT_EQ(result.failed, inFolder ? sources : Paths{source});
            EXPECT_EQ(result.done, inFolder ? Paths{} : Paths{calm});
            EXPECT_NE(FileContents(source), data); // the source with the change, kept
            EXPECT_EQ(FileContents(source).size(), data.size() + c.grownBy);
            EXPECT_FALSE(PathExists(calm));
            EXPECT_EQ(FileContents(dest + from + "calm.mp4"), "calm");
            EXPECT_FALSE(PathExists(dest + from + "clip.mp4"));
            EXPECT_EQ(NamesIn(dest + from), Paths{"calm.mp4"}); // no temporary copy left
            // The from and to folders are removed so that the next variant starts empty in the
            // same TestDir.
            std::filesystem::remove_all(m_dir / "from");
            std::filesystem::remove_all(dest);
        }
    }
}

TEST_P(CrossDevice, AFolderMovesWithItsContents)
{
    m_dir.file("from/album/one.mp3", "1");
    m_dir.file("from/album/deeper/two \"2\".mp3", "2");
    m_dir.folder("from/album/empty");
    // A relative symbolic link inside the moved folder; reading through it at the destination must
    // give "1".
    ASSERT_EQ(::symlink("one.mp3", (m_dir / "from/album/link").c_str()), 0);
    const std::string dest = destFolder();
    const FileOpResult result =
        runWithoutQuestions(FileOpKind::Move, {m_dir / "from/album/"}, dest, hooks());
    // The source is given with a trailing slash, and done records it exactly as given.
    EXPECT_EQ(result.done, Paths{m_dir / "from/album/"});
    EXPECT_EQ(NamesIn(m_dir / "from"), Paths{});
    EXPECT_EQ(NamesIn(dest + "album"), (Paths{"deeper", "empty", "link", "one.mp3"}));
    EXPECT_EQ(FileContents(dest + "album/deeper/two \"2\".mp3"), "2");
    EXPECT_EQ(FileContents(dest + "album/link"), "1");
}

INSTANTIATE_TEST_SUITE_P(FileOperation, CrossDevice, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "tmpfs" : "simulated"; });

// --- what a copy keeps ----------------------------------------------------------------------

TEST(FileOperation, ACopyKeepsModificationTimesAndPermissions)
{
    TestDir dir;
    const std::string script = dir.file("from/tree/run.sh", "#!/bin/sh\n");
    dir.file("from/tree/private.txt", "secret");
    ::chmod(script.c_str(), 0751);
    ::chmod((dir / "from/tree/private.txt").c_str(), 0600);
    // The file times are set before the folder's own time, and the folder's time and mode come
    // last, so writing the files does not change the folder values being checked.
    dir.setTime("from/tree/run.sh", 2001, 2, 3, 4, 5, 6);
    dir.setTime("from/tree/private.txt", 2030, 12, 31, 23, 59, 58);
    ::chmod((dir / "from/tree").c_str(), 0550);
    dir.setTime("from/tree", 1999, 1, 1, 0, 0, 0);
    const std::string dest = dir.folder("to");

    const FileOpResult result = runWithoutQuestions(FileOpKind::Copy, {dir / "from/tree"}, dest);
    EXPECT_EQ(result.done, Paths{dir / "from/tree"});
    for (const char *name : {"tree", "tree/run.sh", "tree/private.txt"}) {
        SCOPED_TRACE(name);
        struct stat original, copy;
        ASSERT_EQ(::stat((dir / "from/" + name).c_str(), &original), 0);
        ASSERT_EQ(::stat((dest + name).c_str(), &copy), 0);
        // The whole st_mode is compared, so the folder's 0550 and the files' 0751 and 0600 must
        // all carry over to the copy.
        EXPECT_EQ(copy.st_mode, original.st_mode);
        EXPECT_EQ(copy.st_mtim.tv_sec, original.st_mtim.tv_sec);
    }
    EXPECT_EQ(FileContents(dest + "tree/private.txt"), "secret");
}

TEST(FileOperation, AFolderIsCopiedWithItsContentsAndMergedIntoAnExistingOne)
{
    TestDir dir;
    dir.file("from/album/one.mp3", "1");
    dir.file("from/album/sub/two.mp3", "2");
    dir.file("to/album/mine.mp3", "kept");
    const FileOpResult result =
        runWithoutQuestions(FileOpKind::Copy, {dir / "from/album"}, dir / "to/");
    EXPECT_EQ(result.done, Paths{dir / "from/album"});
    // The folder is merged into the existing album: no conflict is asked because no names clash,
    // and mine.mp3 is kept.
    EXPECT_EQ(NamesIn(dir / "to/album"), (Paths{"mine.mp3", "one.mp3", "sub"}));
    EXPECT_EQ(FileContents(dir / "to/album/sub/two.mp3"), "2");
    EXPECT_EQ(FileContents(dir / "to/album/mine.mp3"), "kept");
    EXPECT_EQ(FileContents(dir / "from/album/one.mp3"), "1");
}

TEST(FileOperation, AMovedFolderMergesAndKeepsWhatWasSkipped)
{
    TestDir dir;
    dir.file("from/album/one.mp3", "new 1");
    dir.file("from/album/two.mp3", "new 2");
    dir.file("to/album/one.mp3", "old 1");
    FileOperation operation(FileOpKind::Move, {dir / "from/album"}, dir / "to/");
    Answers answers;
    answers.conflicts = {ConflictChoice::Skip};
    const FileOpResult result = answers.run(operation);
    // With one file inside it skipped, the folder is reported as skipped as a whole. Only the
    // skipped file stays in the source folder, while two.mp3 is moved.
    EXPECT_EQ(result.skipped, Paths{dir / "from/album"});
    EXPECT_EQ(NamesIn(dir / "from/album"), Paths{"one.mp3"});
    EXPECT_EQ(FileContents(dir / "to/album/one.mp3"), "old 1");
    EXPECT_EQ(FileContents(dir / "to/album/two.mp3"), "new 2");
}

// --- refusals and errors --------------------------------------------------------------------

TEST(FileOperation, AFolderIntoItselfIsRefusedBeforeAnythingIsDone)
{
    TestDir dir;
    dir.file("album/a.mp3", "a");
    dir.folder("album/sub");
    const std::string loose = dir.file("loose.mp3", "l");
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move})
        for (const std::string &dest : {dir / "album/", dir / "album/sub/", dir / "album"}) {
            SCOPED_TRACE(dest);
            FileOperation operation(kind, {loose, dir / "album"}, dest);
            const FileOpResult result = Answers().run(operation);
            // The refusal text names the offending folder on its own line after the message.
            EXPECT_EQ(result.refusal,
                      "A folder cannot be copied or moved into itself:\n" + dir / "album");
            EXPECT_TRUE(result.done.empty());
            EXPECT_EQ(NamesIn(dir / "album"), (Paths{"a.mp3", "sub"}));
            EXPECT_EQ(NamesIn(dir / "album/sub"), Paths{});
            EXPECT_TRUE(PathExists(loose));
        }
}

TEST(FileOperation, AFolderIntoAFolderWithALongerNameIsNotRefused)
{
    TestDir dir;
    dir.file("album/a.mp3", "a");
    const std::string dest = dir.folder("album2");
    // album2 starts with the letters of album but is not inside it, so it must not be taken for a
    // folder moved into itself.
    const FileOpResult result = runWithoutQuestions(FileOpKind::Move, {dir / "album"}, dest);
    EXPECT_TRUE(result.refusal.empty());
    EXPECT_EQ(FileContents(dest + "album/a.mp3"), "a");
}

TEST(FileOperation, ADestinationThatIsNoFolderIsRefused)
{
    TestDir dir;
    const std::string file = dir.file("a.mp3", "a");
    const std::string notAFolder = dir.file("plain", "p");
    // A plain file and a folder that does not exist are both refused as destinations.
    for (const std::string &dest : {notAFolder, dir / "missing/"}) {
        FileOperation operation(FileOpKind::Move, {file}, dest);
        EXPECT_FALSE(Answers().run(operation).refusal.empty());
        EXPECT_EQ(FileContents(file), "a");
    }
}

TEST(FileOperation, IntoItsOwnFolderIsReportedAndTheFileKept)
{
    TestDir dir;
    const std::string file = dir.file("a.mp3", "keep me");
    dir.folder("album");
    const std::string folder = dir / "album";
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move})
        for (const std::string &source : {file, folder}) {
            // The destination is the folder the source already lies in, so each source would land
            // on itself. This is reported as an error per source, not as a refusal of the run.
            FileOperation operation(kind, {source}, dir.path());
            Answers answers;
            const FileOpResult result = answers.run(operation);
            EXPECT_EQ(answers.errorsAsked,
                      Paths{source + " | The source and the destination are the same."});
            EXPECT_EQ(result.failed, Paths{source});
            EXPECT_EQ(FileContents(file), "keep me");
            EXPECT_EQ(NamesIn(dir.path()), (Paths{"a.mp3", "album"}));
        }
}

// Guards against a file or folder lost, or a partial copy left, when the destination
// refuses the user.
TEST(FileOperation, UnprivilegedIntoAReadOnlyFolderIsReportedAndNothingIsLost)
{
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move})
        for (bool crossDevice : {false, true}) {
            TestDir dir;
            const std::string file = dir.file("from/a.mp3", "a");
            dir.file("from/album/b.mp3", "b");
            const std::string folder = dir / "from/album";
            const std::string dest = dir.folder("to");
            dir.file("to/old.mp3", "old");
            ::chmod(dest.c_str(), 0555);
            FileOperation operation(kind, {file, folder}, dest);
            FileOpTestHooks hooks = smallChunks();
            hooks.forceCrossDevice = crossDevice;
            operation.setTestHooks(hooks);
            Answers answers;
            const FileOpResult result = answers.run(operation);
            const std::string context = (kind == FileOpKind::Copy ? "copy" : "move") +
                                        std::string(crossDevice ? " across devices" : "");
            EXPECT_EQ(result.failed, (Paths{file, folder})) << context;
            // One Permission denied error per source, on both the rename path and the forced
            // cross-device path.
            ASSERT_EQ(answers.errorsAsked.size(), 2u) << context;
            for (const std::string &asked : answers.errorsAsked)
                EXPECT_TRUE(asked.ends_with(" | Permission denied")) << asked;
            EXPECT_EQ(FileContents(file), "a") << context;
            EXPECT_EQ(FileContents(folder + "/b.mp3"), "b") << context;
            // Only the file that was there before remains, with no partial copy of a.mp3 or of the
            // album.
            EXPECT_EQ(NamesIn(dest), Paths{"old.mp3"}) << context;
        }
}

TEST(FileOperation, AVanishedSourceIsReportedWithTheSystemsReason)
{
    for (FileOpKind kind : {FileOpKind::Copy, FileOpKind::Move}) {
        TestDir dir;
        const std::string gone = dir / "gone.mp3";
        const std::string there = dir.file("there.mp3", "t");
        FileOperation operation(kind, {gone, there}, dir.folder("to"));
        Answers answers;
        const FileOpResult result = answers.run(operation);
        // The reason is the system's text for ENOENT. The default Skip lets there.mp3 go ahead.
        EXPECT_EQ(answers.errorsAsked, Paths{gone + " | No such file or directory"});
        EXPECT_EQ(result.failed, Paths{gone});
        EXPECT_EQ(result.done, Paths{there});
    }
}

TEST(FileOperation, AnErrorAnsweredCancelStopsTheRest)
{
    TestDir dir;
    const std::string gone = dir / "gone.mp3";
    const std::string there = dir.file("there.mp3", "t");
    FileOperation operation(FileOpKind::Move, {gone, there}, dir.folder("to"));
    Answers answers;
    answers.errors = {ErrorChoice::Cancel};
    const FileOpResult result = answers.run(operation);
    // Cancel lists the failed source and every source after it as cancelled, and there.mp3 stays
    // in place.
    EXPECT_EQ(result.cancelled, (Paths{gone, there}));
    EXPECT_TRUE(PathExists(there));
}

TEST(FileOperation, AFileAndAFolderOfOneNameAreNotReplacedByEachOther)
{
    TestDir dir;
    const std::string file = dir.file("from/name", "file");
    const std::string folder = dir.folder("from2/name");
    dir.file("to/name/inside", "in folder");
    dir.file("to2/name", "a file");
    FileOperation fileOntoFolder(FileOpKind::Move, {file}, dir / "to/");
    Answers first;
    // A file named like a folder in the destination fails with its own reason rather than being
    // asked as a conflict.
    EXPECT_EQ(first.run(fileOntoFolder).failed, Paths{file});
    EXPECT_EQ(first.errorsAsked,
              Paths{file + " | The destination holds a folder of the same name."});
    FileOperation folderOntoFile(FileOpKind::Move, {folder}, dir / "to2/");
    Answers second;
    // The reverse, a folder onto a file of the same name, also fails. Its reason text is not
    // checked, and both targets keep their contents.
    EXPECT_EQ(second.run(folderOntoFile).failed, Paths{folder});
    EXPECT_EQ(FileContents(dir / "to/name/inside"), "in folder");
    EXPECT_EQ(FileContents(dir / "to2/name"), "a file");
    EXPECT_TRUE(PathExists(file) && PathExists(folder));
}

// --- cancelling -----------------------------------------------------------------------------

TEST(FileOperation, AMoveCancelledAfterTheFirstFileLeavesTheRestInPlace)
{
    TestDir dir;
    const Paths sources = {dir.file("from/a", "a"), dir.file("from/b", "b"),
                           dir.file("from/c", "c")};
    FileOperation operation(FileOpKind::Move, sources, dir.folder("to"));
    QObject::connect(&operation, &FileOperation::progress,
                     [&operation](const FileOpProgress &progress) {
                         // Cancels from the progress handler once the first file is done, so a is
                         // moved and b and c are cancelled before they are started.
                         if (progress.filesDone == 1)
                             operation.cancel();
                     });
    const FileOpResult result = Answers().run(operation);
    EXPECT_EQ(result.done, Paths{sources[0]});
    EXPECT_EQ(result.cancelled, (Paths{sources[1], sources[2]}));
    EXPECT_EQ(NamesIn(dir / "from"), (Paths{"b", "c"}));
    EXPECT_EQ(NamesIn(dir / "to"), Paths{"a"});
}

TEST(FileOperation, RunsOnAThreadOfItsOwn)
{
    TestDir dir;
    const std::string source = dir.file("a", "a");
    FileOperation operation(FileOpKind::Copy, {source}, dir.folder("to"));
    QSignalSpy finished(&operation, &FileOperation::finished);
    // start() runs the operation on a thread of its own. The spy's wait runs an event loop for up
    // to 60 seconds until finished arrives, and result() is read only after that.
    operation.start();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(operation.result().done, Paths{source});
    EXPECT_EQ(FileContents(dir / "to/a"), "a");
}

} // namespace
