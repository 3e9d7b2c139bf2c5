#pragma once

// Media facts and stills read in the parser process (see parser/ParserClient.h): the asking
// side, which the window's threads, the workers and the command line use (the answering side,
// which the parser program runs, is in decoding/MediaProbe.h and decoding/Thumbnail.h). A
// file the parser cannot finish (it crashed on the file or took past the time limit) has no
// facts and says why in TMediaFacts::Failure.

#include "media/MediaFacts.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TParserClient;

struct TFrameImage
{
    int Width = 0;
    int Height = 0;
    // Rows top to bottom, each pixel 0xffRRGGBB in the machine's byte order (Qt's RGB32).
    std::vector<std::uint32_t> Pixels;
};

// ProbeMediaFacts(path), in the parser process. Cancelled: no facts and no Failure.
TMediaFacts AskMediaFacts(TParserClient &parser, const std::string &path,
                          const std::atomic<bool> &cancel);
// VideoFrameAt(path, ...), in the parser process; nothing when it has no still, fails or is
// cancelled (failure, when given, then says why it failed; empty otherwise).
std::optional<TFrameImage> AskVideoFrame(TParserClient &parser, const std::string &path,
                                         double fraction, int maxWidth, int maxHeight,
                                         const std::atomic<bool> &cancel,
                                         std::string *failure = nullptr);
