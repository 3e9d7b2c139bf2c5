#pragma once

// The perceptual hash of one picture, from its brightness and colour scaled to a 32x32 tile:
// a 2-D DCT of the brightness, the 8x8 lowest frequencies after the mean (row and column 0
// left out), each bit set when its coefficient is above their median. Resizing, recompression
// and a brightness change move few bits; a different picture moves about half of them. Pure
// arithmetic, no decoding here.

#include "cache/FileFactCache.h"

#include <array>
#include <cstdint>

constexpr int lookTileSide = 32;

// A picture scaled to the tile, in rows from the top: brightness and the two colour
// differences, 0..255 each.
struct TLookTile
{
    std::array<std::uint8_t, lookTileSide * lookTileSide> Y{};
    std::array<std::uint8_t, lookTileSide * lookTileSide> U{};
    std::array<std::uint8_t, lookTileSide * lookTileSide> V{};
};

// How a picture must be turned to be shown upright, as the EXIF orientation tag numbers it:
// 1 upright, 2 mirrored, 3 turned half round, 4 flipped, 5 mirrored along the main diagonal,
// 6 turned a quarter clockwise, 7 mirrored along the other diagonal, 8 a quarter
// anticlockwise.
using TOrientation = int;

// The tile as the picture is shown (the tile's shape is square, so a quarter turn keeps it).
TLookTile Oriented(const TLookTile &tile, TOrientation orientation);

// The hash and mean colour of an upright tile.
TLookFrame LookFrameOf(const TLookTile &tile);

// How many of the 64 bits differ.
inline int HashDistance(std::uint64_t a, std::uint64_t b)
{
    return __builtin_popcountll(a ^ b);
}
