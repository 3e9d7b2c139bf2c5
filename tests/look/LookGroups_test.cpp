#include "look/LookGroups.h"

#include "core/ParallelFor.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using TPairs = std::set<std::pair<std::uint32_t, std::uint32_t>>;

std::uint64_t Flipped(std::uint64_t hash, int bits, std::mt19937_64 &random)
{
    std::set<int> chosen;
    while (int(chosen.size()) < bits)
        chosen.insert(int(random() % 64));
    for (const int bit : chosen)
        hash ^= 1ull << bit;
    return hash;
}

// The multi-index search finds exactly the pairs that comparing every pair finds, once each,
// at every distance the similarities use and around them (the fault it guards: radii that do
// not add up, so some pair near in no single part is missed).
TEST(LookGroups, NearHashPairsAgreeWithComparingEveryPair)
{
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> hashes;
    // Enough for the buckets (fewer are compared pair by pair).
    for (int i = 0; i < 2500; ++i)
        hashes.push_back(random());
    // Pairs planted at every distance from 0 to 16, the flipped bits spread over all parts.
    for (int distance = 0; distance <= 16; ++distance) {
        for (int k = 0; k < 6; ++k) {
            const std::uint64_t base = hashes[random() % hashes.size()];
            hashes.push_back(Flipped(base, distance, random));
        }
    }
    // Hashes that differ only within one part, the hardest case for the pigeonhole.
    for (int bits = 1; bits <= 12; ++bits) {
        const std::uint64_t base = random();
        hashes.push_back(base);
        hashes.push_back(base ^ ((1ull << bits) - 1) << 16);
    }
    for (const int maxDistance : {0, 3, 4, 8, 12, 13}) {
        TPairs expected;
        for (std::uint32_t i = 0; i < hashes.size(); ++i) {
            for (std::uint32_t j = i + 1; j < hashes.size(); ++j) {
                if (__builtin_popcountll(hashes[i] ^ hashes[j]) <= maxDistance)
                    expected.emplace(i, j);
            }
        }
        for (const unsigned threads : {1u, 2u}) {
            const TWorkerCountForTest workers(threads);
            const auto found = NearHashPairs(hashes, maxDistance);
            const TPairs unique(found.begin(), found.end());
            EXPECT_EQ(unique.size(), found.size()) << "a pair twice at " << maxDistance;
            EXPECT_EQ(unique, expected) << "distance " << maxDistance << ", threads " << threads;
        }
        // A few hashes, compared pair by pair, find the same.
        const std::vector<std::uint64_t> few(hashes.end() - 300, hashes.end());
        TPairs fewExpected;
        for (const auto &[i, j] : expected) {
            const size_t offset = hashes.size() - few.size();
            if (i >= offset)
                fewExpected.emplace(i - offset, j - offset);
        }
        const auto fewFound = NearHashPairs(few, maxDistance);
        EXPECT_EQ(TPairs(fewFound.begin(), fewFound.end()), fewExpected);
    }
}

// A picture of one colour: every quarter's mean is (u, v).
TLookPrint Picture(std::uint64_t hash, std::uint8_t u = 128, std::uint8_t v = 128, int width = 0,
                   int height = 0)
{
    return {TLookPrint::Picture, 0, width, height, 0, {{hash, {u, v, u, v, u, v, u, v}}}, ""};
}

TLookPrint Video(double seconds, std::vector<std::uint64_t> hashes, std::int64_t bitRate = 0)
{
    TLookPrint print{TLookPrint::Video, seconds, 640, 360, bitRate, {}, ""};
    for (const std::uint64_t hash : hashes)
        print.Frames.push_back({hash, {}});
    return print;
}

constexpr std::uint64_t a = 0x0123456789ABCDEF, b = 0xFEDCBA9876543210, c = 0x0F0F0F0F0F0F0F0F,
                        d = 0x00FF00FF00FF00FF, e = 0x5555AAAA5555AAAA;

TEST(LookGroups, TwinsUnderEachRule)
{
    const TLookRule normal = LookRuleOf(TSimilarity::Normal, 2);
    const TLookRule strict = LookRuleOf(TSimilarity::Strict, 2);
    const TLookRule loose = LookRuleOf(TSimilarity::Loose, 2);
    // The documented distances, widest last.
    EXPECT_LT(strict.MaxDistance, normal.MaxDistance);
    EXPECT_LT(normal.MaxDistance, loose.MaxDistance);
    EXPECT_EQ(normal.FramesToAgree, 4);
    EXPECT_LT(strict.FrameMaxDistance, normal.FrameMaxDistance);
    EXPECT_LT(normal.FrameMaxDistance, loose.FrameMaxDistance);
    // A frame of a video may be further off than a picture: more frames must agree.
    EXPECT_GE(normal.FrameMaxDistance, normal.MaxDistance);
    std::mt19937_64 random(3);
    const auto near = [&](std::uint64_t hash, int bits) { return Flipped(hash, bits, random); };
    const struct
    {
        const char *Name;
        TLookPrint First, Second;
        bool Strict, Normal, Loose;
    } cases[] = {
        {"same hash", Picture(a), Picture(a), true, true, true},
        {"within strict", Picture(a), Picture(near(a, strict.MaxDistance)), true, true, true},
        {"within normal", Picture(a), Picture(near(a, normal.MaxDistance)), false, true, true},
        {"within loose", Picture(a), Picture(near(a, loose.MaxDistance)), false, false, true},
        {"beyond loose", Picture(a), Picture(near(a, loose.MaxDistance + 1)), false, false,
         false},
        {"another colour", Picture(a, 128, 128), Picture(a, 128, 128 + 40), false, false, false},
        {"a little colour", Picture(a, 120, 128), Picture(a, 126, 131), true, true, true},
        {"another colour in one quarter", Picture(a),
         TLookPrint{TLookPrint::Picture, 0, 0, 0, 0, {{a, {128, 128, 128, 128, 128, 170, 128, 128}}},
                    ""},
         false, false, false},
        {"picture and video", Picture(a), Video(10, {a, a, a, a, a}), false, false, false},
        {"video, all frames", Video(10, {a, b, c, d, e}), Video(11, {a, b, c, d, e}), true, true,
         true},
        {"video, four frames", Video(10, {a, b, c, d, e}), Video(10, {a, b, c, d, ~e}), false,
         true, true},
        {"video, three frames", Video(10, {a, b, c, d, e}), Video(10, {a, b, c, ~d, ~e}), false,
         false, true},
        {"video, two frames", Video(10, {a, b, c, d, e}), Video(10, {a, b, ~c, ~d, ~e}), false,
         false, false},
        {"video, longer than the step", Video(10, {a, b, c, d, e}), Video(12.5, {a, b, c, d, e}),
         false, false, false},
        {"video, shifted frames", Video(10, {a, b, c, d, e}), Video(10, {b, c, d, e, a}), false,
         false, false},
        {"video, frames within normal", Video(10, {a, b, c, d, e}),
         Video(10, {near(a, normal.FrameMaxDistance), b, near(c, normal.FrameMaxDistance), d, e}),
         false, true, true},
        {"video, frames beyond normal", Video(10, {a, b, c, d, e}),
         Video(10, {near(a, normal.FrameMaxDistance + 1), b, c, d,
                    near(e, normal.FrameMaxDistance + 1)}),
         false, false, true},
    };
    for (const auto &t : cases) {
        EXPECT_EQ(PrintsAlike(t.First, t.Second, strict), t.Strict) << t.Name;
        EXPECT_EQ(PrintsAlike(t.First, t.Second, normal), t.Normal) << t.Name;
        EXPECT_EQ(PrintsAlike(t.First, t.Second, loose), t.Loose) << t.Name;
        // The groups find what the pair rule says, whatever else is listed.
        const std::vector<TLookPrint> prints = {Picture(b), t.First, Video(99, {a, b, c, d, e}),
                                                t.Second, TLookPrint{}, TLookPrint{}};
        const auto groups = LookTwinGroups(prints, normal);
        const std::vector<std::vector<size_t>> expected =
            t.Normal ? std::vector<std::vector<size_t>>{{1, 3}} : std::vector<std::vector<size_t>>{};
        EXPECT_EQ(groups, expected) << t.Name;
    }
}

// Groups chain (a~b, b~c makes one group even when a and c are further apart), come in
// index order, and files that are not pictures (None, Unreadable) are in none even with
// the same (empty) print.
TEST(LookGroups, GroupsChainAndLeaveOutTheUnread)
{
    const TLookRule normal = LookRuleOf(TSimilarity::Normal, 2);
    const std::uint64_t first = 0, second = 0x3F, third = 0xFFF; // 6 apart, 12 from first
    TLookPrint unreadable;
    unreadable.Kind = TLookPrint::Unreadable;
    const std::vector<TLookPrint> prints = {Picture(third), unreadable, Picture(b), TLookPrint{},
                                            Picture(first), unreadable, Picture(second),
                                            TLookPrint{}, Picture(b)};
    EXPECT_EQ(LookTwinGroups(prints, normal),
              (std::vector<std::vector<size_t>>{{0, 4, 6}, {2, 8}}));
}

TEST(LookGroups, BestQualityIsMostPixelsThenBitRateThenSize)
{
    const struct
    {
        const char *Name;
        std::vector<TLookPrint> Prints;
        std::vector<std::int64_t> Sizes;
        size_t Best;
    } cases[] = {
        {"pixels win over size",
         {Picture(a, 128, 128, 640, 480), Picture(a, 128, 128, 1920, 1080)},
         {9'000'000, 200'000},
         1},
        {"bit rate on equal pixels", {Video(9, {a}, 900'000), Video(9, {a}, 4'000'000)}, {5, 2}, 1},
        {"size on equal pixels and rate",
         {Picture(a, 128, 128, 800, 600), Picture(a, 128, 128, 800, 600)},
         {100, 300},
         1},
        {"first on a tie",
         {Picture(a, 128, 128, 800, 600), Picture(a, 128, 128, 600, 800)},
         {100, 100},
         0},
    };
    for (const auto &t : cases)
        EXPECT_EQ(BestQualityOf({0, 1}, t.Prints, t.Sizes), t.Best) << t.Name;
}

TEST(LookGroups, SimilarityNames)
{
    for (const TSimilarity s : {TSimilarity::Strict, TSimilarity::Normal, TSimilarity::Loose}) {
        TSimilarity parsed = TSimilarity::Normal;
        EXPECT_TRUE(ParseSimilarity(SimilarityName(s), parsed));
        EXPECT_EQ(parsed, s);
    }
    TSimilarity parsed = TSimilarity::Strict;
    EXPECT_FALSE(ParseSimilarity("Normal", parsed));
    EXPECT_FALSE(ParseSimilarity("", parsed));
    EXPECT_EQ(parsed, TSimilarity::Strict);
}

} // namespace
