// Files made to turn the media readers against the machine: playlists and lists that name
// other files, pipes named like clips, a tiny picture declaring a huge size.

#include "MediaSamples.h"
#include "TestDir.h"
#include "decoding/MediaProbe.h"
#include "decoding/Thumbnail.h"
#include "media/MediaFacts.h"
#include "media/ParsedMedia.h"
#include "parser/ParserClient.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 69 bytes: a PNG whose header declares 16000x16000 RGBA, about 1 GB once decoded.
const char pictureBomb[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x3e\x80\x00\x00"
    "\x3e\x80\x08\x06\x00\x00\x00\x41\x7e\xdf\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\xda\x63"
    "\x60\x18\x16\x00\x00\x00\xc7\x00\x01\xab\x0e\xac\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
    "\x42\x60\x82";

// Notes every open of the files watched; none may happen while a reader reads another file.
class TOpenWatch
{
  public:
    TOpenWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~TOpenWatch() { ::close(m_fd); }
    void Watch(const std::string &path) { ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN); }
    bool Opened() const
    {
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

  private:
    int m_fd;
};

class HostileFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!FfmpegAvailable())
            GTEST_SKIP() << noFfmpeg;
        // The other file a playlist names: real media, which a reader must never show.
        segment = dir / "n.ts";
        ASSERT_TRUE(MakeClip(segment, 20, "160x120", "mpeg2video", "200k", true));
        pipe = dir / "pipe.ts";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }

    // An HLS playlist saved as a media name, whose one segment is target.
    std::string Playlist(const std::string &name, const std::string &target)
    {
        return dir.file(name, "#EXTM3U\n#EXT-X-TARGETDURATION:20\n#EXTINF:20,\nfile://" + target +
                                  "\n#EXT-X-ENDLIST\n");
    }

    TestDir dir;
    std::string segment, pipe;
    const std::atomic<bool> never{false};
};

// A list naming other files, under a media name, is no media at all: its facts, its still and
// the parser's answer say nothing, and the files it names are never opened (the fault: the
// other file's 20 s of 160x120 shown as this one's, or a reader blocked on a pipe for ever).
TEST_F(HostileFiles, AListNamingOtherFilesIsNotMediaAndNothingItNamesIsOpened)
{
    const std::string lists[] = {
        Playlist("movie.mp4", segment),
        Playlist("piped.mp4", pipe),
        dir.file("concat.mkv",
                 "ffconcat version 1.0\nfile '" + segment + "'\nfile '" + pipe + "'\n"),
    };
    TOpenWatch opens;
    opens.Watch(segment);
    for (const std::string &list : lists) {
        SCOPED_TRACE(list);
        EXPECT_EQ(ProbeMediaFacts(list), TMediaFacts());
        EXPECT_FALSE(VideoFrameAt(list, 0.1, 200, 200, never));
        TParserClient parser;
        const auto start = Clock::now();
        EXPECT_EQ(AskMediaFacts(parser, list, never), TMediaFacts());
        EXPECT_FALSE(AskVideoFrame(parser, list, 0.1, 200, 200, never));
        EXPECT_LT(Clock::now() - start, 8s);
    }
    EXPECT_FALSE(opens.Opened()) << "the segment was opened";
    // The segment itself is media, so the readers could have shown it.
    EXPECT_NEAR(ProbeMediaFacts(segment).Seconds, 20, 0.5);
}

// A pipe named like a clip is never opened for reading: each reader answers at once (the
// fault: open() waiting for a writer for ever, in the window's preview thread).
TEST_F(HostileFiles, APipeNamedLikeAClipIsAnsweredAtOnce)
{
    const std::string clip = dir / "clip.mp4";
    ASSERT_EQ(::mkfifo(clip.c_str(), 0600), 0);
    const auto start = Clock::now();
    EXPECT_FALSE(ProbeMediaFacts(clip).Media);
    EXPECT_FALSE(VideoFrameAt(clip, 0.1, 200, 200, never));
    TParserClient parser;
    EXPECT_EQ(AskMediaFacts(parser, clip, never), TMediaFacts());
    EXPECT_LT(Clock::now() - start, 8s);
    // Nobody holds the pipe open for reading: a writer that does not wait finds no reader.
    const int writer = ::open(clip.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0)
        ::close(writer);
}

// A 69-byte picture declaring 16000x16000 is probed without its gigabyte: the decoders refuse
// pictures past the limit, in this process and in the parser's (the fault: 1 GB a file, on
// each probing thread).
TEST_F(HostileFiles, ATinyPictureDeclaringAHugeSizeCostsNoGigabyte)
{
    const std::string bomb = dir.file("bomb.png", std::string(pictureBomb, sizeof pictureBomb - 1));
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    ProbeMediaFacts(bomb);
    EXPECT_FALSE(VideoFrameAt(bomb, 0.1, 200, 200, never));
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB more at the peak";

    {
        TParserClient parser;
        const TMediaFacts facts = AskMediaFacts(parser, bomb, never);
        EXPECT_TRUE(facts.Failure.empty()) << facts.Failure;
    } // the parser ends, and is counted among the children
    ::getrusage(RUSAGE_CHILDREN, &after);
    EXPECT_LT(after.ru_maxrss, 512 * 1024) << "kB at the parser's peak";
}

} // namespace
