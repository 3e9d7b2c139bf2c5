#pragma once

// The kinds of request the parser process answers. A new kind is one value here and one
// handler in the parser program's table (src/parser_main.cpp).

#include <cstdint>

enum class TParseKind : std::uint8_t {
    MediaFacts = 1, // a path: the facts of its container header
    VideoFrame = 2, // a path, a fraction and a box: a still of its video
    Extract = 3,    // an archive and the private folder to extract it into
    LookPrint = 4,  // a path and limits: the perceptual fingerprint of a picture or video
};
