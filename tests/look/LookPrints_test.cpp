#include "LookSamples.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "core/ParallelFor.h"
#include "look/LookGroups.h"
#include "look/LookPrints.h"
#include "parser/ParserClient.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
        auto prints = ReadLookPrints(paths, {&cache, {}}, progress, cancel);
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
    const TWorkerCountForTest oneWorker(1);
    EXPECT_EQ(ReadLookPrints(paths, {nullptr, {}}, progress, cancel), first);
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
    const TWorkerCountForTest oneWorker(1);
    const auto cancelled = ReadLookPrints(paths, {&cache, {}}, progress, stop);
    EXPECT_EQ(cancelled[0].Kind, TLookPrint::None);
    TLookProgress again;
    EXPECT_EQ(ReadLookPrints(paths, {&cache, {}}, again, go)[0].Kind, TLookPrint::Picture);
    EXPECT_EQ(again.FilesDecoded, 1u);
}

// Through the parser process, every sample lands where it belongs: each transformation of the
// photograph, the drawing and the clip in its source's group, the alike but distinct files in
// none of those, the damaged picture and clip unreadable with a reason.
TEST(LookPrints, ReadByTheParserEachKindFindsItsSource)
{
    if (!LookToolsAvailable())
        GTEST_SKIP() << noLookTools;
    TestDir dir;
    const TLookSamples samples(dir.path());
    ASSERT_TRUE(samples.Ok);
    std::vector<std::string> paths;
    auto add = [&](const std::vector<std::string> &more) {
        paths.insert(paths.end(), more.begin(), more.end());
    };
    add({samples.Photo});
    add(samples.PhotoVariants);
    add({samples.Drawing});
    add(samples.DrawingVariants);
    add({samples.Clip});
    add(samples.ClipVariants);
    add(samples.Distinct);
    add({samples.ClipLater, samples.DamagedPicture, samples.DamagedClip});
    TLookProgress progress;
    const std::atomic<bool> go{false};
    const TWorkerCountForTest twoWorkers(2);
    const auto prints = ReadLookPrints(paths, {nullptr, {}}, progress, go);
    ASSERT_EQ(prints.size(), paths.size());
    for (const std::string &damaged : {samples.DamagedPicture, samples.DamagedClip}) {
        const size_t i = size_t(std::find(paths.begin(), paths.end(), damaged) - paths.begin());
        EXPECT_EQ(prints[i].Kind, TLookPrint::Unreadable) << damaged;
        EXPECT_FALSE(prints[i].Reason.empty()) << damaged;
    }
    std::vector<std::vector<std::string>> groups;
    for (const auto &group : LookTwinGroups(prints, LookRuleOf(TSimilarity::Normal, 2))) {
        auto &names = groups.emplace_back();
        for (const size_t i : group)
            names.push_back(paths[i]);
    }
    auto withSource = [](const std::string &source, std::vector<std::string> variants) {
        variants.insert(variants.begin(), source);
        return variants;
    };
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{
                          withSource(samples.Photo, samples.PhotoVariants),
                          withSource(samples.Drawing, samples.DrawingVariants),
                          withSource(samples.Clip, samples.ClipVariants)}));
}

// The parser's place is taken by a script that misbehaves on its first start and runs the real
// parser after: the file it was asked for is unreadable with the reason, the next file is read
// by a new parser, and only the file read is kept in the cache (the fault: a crash or a hang
// of the parser taken for the file's own fault, or ending the whole run).
class LookPrintsParserFails : public ::testing::TestWithParam<std::pair<const char *, const char *>>
{
  protected:
    void SetUp() override
    {
        m_limit = TParserClient::TimeLimit();
        if (const char *real = std::getenv("PELMORA_PARSER"))
            m_real = real;
    }
    void TearDown() override
    {
        TParserClient::SetTimeLimit(m_limit);
        ::setenv("PELMORA_PARSER", m_real.c_str(), 1);
    }
    std::string m_real;
    std::chrono::milliseconds m_limit{};
};

TEST_P(LookPrintsParserFails, TheFileIsUnreadableAndTheNextReadByANewParser)
{
    if (!LookToolsAvailable())
        GTEST_SKIP() << noLookTools;
    ASSERT_FALSE(m_real.empty());
    const auto [misbehaviour, reason] = GetParam();
    TestDir dir;
    const std::string script =
        dir.file("stand-in", "#!/bin/sh\nif [ ! -e '" + dir / "started" + "' ]; then\n  touch '" +
                                 dir / "started" + "'\n  " + misbehaviour + "\nfi\nexec '" +
                                 m_real + "' \"$@\"\n");
    ::chmod(script.c_str(), 0755);
    ::setenv("PELMORA_PARSER", script.c_str(), 1);
    TParserClient::SetTimeLimit(std::chrono::milliseconds(1500));
    const std::vector<std::string> paths = {dir / "a.png", dir / "b.png"};
    ASSERT_TRUE(Convert({"-seed", "1", "-size", "160x120", "plasma:fractal", paths[0]}));
    ASSERT_TRUE(Convert({"-seed", "2", "-size", "160x120", "plasma:fractal", paths[1]}));
    TFileFactCache cache(dir / "facts.sqlite");
    const std::atomic<bool> go{false};
    TLookProgress progress;
    const TWorkerCountForTest oneWorker(1);
    const auto prints = ReadLookPrints(paths, {&cache, {}}, progress, go);
    EXPECT_EQ(prints[0].Kind, TLookPrint::Unreadable);
    EXPECT_EQ(prints[0].Reason.rfind(reason, 0), 0u) << prints[0].Reason;
    EXPECT_EQ(prints[1].Kind, TLookPrint::Picture) << prints[1].Reason;
    EXPECT_EQ(progress.FilesDone, 2u);
    // The next run asks again for the file the parser did not finish, and only for it.
    TParserClient::SetTimeLimit(m_limit);
    TLookProgress again;
    const auto second = ReadLookPrints(paths, {&cache, {}}, again, go);
    EXPECT_EQ(again.FilesDecoded, 1u);
    EXPECT_EQ(second[0].Kind, TLookPrint::Picture) << second[0].Reason;
    EXPECT_EQ(second[1], prints[1]);
}

INSTANTIATE_TEST_SUITE_P(Endings, LookPrintsParserFails,
                         ::testing::Values(std::pair{"kill -SEGV $$", "the reader crashed"},
                                           std::pair{"exec sleep 600", "took too long"}),
                         [](const auto &info) {
                             return std::string(info.index == 0 ? "Crashes" : "Hangs");
                         });

TEST(LookCandidates, PicturesAndVideosByExtension)
{
    for (const char *name : {"a.jpg", "b.JPEG", "c.png", "d.webp", "e.mkv", "f.MP4", "g.tif"})
        EXPECT_TRUE(IsLookCandidate(name)) << name;
    for (const char *name : {"a.mp3", "b.m4a", "c.txt", "jpg", ".png", "d.png.part", "e"})
        EXPECT_FALSE(IsLookCandidate(name)) << name;
}

} // namespace
