#include "MediaSamples.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "decoding/Thumbnail.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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

// A JPEG's bytes with an EXIF segment holding only the orientation tag, put right after the
// start of the image as cameras put it.
std::string WithExifOrientation(const std::string &jpeg, int orientation)
{
    // A little-endian TIFF header and one directory entry: tag 0x0112, type SHORT, count 1.
    const unsigned char tiff[] = {'I',
                                  'I',
                                  42,
                                  0,
                                  8,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  0x12,
                                  0x01,
                                  3,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,
                                  static_cast<unsigned char>(orientation),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    const std::string body =
        std::string("Exif\0\0", 6) + std::string(std::begin(tiff), std::end(tiff));
    const size_t length = body.size() + 2;
    const std::string segment =
        std::string("\xff\xe1") + char(length >> 8) + char(length & 0xff) + body;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// Which corner of the image holds the red half's middle: the picture is red on its left half
// and blue on its right as stored.
struct TOrientationCase
{
    int Orientation;
    int Width, Height;
    int RedX, RedY; // a point that must be red once turned
};

// Regression: the preview showed a camera's upright photo lying on its side (the EXIF
// orientation was not applied once pictures were read by the parser's FFmpeg).
TEST(Thumbnail, APictureIsTurnedAsItsExifOrientationSays)
{
    if (!FfmpegAvailable())
        GTEST_SKIP() << noFfmpeg;
    TestDir dir;
    const std::string plain = dir / "plain.jpg";
    ASSERT_EQ(RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                          "color=red:size=64x32,drawbox=x=32:y=0:w=32:h=32:color=blue:t=fill",
                          "-frames:v", "1", plain})
                  .ExitCode,
              0);
    std::ifstream in(plain, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    const std::atomic<bool> cancel{false};
    for (const TOrientationCase c : {TOrientationCase{1, 64, 32, 8, 16},  // as stored
                                     TOrientationCase{2, 64, 32, 56, 16}, // mirrored
                                     TOrientationCase{3, 64, 32, 56, 16}, // upside down
                                     TOrientationCase{4, 64, 32, 8, 16},  // mirrored top to bottom
                                     TOrientationCase{6, 32, 64, 16, 8},  // a quarter clockwise
                                     TOrientationCase{8, 32, 64, 16, 56}, // a quarter back
                                     TOrientationCase{5, 32, 64, 16, 8},  // transposed
                                     TOrientationCase{7, 32, 64, 16, 56}}) {
        SCOPED_TRACE(c.Orientation);
        const std::string path = dir.file("o" + std::to_string(c.Orientation) + ".jpg",
                                          WithExifOrientation(jpeg, c.Orientation));
        const auto image = VideoFrameAt(path, 0.1, 200, 200, cancel);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->Width, c.Width);
        ASSERT_EQ(image->Height, c.Height);
        const std::uint32_t pixel = image->Pixels[size_t(c.RedY * image->Width + c.RedX)];
        EXPECT_GT((pixel >> 16) & 0xff, 200u);
        EXPECT_LT(pixel & 0xff, 60u);
    }
}

} // namespace
