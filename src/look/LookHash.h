#pragma once

// The perceptual hash of one picture, from its brightness and colour scaled to a 32x32 tile:
// a 2-D DCT of the brightness, the 8x8 lowest frequencies after the mean (row and column 0
// left out), each bit set when its coefficient is above their median. Resizing, recompression
// and a brightness change move few bits; a different picture moves about half of them. A thin
// border of one colour is taken off first (on a 128x128 sample), since it shifts every
// frequency. Pure arithmetic, no decoding here.

#include "cache/FileFactCache.h"

#include <array>
#include <cstdint>

constexpr int lookTileSide = 32;
constexpr int lookSampleSide = 128;

// A picture scaled to a square, in rows from the top: brightness and the two colour
// differences, 0..255 each.
template <int Side> struct TLookPlanes
{
    static constexpr int side = Side;
    std::array<std::uint8_t, Side * Side> Y{};
    std::array<std::uint8_t, Side * Side> U{};
    std::array<std::uint8_t, Side * Side> V{};
};
using TLookTile = TLookPlanes<lookTileSide>;
using TLookSample = TLookPlanes<lookSampleSide>;

// The sample without its border of one colour (the lines from each edge that all stay near
// the top left corner's colour, at most a quarter of each side), averaged down to the tile.
TLookTile TrimmedTile(const TLookSample &sample);

// How a picture must be turned to be shown upright, as the EXIF orientation tag numbers it:
// 1 upright, 2 mirrored, 3 turned half round, 4 flipped, 5 mirrored along the main diagonal,
// 6 turned a quarter clockwise, 7 mirrored along the other diagonal, 8 a quarter
// anticlockwise.
using TOrientation = int;

// The tile as the picture is shown (the tile's shape is square, so a quarter turn keeps it).
TLookTile Oriented(const TLookTile &tile, TOrientation orientation);

// The hash and the quarters' mean colours of an upright tile. A tile of nearly one brightness
// (a black frame, a blank page) hashes to 0, so two such tiles agree rather than differ by
// their noise.
TLookFrame LookFrameOf(const TLookTile &tile);

// How many of the 64 bits differ.
inline int HashDistance(std::uint64_t a, std::uint64_t b)
{
    return __builtin_popcountll(a ^ b);
}
