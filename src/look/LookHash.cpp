#include "look/LookHash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int n = lookTileSide;
// Frequencies 1..8 of each axis: the mean (0) says only how bright the picture is.
constexpr int firstFrequency = 1;
constexpr int frequencies = 8;

// cosines[u][x] of the DCT-II, made once.
const std::array<std::array<double, n>, firstFrequency + frequencies> &Cosines()
{
    static const auto table = [] {
        std::array<std::array<double, n>, firstFrequency + frequencies> c{};
        for (int u = 0; u < firstFrequency + frequencies; ++u) {
            for (int x = 0; x < n; ++x)
                c[u][x] = std::cos(std::numbers::pi * (2 * x + 1) * u / (2.0 * n));
        }
        return c;
    }();
    return table;
}

// The source cell of the shown cell (x, y) for each orientation.
std::pair<int, int> SourceOf(int x, int y, TOrientation orientation)
{
    const int last = n - 1;
    switch (orientation) {
    case 2: return {last - x, y};
    case 3: return {last - x, last - y};
    case 4: return {x, last - y};
    case 5: return {y, x};
    case 6: return {y, last - x};
    case 7: return {last - y, last - x};
    case 8: return {last - y, x};
    default: return {x, y};
    }
}

std::uint8_t Mean(const std::array<std::uint8_t, n * n> &plane)
{
    unsigned sum = 0;
    for (const std::uint8_t value : plane)
        sum += value;
    return std::uint8_t((sum + n * n / 2) / (n * n));
}

} // namespace

TLookTile Oriented(const TLookTile &tile, TOrientation orientation)
{
    if (orientation < 2 || orientation > 8)
        return tile;
    TLookTile shown;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const auto [sx, sy] = SourceOf(x, y, orientation);
            shown.Y[y * n + x] = tile.Y[sy * n + sx];
            shown.U[y * n + x] = tile.U[sy * n + sx];
            shown.V[y * n + x] = tile.V[sy * n + sx];
        }
    }
    return shown;
}

TLookFrame LookFrameOf(const TLookTile &tile)
{
    const auto &c = Cosines();
    constexpr int rows = firstFrequency + frequencies;
    // Along x for every row, then along y: only the frequencies kept are computed.
    std::array<std::array<double, rows>, n> alongX{};
    for (int y = 0; y < n; ++y) {
        for (int u = firstFrequency; u < rows; ++u) {
            double sum = 0;
            for (int x = 0; x < n; ++x)
                sum += c[u][x] * tile.Y[y * n + x];
            alongX[y][u] = sum;
        }
    }
    std::array<double, frequencies * frequencies> kept{};
    for (int v = firstFrequency; v < rows; ++v) {
        for (int u = firstFrequency; u < rows; ++u) {
            double sum = 0;
            for (int y = 0; y < n; ++y)
                sum += c[v][y] * alongX[y][u];
            kept[(v - firstFrequency) * frequencies + (u - firstFrequency)] = sum;
        }
    }
    std::array<double, frequencies * frequencies> sorted = kept;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double upper = sorted[sorted.size() / 2];
    const double lower = *std::max_element(sorted.begin(), sorted.begin() + sorted.size() / 2);
    const double median = (lower + upper) / 2;
    TLookFrame frame;
    for (size_t bit = 0; bit < kept.size(); ++bit) {
        if (kept[bit] > median)
            frame.Hash |= std::uint64_t(1) << bit;
    }
    frame.MeanU = Mean(tile.U);
    frame.MeanV = Mean(tile.V);
    return frame;
}
