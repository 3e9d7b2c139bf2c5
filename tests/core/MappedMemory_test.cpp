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

// From nothing, within a page, across a page, onto and across huge pages (where the block is
// moved with its pages): the items written before every step are still there, the new ones
// are zero and writable, and the bytes held cover the block until it goes.
TEST(MappedArray, ResizingKeepsTheItemsAndMapsTheRest)
{
    const auto valueAt = [](size_t i) { return std::uint32_t(i * 2654435761u); };
    const size_t heldAtStart = TMappedMemory::HeldBytes();
    TMappedArray<std::uint32_t> items;
    size_t written = 0;
    for (const size_t count : {size_t(10), size_t(1000), size_t(5000), size_t(1) << 19,
                               (size_t(1) << 19) + 1, size_t(3) << 19, size_t(7) << 20}) {
        SCOPED_TRACE(count);
        items.Resize(count);
        ASSERT_EQ(items.size(), count);
        EXPECT_GE(TMappedMemory::HeldBytes() - heldAtStart, count * sizeof(std::uint32_t));
        for (size_t i = 0; i < written; ++i)
            ASSERT_EQ(items[i], valueAt(i)) << i;
        EXPECT_TRUE(std::all_of(items.Items().begin() + std::ptrdiff_t(written),
                                items.Items().end(), [](std::uint32_t v) { return v == 0; }));
        for (size_t i = written; i < count; ++i)
            items[i] = valueAt(i);
        written = count;
    }
    // Fewer items keep the memory and the items, for a later larger count.
    const size_t held = TMappedMemory::HeldBytes();
    items.Resize(100);
    EXPECT_EQ(TMappedMemory::HeldBytes(), held);
    items.Resize(written);
    EXPECT_EQ(TMappedMemory::HeldBytes(), held);
    EXPECT_EQ(items[written - 1], valueAt(written - 1));
    items = {};
    EXPECT_EQ(TMappedMemory::HeldBytes(), heldAtStart);
}

} // namespace
