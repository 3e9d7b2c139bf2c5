#include "media/LengthTwins.h"

#include <gtest/gtest.h>

namespace {

constexpr TMediaKind V = TMediaKind::Video, A = TMediaKind::Audio, P = TMediaKind::Picture,
                     N = TMediaKind::None;

struct TLengthCase
{
    const char *Name;
    std::vector<TLengthEntry> Entries;
    double Step;
    std::vector<std::vector<size_t>> Groups;
};

class LengthTwins : public ::testing::TestWithParam<TLengthCase>
{
};

// Groups within the step of the group's shortest file, with the step's boundary: a difference
// of exactly the step joins, a hair more parts. The faults guarded: an off-by-one rule that
// splits or merges re-encodes; a chain that pulls a whole library into one group; a song
// grouped with a video, or still pictures grouped by their one frame's "duration".
TEST_P(LengthTwins, WithinTheStepOfTheShortest)
{
    const TLengthCase &c = GetParam();
    EXPECT_EQ(LengthTwinGroups(c.Entries, c.Step, [](size_t a, size_t b) { return a < b; }),
              c.Groups);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LengthTwins,
    ::testing::Values(
        TLengthCase{"JustInside", {{10.0, V}, {11.99, V}}, 2, {{0, 1}}},
        TLengthCase{"OnTheStep", {{10.0, V}, {12.0, V}}, 2, {{0, 1}}},
        TLengthCase{"JustOutside", {{10.0, V}, {12.01, V}}, 2, {}},
        TLengthCase{
            "NoChainPastTheShortest", {{14.0, V}, {10.0, V}, {12.0, V}, {30.0, V}}, 2, {{1, 2}}},
        TLengthCase{"NextGroupStartsWhereTheLastEnded",
                    {{10.0, A}, {11.5, A}, {12.5, A}, {13.0, A}},
                    2,
                    {{0, 1}, {2, 3}}},
        TLengthCase{
            "TwoGroupsByDuration", {{60, V}, {5, V}, {61, V}, {5.5, V}}, 2, {{1, 3}, {0, 2}}},
        TLengthCase{"NoLengthIsNobodysTwin", {{0, V}, {0, V}, {-1, V}, {3, V}}, 2, {}},
        TLengthCase{"EqualByTieOrder", {{7, V}, {7, V}, {7, V}}, 0, {{0, 1, 2}}},
        TLengthCase{"SmallStep", {{7.0, V}, {7.4, V}, {7.6, V}}, 0.5, {{0, 1}}},
        TLengthCase{
            "SoundsApartFromVideos", {{100, A}, {100, V}, {101, A}, {101, V}}, 2, {{0, 2}, {1, 3}}},
        TLengthCase{"PicturesAndNonMediaNever", {{0.04, P}, {0.04, P}, {5, N}, {5, N}}, 2, {}}),
    [](const auto &info) { return info.param.Name; });

} // namespace
