/*
 * Turns a 128x128 brightness-and-colour sample into the look of one picture. TrimmedTile cuts off
 * a border of the corner's colour and averages the rest down to a 32x32 tile, and Oriented turns
 * that tile upright. LookFrameOf expects the upright tile: it takes a separable DCT of the
 * brightness to set the hash bits and averages each quarter's colour. The only shared state is the
 * cosine table, built on first use.
 */
#include "look/LookHash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int n = lookTileSide;
// Frequencies 1..8 of each axis: the mean (0) says only how bright the picture is.
constexpr int firstFrequency = 1;
// Eight frequencies on each axis give 8x8 = 64 coefficients, one for each hash bit.
constexpr int frequencies = 8;
// Below this variance of the brightness (a standard deviation of 2 of 255) a tile is flat.
constexpr double flatVariance = 4;

// cosines[u][x] of the DCT-II, made once.
const std::array<std::array<double, n>, firstFrequency + frequencies> &Cosines()
{
    // A function-local static, so the table is built on the first call only, and C++ runs that
    // initialisation once even when threads call together; row 0 is filled but never read.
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
    // Example for orientation 6 (a quarter clockwise): the shown top left cell (0, 0) comes from
    // (0, 31), the source's bottom left corner. Value 1 and any value outside 2..8 map each cell
    // to itself.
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

// The mean of the plane's quarter (0 top left, 1 top right, 2 bottom left, 3 bottom right).
std::uint8_t QuarterMean(const std::array<std::uint8_t, n * n> &plane, int quarter)
{
    constexpr int half = n / 2;
    // Quarter 3 gives left = top = 16, cells 16..31 on both axes. The sum of 256 bytes is at most
    // 65280, and adding 128 before dividing by 256 rounds to nearest.
    const int left = quarter % 2 * half, top = quarter / 2 * half;
    unsigned sum = 0;
    for (int y = top; y < top + half; ++y) {
        for (int x = left; x < left + half; ++x)
            sum += plane[y * n + x];
    }
    return std::uint8_t((sum + half * half / 2) / (half * half));
}

// Whether the pixel is within the border colour's tolerance.
bool NearColour(const TLookSample &sample, int at, int y, int u, int v)
{
    // Each of the three planes must lie within 12 of the border colour on its own.
    constexpr int tolerance = 12;
    return std::abs(sample.Y[at] - y) <= tolerance && std::abs(sample.U[at] - u) <= tolerance &&
           std::abs(sample.V[at] - v) <= tolerance;
}

// For each output cell of the span [begin, end) of source pixels: the source pixels it covers
// and how much of each.
struct TCellWeights
{
    std::array<int, lookTileSide> First{};
    // Trimming leaves a span of 64..128 pixels, so a cell spans 2..4 source pixels and touches at
    // most 5; the 18 slots leave room, and CellWeights' loop stops at them.
    std::array<std::array<double, lookSampleSide / lookTileSide * 4 + 2>, lookTileSide> Weight{};
    std::array<int, lookTileSide> Count{};
};

TCellWeights CellWeights(int begin, int end)
{
    TCellWeights cells;
    // Example for the span [0, 100): step is 3.125, and cell 1 runs from 3.125 to 6.25. It covers
    // pixel 3 by 0.28, pixels 4 and 5 by 0.32 each and pixel 6 by 0.08; the weights add up to 1,
    // so a cell is the mean of what it covers.
    const double step = double(end - begin) / n;
    for (int k = 0; k < n; ++k) {
        const double from = begin + k * step, to = begin + (k + 1) * step;
        cells.First[k] = int(from);
        int count = 0;
        for (int s = int(from); s < to && count < int(cells.Weight[k].size()); ++s, ++count)
            cells.Weight[k][count] = (std::min(to, s + 1.0) - std::max(from, double(s))) / step;
        cells.Count[k] = count;
    }
    return cells;
}

} // namespace

TLookTile TrimmedTile(const TLookSample &sample)
{
    constexpr int side = lookSampleSide;
    constexpr int most = side / 4;
    // Every edge, the bottom and right ones too, is compared with the top left pixel's colour.
    const int y0 = sample.Y[0], u0 = sample.U[0], v0 = sample.V[0];
    auto rowUniform = [&](int row) {
        for (int x = 0; x < side; ++x) {
            if (!NearColour(sample, row * side + x, y0, u0, v0))
                return false;
        }
        return true;
    };
    auto columnUniform = [&](int column) {
        for (int y = 0; y < side; ++y) {
            if (!NearColour(sample, y * side + column, y0, u0, v0))
                return false;
        }
        return true;
    };
    int top = 0, bottom = side, left = 0, right = side;
    // Each edge loses lines while the whole line is near that colour, at most 32 of them. Columns
    // are tested over the full height, trimmed rows included. A 10-pixel frame gives top = left =
    // 10 and bottom = right = 118.
    while (top < most && rowUniform(top))
        ++top;
    while (side - bottom < most && rowUniform(bottom - 1))
        --bottom;
    while (left < most && columnUniform(left))
        ++left;
    while (side - right < most && columnUniform(right - 1))
        --right;
    const TCellWeights across = CellWeights(left, right), down = CellWeights(top, bottom);
    TLookTile tile;
    auto resample = [&](const std::array<std::uint8_t, side * side> &from,
                        std::array<std::uint8_t, n * n> &to) {
        // Rows outside [top, bottom) stay zero, and the cells of down read only rows inside it.
        std::array<std::array<double, n>, side> rows{}; // each source row across the cells
        for (int y = top; y < bottom; ++y) {
            for (int k = 0; k < n; ++k) {
                double sum = 0;
                for (int i = 0; i < across.Count[k]; ++i)
                    sum += across.Weight[k][i] * from[y * side + across.First[k] + i];
                rows[y][k] = sum;
            }
        }
        for (int k = 0; k < n; ++k) {
            for (int x = 0; x < n; ++x) {
                double sum = 0;
                for (int i = 0; i < down.Count[k]; ++i)
                    sum += down.Weight[k][i] * rows[down.First[k] + i][x];
                to[k * n + x] = std::uint8_t(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    };
    resample(sample.Y, tile.Y);
    resample(sample.U, tile.U);
    resample(sample.V, tile.V);
    return tile;
}

TLookTile Oriented(const TLookTile &tile, TOrientation orientation)
{
    // Orientation 1 and any value outside 2..8 leave the tile as it is.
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
    // The first pass costs 32 rows x 8 frequencies x 32 cells and the second 8 x 8 x 32, far less
    // than a full 32x32 transform; index 0 of each alongX row stays unused.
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
            // Coefficient (v, u) goes to bit (v - 1) * 8 + (u - 1), so bit 0 is the lowest
            // frequency on both axes and each group of 8 bits holds one vertical frequency.
            kept[(v - firstFrequency) * frequencies + (u - firstFrequency)] = sum;
        }
    }
    TLookFrame frame;
    // Colours alternate U and V for quarters 0..3. They are set before the flatness test, so a
    // flat tile still carries them.
    for (int quarter = 0; quarter < 4; ++quarter) {
        frame.Colours[2 * quarter] = QuarterMean(tile.U, quarter);
        frame.Colours[2 * quarter + 1] = QuarterMean(tile.V, quarter);
    }
    // Nearly one brightness: the frequencies are noise.
    double sum = 0, squares = 0;
    for (const std::uint8_t value : tile.Y)
        sum += value, squares += double(value) * value;
    const double count = double(tile.Y.size());
    // The variance is the mean of the squares minus the squared mean; below 4 the hash keeps its
    // value from construction.
    if (squares / count - (sum / count) * (sum / count) < flatVariance)
        return frame;
    std::array<double, frequencies * frequencies> sorted = kept;
    // nth_element puts the 33rd smallest value at index 32, with no larger value before it. So
    // upper is the 33rd smallest and the largest of the first 32 is the 32nd, and their mean is
    // the median of the 64. About half the bits get set, and coefficients equal to the median stay
    // 0.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double upper = sorted[sorted.size() / 2];
    const double lower = *std::max_element(sorted.begin(), sorted.begin() + sorted.size() / 2);
    const double median = (lower + upper) / 2;
    for (size_t bit = 0; bit < kept.size(); ++bit) {
        if (kept[bit] > median)
            frame.Hash |= std::uint64_t(1) << bit;
    }
    return frame;
}
