#pragma once

// Look prints read in the parser process (see parser/ParserClient.h): the asking side, which
// ReadLookPrints uses on each of its threads (the answering side, which the parser program
// runs, is in decoding/LookReader.h). A file the parser cannot finish (it crashed on the file,
// or took past the time limit) is Unreadable with the reason ("took too long"); the parser's
// next request starts a new one.

#include "cache/FileFactCache.h"

#include <atomic>
#include <cstdint>
#include <string>

class TParserClient;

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

// ReadLookPrintAt(path, limits), in the parser process. Cancelled: None. Answered (when given)
// says whether the parser finished the file, so the print describes the file rather than a
// failure of the parser.
TLookPrint AskLookPrint(TParserClient &parser, const std::string &path, const TLookLimits &limits,
                        const std::atomic<bool> &cancel, bool *answered = nullptr);
