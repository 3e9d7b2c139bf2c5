#pragma once

// A still of a video or a picture: the frame at a fraction of its duration (a picture's one
// frame), decoded with libavcodec and scaled with libswscale to fit a box, as 32-bit pixels a
// window toolkit takes as they are.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TFrameImage
{
    int Width = 0;
    int Height = 0;
    // Rows top to bottom, each pixel 0xffRRGGBB in the machine's byte order (Qt's RGB32).
    std::vector<std::uint32_t> Pixels;
};

// The first frame at or after fraction (0..1) of the duration (the first frame when the
// duration is unknown), scaled to fit maxWidth x maxHeight with its shape kept (never
// enlarged), turned as the file says it is meant to be seen (EXIF orientation, a video's
// rotation). Nothing for a file without a decodable video stream, or when cancel turns true
// (checked between packets). Decodes from the key frame before that point only.
std::optional<TFrameImage> VideoFrameAt(const std::string &path, double fraction, int maxWidth,
                                        int maxHeight, const std::atomic<bool> &cancel);
