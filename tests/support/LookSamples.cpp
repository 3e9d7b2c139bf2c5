/*
 * Builds the look-alike sample files by running ImageMagick's convert and ffmpeg as child programs
 * through RunProgram, and judges each step only by a zero exit code. The constructor first sets
 * every file path under the given folder. It then makes the files in one short-circuiting chain,
 * so the sources Photo, Drawing and Clip exist before the steps that read them. One JPEG also gets
 * an EXIF segment spliced in by hand. The two damaged files are cut from finished samples only
 * when every tool step succeeded.
 */
#include "LookSamples.h"

#include "RunProgram.h"
#include "TestDir.h"

#include <fstream>

namespace {

// LookToolsAvailable probes these same fixed paths, so a skip there and a failure here agree.
constexpr const char *convert = "/usr/bin/convert";
constexpr const char *ffmpeg = "/usr/bin/ffmpeg";

bool Convert(std::vector<std::string> args)
{
    // Puts the program path in front of the arguments; the result is true only when the program
    // exits with code 0.
    args.insert(args.begin(), convert);
    return RunProgram(args).ExitCode == 0;
}

bool Ffmpeg(std::vector<std::string> args)
{
    // -nostdin keeps ffmpeg from reading standard input, -v error limits its log to errors, and -y
    // lets it overwrite an output left from an earlier run.
    args.insert(args.begin(), {ffmpeg, "-nostdin", "-v", "error", "-y"});
    return RunProgram(args).ExitCode == 0;
}

// The JPEG with an APP1 EXIF block saying it must be turned a quarter clockwise to be shown.
bool AddTurnedTag(const std::string &path)
{
    // Reads the whole JPEG, splices a new APP1 segment in after its first two bytes (the
    // start-of-image marker), and writes the file back over itself.
    std::string bytes = FileContents(path);
    // A file too short to hold even the start marker is left unwritten, and the constructor's
    // chain stops there.
    if (bytes.size() < 2)
        return false;
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
                             std::string("\0\0\0\0", 4);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    // The length field counts the body plus its own two bytes but not the marker. The tiff part is
    // 8 + 2 + 12 + 4 = 26 bytes, so the body is 6 + 26 = 32 bytes and the length is 34, written
    // big-endian as 0x00, 0x22.
    const size_t length = body.size() + 2;
    const std::string segment =
        std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
    bytes.insert(2, segment);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

} // namespace

bool LookToolsAvailable()
{
    // Both tools must answer -version with exit code 0.
    return RunProgram({convert, "-version"}).ExitCode == 0 &&
           RunProgram({ffmpeg, "-version"}).ExitCode == 0;
}

TLookSamples::TLookSamples(const std::string &folder)
{
    // Names are appended directly, so folder must end in a separator: "/tmp/x/" gives
    // "/tmp/x/photo.png".
    const std::string f = folder;
    Photo = f + "photo.png";
    Drawing = f + "drawing.png";
    Clip = f + "clip.mp4";
    ClipLater = f + "clip later.mp4";
    DamagedPicture = f + "damaged.png";
    DamagedClip = f + "damaged.mp4";
    // The chain below writes these entries by index, so their order must match the Convert call
    // that fills each one.
    PhotoVariants = {f + "photo half.png",   f + "photo quarter.png", f + "photo q95.jpg",
                     f + "photo q75.jpg",    f + "photo q50.jpg",     f + "photo.webp",
                     f + "photo bright.png", f + "photo dark.png",    f + "photo border.png",
                     f + "photo turned.jpg", f + "photo.gif",         f + "photo.bmp",
                     f + "photo.tif"};
    DrawingVariants = {f + "drawing half.jpg", f + "drawing.webp"};
    Distinct = {f + "other photo.png", f + "photo recoloured.png", f + "drawing blue.png"};
    ClipVariants = {f + "clip small.avi", f + "clip.webm"};

    // Drawn at 960x720, so its half-size JPEG is still 480 wide: a line drawing shrunk to a
    // quarter of this lies 8 bits away, found at loose only.
    const std::string shapes = "rectangle 80,80 400,320 circle 640,400 720,560 "
                               "polygon 120,600 400,440 520,660";
    // Each && stops at the first failing step and leaves Ok false. The fixed plasma seeds make
    // Photo and Distinct[0] reproducible and different from each other.
    Ok = Convert({"-seed", "3", "-size", "480x360", "plasma:fractal", "-blur", "0x2", Photo}) &&
         Convert({Photo, "-resize", "50%", PhotoVariants[0]}) &&
         Convert({Photo, "-resize", "25%", PhotoVariants[1]}) &&
         Convert({Photo, "-quality", "95", PhotoVariants[2]}) &&
         Convert({Photo, "-quality", "75", PhotoVariants[3]}) &&
         Convert({Photo, "-quality", "50", PhotoVariants[4]}) &&
         Convert({Photo, "-quality", "80", PhotoVariants[5]}) &&
         Convert({Photo, "-modulate", "110", PhotoVariants[6]}) &&
         Convert({Photo, "-modulate", "90", PhotoVariants[7]}) &&
         Convert({Photo, "-bordercolor", "white", "-border", "10x7", PhotoVariants[8]}) &&
         Convert({Photo, "-rotate", "-90", "-quality", "90", PhotoVariants[9]}) &&
         AddTurnedTag(PhotoVariants[9]) && Convert({Photo, PhotoVariants[10]}) &&
         Convert({Photo, PhotoVariants[11]}) && Convert({Photo, PhotoVariants[12]}) &&
         Convert({"-size", "960x720", "xc:white", "-fill", "red", "-stroke", "black",
                  "-strokewidth", "12", "-draw", shapes, Drawing}) &&
         Convert({Drawing, "-resize", "50%", "-quality", "75", DrawingVariants[0]}) &&
         Convert({Drawing, DrawingVariants[1]}) &&
         Convert({"-seed", "4", "-size", "480x360", "plasma:fractal", "-blur", "0x2",
                  Distinct[0]}) &&
         Convert({Photo, "-modulate", "100,100,0", Distinct[1]}) &&
         Convert({"-size", "960x720", "xc:white", "-fill", "blue", "-stroke", "black",
                  "-strokewidth", "12", "-draw", shapes, Distinct[2]}) &&
         Ffmpeg({"-f", "lavfi", "-i", "mandelbrot=size=320x240:rate=25", "-t", "10", "-c:v",
                 "libx264", "-preset", "ultrafast", "-b:v", "600k", "-pix_fmt", "yuv420p",
                 Clip}) &&
         Ffmpeg({"-i", Clip, "-vf", "scale=160:120", "-c:v", "mpeg4", "-b:v", "150k",
                 ClipVariants[0]}) &&
         Ffmpeg({"-i", Clip, "-vf", "scale=160:120", "-c:v", "libvpx-vp9", "-deadline",
                 "realtime", "-cpu-used", "8", "-b:v", "200k", ClipVariants[1]}) &&
         Ffmpeg({"-f", "lavfi", "-i", "mandelbrot=size=320x240:rate=25", "-ss", "5", "-t", "10",
                 "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "600k", "-pix_fmt",
                 "yuv420p", ClipLater});
    // The damaged files are cut from Photo and Clip, so they are made only when every step above
    // succeeded.
    if (!Ok)
        return;
    // Keeps only the first 120 bytes of the PNG.
    std::ofstream(DamagedPicture, std::ios::binary) << FileContents(Photo).substr(0, 120);
    const std::string clip = FileContents(Clip);
    // Keeps the first half of the clip's bytes; for an odd size, integer division drops the extra
    // byte.
    std::ofstream(DamagedClip, std::ios::binary) << clip.substr(0, clip.size() / 2);
}
