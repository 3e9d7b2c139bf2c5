#include "LookSamples.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "look/LookPrints.h"

#include <gtest/gtest.h>

namespace {

bool Convert(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"/usr/bin/convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv).ExitCode == 0;
}

// The second look at unchanged files decodes nothing and finds the same prints; a file
// changed since (a new modification time) is decoded again, and a damaged one is not retried
// until it changes either.
TEST(LookPrints, TheCacheAnswersASecondRun)
{
    if (!LookToolsAvailable())
        GTEST_SKIP() << noLookTools;
    TestDir dir;
    const std::vector<std::string> paths = {dir / "a.png", dir / "b.jpg", dir / "broken.png",
                                            dir / "missing.png"};
    ASSERT_TRUE(Convert({"-seed", "1", "-size", "160x120", "plasma:fractal", paths[0]}));
    ASSERT_TRUE(Convert({paths[0], "-quality", "70", paths[1]}));
    dir.file("broken.png", "\x89PNG\r\n\x1a\nnot really");
    TFileFactCache cache(dir / "cache/facts.sqlite");
    ASSERT_TRUE(cache.IsOpen());
    const std::atomic<bool> cancel{false};
    auto read = [&](std::uint32_t expectDecoded) {
        TLookProgress progress;
        auto prints = ReadLookPrints(paths, {2, &cache, {}}, progress, cancel);
        EXPECT_EQ(progress.FilesDecoded, expectDecoded);
        EXPECT_EQ(progress.FilesDone, paths.size());
        EXPECT_EQ(progress.FilesToRead, paths.size());
        return prints;
    };
    const auto first = read(3);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].Kind, TLookPrint::Picture);
    EXPECT_EQ(first[1].Kind, TLookPrint::Picture);
    EXPECT_EQ(first[2].Kind, TLookPrint::Unreadable);
    EXPECT_EQ(first[3].Kind, TLookPrint::Unreadable);
    EXPECT_EQ(read(0), first);

    dir.setTime("b.jpg", 2020, 1, 2, 3, 4, 6);
    EXPECT_EQ(read(1), first);
    // Without a cache every file is decoded again.
    TLookProgress progress;
    EXPECT_EQ(ReadLookPrints(paths, {1, nullptr, {}}, progress, cancel), first);
    EXPECT_EQ(progress.FilesDecoded, 3u);
}

// Cancel before the start reads nothing and keeps nothing: a later run decodes all.
TEST(LookPrints, CancelledRunKeepsNothingUnread)
{
    if (!LookToolsAvailable())
        GTEST_SKIP() << noLookTools;
    TestDir dir;
    const std::vector<std::string> paths = {dir / "a.png"};
    ASSERT_TRUE(Convert({"-size", "64x64", "gradient:", paths[0]}));
    TFileFactCache cache(dir / "facts.sqlite");
    TLookProgress progress;
    const std::atomic<bool> stop{true}, go{false};
    const auto cancelled = ReadLookPrints(paths, {1, &cache, {}}, progress, stop);
    EXPECT_EQ(cancelled[0].Kind, TLookPrint::None);
    TLookProgress again;
    EXPECT_EQ(ReadLookPrints(paths, {1, &cache, {}}, again, go)[0].Kind, TLookPrint::Picture);
    EXPECT_EQ(again.FilesDecoded, 1u);
}

} // namespace
