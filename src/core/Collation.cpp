#include "core/Collation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <utility>

namespace {

constexpr UChar32 replacementChar = 0xFFFD;

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ICU's sort key of UTF-16 text.
std::string IcuSortKey(const UCollator *collator, std::u16string_view text)
{
    std::string key(64, '\0');
    for (;;) {
        const int32_t needed =
            ucol_getSortKey(collator, text.data(), int32_t(text.size()),
                            reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
        if (size_t(needed) <= key.size()) {
            key.resize(size_t(needed));
            return key;
        }
        key.resize(size_t(needed));
    }
}

std::string IcuSortKey(const UCollator *collator, std::string_view ascii)
{
    return IcuSortKey(collator, std::u16string(ascii.begin(), ascii.end()));
}

// The bytes of ICU's sort key format that our writer uses (icu4c collation.h and
// collationkeys.h, unchanged since ICU 53).
constexpr uint8_t levelSeparator = 0x01;
constexpr uint8_t mergeSeparator = 0x02;
constexpr uint8_t primaryCompressionLow = 0x03;
constexpr uint8_t primaryCompressionHigh = 0xFF;
constexpr uint8_t commonWeight = 0x05;

// A run of common secondary or tertiary weights is written as one byte counting it (several
// for long runs), below or above the middle as the next weight is below or above common.
struct TCommonRuns
{
    uint8_t Low, Middle, High;
    size_t MaxCount;
};
constexpr TCommonRuns secondaryRuns{0x05, 0x25, 0x45, 0x21};
constexpr TCommonRuns tertiaryRuns{0x05, 0x65, 0xC5, 0x61};

uint8_t *WriteCommonRun(const TCommonRuns &runs, size_t count, bool nextIsAbove, uint8_t *out)
{
    if (count == 0)
        return out;
    --count;
    for (; count >= runs.MaxCount; count -= runs.MaxCount)
        *out++ = runs.Middle;
    *out++ = uint8_t(nextIsAbove ? runs.High - count : runs.Low + count);
    return out;
}

// Whether the collator's settings keep ASCII keys simple: each character one weight of its
// own, the secondary (and tertiary) levels written forward, no numbers read as numbers, no
// case level, no reordered scripts.
bool SettingsAllowOwnKeys(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto is = [&](UColAttribute attribute, UColAttributeValue value) {
        return ucol_getAttribute(collator, attribute, &status) == value;
    };
    const UColAttributeValue strength = ucol_getAttribute(collator, UCOL_STRENGTH, &status);
    const bool allowed = (strength == UCOL_SECONDARY || strength == UCOL_TERTIARY) &&
                         is(UCOL_NUMERIC_COLLATION, UCOL_OFF) &&
                         is(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE) &&
                         is(UCOL_FRENCH_COLLATION, UCOL_OFF) && is(UCOL_CASE_LEVEL, UCOL_OFF) &&
                         is(UCOL_CASE_FIRST, UCOL_OFF);
    const int32_t reorderCodes = ucol_getReorderCodes(collator, nullptr, 0, &status);
    return allowed && reorderCodes == 0 && U_SUCCESS(status);
}

// Whether visit(first code point of a range, or string) is true for an item of set.
template <typename Visit> bool AnyItem(const USet *set, Visit visit)
{
    std::u16string text(64, u'\0');
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        UChar32 start = 0, end = 0;
        const int32_t length =
            uset_getItem(set, i, &start, &end, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status))
            return true; // longer than any string that matters here: treat it as a hit
        if (length == 0) {
            if (visit(start, std::u16string_view()))
                return true;
        } else if (visit(0, std::u16string_view(text.data(), size_t(length)))) {
            return true;
        }
    }
    return false;
}

// Whether the locale's tailoring and the contractions and expansions of its data leave every
// ASCII character, and every string of them, with the one weight of its own. Strings that
// also hold other characters (a tailored "n" with a combining tilde, the root order's "l"
// with a middle dot) cannot occur in an ASCII name.
bool AsciiUntailored(const UCollator *collator)
{
    const auto asciiOnly = [](UChar32 start, std::u16string_view text) {
        return text.empty() ? start < 0x80
                            : std::all_of(text.begin(), text.end(),
                                          [](char16_t unit) { return unit < 0x80; });
    };
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, decltype(&uset_close)> tailored(
        ucol_getTailoredSet(collator, &status), &uset_close);
    const std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), &uset_close);
    const std::unique_ptr<USet, decltype(&uset_close)> expansions(uset_openEmpty(), &uset_close);
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true,
                                      &status);
    if (U_FAILURE(status) || AnyItem(tailored.get(), asciiOnly) ||
        AnyItem(contractions.get(), asciiOnly))
        return false;
    for (UChar32 c = 0; c < 0x80; ++c) {
        if (uset_contains(expansions.get(), c))
            return false;
    }
    return true;
}

} // namespace

// Sort keys of ASCII names written by our own code, byte for byte those ICU's
// ucol_getSortKey writes. Keys of ASCII names and keys made by ICU (other names) are compared
// with each other by memcmp and hashed, so only ICU's exact bytes will do; ICU itself has no
// fast path for sort keys (its Latin fast path serves comparisons only) and spends most of a
// key's time in its general iterator, about ten times what the few steps below take.
// Everything locale-specific is learned from ICU's own keys of single characters and pairs,
// never typed in; the result is checked against ICU on every ASCII string of one and two
// characters and on thousands of random ones, and not used at all on any difference.
class TAsciiSortKeys
{
  public:
    // For the collator of locale at its strength: made and checked once per process.
    static std::shared_ptr<const TAsciiSortKeys> For(const UCollator *collator,
                                                     const std::string &locale);

    void Append(std::string_view ascii, std::string &keys) const;

  private:
    // One ASCII character's collation element.
    struct TChar
    {
        bool Ignorable = true;        // no weight at any level (control characters)
        uint32_t Primary = 0;         // its bytes from the high end, 1 to 4 of them
        uint8_t PrimaryBytes[4] = {}; // the same in order, copied four at a time
        uint8_t PrimaryLength = 0;
        bool Compressible = false; // its lead byte is shared by the next primaries of a run
        bool TertiaryCommon = true;
        bool TertiaryAbove = false; // above the common weight
        uint8_t Tertiary[2] = {};   // as written (only when not common)
        uint8_t TertiaryLength = 0;
    };

    explicit TAsciiSortKeys(bool tertiary) : m_tertiary(tertiary) {}
    static std::optional<TAsciiSortKeys> Learn(const UCollator *collator);
    bool MatchesIcu(const UCollator *collator) const;

    bool m_tertiary;
    std::array<TChar, 128> m_chars{};
};

std::optional<TAsciiSortKeys> TAsciiSortKeys::Learn(const UCollator *collator)
{
    if (!SettingsAllowOwnKeys(collator) || !AsciiUntailored(collator))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    TAsciiSortKeys made(ucol_getAttribute(collator, UCOL_STRENGTH, &status) == UCOL_TERTIARY);
    const std::string emptyKey = IcuSortKey(collator, std::string_view());
    // Each level of a key holds no 00 or 01 byte (they end and separate levels).
    const auto levels = [](const std::string &key) {
        std::vector<std::string> parts(1);
        for (size_t i = 0; i + 1 < key.size(); ++i) {
            if (key[i] == char(levelSeparator))
                parts.emplace_back();
            else
                parts.back() += key[i];
        }
        return parts;
    };
    const size_t levelCount = made.m_tertiary ? 3 : 2;
    std::array<int, 256> leadCompressible;
    leadCompressible.fill(-1);
    for (int c = 0; c < 0x80; ++c) {
        TChar &ch = made.m_chars[size_t(c)];
        const std::string single(1, char(c));
        const std::string key = IcuSortKey(collator, single);
        if (key == emptyKey)
            continue;
        // One primary weight, the common secondary weight, one tertiary weight.
        const std::vector<std::string> parts = levels(key);
        if (parts.size() != levelCount || parts[0].empty() || parts[0].size() > 4 ||
            parts[1] != std::string(1, char(commonWeight)))
            return std::nullopt;
        const std::string &primary = parts[0];
        ch.Ignorable = false;
        ch.PrimaryLength = uint8_t(primary.size());
        for (size_t i = 0; i < 4; ++i)
            ch.Primary = ch.Primary << 8 | (i < primary.size() ? uint8_t(primary[i]) : 0u);
        std::copy(primary.begin(), primary.end(), ch.PrimaryBytes);
        if (made.m_tertiary) {
            const std::string &tertiary = parts[2];
            const auto first = tertiary.empty() ? 0 : uint8_t(tertiary[0]);
            ch.TertiaryCommon = tertiary == std::string(1, char(commonWeight));
            ch.TertiaryAbove = first > tertiaryRuns.High;
            if (!ch.TertiaryCommon && (tertiary.empty() || tertiary.size() > 2 ||
                                       (!ch.TertiaryAbove && first >= tertiaryRuns.Low)))
                return std::nullopt;
            ch.TertiaryLength = ch.TertiaryCommon ? 0 : uint8_t(tertiary.size());
            std::copy(tertiary.begin(), tertiary.begin() + ch.TertiaryLength, ch.Tertiary);
        }
        // A pair writes the lead byte of the second primary again unless it is compressible.
        const std::string pairPrimary = levels(IcuSortKey(collator, single + single))[0];
        const bool compressible = pairPrimary == primary + primary.substr(1);
        if (!compressible && pairPrimary != primary + primary)
            return std::nullopt;
        int &known = leadCompressible[uint8_t(primary[0])];
        if (known >= 0 && known != int(compressible))
            return std::nullopt;
        known = compressible;
        ch.Compressible = compressible;
    }
    return made;
}

void TAsciiSortKeys::Append(std::string_view ascii, std::string &keys) const
{
    // At most, per character, a primary of four bytes and a compression byte, a secondary
    // count byte, a tertiary weight of two bytes and a count byte; then two level separators,
    // two last count bytes and the end. The four bytes copied for a primary of fewer stay
    // within that room.
    const size_t start = keys.size();
    keys.resize(start + 9 * ascii.size() + 5);
    auto *const begin = reinterpret_cast<uint8_t *>(keys.data() + start);
    uint8_t *out = begin;
    // As ICU: the primary that opened a run of a compressible lead byte (0 outside a run);
    // the run ends with a byte telling whether the next primary is lower or higher.
    uint32_t runPrimary = 0;
    size_t weighed = 0;
    for (const char c : ascii) {
        const TChar &ch = m_chars[uint8_t(c)];
        if (ch.Ignorable)
            continue;
        ++weighed;
        const auto lead = uint8_t(ch.Primary >> 24);
        if (!ch.Compressible || lead != runPrimary >> 24) {
            if (runPrimary != 0) {
                if (ch.Primary >= runPrimary)
                    *out++ = primaryCompressionHigh;
                else if (lead > mergeSeparator)
                    *out++ = primaryCompressionLow;
            }
            std::memcpy(out, ch.PrimaryBytes, 4);
            out += ch.PrimaryLength;
            runPrimary = ch.Compressible ? ch.Primary : 0;
        } else {
            std::memcpy(out, ch.PrimaryBytes + 1, 3);
            out += ch.PrimaryLength - 1;
        }
    }
    // Every ASCII character has the common secondary weight: one run, ended by the level's
    // end, which is below common.
    *out++ = levelSeparator;
    out = WriteCommonRun(secondaryRuns, weighed, false, out);
    if (m_tertiary) {
        *out++ = levelSeparator;
        size_t common = 0;
        for (const char c : ascii) {
            const TChar &ch = m_chars[uint8_t(c)];
            if (ch.Ignorable)
                continue;
            if (ch.TertiaryCommon) {
                ++common;
                continue;
            }
            out = WriteCommonRun(tertiaryRuns, common, ch.TertiaryAbove, out);
            common = 0;
            out = std::copy_n(ch.Tertiary, ch.TertiaryLength, out);
        }
        out = WriteCommonRun(tertiaryRuns, common, false, out);
    }
    *out++ = 0;
    keys.resize(start + size_t(out - begin));
}

bool TAsciiSortKeys::MatchesIcu(const UCollator *collator) const
{
    std::string text, ours;
    const auto same = [&] {
        ours.clear();
        Append(text, ours);
        return ours == IcuSortKey(collator, text);
    };
    // Every string of up to two characters: each weight alone and each pair's compression.
    text.clear();
    if (!same())
        return false;
    for (int a = -1; a < 0x80; ++a) {
        for (int b = 0; b < 0x80; ++b) {
            text.clear();
            if (a >= 0)
                text += char(a);
            text += char(b);
            if (!same())
                return false;
        }
    }
    // Seeded random strings up to 300 characters: any characters, names of words, digits,
    // blanks and punctuation, and long runs of one character (the counted common weights).
    std::mt19937 random(15);
    const auto below = [&](size_t limit) { return size_t(random() % limit); };
    const std::string_view nameChars = "aAbBzZ09 _-.,()[]'~!";
    for (int i = 0; i < 2000; ++i) {
        text.clear();
        const size_t length = below(301);
        const size_t kind = size_t(i) % 4;
        while (text.size() < length) {
            if (kind == 0) {
                text += char(below(0x80));
            } else if (kind == 1) {
                text += char(0x20 + below(0x5F));
            } else if (kind == 2) {
                text += nameChars[below(nameChars.size())];
            } else {
                const char repeated = char(below(0x80));
                text.append(1 + below(120), repeated);
            }
        }
        if (!same())
            return false;
    }
    return true;
}

std::shared_ptr<const TAsciiSortKeys> TAsciiSortKeys::For(const UCollator *collator,
                                                          const std::string &locale)
{
    // The check takes some milliseconds: made once per locale and strength, whichever
    // thread asks first, the others waiting for it.
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const TAsciiSortKeys>> made;
    UErrorCode status = U_ZERO_ERROR;
    const int strength = ucol_getAttribute(collator, UCOL_STRENGTH, &status);
    const std::lock_guard lock(mutex);
    auto [entry, added] = made.try_emplace({locale, strength});
    if (added) {
        std::optional<TAsciiSortKeys> learned = Learn(collator);
        if (learned && learned->MatchesIcu(collator))
            entry->second = std::make_shared<const TAsciiSortKeys>(std::move(*learned));
    }
    return entry->second;
}

std::string UserCollationLocale()
{
    std::string name;
    for (const char *variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

TCollator::TCollator(const std::string &locale, Case letterCase) : m_locale(locale)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("cannot open a collator: ") + u_errorName(status));
    ucol_setStrength(m_collator, letterCase == Case::Ignored ? UCOL_SECONDARY : UCOL_TERTIARY);
    m_ascii = TAsciiSortKeys::For(m_collator, locale);
}

TCollator::~TCollator()
{
    ucol_close(m_collator);
}

void TCollator::AppendSortKey(std::string_view text, std::string &keys) const
{
    // Most names are ASCII.
    const bool ascii = IsAscii(text);
    if (ascii && m_ascii) {
        m_ascii->Append(text, keys);
        return;
    }
    // Every UTF-8 byte becomes at most one UTF-16 unit. The buffers only grow, so a million
    // names cost no allocation and no clearing each.
    if (m_utf16.size() < text.size() + 1)
        m_utf16.resize(text.size() + 1);
    // ASCII widens byte by byte at a fraction of the converter's cost.
    auto length = int32_t(text.size());
    if (ascii)
        std::copy(text.begin(), text.end(), m_utf16.begin());
    else {
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(m_utf16.data(), int32_t(m_utf16.size()), &length, text.data(),
                             int32_t(text.size()), replacementChar, nullptr, &status);
    }
    for (;;) {
        const int32_t needed = ucol_getSortKey(m_collator, m_utf16.data(), length, m_key.data(),
                                               int32_t(m_key.size()));
        if (size_t(needed) <= m_key.size()) {
            keys.append(reinterpret_cast<const char *>(m_key.data()), size_t(needed));
            return;
        }
        m_key.resize(size_t(needed));
    }
}

std::string TCollator::SortKey(std::string_view text) const
{
    std::string key;
    AppendSortKey(text, key);
    return key;
}

int TCollator::Compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()),
                            &status);
}
