#include "core/Collation.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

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

} // namespace
