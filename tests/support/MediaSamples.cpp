/*
 * Makes the media samples by running ffmpeg as a child program and judges each run only by exit
 * code 0. MakeClip builds one ffmpeg command from lavfi test sources. The constructor chains it
 * with direct Ffmpeg calls, so each later step can read a file made before it. The truncated copy
 * and the text file are written only after every ffmpeg step succeeded.
 */
#include "MediaSamples.h"

#include "RunProgram.h"
#include "TestDir.h"

#include <fstream>

namespace {

bool Ffmpeg(std::vector<std::string> args)
{
    // Every run gets these leading options: no standard input, errors only, and overwrite existing
    // outputs.
    args.insert(args.begin(), {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y"});
    return RunProgram(args).ExitCode == 0;
}

} // namespace

bool FfmpegAvailable()
{
    return RunProgram({"/usr/bin/ffmpeg", "-version"}).ExitCode == 0;
}

bool MakeClip(const std::string &path, double seconds, const std::string &size,
              const std::string &videoCodec, const std::string &bitRate, bool silent)
{
    // std::to_string writes a double with six decimals, so 5 becomes "5.000000" in the filter
    // strings.
    const std::string length = std::to_string(seconds);
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "testsrc=duration=" + length + ":size=" + size + ":rate=25"};
    // A second lavfi input adds a 440 Hz sine of the same length, encoded as 64 kb/s AAC.
    if (!silent)
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + length,
                                 "-c:a", "aac", "-b:a", "64k"});
    args.insert(args.end(), {"-c:v", videoCodec, "-b:v", bitRate, "-pix_fmt", "yuv420p"});
    // The preset option is added only for libx264.
    if (videoCodec == "libx264")
        args.insert(args.end(), {"-preset", "ultrafast"});
    // The output path goes last; ffmpeg picks the container from its extension.
    args.push_back(path);
    return Ffmpeg(args);
}

TMediaSamples::TMediaSamples(const std::string &folder)
    : Clip(folder + "clip.mp4"), SmallClip(folder + "clip small.mkv"),
      LongClip(folder + "long.mp4"), Tone(folder + "tone.m4a"), Picture(folder + "picture.png"),
      Truncated(folder + "truncated.mp4"), NotMedia(folder + "notes.mp4")
{
    // SmallClip is re-encoded from Clip, so Clip must be made first; any failure stops the chain
    // and leaves Ok false.
    Ok = MakeClip(Clip, 5, "320x240", "libx264", "600k") &&
         Ffmpeg({"-i", Clip, "-vf", "scale=160:120", "-c:v", "mpeg4", "-b:v", "80k", "-c:a", "aac",
                 "-b:a", "48k", SmallClip}) &&
         MakeClip(LongClip, 9, "320x240", "libx264", "600k") &&
         Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:duration=12", "-c:a", "aac", Tone}) &&
         Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=1", "-frames:v", "1", Picture});
    if (!Ok)
        return;
    // Writes the first half of LongClip's bytes to Truncated.
    const std::string bytes = FileContents(LongClip);
    std::ofstream(Truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(NotMedia, std::ios::binary) << "Shopping list\nmilk\nbread\n";
}
