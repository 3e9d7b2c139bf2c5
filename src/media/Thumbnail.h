#pragma once

// A still of a video: the frame at a fraction of its duration, decoded with libavcodec and
// scaled with libswscale to fit a box, as 32-bit pixels a window toolkit takes as they are.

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
// enlarged). Nothing for a file without a decodable video stream, or when cancel turns true
// (checked between packets). Decodes from the key frame before that point only.
std::optional<TFrameImage> VideoFrameAt(const std::string &path, double fraction, int maxWidth,
                                        int maxHeight, const std::atomic<bool> &cancel);
