#include "MediaSamples.h"
#include "TestDir.h"
#include "media/Thumbnail.h"

#include <gtest/gtest.h>

namespace {

double LumaVariance(const TFrameImage &image)
{
    double sum = 0, squares = 0;
    for (const std::uint32_t pixel : image.Pixels) {
        const double luma =
            0.3 * ((pixel >> 16) & 0xff) + 0.59 * ((pixel >> 8) & 0xff) + 0.11 * (pixel & 0xff);
        sum += luma;
        squares += luma * luma;
    }
    const double n = double(image.Pixels.size());
    return squares / n - (sum / n) * (sum / n);
}

// A clip's still is a real picture fitted into the box with its shape kept: not blank
// (the fault: a frame never decoded shown as a black or empty image).
TEST(Thumbnail, ClipFrameIsFittedAndNotBlank)
{
    if (!FfmpegAvailable())
        GTEST_SKIP() << noFfmpeg;
    TestDir dir;
    const TMediaSamples samples(dir.path());
    ASSERT_TRUE(samples.Ok);
    const std::atomic<bool> cancel{false};
    for (const std::string &clip : {samples.Clip, samples.SmallClip, samples.LongClip}) {
        SCOPED_TRACE(clip);
        const auto image = VideoFrameAt(clip, 0.1, 200, 200, cancel);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width, clip == samples.SmallClip ? 160 : 200);
        EXPECT_EQ(image->Height, clip == samples.SmallClip ? 120 : 150);
        ASSERT_EQ(image->Pixels.size(), size_t(image->Width * image->Height));
        EXPECT_GT(LumaVariance(*image), 100.0);
    }
    // Files without a picture stream give none, and say nothing.
    for (const std::string &file : {samples.Tone, samples.Truncated, samples.NotMedia})
        EXPECT_FALSE(VideoFrameAt(file, 0.1, 200, 200, cancel)) << file;
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(VideoFrameAt(samples.Clip, 0.1, 200, 200, cancelled));
}

} // namespace
