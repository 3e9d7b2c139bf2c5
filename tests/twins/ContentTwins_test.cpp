#include "RandomBytes.h"
#include "TestDir.h"
#include "core/ParallelFor.h"
#include "twins/ContentTwins.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The inputs for the files as the scan would give them.
std::vector<TTwinInput> Inputs(const std::vector<std::string> &paths)
{
    std::vector<TTwinInput> inputs;
    for (const std::string &path : paths) {
        struct stat st;
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        inputs.push_back({path, st.st_size});
    }
    return inputs;
}

// Each group as its files, each file as its paths joined by " = ".
std::vector<std::vector<std::string>> Groups(const TTwinResult &result,
                                             const std::vector<TTwinInput> &inputs)
{
    std::vector<std::vector<std::string>> groups;
    for (const TTwinGroup &group : result.Groups) {
        auto &files = groups.emplace_back();
        for (const TTwinFile &file : group.Files) {
            std::string paths;
            for (const size_t input : file.Paths)
                paths += (paths.empty() ? "" : " = ") + inputs[input].Path;
            files.push_back(paths);
        }
    }
    return groups;
}

struct TCheck
{
    TTwinResult Result;
    std::uint64_t BytesRead = 0;
};

TCheck Check(const std::vector<TTwinInput> &inputs, TFileFactCache *cache = nullptr,
             unsigned workers = 2)
{
    TTwinProgress progress;
    const std::atomic<bool> cancel{false};
    const TWorkerCountForTest workerCount(workers);
    TCheck check{FindContentTwins(inputs, {cache}, progress, cancel)};
    check.BytesRead = progress.BytesRead;
    // Guards progress that never reaches its end (a bar stuck short of full).
    EXPECT_EQ(progress.BytesRead.load(), progress.BytesToRead.load());
    EXPECT_EQ(progress.FilesDone.load(), progress.FilesToCheck.load());
    return check;
}

struct TDifferCase
{
    const char *Name;
    std::int64_t Size;
    std::int64_t DifferAt; // -1: equal bytes
};

class ContentTwinsDiffer : public ::testing::TestWithParam<TDifferCase>
{
};

// Files of one size are twins exactly when every byte is equal, wherever they differ: in
// the first or last 64 KiB, between them, or in a file the edges overlap.
TEST_P(ContentTwinsDiffer, TwinsExactlyWhenEveryByteIsEqual)
{
    const TDifferCase &c = GetParam();
    TestDir dir;
    const std::string bytes = RandomBytes(size_t(c.Size), 7);
    std::string other = bytes;
    if (c.DifferAt >= 0)
        other[size_t(c.DifferAt)] = char(other[size_t(c.DifferAt)] ^ 0x01);
    const auto inputs = Inputs({dir.file("a/one", bytes), dir.file("b/two", other)});

    const TTwinResult result = Check(inputs).Result;
    if (c.DifferAt < 0) {
        ASSERT_EQ(result.Groups.size(), 1u);
        EXPECT_EQ(result.Groups[0].Size, c.Size);
        EXPECT_EQ(result.BytesToGain, std::uint64_t(c.Size));
    } else {
        EXPECT_TRUE(result.Groups.empty());
        EXPECT_EQ(result.BytesToGain, 0u);
    }
}

constexpr std::int64_t KiB = 1024;
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTwinsDiffer,
    ::testing::Values(TDifferCase{"small_equal", 1000, -1}, TDifferCase{"small_start", 1000, 0},
                      TDifferCase{"small_end", 1000, 999},
                      TDifferCase{"edge_sized_end", 64 * KiB, 64 * KiB - 1},
                      TDifferCase{"edge_plus_one_end", 64 * KiB + 1, 64 * KiB},
                      TDifferCase{"overlapping_edges_middle", 100 * KiB, 50 * KiB},
                      TDifferCase{"large_equal", 3 * 1024 * KiB + 7, -1},
                      TDifferCase{"large_start", 3 * 1024 * KiB + 7, 1},
                      TDifferCase{"large_middle", 3 * 1024 * KiB + 7, 1536 * KiB},
                      TDifferCase{"large_end", 3 * 1024 * KiB + 7, 3 * 1024 * KiB + 6}),
    [](const auto &info) { return std::string(info.param.Name); });

// Three copies make one group of three beside a same-size impostor and a file of a size of
// its own; groups come by size, then by their first path.
TEST(ContentTwins, GroupsAreOrderedAndCountTheSpaceToGain)
{
    TestDir dir;
    const std::string big = RandomBytes(200 * KiB, 1), small = RandomBytes(5000, 2);
    const auto inputs = Inputs(
        {dir.file("z/big1", big), dir.file("y/big2", big), dir.file("x/big3", big),
         dir.file("impostor", RandomBytes(200 * KiB, 3)), dir.file("lonely", RandomBytes(777, 4)),
         dir.file("s2", small), dir.file("s1", small)});
    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {
        {dir / "s1", dir / "s2"}, {dir / "x/big3", dir / "y/big2", dir / "z/big1"}};
    EXPECT_EQ(Groups(result, inputs), expected);
    EXPECT_EQ(result.BytesToGain, 5000u + 2 * 200 * KiB);
    EXPECT_TRUE(result.Unreadable.empty());
}

// A file of a size no other file has is never opened.
TEST(ContentTwins, UniqueSizesAreNeverRead)
{
    TestDir dir;
    const auto inputs =
        Inputs({dir.file("a", RandomBytes(100, 1)), dir.file("b", RandomBytes(101, 1))});
    const TCheck check = Check(inputs);
    EXPECT_TRUE(check.Result.Groups.empty());
    EXPECT_EQ(check.BytesRead, 0u);
}

// Empty files are twins of each other by content; a pipe of size 0 is not an empty file and
// opening it must not hang.
TEST(ContentTwins, EmptyFilesAreTwinsAndPipesAreNot)
{
    TestDir dir;
    dir.file("e1");
    dir.file("sub/e2");
    dir.file("e3");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    const auto inputs = Inputs({dir / "e1", dir / "sub/e2", dir / "e3", dir / "pipe"});
    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {
        {dir / "e1", dir / "e3", dir / "sub/e2"}};
    EXPECT_EQ(Groups(result, inputs), expected);
    EXPECT_EQ(result.BytesToGain, 0u);
    ASSERT_EQ(result.Unreadable.size(), 1u);
    EXPECT_EQ(inputs[result.Unreadable[0].Input].Path, dir / "pipe");
}

// Hard links to one file are that one file: listed with it, never its twin, never space to
// gain. A symbolic link is listed nowhere: not as a name of its target (which a window
// would mark as a hard link), not as a twin.
TEST(ContentTwins, LinksToOneFileAreOneFile)
{
    TestDir dir;
    const std::string bytes = RandomBytes(90 * KiB, 5);
    dir.file("a", bytes);
    dir.file("copy", bytes);
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "soft").c_str()), 0);
    // Only links to one file, without a copy: no twins at all.
    dir.file("alone", RandomBytes(90 * KiB, 6));
    ASSERT_EQ(::link((dir / "alone").c_str(), (dir / "alone-link").c_str()), 0);
    const auto inputs = Inputs(
        {dir / "soft", dir / "copy", dir / "hard", dir / "a", dir / "alone", dir / "alone-link"});

    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {
        {dir / "a = " + dir / "hard", dir / "copy"}};
    EXPECT_EQ(Groups(result, inputs), expected);
    EXPECT_EQ(result.BytesToGain, std::uint64_t(90 * KiB));
    EXPECT_TRUE(result.Unreadable.empty());
    for (const TTwinFile &file : result.Groups.at(0).Files)
        EXPECT_FALSE(file.MaybeSameFile);
}

// A file that cannot be read is reported and is nobody's twin; the others still group.
TEST(ContentTwins, UnreadableFilesAreReportedNeverTwins)
{
    TestDir dir;
    const std::string bytes = RandomBytes(70 * KiB, 8);
    const auto inputs =
        Inputs({dir.file("a", bytes), dir.file("b", bytes), dir.file("gone", bytes)});
    ASSERT_EQ(::unlink((dir / "gone").c_str()), 0); // removed after the scan

    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {{dir / "a", dir / "b"}};
    EXPECT_EQ(Groups(result, inputs), expected);
    ASSERT_EQ(result.Unreadable.size(), 1u);
    EXPECT_EQ(inputs[result.Unreadable[0].Input].Path, dir / "gone");
    EXPECT_EQ(result.Unreadable[0].Reason, "No such file or directory");
}

// The same for a file the user may not read (run as an ordinary user).
TEST(ContentTwins, UnprivilegedLockedFileIsReportedNeverTwin)
{
    TestDir dir;
    const std::string bytes = RandomBytes(70 * KiB, 8);
    const auto inputs =
        Inputs({dir.file("a", bytes), dir.file("b", bytes), dir.file("locked", bytes)});
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);

    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {{dir / "a", dir / "b"}};
    EXPECT_EQ(Groups(result, inputs), expected);
    ASSERT_EQ(result.Unreadable.size(), 1u);
    EXPECT_EQ(inputs[result.Unreadable[0].Input].Path, dir / "locked");
    EXPECT_EQ(result.Unreadable[0].Reason, "Permission denied");
}

// A file whose size is no longer the scanned one is not compared by a stale size.
TEST(ContentTwins, AFileChangedSinceTheScanIsReported)
{
    TestDir dir;
    const std::string bytes = RandomBytes(1000, 9);
    auto inputs = Inputs({dir.file("a", bytes), dir.file("b", bytes)});
    dir.file("b", bytes + "more");
    const TTwinResult result = Check(inputs).Result;
    EXPECT_TRUE(result.Groups.empty());
    ASSERT_EQ(result.Unreadable.size(), 1u);
    EXPECT_EQ(result.Unreadable[0].Reason, "changed since the scan");
}

// Holes read as zeros: a sparse file equals a dense one of the same bytes and differs from
// a sparse one with other data after the hole.
TEST(ContentTwins, SparseFilesReadAsTheirBytes)
{
    TestDir dir;
    constexpr off_t hole = 8 * 1024 * KiB;
    auto sparse = [&](const std::string &name, const std::string &tail) {
        const std::string path = dir.file(name);
        const int fd = ::open(path.c_str(), O_WRONLY);
        EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), hole), ssize_t(tail.size()));
        ::close(fd);
        return path;
    };
    const auto inputs =
        Inputs({sparse("sparse1", "tail"), sparse("sparse2", "tail"), sparse("other", "tall"),
                dir.file("dense", std::string(size_t(hole), '\0') + "tail")});
    struct stat st;
    ASSERT_EQ(::stat((dir / "sparse1").c_str(), &st), 0);
    ASSERT_LT(st.st_blocks * 512, hole); // really sparse

    const TTwinResult result = Check(inputs).Result;
    const std::vector<std::vector<std::string>> expected = {
        {dir / "dense", dir / "sparse1", dir / "sparse2"}};
    EXPECT_EQ(Groups(result, inputs), expected);
}

// The second check of unchanged files reads nothing; a file changed in between (even with
// its size and modification time put back) is read again, never answered from the cache.
TEST(ContentTwins, TheCacheAnswersOnlyForUnchangedFiles)
{
    TestDir dir;
    const std::string bytes = RandomBytes(300 * KiB, 10);
    const auto inputs = Inputs({dir.file("a", bytes), dir.file("b", bytes), dir.file("c", bytes)});
    TFileFactCache cache(dir / "cache/facts.sqlite");
    ASSERT_TRUE(cache.IsOpen());

    const TCheck first = Check(inputs, &cache);
    ASSERT_EQ(first.Result.Groups.size(), 1u);
    EXPECT_GT(first.BytesRead, 0u);
    const TCheck second = Check(inputs, &cache);
    EXPECT_EQ(Groups(second.Result, inputs), Groups(first.Result, inputs));
    EXPECT_EQ(second.BytesRead, 0u);

    struct stat before;
    ASSERT_EQ(::stat((dir / "b").c_str(), &before), 0);
    std::string changed = bytes;
    changed[150 * KiB] ^= 0x01;
    dir.file("b", changed);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "b").c_str(), times, 0), 0);

    const TCheck third = Check(inputs, &cache);
    const std::vector<std::vector<std::string>> expected = {{dir / "a", dir / "c"}};
    EXPECT_EQ(Groups(third.Result, inputs), expected);
    EXPECT_GT(third.BytesRead, 0u);
}

// Names opened (or read) in the folder while run() runs, seen through inotify: no seam in
// the code under test, the kernel tells.
int OpensIn(const std::string &folder, const std::function<void()> &run)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
    run();
    int opens = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            opens += event->len > 0 ? 1 : 0; // a file of the folder, not the folder itself
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return opens;
}

// With the cache kept, a second check of unchanged files opens none of them: the hashes of
// the folder come from the cache in one go. Without it, the same check opens them.
TEST(ContentTwins, TheCacheAnswersARerunWithoutOpeningAFile)
{
    TestDir dir;
    const std::string big = RandomBytes(300 * KiB, 12), small = RandomBytes(3000, 13);
    const auto inputs =
        Inputs({dir.file("files/a", big), dir.file("files/b", big), dir.file("files/sub/c", big),
                dir.file("files/d", small), dir.file("files/e", small),
                dir.file("files/f", RandomBytes(3000, 14))});
    TFileFactCache cache(dir / "cache/facts.sqlite");
    ASSERT_TRUE(cache.IsOpen());
    const TCheck first = Check(inputs, &cache);
    const std::vector<std::vector<std::string>> expected = {
        {dir / "files/d", dir / "files/e"},
        {dir / "files/a", dir / "files/b", dir / "files/sub/c"}};
    ASSERT_EQ(Groups(first.Result, inputs), expected);

    TCheck second;
    EXPECT_EQ(OpensIn(dir / "files", [&] { second = Check(inputs, &cache); }), 0);
    EXPECT_EQ(OpensIn(dir / "files/sub", [&] { second = Check(inputs, &cache); }), 0);
    EXPECT_EQ(Groups(second.Result, inputs), expected);
    EXPECT_EQ(second.BytesRead, 0u);
    EXPECT_TRUE(second.Result.Unreadable.empty());
    // Each twin tells who it was when compared, read or answered by the cache alike: what a
    // remover confirms before it acts.
    for (const TTwinResult &result : {first.Result, second.Result}) {
        for (const TTwinGroup &group : result.Groups) {
            for (const TTwinFile &file : group.Files)
                EXPECT_EQ(file.Identity, IdentityOf(inputs[file.Paths.front()].Path));
        }
    }
    EXPECT_GE(OpensIn(dir / "files", [&] { Check(inputs); }), 5);
}

struct TSwapCase
{
    const char *Name;
    bool Link;     // a symbolic link to a twin takes the file's place, else a twin file does
    bool Identity; // the scan's identity of each file is given, as a caller may
};

class ContentTwinsSwap : public ::testing::TestWithParam<TSwapCase>
{
};

// What is found at a path after the scan is never read as the scanned file: a link put there
// is not opened through (its target never touched); with the scan's identity given, neither
// is another file, even when its bytes would make it a twin. Without it, a link found at the
// path is left out as every link is.
TEST_P(ContentTwinsSwap, TheFileInPlaceOfTheScannedOneIsNotRead)
{
    TestDir dir;
    const std::string bytes = RandomBytes(2000, 15);
    std::vector<TTwinInput> inputs;
    for (const std::string &path : {dir.file("a", bytes), dir.file("b", RandomBytes(2000, 16))}) {
        struct stat st;
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        inputs.push_back({path, st.st_size});
        if (GetParam().Identity)
            inputs.back().Identity = IdentityOf(st);
    }
    const std::string twin = dir.file("elsewhere/twin", bytes);
    if (GetParam().Link) {
        ASSERT_EQ(::unlink((dir / "b").c_str()), 0);
        ASSERT_EQ(::symlink(twin.c_str(), (dir / "b").c_str()), 0);
    } else
        ASSERT_EQ(::rename(twin.c_str(), (dir / "b").c_str()), 0);

    TCheck check;
    const int targetOpens = OpensIn(dir / "elsewhere", [&] { check = Check(inputs); });
    if (GetParam().Link) {
        EXPECT_EQ(targetOpens, 0);
    }
    EXPECT_TRUE(check.Result.Groups.empty());
    if (GetParam().Identity) {
        ASSERT_EQ(check.Result.Unreadable.size(), 1u);
        EXPECT_EQ(check.Result.Unreadable[0].Input, 1u);
        EXPECT_EQ(check.Result.Unreadable[0].Reason, "changed while being compared");
        EXPECT_EQ(check.BytesRead, 2000u); // a's bytes only
    } else {
        EXPECT_TRUE(check.Result.Unreadable.empty());
        EXPECT_EQ(check.BytesRead, 0u); // a has no one left to be compared with
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentTwinsSwap,
                         ::testing::Values(TSwapCase{"link", true, true},
                                           TSwapCase{"file", false, true},
                                           TSwapCase{"link_unknown_identity", true, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

// One reading thread or many find the same groups.
TEST(ContentTwins, ThreadCountChangesNothing)
{
    TestDir dir;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < 24; ++i)
        paths.push_back(dir.file("f" + std::to_string(i), RandomBytes(80 * KiB, i % 5)));
    const auto inputs = Inputs(paths);
    const auto groups = Groups(Check(inputs, nullptr, 1).Result, inputs);
    EXPECT_EQ(groups.size(), 5u);
    EXPECT_EQ(Groups(Check(inputs, nullptr, 6).Result, inputs), groups);
}

// A cancelled search claims no twins.
TEST(ContentTwins, CancelledSearchProvesNothing)
{
    TestDir dir;
    const std::string bytes = RandomBytes(1000, 11);
    const auto inputs = Inputs({dir.file("a", bytes), dir.file("b", bytes)});
    TTwinProgress progress;
    const std::atomic<bool> cancel{true};
    const TTwinResult result = FindContentTwins(inputs, {}, progress, cancel);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Groups.empty());
}

} // namespace
