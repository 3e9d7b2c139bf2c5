#include "MediaSamples.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "core/ParallelFor.h"
#include "decoding/MediaProbe.h"
#include "media/MediaFacts.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

class MediaFacts : public WithMediaSamples<::testing::Test>
{
  protected:
    void SetUp() override
    {
        if (!s_samples)
            GTEST_SKIP() << noFfmpeg;
        ASSERT_TRUE(s_samples->Ok) << "ffmpeg could not make the samples";
    }
    static const TMediaSamples &Samples() { return *s_samples; }
};

struct TFactsCase
{
    std::string TMediaSamples::*File;
    bool Media;
    double Seconds; // within a tenth of a second
    int Width, Height;
    const char *Video, *Audio;
    std::int64_t MinRate, MaxRate;
};

// Each kind of sample gives the facts its header holds, and only those: a damaged file or a
// text named like a clip has none (the fault: a half-read file shown with a made-up length).
TEST_F(MediaFacts, TellWhatTheHeaderHolds)
{
    const TFactsCase cases[] = {
        {&TMediaSamples::Clip, true, 5, 320, 240, "h264", "aac", 300'000, 1'200'000},
        {&TMediaSamples::SmallClip, true, 5, 160, 120, "mpeg4", "aac", 50'000, 300'000},
        {&TMediaSamples::LongClip, true, 9, 320, 240, "h264", "aac", 300'000, 1'200'000},
        {&TMediaSamples::Tone, true, 12, 0, 0, "", "aac", 20'000, 300'000},
        {&TMediaSamples::Picture, true, 0, 320, 240, "png", "", 0, 0},
        {&TMediaSamples::Truncated, false, 0, 0, 0, "", "", 0, 0},
        {&TMediaSamples::NotMedia, false, 0, 0, 0, "", "", 0, 0},
    };
    for (const TFactsCase &c : cases) {
        const std::string &path = Samples().*c.File;
        SCOPED_TRACE(path);
        const TMediaFacts facts = ProbeMediaFacts(path);
        EXPECT_EQ(facts.Media, c.Media);
        EXPECT_NEAR(facts.Seconds, c.Seconds, 0.1);
        EXPECT_EQ(facts.Width, c.Width);
        EXPECT_EQ(facts.Height, c.Height);
        EXPECT_EQ(facts.VideoCodec, c.Video);
        EXPECT_EQ(facts.AudioCodec, c.Audio);
        EXPECT_GE(facts.BitRate, c.MinRate);
        EXPECT_LE(facts.BitRate, c.MaxRate);
    }
    EXPECT_FALSE(ProbeMediaFacts(s_dir->path() + "missing.mp4").Media);
}

// A still picture named by its kind, in any letter case, is read as the picture it is (the
// fault: a JPEG, TIFF or BMP named so had no facts, as the refused image sequence demuxer
// claimed its name before its bytes were looked at).
TEST_F(MediaFacts, PicturesNamedByTheirKindAreRead)
{
    const struct
    {
        const char *Name, *Codec;
    } cases[] = {{"photo.jpg", "mjpeg"}, {"photo.JPEG", "mjpeg"}, {"scan.tif", "tiff"},
                 {"icon.bmp", "bmp"},    {"shot.png", "png"},     {"photo.webp", "webp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = s_dir->path() + "named " + c.Name;
        ASSERT_EQ(
            RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=1", "-frames:v", "1", "-f", "image2", path})
                .ExitCode,
            0);
        const TMediaFacts facts = ProbeMediaFacts(path);
        EXPECT_TRUE(facts.Media);
        EXPECT_EQ(facts.Width, 64);
        EXPECT_EQ(facts.Height, 48);
        EXPECT_EQ(facts.VideoCodec, c.Codec);
    }
}

// The facts a second run finds in the cache are those the first read; a file changed since is
// read again (the fault: the cache answering for another file at the same path).
TEST_F(MediaFacts, CacheIsReusedAndInvalidated)
{
    TestDir dir;
    const std::string clip = dir / "clip.mp4";
    std::ofstream(clip, std::ios::binary) << FileContents(Samples().Clip);
    const std::string cacheFile = dir / "cache/facts.sqlite";
    const std::vector<std::string> paths = {clip, Samples().NotMedia};
    const std::atomic<bool> cancel{false};
    TMediaProgress progress;
    std::vector<TMediaFacts> first;
    {
        TFileFactCache cache(cacheFile);
        first = ReadMediaFacts(paths, {&cache}, progress, cancel);
    }
    EXPECT_EQ(progress.FilesDone, 2u);
    ASSERT_TRUE(first[0].Media);
    EXPECT_FALSE(first[1].Media);

    // What the cache holds is what it answers: prove it by planting facts no probe would give.
    TFileFactCache cache(cacheFile);
    struct stat st;
    ASSERT_EQ(::stat(clip.c_str(), &st), 0);
    TMediaFacts planted = first[0];
    planted.VideoCodec = "planted";
    cache.StoreMediaFacts({{TFileKey{clip, IdentityOf(st)}, planted}});
    TMediaProgress again;
    EXPECT_EQ(ReadMediaFacts(paths, {&cache}, again, cancel)[0], planted);

    // Another recording written over it: read anew.
    std::ofstream(clip, std::ios::binary | std::ios::trunc) << FileContents(Samples().SmallClip);
    TMediaProgress changed;
    const auto facts = ReadMediaFacts(paths, {&cache}, changed, cancel);
    EXPECT_EQ(facts[0].VideoCodec, "mpeg4");
    EXPECT_EQ(facts[0].Width, 160);
}

// A relative path whose first folder looks like a protocol is still a file (the fault: FFmpeg
// taking "rtmp:/clip.mp4" for a network address).
TEST_F(MediaFacts, RelativePathLikeAUrlIsAFile)
{
    TestDir dir;
    dir.file("rtmp:/clip.mp4", FileContents(Samples().Clip));
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const TMediaFacts facts = ProbeMediaFacts("rtmp:/clip.mp4");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(facts.Media);
    EXPECT_EQ(facts.Width, 320);
}

// Many files are read on several threads to the same facts as one by one.
TEST_F(MediaFacts, ParallelReadMatchesOneByOne)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        for (auto file : {&TMediaSamples::Clip, &TMediaSamples::SmallClip, &TMediaSamples::Tone,
                          &TMediaSamples::Truncated, &TMediaSamples::NotMedia})
            paths.push_back(Samples().*file);
    }
    TMediaProgress progress;
    const std::atomic<bool> cancel{false};
    const TWorkerCountForTest fourWorkers(4);
    const auto facts = ReadMediaFacts(paths, {nullptr}, progress, cancel);
    ASSERT_EQ(facts.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(facts[i], ProbeMediaFacts(paths[i])) << paths[i];
    EXPECT_EQ(progress.FilesDone, paths.size());
}

// Only names of media containers are worth probing in a large list.
TEST(MediaExtension, KnowsContainersNotDocuments)
{
    for (const char *name : {"a.mp4", "b.MKV", "c.m4a", "d e.mp3", "f.avi", "g.webm", "h.png",
                             "i.wmv", "j.mts", "k.flac"})
        EXPECT_TRUE(HasMediaExtension(name)) << name;
    for (const char *name : {"notes.txt", "mp4", ".mp4", "a.", "report.pdf", "list.lst"})
        EXPECT_FALSE(HasMediaExtension(name)) << name;
}

// The names the window and the command line take for media, known without FFmpeg, are those
// of the FFmpeg the parser links: every extension its muxers name, a picture's as a picture
// (the faults: a new container left unprobed, a still's one frame taken for a length).
TEST(MediaExtension, SameAsTheParsersFFmpeg)
{
    static constexpr std::string_view pictures[] = {"image2", "gif", "webp", "avif", "apng", "ico"};
    TMediaFacts video;
    video.Media = true;
    video.VideoCodec = "h264";
    void *next = nullptr;
    int extensions = 0;
    while (const AVOutputFormat *muxer = ::av_muxer_iterate(&next)) {
        std::istringstream list(muxer->extensions ? muxer->extensions : "");
        for (std::string extension; std::getline(list, extension, ',');) {
            std::erase(extension, ' '); // "a64, A64"
            const std::string name = "x." + extension;
            SCOPED_TRACE(name);
            ++extensions;
            EXPECT_TRUE(HasMediaExtension(name));
            const AVOutputFormat *container = ::av_guess_format(nullptr, name.c_str(), nullptr);
            ASSERT_NE(container, nullptr);
            const bool picture = std::ranges::find(pictures, std::string_view(container->name)) !=
                                 std::end(pictures);
            EXPECT_EQ(MediaKindOf(video, name), picture ? TMediaKind::Picture : TMediaKind::Video);
        }
    }
    EXPECT_GT(extensions, 100);
}

// The kind of each sample as its facts and name tell it: by Length compares videos with
// videos and sounds with sounds only (the faults: a picture's one frame taken as a length, a
// song grouped with a clip).
TEST_F(MediaFacts, KindOfEachSample)
{
    const std::pair<std::string TMediaSamples::*, TMediaKind> cases[] = {
        {&TMediaSamples::Clip, TMediaKind::Video},
        {&TMediaSamples::SmallClip, TMediaKind::Video},
        {&TMediaSamples::Tone, TMediaKind::Audio},
        {&TMediaSamples::Picture, TMediaKind::Picture},
        {&TMediaSamples::NotMedia, TMediaKind::None},
    };
    for (const auto &[file, kind] : cases) {
        const std::string &path = Samples().*file;
        EXPECT_EQ(MediaKindOf(ProbeMediaFacts(path), path), kind) << path;
    }
    // A picture format is a still picture whatever its header says of frames.
    TMediaFacts oneFrame;
    oneFrame.Media = true;
    oneFrame.Seconds = 0.04;
    oneFrame.VideoCodec = "gif";
    EXPECT_EQ(MediaKindOf(oneFrame, "anim.gif"), TMediaKind::Picture);
    EXPECT_EQ(MediaKindOf(oneFrame, "photo.JPG"), TMediaKind::Picture);
}

// The one line of facts the preview shows.
TEST(MediaFactsLine, ReadsAsTheUserExpects)
{
    EXPECT_EQ(MediaFactsLine({true, 5025.4, 1920, 1080, "h264", "aac", 4'200'000, {}}),
              "1:23:45 \u00b7 1920x1080 \u00b7 h264/aac \u00b7 4.2 Mb/s");
    EXPECT_EQ(MediaFactsLine({true, 245, 0, 0, "", "mp3", 192'000, {}}),
              "4:05 \u00b7 mp3 \u00b7 192 kb/s");
    EXPECT_EQ(MediaFactsLine({true, 0, 640, 480, "png", "", 0, {}}), "640x480 \u00b7 png");
    EXPECT_EQ(MediaFactsLine({}), "");
    EXPECT_EQ(DurationText(59.9), "0:59");
    EXPECT_EQ(DurationText(3600), "1:00:00");
}

} // namespace
