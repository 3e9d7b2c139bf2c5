#include "twins/OtherMounts.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

struct TIdentityCase
{
    const char *Name;
    std::vector<TFileIdentity> Files;
    std::vector<bool> MaybeSame;
    std::size_t Distinct;
};

// Device, inode, size, modification time.
const TIdentityCase cases[] = {
    {"distinct files",
     {{1, 10, 5, 100}, {1, 11, 5, 100}, {2, 12, 5, 100}},
     {false, false, false},
     3},
    {"a mirror on another device", {{1, 10, 5, 100}, {2, 10, 5, 100}}, {true, true}, 1},
    {"a mirror beside a copy",
     {{1, 10, 5, 100}, {1, 20, 5, 100}, {2, 10, 5, 100}, {3, 10, 5, 100}},
     {true, false, true, true},
     2},
    {"the inode number alone", {{1, 10, 5, 100}, {2, 10, 5, 101}}, {false, false}, 2},
    {"a time a nanosecond off",
     {{1, 10, 5, 1'000'000'000}, {2, 10, 5, 999'999'999}},
     {false, false},
     2},
    {"two mirrored files",
     {{1, 10, 5, 7}, {2, 10, 5, 7}, {1, 11, 5, 7}, {2, 11, 5, 7}},
     {true, true, true, true},
     2},
};

class OtherMounts : public ::testing::TestWithParam<TIdentityCase>
{
};

// Only files alike in inode number, size and time on other devices are maybe one file, and
// they count once towards the space to gain.
TEST_P(OtherMounts, MaybeTheSameFileOnlyThroughAnotherDevice)
{
    EXPECT_EQ(MaybeSameFiles(GetParam().Files), GetParam().MaybeSame);
    EXPECT_EQ(DistinctFiles(GetParam().Files), GetParam().Distinct);
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherMounts, ::testing::ValuesIn(cases), [](const auto &info) {
    std::string name = info.param.Name;
    for (char &c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
