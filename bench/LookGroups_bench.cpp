// Grouping a million random look fingerprints at each similarity, on one worker a core:
// prints the seconds and the pairs found. Random hashes have almost no near
// pairs, so this is the cost of the search itself (see bench/README.md).

#include "core/ParallelFor.h"
#include "look/LookGroups.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv)
{
    const size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    std::mt19937_64 random(2026);
    std::vector<TLookPrint> prints(count);
    for (TLookPrint &print : prints) {
        print.Kind = TLookPrint::Picture;
        print.Frames = {{random(), {}}};
    }
    std::printf("fingerprints %zu, workers %u\n", count, WorkerCount());
    for (const TSimilarity similarity :
         {TSimilarity::Strict, TSimilarity::Normal, TSimilarity::Loose}) {
        const auto start = std::chrono::steady_clock::now();
        const auto groups = LookTwinGroups(prints, LookRuleOf(similarity, 2));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-7s distance %2d: %6.2f s, %zu groups\n", SimilarityName(similarity),
                    LookRuleOf(similarity, 2).MaxDistance, seconds, groups.size());
    }
}
