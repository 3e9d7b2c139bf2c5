#include "core/MappedMemory.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Sizes around a page and a huge page, where the mapping is trimmed to a 2 MB boundary: a
// trim off by one page would leave the block's end unmapped.
TEST(MappedArray, EveryByteIsZeroAndWritableAtEverySize)
{
    for (const size_t count : {size_t(1), size_t(4095), size_t(4096), size_t(65537),
                               (size_t(2) << 20) - 1, size_t(2) << 20, (size_t(3) << 20) + 5}) {
        SCOPED_TRACE(count);
        TMappedArray<std::uint8_t> bytes(count);
        ASSERT_EQ(bytes.size(), count);
        EXPECT_TRUE(std::all_of(bytes.Items().begin(), bytes.Items().end(),
                                [](std::uint8_t b) { return b == 0; }));
        std::fill(bytes.Items().begin(), bytes.Items().end(), std::uint8_t(0xA5));
        EXPECT_EQ(bytes[0], 0xA5);
        EXPECT_EQ(bytes[count - 1], 0xA5);
    }
}

TEST(MappedArray, MovingKeepsTheItemsAndFreesTheOld)
{
    TMappedArray<std::uint64_t> first(size_t(1) << 19);
    first[12345] = 42;
    TMappedArray<std::uint64_t> second(16);
    second = std::move(first);
    EXPECT_EQ(second.size(), size_t(1) << 19);
    EXPECT_EQ(second[12345], 42u);
    EXPECT_TRUE(first.empty());
    TMappedArray<std::uint64_t> third(std::move(second));
    EXPECT_EQ(third[12345], 42u);
    EXPECT_TRUE(second.empty());
}

} // namespace
