#include "core/Collation.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

namespace {

// Sets the three locale variables for one test and puts the old values back.
class LocaleEnvironment
{
  public:
    LocaleEnvironment(const char *all, const char *collate, const char *lang)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            const char *old = std::getenv(names[i]);
            m_saved[i] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Set(0, all);
        Set(1, collate);
        Set(2, lang);
    }
    ~LocaleEnvironment()
    {
        for (size_t i = 0; i < names.size(); ++i)
            Set(i, m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }

  private:
    static constexpr std::array<const char *, 3> names = {"LC_ALL", "LC_COLLATE", "LANG"};
    static void Set(size_t index, const char *value)
    {
        if (value)
            ::setenv(names[index], value, 1);
        else
            ::unsetenv(names[index]);
    }
    std::array<std::optional<std::string>, 3> m_saved;
};

TEST(UserCollationLocale, FirstSetVariableWithoutEncoding)
{
    struct Case
    {
        const char *All, *Collate, *Lang, *Expected;
    };
    for (const Case &c :
         {Case{"de_DE.UTF-8@euro", "sv_SE.UTF-8", "ja_JP.UTF-8", "de_DE"},
          Case{nullptr, "sv_SE.UTF-8", "ja_JP.UTF-8", "sv_SE"},
          Case{"", "", "ja_JP.UTF-8", "ja_JP"}, Case{nullptr, nullptr, "C.UTF-8", ""},
          Case{nullptr, nullptr, "POSIX", ""}, Case{nullptr, nullptr, nullptr, ""}}) {
        LocaleEnvironment environment(c.All, c.Collate, c.Lang);
        EXPECT_EQ(UserCollationLocale(), c.Expected) << (c.Lang ? c.Lang : "(none)");
    }
}

TEST(TCollator, IgnoresLetterCaseButNotAccents)
{
    const TCollator collator("");
    EXPECT_EQ(collator.Compare("Clip.AVI", "clip.avi"), 0);
    EXPECT_LT(collator.Compare("alpha", "Beta"), 0);
    EXPECT_NE(collator.Compare("\xC3\xA9t\xC3\xA9", "ete"), 0);
    EXPECT_EQ(collator.Compare("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);
    EXPECT_NE(collator.Compare("Clip 1", "Clip1"), 0);
    // Keys agree with the comparison.
    EXPECT_EQ(collator.SortKey("Clip.AVI"), collator.SortKey("clip.avi"));
    EXPECT_LT(collator.SortKey("alpha"), collator.SortKey("Beta"));
}

TEST(TCollator, BytesThatAreNotUtf8CompareAsReplacementCharacters)
{
    const TCollator collator("");
    EXPECT_EQ(collator.Compare("a\xFF", "a\xFE"), 0);
    EXPECT_EQ(collator.SortKey("a\xFF"), collator.SortKey("a\xFE"));
    EXPECT_NE(collator.Compare("a\xFF", "a"), 0);
    // Keys end with their only zero byte.
    const std::string key = collator.SortKey(std::string(300, 'x'));
    EXPECT_EQ(key.find('\0'), key.size() - 1);
}

TEST(TCollator, UnknownLocaleFallsBackToARootOrder)
{
    const TCollator collator("xx_NOWHERE");
    EXPECT_EQ(collator.Compare("ABC", "abc"), 0);
}

// A plain ICU collator opened as TCollator opens one, and its sort keys.
class IcuReference
{
  public:
    IcuReference(const std::string &locale, TCollator::Case letterCase)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator.reset(ucol_open(locale.c_str(), &status));
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            m_collator.reset(ucol_open("", &status));
        }
        ucol_setStrength(m_collator.get(),
                         letterCase == TCollator::Case::Ignored ? UCOL_SECONDARY : UCOL_TERTIARY);
    }
    std::string SortKey(const std::string &utf8) const
    {
        std::u16string utf16(utf8.size() + 1, u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &length, utf8.data(),
                             int32_t(utf8.size()), 0xFFFD, nullptr, &status);
        std::string key(8 * utf8.size() + 64, '\0');
        const int32_t size =
            ucol_getSortKey(m_collator.get(), utf16.data(), length,
                            reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
        key.resize(size_t(size));
        return key;
    }

  private:
    std::unique_ptr<UCollator, decltype(&ucol_close)> m_collator{nullptr, &ucol_close};
};

std::string Hex(const std::string &bytes)
{
    std::string hex;
    for (const char byte : bytes) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[static_cast<unsigned char>(byte) >> 4];
        hex += digits[byte & 0xF];
        hex += ' ';
    }
    return hex;
}

// Names that reach every rule of the key format: compressed lead bytes going up and down,
// runs of common weights across their count limits (33 and 97), ignorable control
// characters, blanks, digits, punctuation, upper case, the letters tailorings touch, and some
// names that are not ASCII (ICU's keys, to be ordered against the others).
std::vector<std::string> KeyTestNames()
{
    std::vector<std::string> names = {"",
                                      "Track 85 - Song 132685.mp3",
                                      "IMG_20240101_120000.JPG",
                                      "a",
                                      "A",
                                      " ",
                                      "\t",
                                      "\x01",
                                      "a\x01\x7F"
                                      "b",
                                      "\x1F\x1F",
                                      "aa",
                                      "Aa",
                                      "AA",
                                      "Aarhus.txt",
                                      "chata",
                                      "CHLEB",
                                      "Chleb",
                                      "llama LLAMA",
                                      "Istanbul ISTANBUL",
                                      "ll-ch_aa",
                                      "l.L-l_l",
                                      "az-za~09/90",
                                      "a-b.c d_e(f)g[h]i{j}k'l\"m!n?o@p#q$r%s^t&u*v+w=x<y>z|~`",
                                      "1a2b3c",
                                      "\xC3\xA9t\xC3\xA9.avi",
                                      "Stra\xC3\x9F"
                                      "e.mp3",
                                      "\xE6\x97\xA5\xE6\x9C\xAC.txt",
                                      "a\xFF"};
    for (const size_t length : {32, 33, 34, 66, 67, 96, 97, 98, 194, 195, 300}) {
        names.push_back(std::string(length, 'x'));
        names.push_back(std::string(length, 'X'));
        names.push_back("A" + std::string(length, 'a') + "B");
        names.push_back(std::string(length, '5') + "x");
    }
    std::mt19937 random(2026);
    const auto below = [&](size_t limit) { return size_t(random() % limit); };
    for (int i = 0; i < 400; ++i) {
        std::string name;
        const size_t length = below(120);
        while (name.size() < length) {
            if (i % 3 == 0)
                name += char(below(0x80));
            else if (i % 3 == 1)
                name += char(0x20 + below(0x5F));
            else
                name.append(1 + below(40), char(0x20 + below(0x5F)));
        }
        names.push_back(name);
    }
    return names;
}

enum class AsciiKeys { Own, Icu, Either };

struct KeyLocale
{
    const char *Locale;
    AsciiKeys Expected;
};

class TCollatorKeys : public testing::TestWithParam<KeyLocale>
{
};

// Guards: a key of an ASCII name written by TCollator itself that differs in any byte from
// ICU's (wrong order against ICU's keys of other names, missed twins), and the own writer
// used for a locale whose tailoring, contractions or settings give ASCII other weights.
TEST_P(TCollatorKeys, EqualIcuKeysByteForByte)
{
    const KeyLocale &param = GetParam();
    const std::vector<std::string> names = KeyTestNames();
    for (const TCollator::Case letterCase :
         {TCollator::Case::Ignored, TCollator::Case::Significant}) {
        const TCollator collator(param.Locale, letterCase);
        const IcuReference icu(param.Locale, letterCase);
        if (param.Expected != AsciiKeys::Either) {
            EXPECT_EQ(collator.WritesAsciiKeysItself(), param.Expected == AsciiKeys::Own)
                << "case significant: " << (letterCase == TCollator::Case::Significant);
        }
        for (const std::string &name : names) {
            const std::string key = collator.SortKey(name);
            ASSERT_EQ(Hex(key), Hex(icu.SortKey(name)))
                << "name \"" << name
                << "\", case significant: " << (letterCase == TCollator::Case::Significant);
        }
        // Appending to keys already held leaves them as they are.
        std::string keys = "held";
        collator.AppendSortKey("Clip 7.avi", keys);
        EXPECT_EQ(keys, "held" + icu.SortKey("Clip 7.avi"));
    }
}

// Guards: collators of a new locale made on several threads at once (as a scan's walkers make
// theirs) racing for the once-per-process check of the key writer.
TEST(TCollator, CollatorsMadeOnSeveralThreadsAtOnceWriteIcuKeys)
{
    const std::string locale = "en_GB";
    const IcuReference icu(locale, TCollator::Case::Ignored);
    std::vector<std::string> keys(4);
    {
        std::vector<std::jthread> threads;
        for (std::string &key : keys)
            threads.emplace_back([&] { key = TCollator(locale).SortKey("Track 85 - Song 7.mp3"); });
    }
    for (const std::string &key : keys)
        EXPECT_EQ(Hex(key), Hex(icu.SortKey("Track 85 - Song 7.mp3")));
    EXPECT_TRUE(TCollator(locale).WritesAsciiKeysItself());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TCollatorKeys,
    testing::Values(KeyLocale{"", AsciiKeys::Own}, KeyLocale{"en_US", AsciiKeys::Own},
                    KeyLocale{"de_DE", AsciiKeys::Own}, KeyLocale{"sv_SE", AsciiKeys::Own},
                    KeyLocale{"es_ES", AsciiKeys::Own},
                    // ICU cannot open it: the root order.
                    KeyLocale{"en_US@colStrength=bogus", AsciiKeys::Own},
                    // "aa", "ch", "ll" are letters of their own, "I" is tailored.
                    KeyLocale{"da_DK", AsciiKeys::Icu}, KeyLocale{"cs_CZ", AsciiKeys::Icu},
                    KeyLocale{"es_ES@collation=traditional", AsciiKeys::Icu},
                    KeyLocale{"tr_TR", AsciiKeys::Icu},
                    // Numbers read as numbers, blanks and punctuation shifted: other weights.
                    KeyLocale{"en_US@colNumeric=yes", AsciiKeys::Icu},
                    KeyLocale{"en_US@colAlternate=shifted", AsciiKeys::Icu},
                    // Accents compared backwards, scripts reordered.
                    KeyLocale{"fr_CA", AsciiKeys::Either}, KeyLocale{"ja_JP", AsciiKeys::Either}),
    [](const testing::TestParamInfo<KeyLocale> &info) {
        std::string name = *info.param.Locale ? info.param.Locale : "root";
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

} // namespace
