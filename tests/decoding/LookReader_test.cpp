#include "LookSamples.h"
#include "RunProgram.h"
#include "TestDir.h"
#include "decoding/LookReader.h"
#include "look/LookGroups.h"
#include "look/LookHash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LookReader : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (LookToolsAvailable()) {
            s_dir = new TestDir;
            s_samples = new TLookSamples(s_dir->path());
        }
    }
    static void TearDownTestSuite()
    {
        delete s_samples;
        delete s_dir;
        s_samples = nullptr;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_samples)
            GTEST_SKIP() << noLookTools;
        ASSERT_TRUE(s_samples->Ok);
    }

    static TLookPrint Read(const std::string &path)
    {
        return ReadLookPrintAt(path, {}, m_cancel);
    }

    static inline TestDir *s_dir = nullptr;
    static inline TLookSamples *s_samples = nullptr;
    static inline const std::atomic<bool> m_cancel{false};
};

int ColourDifference(const TLookFrame &a, const TLookFrame &b)
{
    int most = 0;
    for (size_t c = 0; c < a.Colours.size(); ++c)
        most = std::max(most, std::abs(int(a.Colours[c]) - int(b.Colours[c])));
    return most;
}

std::string Distances(const TLookPrint &a, const TLookPrint &b)
{
    std::string text;
    for (size_t f = 0; f < std::min(a.Frames.size(), b.Frames.size()); ++f)
        text += " bits " + std::to_string(HashDistance(a.Frames[f].Hash, b.Frames[f].Hash)) +
                " colour " + std::to_string(ColourDifference(a.Frames[f], b.Frames[f]));
    return text;
}

// Each transformation of the photograph and the drawing looks like its source at the normal
// similarity (resized, recompressed, converted, brighter, darker, bordered, stored turned with
// an EXIF tag), and the facts of the picture as shown are read.
TEST_F(LookReader, EachTransformationLooksLikeItsSource)
{
    const TLookRule normal = LookRuleOf(TSimilarity::Normal, 2);
    const TLookPrint photo = Read(s_samples->Photo);
    ASSERT_EQ(photo.Kind, TLookPrint::Picture) << photo.Reason;
    EXPECT_EQ(photo.Width, 480);
    EXPECT_EQ(photo.Height, 360);
    for (const std::string &variant : s_samples->PhotoVariants) {
        const TLookPrint print = Read(variant);
        ASSERT_EQ(print.Kind, TLookPrint::Picture) << variant << ": " << print.Reason;
        EXPECT_TRUE(PrintsAlike(photo, print, normal)) << variant << Distances(photo, print);
    }
    // Stored 360 wide and 480 high, shown as the photograph.
    const TLookPrint turned = Read(s_samples->PhotoVariants[9]);
    EXPECT_EQ(turned.Width, 480);
    EXPECT_EQ(turned.Height, 360);
    const TLookPrint drawing = Read(s_samples->Drawing);
    for (const std::string &variant : s_samples->DrawingVariants) {
        const TLookPrint print = Read(variant);
        EXPECT_TRUE(PrintsAlike(drawing, print, normal)) << variant << Distances(drawing, print);
    }
}

// Pictures that are alike but not the same stay apart at normal: another photograph of the
// same kind, the photograph in other colours, the drawing filled blue instead of red.
TEST_F(LookReader, AlikeButDistinctPicturesStayApart)
{
    const TLookRule normal = LookRuleOf(TSimilarity::Normal, 2);
    const TLookPrint photo = Read(s_samples->Photo);
    const TLookPrint drawing = Read(s_samples->Drawing);
    for (const std::string &distinct : s_samples->Distinct) {
        const TLookPrint print = Read(distinct);
        ASSERT_EQ(print.Kind, TLookPrint::Picture) << distinct;
        EXPECT_FALSE(PrintsAlike(photo, print, normal)) << distinct << Distances(photo, print);
        EXPECT_FALSE(PrintsAlike(drawing, print, normal)) << distinct << Distances(drawing, print);
    }
}

// A clip re-encoded (another codec, half the size, another bit rate and container) looks like
// it; the same source five seconds later does not.
TEST_F(LookReader, ReencodedClipsLookAlikeLaterFramesDoNot)
{
    const TLookRule normal = LookRuleOf(TSimilarity::Normal, 2);
    const TLookPrint clip = Read(s_samples->Clip);
    ASSERT_EQ(clip.Kind, TLookPrint::Video) << clip.Reason;
    ASSERT_EQ(clip.Frames.size(), std::size(lookVideoFractions));
    EXPECT_NEAR(clip.Seconds, 10, 0.2);
    EXPECT_EQ(clip.Width, 320);
    EXPECT_GT(clip.BitRate, 0);
    for (const std::string &variant : s_samples->ClipVariants) {
        const TLookPrint print = Read(variant);
        ASSERT_EQ(print.Kind, TLookPrint::Video) << variant << ": " << print.Reason;
        EXPECT_TRUE(PrintsAlike(clip, print, normal)) << variant << Distances(clip, print);
    }
    const TLookPrint later = Read(s_samples->ClipLater);
    ASSERT_EQ(later.Kind, TLookPrint::Video);
    EXPECT_FALSE(PrintsAlike(clip, later, normal)) << Distances(clip, later);
}

// Damaged files are unreadable with a reason (never None, which would hide them), and so is
// what is no regular file; a text named like a picture is unreadable, not a crash.
TEST_F(LookReader, DamagedFilesAreUnreadable)
{
    const std::string text = s_dir->file("notes.jpg", "Shopping list\nmilk\n");
    const std::string folder = s_dir->folder("folder.png");
    const std::string fifo = *s_dir / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path :
         {s_samples->DamagedPicture, s_samples->DamagedClip, text, folder, fifo}) {
        const TLookPrint print = Read(path);
        EXPECT_EQ(print.Kind, TLookPrint::Unreadable) << path;
        EXPECT_FALSE(print.Reason.empty()) << path;
        EXPECT_TRUE(print.Frames.empty()) << path;
    }
    // Sound alone has no look.
    const std::string tone = *s_dir / "tone.m4a";
    ASSERT_EQ(RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                          "sine=duration=2", "-c:a", "aac", tone})
                  .ExitCode,
              0);
    EXPECT_EQ(Read(tone).Kind, TLookPrint::None);
}

// The pixel limit refuses a picture before it is decoded, and a cancelled read gives nothing.
TEST_F(LookReader, LimitsAndCancel)
{
    TLookLimits small;
    small.MaxPixels = 50'000;
    const std::atomic<bool> go{false}, stop{true};
    const TLookPrint refused = ReadLookPrintAt(s_samples->Photo, small, go);
    EXPECT_EQ(refused.Kind, TLookPrint::Unreadable);
    EXPECT_EQ(refused.Reason, "too large");
    // A JPEG of 480x360 is decoded at half its size (240x180), within the limit.
    EXPECT_EQ(ReadLookPrintAt(s_samples->PhotoVariants[3], small, go).Kind,
              TLookPrint::Picture);
    EXPECT_EQ(ReadLookPrintAt(s_samples->Clip, {}, stop).Kind, TLookPrint::Unreadable);
    // A JPEG decoded at an eighth of its size under the default limit (the fault: the limit
    // handed to the decoder for its full size beyond the option's range refused every JPEG
    // of a megapixel and more).
    const std::string big = *s_dir / "big.jpg";
    ASSERT_EQ(RunProgram({"/usr/bin/convert", s_samples->Photo, "-resize", "300%", big}).ExitCode,
              0);
    const TLookPrint large = Read(big);
    EXPECT_EQ(large.Kind, TLookPrint::Picture) << large.Reason;
    EXPECT_EQ(large.Width, 1440);
    // The descriptor form reads the given descriptor and leaves its offset alone.
    const int fd = ::open(s_samples->Photo.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 7, SEEK_SET);
    EXPECT_EQ(ReadLookPrint(fd, {}, go), Read(s_samples->Photo));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7);
    ::close(fd);
}

} // namespace
