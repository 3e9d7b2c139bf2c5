/*
 * Checks the pure text helpers behind the file list and status line against fixed inputs with
 * exact expected output. The helpers cover thousands grouping, size scaling, size cells, the
 * attribute column, type names and extensions. They also cover numbered names kept within
 * NAME_MAX, packed-date formatting and validation, and substring search that only matches where a
 * UTF-8 character starts.
 */
#include "core/DirList.h"
#include "core/StrLibs.h"
#include "core/Utf8Text.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(IntToCommaStr, GroupsDigitsByThree)
{
    // A negative value comes out as "0", and INT64_MAX checks that the widest value still groups
    // correctly.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {-5, "0"},
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {5242880, "5,242,880"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(IntToCommaStr(value), text) << value;
}

TEST(SizeText, ScalesAndRoundsAsTheStatusLineShowsIt)
{
    // Inputs are kilobytes. 2047 stays in KB and 2048 is 2 MB. 5632/1024 = 5.5 shows two decimals,
    // while 20992/1024 = 20.5 shows one. 2057/1024 leaves a remainder of 9 KB, which shows as a
    // whole number. 3145728 KB is exactly 3 GB.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 KB"},
        {1500, "1,500 KB"},
        {2047, "2,047 KB"},
        {2048, "2 MB"},
        {2057, "2 MB"}, // remainder 9 shows no decimals
        {5632, "5.50 MB"},
        {20992, "20.5 MB"},
        {21480, "21.0 MB"},
        {6140, "6.00 MB"}, // 5.996 rounds up into the next whole unit
        {3145728, "3 GB"},
        {5242880, "5 GB"},
        // Totals above 4 GB show their true value (no 32-bit wrap).
        {std::uint64_t(5000) * 1024 * 1024, "5,000 GB"},
        {std::uint64_t(1) << 32, "4,096 GB"},
    };
    for (const auto &[kb, text] : cases)
        EXPECT_EQ(SizeText(kb), text) << kb;
}

TEST(SizeCellText, WholeKilobytesBytesBelowOneAndEmptyForFolders)
{
    // The first argument is the attributes and the second is the size in bytes.
    EXPECT_EQ(SizeCellText(0, 0), "0 B");
    EXPECT_EQ(SizeCellText(0, 512), "512 B");
    EXPECT_EQ(SizeCellText(0, 1023), "1,023 B"); // not "0 KB", which reads as empty
    EXPECT_EQ(SizeCellText(0, 1024), "1 KB");
    // 1500000/1024 = 1464.8, which shows as 1,464, so kilobytes are cut down, not rounded.
    EXPECT_EQ(SizeCellText(0, 1500000), "1,464 KB");
    EXPECT_EQ(SizeCellText(0, std::int64_t(5) << 30), "5,242,880 KB");
    // Folders and volume entries give an empty cell whatever size is passed.
    EXPECT_EQ(SizeCellText(faDirectory, 4096), "");
    EXPECT_EQ(SizeCellText(faVolumeID, 4096), "");
}

TEST(AttrText, HiddenFlagAndSizeMark)
{
    // Three columns: the hidden flag, a blank, then a mark picked by the second argument (1 gives
    // "=", 2 gives "*"). The read-only flag leaves the first column blank.
    EXPECT_EQ(AttrText(0, 0), "   ");
    EXPECT_EQ(AttrText(faHidden, 0), "H  ");
    EXPECT_EQ(AttrText(faHidden, 1), "H =");
    EXPECT_EQ(AttrText(faReadOnly, 2), "  *");
}

TEST(TypeFallbackText, ExtensionInUpperCase)
{
    // Only the text after the last dot is upper-cased. A name with no dot gives a leading space
    // before "File".
    EXPECT_EQ(TypeFallbackText("clip.mp4"), "MP4 File");
    EXPECT_EQ(TypeFallbackText("archive.tar.Gz"), "GZ File");
    EXPECT_EQ(TypeFallbackText("README"), " File");
    // The multi-byte character passes through unchanged while the ASCII letter after it is
    // upper-cased.
    EXPECT_EQ(TypeFallbackText("\xC3\xA9t\xC3\xA9.\xC3\xA9x"), "\xC3\xA9X File");
}

TEST(ExtOf, FromTheLastFullStop)
{
    EXPECT_EQ(ExtOf("movie.wmv.bak"), ".bak");
    EXPECT_EQ(ExtOf("movie"), "");
    // A leading dot starts the extension, so a name made of one dotted word is all extension.
    EXPECT_EQ(ExtOf(".hidden"), ".hidden");
    EXPECT_EQ(NameWithoutExt("My Movie.part1.avi"), "My Movie.part1");
    EXPECT_EQ(NameWithoutExt("movie"), "movie");
}

TEST(NumberedName, NumberBeforeTheExtensionAndCutToFitOneName)
{
    // Three-byte characters make the cut in the last two cases land on whole characters: 249 and
    // 237 are multiples of three.
    std::string longStem;
    while (longStem.size() < 250)
        longStem += "\xE6\x97\xA5"; // three bytes a character: 252 bytes
    const struct
    {
        std::string name;
        int number;
        size_t reserved;
        std::string expected;
    } cases[] = {
        {"video.mpg", 1, 0, "video.mpg"},
        {"video.mpg", 2, 0, "video.2.mpg"},
        {"video.part1.mpg", 12, 0, "video.part1.12.mpg"},
        {"README", 3, 0, "README.3"},
        {".hidden", 2, 0, ".hidden.2"}, // all extension: numbered at the end
        {longStem + ".mp4", 2, 0, longStem.substr(0, 249) + ".2.mp4"},
        {longStem + ".mp4", 2, 10, longStem.substr(0, 237) + ".2.mp4"},
    };
    for (const auto &c : cases) {
        const std::string numbered = NumberedName(c.name, c.number, c.reserved);
        EXPECT_EQ(numbered, c.expected) << c.name << " " << c.number;
        // The reserved bytes count against the same limit as the name. For example, 237 + 6 + 10 =
        // 253.
        EXPECT_LE(numbered.size() + c.reserved, size_t(NAME_MAX)) << c.name;
    }
}

TEST(DateText, FourDigitYearAndNoSeconds)
{
    // Seconds are dropped, not rounded: 04:05:59 shows as 04:05.
    EXPECT_EQ(DateText(PackTime({2001, 2, 3, 4, 5, 59})), "2001/02/03 04:05");
    EXPECT_EQ(DateText(PackTime({2004, 5, 17, 13, 45, 0})), "2004/05/17 13:45");
    EXPECT_EQ(DateText(PackTime({1980, 1, 1, 0, 0, 0})), "1980/01/01 00:00");
    EXPECT_EQ(DateText(PackTime({2107, 12, 31, 23, 59, 58})), "2107/12/31 23:59");
}

TEST(DateText, InvalidPackedDatesGiveAnEmptyText)
{
    // Each case breaks one field: month 0 or 13, 29 February in 2001, day 0, hour 24, minute 60.
    for (const TPackedFields fields :
         {TPackedFields{2001, 0, 1, 0, 0, 0}, TPackedFields{2001, 13, 1, 0, 0, 0},
          TPackedFields{2001, 2, 29, 0, 0, 0}, TPackedFields{2001, 1, 0, 0, 0, 0},
          TPackedFields{2001, 1, 1, 24, 0, 0}, TPackedFields{2001, 1, 1, 0, 60, 0}})
        EXPECT_EQ(DateText(PackTime(fields)), "") << fields.Month << "/" << fields.Day;
    EXPECT_EQ(DateText(0), "");
    // 2000 is a leap year, so its 29 February is accepted.
    EXPECT_EQ(DateText(PackTime({2000, 2, 29, 0, 0, 0})), "2000/02/29 00:00");
}

TEST(FindAtCharBoundary, NeverMatchesInsideACharacter)
{
    const std::string text = "\xE3\x81\x82\xE3\x81\x84" // two hiragana characters
                             "a\xE3\x81\x82";
    // These bytes do occur in the text, but only inside the first two characters, so no match is
    // reported.
    EXPECT_EQ(FindAtCharBoundary(text, "\x81\x84"), std::string::npos);
    EXPECT_EQ(FindAtCharBoundary(text, "\x81\x82"), std::string::npos);
    EXPECT_EQ(FindAtCharBoundary(text, "\xE3\x81\x82"), 0u);
    // Starting at byte 1 skips the match at 0. The next one is at 7, after the six bytes of two
    // characters and the "a".
    EXPECT_EQ(FindAtCharBoundary(text, "\xE3\x81\x82", 1), 7u);
    EXPECT_TRUE(ContainsAtCharBoundary("Part1.avi", "Part"));
    // Matching is case-sensitive.
    EXPECT_FALSE(ContainsAtCharBoundary("part1.avi", "Part"));
}

} // namespace
