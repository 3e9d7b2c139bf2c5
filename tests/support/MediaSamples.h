#pragma once

// Short real media files made by Debian's ffmpeg program for the tests that read media:
// one recording encoded twice (different codecs, sizes and bit rates), a longer clip, an
// audio file, a picture, a truncated clip and a text file named like a clip.

#include "TestDir.h"

#include <string>

// Whether the ffmpeg program can be run; tests without it skip, saying so.
bool FfmpegAvailable();
constexpr const char *noFfmpeg = "the ffmpeg program is not installed (Debian package ffmpeg)";

// Makes a clip of a test picture (and a tone unless silent) of the given length in seconds,
// size ("320x240"), video codec and bit rate; the container follows the name's extension.
// False when ffmpeg failed.
bool MakeClip(const std::string &path, double seconds, const std::string &size,
              const std::string &videoCodec, const std::string &bitRate, bool silent = false);

struct TMediaSamples
{
    // Made in folder (ending in "/"); Ok false when ffmpeg failed.
    explicit TMediaSamples(const std::string &folder);

    bool Ok = false;
    std::string Clip;      // 5 s, 320x240, h264/aac, about 600 kb/s, .mp4
    std::string SmallClip; // the same 5 s re-encoded: 160x120, mpeg4/aac, about 130 kb/s, .mkv
    std::string LongClip;  // 9 s, 320x240, h264/aac, .mp4
    std::string Tone;      // 12 s of audio, aac, .m4a
    std::string Picture;   // 320x240 PNG
    std::string Truncated; // the first half of the long clip's bytes (its index is lost)
    std::string NotMedia;  // text in a file named .mp4
};

// A test fixture over Base whose suite shares one set of samples, made once in a folder of
// their own (none without ffmpeg: s_samples stays null and the tests skip, saying so).
template <class Base> class WithMediaSamples : public Base
{
  protected:
    static void SetUpTestSuite()
    {
        if (FfmpegAvailable()) {
            s_dir = new TestDir;
            s_samples = new TMediaSamples(s_dir->path());
        }
    }
    static void TearDownTestSuite()
    {
        delete s_samples;
        delete s_dir;
        s_samples = nullptr;
        s_dir = nullptr;
    }

    static inline TestDir *s_dir = nullptr;
    static inline TMediaSamples *s_samples = nullptr;
};
