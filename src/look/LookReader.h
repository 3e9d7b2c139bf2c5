#pragma once

// Reads what a picture or video file looks like (its TLookPrint) with FFmpeg's libraries: a
// picture decoded small (JPEG scaled while decoding, by 1/2..1/8 in its DCT) and straight to a
// 128x128 sample, never to a full-size RGB image; a video's frames at 10, 30, 50, 70 and 90 % of
// its duration the same way. The EXIF orientation of pictures and the rotation of videos are
// applied.
//
// The file is untrusted input: it is opened as every media file is (media/FFmpegFile.h), read
// only through its descriptor (no other file or URL is ever opened), only real media
// containers accepted (no playlists, concat lists or picture sequences), and pictures above
// the pixel limit are refused. A pure function of (file, limits), run by the parser process
// (look/LookParsing.h), never in the window's or the command line's; safe to call from several
// threads at once. FFmpeg's own log is silenced.

#include "cache/FileFactCache.h"

#include <atomic>
#include <cstdint>
#include <string>

struct TLookLimits
{
    // Pictures (and video frames) with more pixels, as they would be decoded, are refused: a
    // PNG, WebP or TIFF is decoded whole, 4 bytes a pixel at most (a JPEG at down to 1/64).
    std::int64_t MaxPixels = 64'000'000;
    // Packets read to reach one frame before the file counts as damaged.
    int MaxPackets = 3000;
};

// The moments of a video that are compared, as fractions of its duration.
inline constexpr double lookVideoFractions[] = {0.1, 0.3, 0.5, 0.7, 0.9};

// The print of the file open for reading at fd (not closed here; its offset is not used).
// Unreadable with a reason when it is damaged, too large or no picture or video FFmpeg reads;
// None when it holds no picture at all (sound only). Cancel gives Unreadable "cancelled".
TLookPrint ReadLookPrint(int fd, const TLookLimits &limits, const std::atomic<bool> &cancel);

// Opens path (exact bytes) without following into a device or pipe (a regular file only), its
// extension a hint to the format, then reads it as ReadLookPrint does.
TLookPrint ReadLookPrintAt(const std::string &path, const TLookLimits &limits,
                           const std::atomic<bool> &cancel);

// Whether the name ends in an extension of the pictures and videos a look compares (".jpg",
// ".png", ".webp", ".mp4", ".mkv", ...; letter case ignored).
bool IsLookCandidate(const std::string &name);
