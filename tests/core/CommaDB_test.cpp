/*
 * Tests the comma-separated record format from value to line and back. CSVEncode and CSVDecode map
 * a value to a backslash-escaped field and back, MakeCSVLine writes typed values each followed by
 * a comma, and SplitCommaText and TStringCSV split a line into fields, with TStringCSV also
 * decoding and typing them by index. LeadingInt reads a number field, and QuoteCommaItem adds
 * quotes only where a split would break an item.
 */
#include "core/CommaDB.h"

#include <climits>
#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// A value and the exact text it must encode to; the table holds only pairs whose decoding gives
// the value back.
struct EscapeCase
{
    std::string value;
    std::string encoded;
};

// Values whose encoding decodes back to themselves.
const EscapeCase kReversibleEscapes[] = {
    {"", ""},
    {"/Movies/", "/Movies/"},
    {"/My Videos/", "/My\\sVideos/"},
    {"a\tb", "a\\tb"},
    {"say \"hi\"", "say\\s\\qhi\\q"},
    {"a,b,", "a\\cb\\c"},
    {"C:\\x\\", "C:\\\\x\\\\"},
    {"\\\\", "\\\\\\\\"},
    {"\\n", "\\\\n"}, // a backslash before a letter is not an escape of the value
    {"\xE6\x98\xA0\xE5\x83\x8F/\xFF\x5C", "\xE6\x98\xA0\xE5\x83\x8F/\xFF\\\\"},
    {"a\x01"
     "b",
     "a\x01"
     "b"},
    // Regression: a lone LF came back as CR LF and a CR was dropped.
    {"a\r\nb", "a\\nb"},
    {"a\nb", "a\\lb"},
    {"a\rb", "a\\rb"},
    {"\r\r\n\n", "\\r\\n\\l"},
    {"\n\r", "\\l\\r"},
    {"\r", "\\r"},
    {"\\r\\l", "\\\\r\\\\l"},
};

class ReversibleEscape : public testing::TestWithParam<EscapeCase>
{
};

TEST_P(ReversibleEscape, EncodesAndDecodesBack)
{
    // Both directions are checked for each entry, so CR LF, a lone LF and a lone CR must each map
    // to their own escape and return unchanged.
    EXPECT_EQ(CSVEncode(GetParam().value), GetParam().encoded);
    EXPECT_EQ(CSVDecode(GetParam().encoded), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, ReversibleEscape, testing::ValuesIn(kReversibleEscapes));

// These are texts the encoder never writes. The byte after a backslash is copied unless the pair
// is in the escape table, and a final backslash with nothing after it is dropped.
TEST(CSVDecode, HandEditedEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\\nb", "a\r\nb"}, // backslash n stands for a whole CR LF, as earlier versions wrote
        {"\\x", "x"},        // an escape not in the table keeps the escaped byte
        {"\\\\s", "\\s"},    // the escaped byte is copied unexamined
        {"ab\\", "ab"},      // a trailing backslash is dropped
        {"\\", ""},          {"\\c\\q\\s\\t", ",\" \t"}, {"\\\xFF", "\xFF"},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(CSVDecode(text), value) << text;
}

// Regression: CR and LF did not survive the record line.
TEST(CSVEncode, EveryByteSurvivesTheRecordLine)
{
    // Each of the 256 byte values sits between a and b, and the value is written twice. A byte
    // that ended or split the first field would change the count from 2 or spoil the second field.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string value = "a"s + char(byte) + "b";
        const TStringCSV fields(MakeCSVLine({value, value}));
        ASSERT_EQ(fields.Count(), 2) << "byte " << byte;
        EXPECT_EQ(fields.GetText(0), value) << "byte " << byte;
        EXPECT_EQ(fields.GetText(1), value) << "byte " << byte;
    }
}

// An empty string still leaves its comma, so an empty list is the only case that gives an empty
// line.
TEST(MakeCSVLine, EachValueByItsTypeFollowedByAComma)
{
    EXPECT_EQ(MakeCSVLine({"/My Videos/"s, true, std::int32_t(1024), ".wmv;.asf"s}),
              "/My\\sVideos/,1,1024,.wmv;.asf,");
    EXPECT_EQ(MakeCSVLine({""s, false, std::int32_t(-5), ""s}), ",0,-5,,");
    EXPECT_EQ(MakeCSVLine({std::int32_t(INT32_MIN)}), "-2147483648,");
    EXPECT_EQ(MakeCSVLine({}), "");
}

TEST(MakeCSVLine, ControlBytesAreQuotedSoTheyCannotSplitTheField)
{
    // Regression: a folder name holding byte 0x01 split its field and ended the list there.
    EXPECT_EQ(MakeCSVLine({"/a\x01 b/"s, true}), "\"/a\x01\\sb/\",1,");
}

// Only a leading minus counts as a sign, and the digits must start at once, so a plus, a blank or
// a second minus gives 0. Reading stops at the first non-digit.
TEST(LeadingInt, ReadsAnOptionalMinusAndLeadingDigits)
{
    const std::pair<std::string, std::int32_t> cases[] = {
        {"1024", 1024},
        {"-5", -5},
        {"1024 bytes", 1024},
        {"+5", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"--5", 0},
        {" 5", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        // No overflow check: the value wraps around like a 32-bit register.
        {"2147483648", INT32_MIN},
        {"4294967296", 0},
        {"99999999999", 1215752191}, // 99999999999 mod 2^32
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(LeadingInt(text), value) << text;
}

struct SplitCase
{
    std::string line;
    std::vector<std::string> fields;
};

// In quotes, a doubled quote is one quote. Text after a closing quote starts a new field, and an
// unclosed quote runs to the end. Outside quotes, blanks, byte 0x01 and NUL separate fields. A
// final comma adds no empty field, yet a lone comma gives one.
const SplitCase kSplits[] = {
    {"", {}},
    {"  \t ", {}},
    {"a,1,2,b,", {"a", "1", "2", "b"}},
    {"a,1,2,b", {"a", "1", "2", "b"}},
    {",1,2,b,", {"", "1", "2", "b"}},
    {"a,,b", {"a", "", "b"}},
    {",", {""}},
    {"  a , b ,c  ", {"a", "b", "c"}},
    {"a b", {"a", "b"}},
    {"\"a b\",c", {"a b", "c"}},
    {"\"a \"\"q\"\" b\",", {"a \"q\" b"}},
    {"\"\",x", {"", "x"}},
    {"\"ab\"cd,", {"ab", "cd"}},
    {"\"never closed, at all", {"never closed, at all"}},
    {"\"", {""}},
    {"a\\", {"a\\"}},
    {"a\x01"
     "b,\xFF\xFE,",
     {"a", "b", "\xFF\xFE"}},
    {"a\0b,"s, {"a", "b"}},
    {"\0\0"s, {}},
};

class CommaTextSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(CommaTextSplit, GivesTheFields)
{
    EXPECT_EQ(SplitCommaText(GetParam().line), GetParam().fields);
    const TStringCSV csv(GetParam().line);
    ASSERT_EQ(csv.Count(), int(GetParam().fields.size()));
    for (int i = 0; i < csv.Count(); ++i)
        EXPECT_EQ(csv.GetField(i), GetParam().fields[std::size_t(i)]);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommaTextSplit, testing::ValuesIn(kSplits));

// GetInt reads only leading digits, so 1024kb gives 1024. GetBool is true for the field 1, quoted
// or not, so the word true reads false. Any index outside 0 to 6 gives an empty field, false and
// 0.
TEST(TStringCSV, TypedReadsOfTheFields)
{
    const TStringCSV csv("/My\\sVideos/,1,1024kb,.wmv\\c.asf,0,true,\"1\",");
    EXPECT_EQ(csv.GetText(0), "/My Videos/");
    EXPECT_TRUE(csv.GetBool(1));
    EXPECT_EQ(csv.GetInt(2), 1024);
    EXPECT_EQ(csv.GetText(3), ".wmv,.asf");
    EXPECT_FALSE(csv.GetBool(4));
    EXPECT_FALSE(csv.GetBool(5));
    EXPECT_TRUE(csv.GetBool(6));
    for (const int outside : {-1, 7, INT_MAX, INT_MIN}) {
        EXPECT_EQ(csv.GetField(outside), "");
        EXPECT_FALSE(csv.GetBool(outside));
        EXPECT_EQ(csv.GetInt(outside), 0);
    }
}

TEST(QuoteCommaItem, QuotesOnlyWhatSplittingWouldBreak)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a b", "\"a b\""},
        {"a,b", "\"a,b\""},
        {"a\"b", "\"a\"\"b\""},
        {"\t", "\"\t\""},
        {"\xE6\x98\xA0", "\xE6\x98\xA0"},
    };
    for (const auto &[item, written] : cases) {
        EXPECT_EQ(QuoteCommaItem(item), written) << item;
        // An empty item splits into no field at all, so only non-empty items can be checked for a
        // round trip.
        if (!item.empty()) {
            EXPECT_EQ(SplitCommaText(written), std::vector<std::string>{item}) << item;
        }
    }
}

} // namespace
