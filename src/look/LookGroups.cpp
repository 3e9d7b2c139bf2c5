#include "look/LookGroups.h"

#include "core/ParallelFor.h"
#include "look/LookHash.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <numeric>

namespace {

constexpr int parts = 4;
constexpr int partBits = 16;
constexpr std::uint32_t buckets = 1u << partBits;
// Hashes a worker takes at a time.
constexpr std::uint32_t block = 4096;
// Below this many hashes comparing every pair is quicker than building the buckets.
constexpr size_t fewHashes = 1024;

std::uint32_t Part(std::uint64_t hash, int part)
{
    return std::uint32_t(hash >> (part * partBits)) & (buckets - 1);
}

// The radius each part is searched within: two hashes within maxDistance agree within it on
// at least one part, as the radii plus one add up to more than maxDistance.
std::array<int, parts> Radii(int maxDistance)
{
    const int total = std::max(0, maxDistance - (parts - 1));
    std::array<int, parts> radii{};
    for (int p = 0; p < parts; ++p)
        radii[p] = total / parts + (p < total % parts ? 1 : 0);
    return radii;
}

// Every 16-bit mask of radius bits or fewer (radius 0..partBits), made once.
const std::vector<std::uint32_t> &MasksWithin(int radius)
{
    static const auto masks = [] {
        std::array<std::vector<std::uint32_t>, partBits + 1> within;
        for (std::uint32_t mask = 0; mask < buckets; ++mask) {
            for (int r = __builtin_popcount(mask); r <= partBits; ++r)
                within[r].push_back(mask);
        }
        return within;
    }();
    return masks[std::clamp(radius, 0, partBits)];
}

// One part's buckets: the hashes sorted by the part's value, with where each value begins.
struct TPartIndex
{
    std::vector<std::uint32_t> Begin; // buckets + 1
    std::vector<std::uint32_t> Index; // into the hashes
    std::vector<std::uint64_t> Hash;  // the hashes in the same order, read without a jump
};

TPartIndex IndexPart(const std::vector<std::uint64_t> &hashes, int part)
{
    TPartIndex index;
    index.Begin.assign(buckets + 1, 0);
    for (const std::uint64_t hash : hashes)
        ++index.Begin[Part(hash, part) + 1];
    std::partial_sum(index.Begin.begin(), index.Begin.end(), index.Begin.begin());
    std::vector<std::uint32_t> next(index.Begin.begin(), index.Begin.end() - 1);
    index.Index.resize(hashes.size());
    index.Hash.resize(hashes.size());
    for (std::uint32_t i = 0; i < hashes.size(); ++i) {
        const std::uint32_t at = next[Part(hashes[i], part)]++;
        index.Index[at] = i;
        index.Hash[at] = hashes[i];
    }
    return index;
}

// Union-find over indexes, smaller root wins so each group's root is its first member.
struct TUnion
{
    explicit TUnion(size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
    size_t Root(size_t i)
    {
        while (Parent[i] != i)
            i = Parent[i] = Parent[Parent[i]];
        return i;
    }
    void Join(size_t a, size_t b)
    {
        a = Root(a), b = Root(b);
        if (a != b)
            Parent[std::max(a, b)] = std::min(a, b);
    }
    std::vector<size_t> Parent;
};

} // namespace

bool ParseSimilarity(const std::string &text, TSimilarity &similarity)
{
    for (const TSimilarity s : {TSimilarity::Strict, TSimilarity::Normal, TSimilarity::Loose}) {
        if (text == SimilarityName(s)) {
            similarity = s;
            return true;
        }
    }
    return false;
}

const char *SimilarityName(TSimilarity similarity)
{
    switch (similarity) {
    case TSimilarity::Strict: return "strict";
    case TSimilarity::Loose: return "loose";
    default: return "normal";
    }
}

TLookRule LookRuleOf(TSimilarity similarity, double step)
{
    switch (similarity) {
    // Measured on the benchmark set (bench/README.md): every transformation but a few of the
    // bordered screenshots within 6 bits and a colour difference of 7; distinct pictures that
    // look alike from 8 bits on, or a colour difference of 30. Frames of re-encoded videos
    // (noisy test patterns at half size and a third of the bit rate) lie further apart, up
    // to 14 bits in four of five, distinct videos beyond 14 in four of five.
    case TSimilarity::Strict: return {4, 8, 5, 10, step};
    case TSimilarity::Loose: return {8, 20, 3, 18, step};
    default: return {6, 12, 4, 14, step};
    }
}

std::vector<std::pair<std::uint32_t, std::uint32_t>>
NearHashPairs(const std::vector<std::uint64_t> &hashes, int maxDistance)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    if (hashes.size() < fewHashes) {
        for (std::uint32_t i = 0; i < hashes.size(); ++i) {
            for (std::uint32_t j = i + 1; j < hashes.size(); ++j) {
                if (__builtin_popcountll(hashes[i] ^ hashes[j]) <= maxDistance)
                    pairs.emplace_back(i, j);
            }
        }
        return pairs;
    }
    const std::array<int, parts> radii = Radii(maxDistance);
    std::array<TPartIndex, parts> index;
    std::array<const std::vector<std::uint32_t> *, parts> masks;
    for (int p = 0; p < parts; ++p) {
        index[p] = IndexPart(hashes, p);
        masks[p] = &MasksWithin(radii[p]);
    }
    // A pair near in several parts is taken from the first of them only.
    auto foundInEarlierPart = [&](std::uint64_t difference, int part) {
        for (int p = 0; p < part; ++p) {
            if (__builtin_popcount(Part(difference, p)) <= radii[p])
                return true;
        }
        return false;
    };
    // The pairs each worker found.
    const size_t blocks = (hashes.size() + block - 1) / block;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> found(WorkerCount(blocks));
    const auto foundBy = [&](unsigned worker) -> auto & { return found[worker]; };
    ParallelFor(blocks, foundBy, [&](size_t b, auto &pairsFound) {
        const size_t from = b * block, to = std::min(hashes.size(), from + block);
        for (size_t i = from; i < to; ++i) {
            const std::uint64_t hash = hashes[i];
            for (int p = 0; p < parts; ++p) {
                const TPartIndex &part = index[p];
                const std::uint32_t value = Part(hash, p);
                for (const std::uint32_t mask : *masks[p]) {
                    const std::uint32_t bucket = value ^ mask;
                    for (std::uint32_t at = part.Begin[bucket]; at < part.Begin[bucket + 1];
                         ++at) {
                        const std::uint64_t difference = part.Hash[at] ^ hash;
                        if (part.Index[at] > i &&
                            __builtin_popcountll(difference) <= maxDistance &&
                            !foundInEarlierPart(difference, p))
                            pairsFound.emplace_back(std::uint32_t(i), part.Index[at]);
                    }
                }
            }
        }
    });
    for (const auto &some : found)
        pairs.insert(pairs.end(), some.begin(), some.end());
    return pairs;
}

bool FramesAlike(const TLookFrame &a, const TLookFrame &b, const TLookRule &rule)
{
    if (HashDistance(a.Hash, b.Hash) > rule.MaxDistance)
        return false;
    for (size_t c = 0; c < a.Colours.size(); ++c) {
        if (std::abs(int(a.Colours[c]) - int(b.Colours[c])) > rule.ColourTolerance)
            return false;
    }
    return true;
}

bool PrintsAlike(const TLookPrint &a, const TLookPrint &b, const TLookRule &rule)
{
    if (a.Kind != b.Kind || a.Frames.size() != b.Frames.size() || a.Frames.empty())
        return false;
    if (a.Kind == TLookPrint::Picture)
        return FramesAlike(a.Frames[0], b.Frames[0], rule);
    if (a.Kind != TLookPrint::Video || std::abs(a.Seconds - b.Seconds) > rule.Step)
        return false;
    TLookRule frames = rule;
    frames.MaxDistance = rule.FrameMaxDistance;
    int agreeing = 0;
    for (size_t f = 0; f < a.Frames.size(); ++f)
        agreeing += FramesAlike(a.Frames[f], b.Frames[f], frames) ? 1 : 0;
    return agreeing >= std::min<int>(rule.FramesToAgree, int(a.Frames.size()));
}

std::vector<std::vector<size_t>> LookTwinGroups(const std::vector<TLookPrint> &prints,
                                                const TLookRule &rule)
{
    TUnion twins(prints.size());
    for (const TLookPrint::TKind kind : {TLookPrint::Picture, TLookPrint::Video}) {
        std::vector<size_t> members;
        size_t frames = 0;
        for (size_t i = 0; i < prints.size(); ++i) {
            if (prints[i].Kind == kind && !prints[i].Frames.empty()) {
                members.push_back(i);
                frames = std::max(frames, prints[i].Frames.size());
            }
        }
        // Two videos that are twins agree on at least one sampled moment: the candidates are
        // the pairs near at some moment, each checked once.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;
        for (size_t f = 0; f < frames; ++f) {
            std::vector<std::uint64_t> hashes;
            for (const size_t i : members)
                hashes.push_back(f < prints[i].Frames.size() ? prints[i].Frames[f].Hash : 0);
            const int distance =
                kind == TLookPrint::Video ? rule.FrameMaxDistance : rule.MaxDistance;
            const auto near = NearHashPairs(hashes, distance);
            candidates.insert(candidates.end(), near.begin(), near.end());
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const auto &[a, b] : candidates) {
            if (PrintsAlike(prints[members[a]], prints[members[b]], rule))
                twins.Join(members[a], members[b]);
        }
    }
    std::vector<std::vector<size_t>> groups;
    std::vector<size_t> groupOfRoot(prints.size(), SIZE_MAX);
    for (size_t i = 0; i < prints.size(); ++i) {
        const size_t root = twins.Root(i);
        if (groupOfRoot[root] == SIZE_MAX) {
            groupOfRoot[root] = groups.size();
            groups.emplace_back();
        }
        groups[groupOfRoot[root]].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<size_t> &group) { return group.size() < 2; });
    return groups;
}

size_t BestQualityOf(const std::vector<size_t> &group, const std::vector<TLookPrint> &prints,
                     const std::vector<std::int64_t> &sizes)
{
    auto quality = [&](size_t i) {
        return std::tuple(std::int64_t(prints[i].Width) * prints[i].Height, prints[i].BitRate,
                          sizes[i]);
    };
    size_t best = group.front();
    for (const size_t i : group) {
        if (quality(i) > quality(best))
            best = i;
    }
    return best;
}
