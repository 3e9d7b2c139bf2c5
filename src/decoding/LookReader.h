#pragma once

// Reads what a picture or video file looks like (its TLookPrint) with FFmpeg's libraries: a
// picture decoded small (JPEG scaled while decoding, by 1/2..1/8 in its DCT) and straight to a
// 128x128 sample, never to a full-size RGB image; a video's frames at 10, 30, 50, 70 and 90 % of
// its duration the same way. The EXIF orientation of pictures and the rotation of videos are
// applied.
//
// The file is untrusted input: it is opened as every media file is (decoding/FFmpegFile.h), read
// only through its descriptor (no other file or URL is ever opened), only real media
// containers accepted (no playlists, concat lists or picture sequences), and pictures above
// the pixel limit are refused. A pure function of (file, limits), run by the parser process
// (look/LookParsing.h), never in the window's or the command line's; safe to call from several
// threads at once. FFmpeg's own log is silenced. Linked into the parser program only (and the
// tests of it).

#include "look/LookParsing.h"

#include <atomic>
#include <string>
#include <string_view>

class TParseProgress;

// The print of the file open for reading at fd (not closed here; its offset is not used).
// Unreadable with a reason when it is damaged, too large or no picture or video FFmpeg reads;
// None when it holds no picture at all (sound only). Cancel gives Unreadable "cancelled".
TLookPrint ReadLookPrint(int fd, const TLookLimits &limits, const std::atomic<bool> &cancel);

// Opens path (exact bytes) without following into a device or pipe (a regular file only), its
// extension a hint to the format, then reads it as ReadLookPrint does.
TLookPrint ReadLookPrintAt(const std::string &path, const TLookLimits &limits,
                           const std::atomic<bool> &cancel);

// The parser program's handler of AskLookPrint's request (look/LookParsing.h).
std::string AnswerLookPrint(std::string_view request, TParseProgress &);
