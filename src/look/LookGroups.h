#pragma once

// Twins by look: pictures whose hashes lie within the similarity's distance and whose
// quarters' mean colours agree, and videos of about the same duration most of whose sampled frames do. Near
// hashes are found without comparing every pair: multi-index hashing splits the 64 bits into
// four 16-bit parts, and two hashes within distance d agree within a small radius on at least
// one part (the radii add up to d - 3), so each hash looks only into the buckets of its parts'
// near values.

#include "cache/FileFactCache.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TSimilarity { Strict, Normal, Loose };

// "strict", "normal", "loose"; false for anything else.
bool ParseSimilarity(const std::string &text, TSimilarity &similarity);
const char *SimilarityName(TSimilarity similarity);

// When two prints count as the same picture or video.
struct TLookRule
{
    int MaxDistance = 0;        // of the 64 hash bits that may differ, for pictures
    int ColourTolerance = 0;    // that each quarter's mean colour may differ by, of 255
    int FramesToAgree = 0;      // of a video's sampled frames
    int FrameMaxDistance = 0;   // of a video frame's 64 bits (several frames must agree)
    double Step = 0;         // seconds two videos' durations may differ by
};

// The documented values of each similarity (see the README); step is the length step.
TLookRule LookRuleOf(TSimilarity similarity, double step);

// Every pair i < j of hashes that differ in maxDistance bits or fewer (0..31), each once,
// found in parallel. The cost grows with the buckets each
// part looks into (1, 17, 137 or 697 for radius 0..3): see bench/README.md for a million.
std::vector<std::pair<std::uint32_t, std::uint32_t>>
NearHashPairs(const std::vector<std::uint64_t> &hashes, int maxDistance);

// Whether two frames look the same under the rule.
bool FramesAlike(const TLookFrame &a, const TLookFrame &b, const TLookRule &rule);
// Whether two prints are twins by look (a picture is never a twin of a video).
bool PrintsAlike(const TLookPrint &a, const TLookPrint &b, const TLookRule &rule);

// The groups of two or more indexes into prints whose members are chained twins by look
// (a and c are one group when both are twins of b), each in index order, the groups ordered
// by their first index. Prints that are not pictures or videos are in none.
std::vector<std::vector<size_t>> LookTwinGroups(const std::vector<TLookPrint> &prints,
                                                const TLookRule &rule);

// The member of group (indexes into prints and sizes) to keep: the most pixels, then the
// higher bit rate, then the larger file; on a tie the first.
size_t BestQualityOf(const std::vector<size_t> &group, const std::vector<TLookPrint> &prints,
                     const std::vector<std::int64_t> &sizes);
