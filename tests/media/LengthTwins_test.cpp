#include "media/LengthTwins.h"

#include <gtest/gtest.h>

namespace {

struct TLengthCase
{
    const char *Name;
    std::vector<double> Seconds;
    double Step;
    std::vector<std::vector<size_t>> Groups;
};

class LengthTwins : public ::testing::TestWithParam<TLengthCase>
{
};

// Groups by the chain rule with the step's boundary: a difference of exactly the step joins,
// a hair more parts (the fault: an off-by-one rule that splits or merges re-encodes).
TEST_P(LengthTwins, ChainWithinTheStep)
{
    const TLengthCase &c = GetParam();
    EXPECT_EQ(LengthTwinGroups(c.Seconds, c.Step, [](size_t a, size_t b) { return a < b; }),
              c.Groups);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LengthTwins,
    ::testing::Values(TLengthCase{"JustInside", {10.0, 11.99}, 2, {{0, 1}}},
                      TLengthCase{"OnTheStep", {10.0, 12.0}, 2, {{0, 1}}},
                      TLengthCase{"JustOutside", {10.0, 12.01}, 2, {}},
                      TLengthCase{"Chained", {14.0, 10.0, 12.0, 30.0}, 2, {{1, 2, 0}}},
                      TLengthCase{"TwoGroupsByDuration", {60, 5, 61, 5.5}, 2, {{1, 3}, {0, 2}}},
                      TLengthCase{"NoLengthIsNobodysTwin", {0, 0, -1, 3}, 2, {}},
                      TLengthCase{"EqualByTieOrder", {7, 7, 7}, 0, {{0, 1, 2}}},
                      TLengthCase{"SmallStep", {7.0, 7.4, 7.6}, 0.5, {{0, 1, 2}}}),
    [](const auto &info) { return info.param.Name; });

} // namespace
