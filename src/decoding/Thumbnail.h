#pragma once

// A still of a video or a picture: the frame at a fraction of its duration (a picture's one
// frame), decoded with libavcodec and scaled with libswscale to fit a box, as 32-bit pixels a
// window toolkit takes as they are; and the parser program's answer to a request for one.
// Linked into the parser program only (and the tests of it).

#include "media/ParsedMedia.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

class TParseProgress;

// The first frame at or after fraction (0..1) of the duration (the first frame when the
// duration is unknown), scaled to fit maxWidth x maxHeight with its shape kept (never
// enlarged), turned as the file says it is meant to be seen (EXIF orientation, a video's
// rotation). Nothing for a file without a decodable video stream, or when cancel turns true
// (checked between packets). Decodes from the key frame before that point only.
std::optional<TFrameImage> VideoFrameAt(const std::string &path, double fraction, int maxWidth,
                                        int maxHeight, const std::atomic<bool> &cancel);

// The parser program's handler of AskVideoFrame's request (media/ParsedMedia.h).
std::string AnswerVideoFrame(std::string_view request, TParseProgress &);
