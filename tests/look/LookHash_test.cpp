#include "look/LookHash.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int n = lookTileSide;

// A smooth random picture: a few waves of random direction and phase, as a brightness of 0..255
// at any point (x, y) of the unit square.
class TWaves
{
  public:
    explicit TWaves(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> any(0, 1);
        for (int w = 0; w < 4; ++w)
            m_fx[w] = any(random) * 4, m_fy[w] = any(random) * 4, m_phase[w] = any(random) * 6.3;
    }
    double At(double x, double y) const
    {
        double value = 0;
        for (int w = 0; w < 4; ++w)
            value += std::sin(m_fx[w] * x * 6.3 + m_fy[w] * y * 6.3 + m_phase[w]);
        return std::clamp(128 + value * 30, 0.0, 255.0);
    }

  private:
    double m_fx[4], m_fy[4], m_phase[4];
};

TLookTile Waves(unsigned seed)
{
    const TWaves waves(seed);
    TLookTile tile;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            tile.Y[y * n + x] = std::uint8_t(waves.At(double(x) / n, double(y) / n));
            tile.U[y * n + x] = 100;
            tile.V[y * n + x] = 170;
        }
    }
    return tile;
}

TLookTile Mapped(const TLookTile &tile, double scale, double offset)
{
    TLookTile changed = tile;
    for (std::uint8_t &value : changed.Y)
        value = std::uint8_t(std::clamp(std::lround(value * scale + offset), 0L, 255L));
    return changed;
}

// Brightness and contrast changes leave the hash as it is (only the mean and the scale of the
// frequencies move); another picture differs in about half the bits.
TEST(LookHash, StableUnderBrightnessApartForOtherPictures)
{
    const TLookTile tile = Waves(1);
    const std::uint64_t hash = LookFrameOf(tile).Hash;
    EXPECT_NE(hash, 0u);
    EXPECT_NE(hash, ~0ull);
    const struct
    {
        double Scale, Offset;
    } changes[] = {{1.1, 0}, {0.9, 0}, {1, 12}, {1, -12}, {1.05, -6}};
    for (const auto &change : changes)
        EXPECT_LE(HashDistance(hash, LookFrameOf(Mapped(tile, change.Scale, change.Offset)).Hash),
                  2)
            << change.Scale << " " << change.Offset;
    int total = 0;
    for (unsigned seed = 2; seed < 22; ++seed)
        total += HashDistance(hash, LookFrameOf(Waves(seed)).Hash);
    EXPECT_GT(total / 20, 20);
}

// A smooth picture on the sample, framed by a border of the given width and brightness.
TLookSample Framed(int border, std::uint8_t borderY, unsigned seed)
{
    constexpr int side = lookSampleSide;
    const TWaves waves(seed);
    TLookSample sample;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int at = y * side + x;
            const bool inside =
                x >= border && x < side - border && y >= border && y < side - border;
            if (!inside) {
                sample.Y[at] = borderY, sample.U[at] = 128, sample.V[at] = 128;
                continue;
            }
            // The picture drawn over the inside, each pixel at its centre (the fixture once
            // stretched the tile by nearest pixels, whose steps moved bits of their own).
            const double width = side - 2 * border;
            const double value = waves.At((x - border + 0.5) / width, (y - border + 0.5) / width);
            sample.Y[at] = std::uint8_t(40 + value / 2);
            sample.U[at] = 100, sample.V[at] = 170;
        }
    }
    return sample;
}

// A thin border of one colour is taken off before hashing (the fault: a 2 % border moved up
// to 22 of the 64 bits of screenshots), whatever its colour; a wide one only up to a quarter
// of each side; a sample of one colour throughout hashes as flat.
TEST(LookHash, BorderTakenOffBeforeHashing)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::uint64_t plain = LookFrameOf(TrimmedTile(Framed(0, 255, seed))).Hash;
        for (const int border : {1, 3, 6})
            for (const std::uint8_t colour : {std::uint8_t(255), std::uint8_t(0)})
                EXPECT_LE(HashDistance(plain,
                                       LookFrameOf(TrimmedTile(Framed(border, colour, seed))).Hash),
                          2)
                    << "seed " << seed << ", border " << border << ", colour " << int(colour);
    }
    // A border of 40 of 128 lines: 32 are taken off, the rest shows as a frame.
    const TLookTile wide = TrimmedTile(Framed(40, 255, 1));
    EXPECT_EQ(wide.Y[0], 255);
    EXPECT_NE(wide.Y[(n / 2) * n + n / 2], 255);
    TLookSample blank;
    blank.Y.fill(200);
    EXPECT_EQ(LookFrameOf(TrimmedTile(blank)).Hash, 0u);
}

// Each quarter's mean colour, in the order top left, top right, bottom left, bottom right,
// taken after the turn (so a turned copy compares quarter by quarter).
TEST(LookHash, MeanColourOfEachQuarter)
{
    TLookTile tile = Waves(5);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            tile.U[y * n + x] = std::uint8_t(x < n / 2 ? 10 : 20);
            tile.V[y * n + x] = std::uint8_t(y < n / 2 ? 30 : 40 + (x == n - 1 ? 16 : 0));
        }
    }
    EXPECT_EQ(LookFrameOf(tile).Colours,
              (std::array<std::uint8_t, 8>{10, 30, 20, 30, 10, 40, 20, 41}));
    // Turned a quarter clockwise: the top left quarter comes from the bottom left.
    EXPECT_EQ(LookFrameOf(Oriented(tile, 6)).Colours,
              (std::array<std::uint8_t, 8>{10, 40, 10, 30, 20, 41, 20, 30}));
}

// Each orientation puts the stored corner where EXIF says it is shown, and turning back
// gives the picture again (the fault: a quarter turn the wrong way hashes another picture).
TEST(LookHash, OrientationsMoveTheCornersAsExifSays)
{
    TLookTile tile;
    tile.Y[0] = 200; // the stored top left corner
    const struct
    {
        TOrientation Orientation;
        int ShownX, ShownY; // where the stored top left is shown
    } cases[] = {{1, 0, 0}, {2, n - 1, 0}, {3, n - 1, n - 1}, {4, 0, n - 1},
                 {5, 0, 0}, {6, n - 1, 0}, {7, n - 1, n - 1}, {8, 0, n - 1}};
    for (const auto &c : cases) {
        const TLookTile shown = Oriented(tile, c.Orientation);
        EXPECT_EQ(shown.Y[c.ShownY * n + c.ShownX], 200) << c.Orientation;
    }
    // Orientation 6 shows the stored top row as the right column, top to bottom.
    TLookTile row;
    for (int x = 0; x < n; ++x)
        row.Y[x] = std::uint8_t(x);
    const TLookTile turned = Oriented(row, 6);
    for (int y = 0; y < n; ++y)
        EXPECT_EQ(turned.Y[y * n + n - 1], y);
    const TLookTile picture = Waves(9);
    EXPECT_EQ(Oriented(Oriented(picture, 6), 8).Y, picture.Y);
    EXPECT_EQ(Oriented(Oriented(picture, 3), 3).Y, picture.Y);
    EXPECT_NE(LookFrameOf(Oriented(picture, 6)).Hash, LookFrameOf(picture).Hash);
}

} // namespace
