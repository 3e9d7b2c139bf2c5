// Sort keys of a million ASCII file names as a scan makes them (the name and, for names with
// blanks, the name without them): TCollator against ICU's ucol_getSortKey on the same names
// (what TCollator did for every name before it wrote ASCII keys itself), alternating, in one
// run; and the cost of making a TCollator, the first of a locale and strength (which learns
// and checks its key writer) and the later ones.
//   bench_SortKeys [LOCALE]   (default: the user's collation locale)

#include "core/Collation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unicode/ucol.h>
#include <vector>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The names of the scan benchmark's tree (bench_ScanTree make) and their blankless forms.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int file = 0; file < 1000000; ++file) {
        std::string name =
            "Track " + std::to_string(file % 100) + " - Song " + std::to_string(file) + ".mp3";
        std::string blankless = name;
        std::erase(blankless, ' ');
        names.push_back(std::move(name));
        names.push_back(std::move(blankless));
    }
    return names;
}

// Milliseconds to make the keys of all names into one reused buffer, as the record maker does.
template <typename MakeKey> double TimeKeys(const std::vector<std::string> &names, MakeKey make)
{
    std::string key;
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string &name : names) {
        key.clear();
        make(name, key);
        bytes += key.size();
    }
    const double elapsed = MillisecondsSince(start);
    if (bytes == 0)
        std::puts("no keys");
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string locale = argc > 1 ? argv[1] : UserCollationLocale();
    auto start = std::chrono::steady_clock::now();
    const TCollator first(locale);
    const double firstMs = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        const TCollator later(locale);
    const double laterMs = MillisecondsSince(start) / 100;
    start = std::chrono::steady_clock::now();
    const TCollator firstSignificant(locale, TCollator::Case::Significant);
    const double firstSignificantMs = MillisecondsSince(start);
    std::printf("locale \"%s\": own ASCII keys %s; first TCollator %.1f ms (case significant: "
                "%.1f ms), later ones %.3f ms each\n",
                locale.c_str(), first.WritesAsciiKeysItself() ? "on" : "off", firstMs,
                firstSignificantMs, laterMs);

    // A plain ICU collator of the same settings, as TCollator used one for every name.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, decltype(&ucol_close)> icu(ucol_open(locale.c_str(), &status),
                                                                &ucol_close);
    ucol_setStrength(icu.get(), UCOL_SECONDARY);
    std::u16string utf16;
    std::vector<uint8_t> buffer(256);
    const auto icuKey = [&](const std::string &name, std::string &key) {
        utf16.assign(name.begin(), name.end());
        const int32_t size = ucol_getSortKey(icu.get(), utf16.data(), int32_t(utf16.size()),
                                             buffer.data(), int32_t(buffer.size()));
        key.append(reinterpret_cast<const char *>(buffer.data()), size_t(size));
    };
    const auto ownKey = [&](const std::string &name, std::string &key) {
        first.AppendSortKey(name, key);
    };

    const std::vector<std::string> names = Names();
    std::string a, b;
    size_t differing = 0;
    for (const std::string &name : names) {
        a.clear();
        b.clear();
        icuKey(name, a);
        ownKey(name, b);
        differing += a != b;
    }
    std::vector<double> icuMs, ownMs;
    for (int round = 0; round < 5; ++round) {
        icuMs.push_back(TimeKeys(names, icuKey));
        ownMs.push_back(TimeKeys(names, ownKey));
    }
    std::sort(icuMs.begin(), icuMs.end());
    std::sort(ownMs.begin(), ownMs.end());
    const auto perKey = [&](double ms) { return ms * 1e6 / double(names.size()); };
    std::printf("%zu keys (1,000,000 names and their blankless forms), keys differing: %zu\n",
                names.size(), differing);
    std::printf("ICU ucol_getSortKey: best %.0f ms, median %.0f ms (%.0f ns a key)\n", icuMs[0],
                icuMs[2], perKey(icuMs[2]));
    std::printf("TCollator:           best %.0f ms, median %.0f ms (%.0f ns a key)\n", ownMs[0],
                ownMs[2], perKey(ownMs[2]));
    std::printf("ratio of medians (TCollator / ICU): %.3f\n", ownMs[2] / icuMs[2]);
    return differing == 0 ? 0 : 1;
}
