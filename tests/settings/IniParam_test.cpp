/*
 * Tests the settings layer from the bottom up: comma-list and rectangle text conversions, the
 * extension history, TInitFile (which reads, edits, sorts and flushes key=value lines), TInitParam
 * (which loads every setting from such a file and saves it back), and window placement from the
 * stored window info. Each test writes its input into a fresh TestDir. Saving is checked for what
 * it keeps as much as for what it writes: lines the settings don't own, the first of several
 * same-key lines, and the file itself when it cannot be read or replaced. Keys match regardless of
 * letter case throughout.
 */
#include "TestDir.h"
#include "settings/IniParam.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

using namespace std::string_literals;
using testing::HasSubstr;

// GoogleTest uses this overload to print a TRect in a failure message, so a mismatch shows the
// comma text from RectToStr.
void PrintTo(const TRect &rect, std::ostream *out)
{
    *out << "{" << RectToStr(rect) << "}";
}

namespace {

// Reads a whole file as raw bytes. Binary mode keeps CR and LF exactly as stored, so line endings
// can be compared.
std::string Contents(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Puts CR LF after every line, the last one included, which is the layout the settings writer
// produces.
std::string CrLfLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// ---------------------------------------------------------------------------------------------
// CommaText

struct CommaTextCase
{
    std::vector<std::string> items;
    std::string text;
};

// Each pair must hold in both directions. A list holding one empty item encodes as two quotes, so
// it differs from the empty list. Items with blanks, commas, tabs, line breaks or quotes are
// quoted, with inner quotes doubled. Other bytes, non-ASCII ones included, pass unquoted.
const CommaTextCase kCommaTexts[] = {
    {{}, ""},
    {{""}, "\"\""},
    {{"a b", "c"}, "\"a b\",c"},
    {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {{"a,b", "\tx", "y\r\nz"}, "\"a,b\",\"\tx\",\"y\r\nz\""},
    {{"\xE6\x98\xA0\xE5\x83\x8F", "\xFF"}, "\xE6\x98\xA0\xE5\x83\x8F,\xFF"},
    {{".avi", ".mpg", ".WMV"}, ".avi,.mpg,.WMV"},
};

class CommaText : public testing::TestWithParam<CommaTextCase>
{
};

TEST_P(CommaText, EncodesAndDecodesBack)
{
    EXPECT_EQ(CommaTextEncode(GetParam().items), GetParam().text);
    EXPECT_EQ(CommaTextDecode(GetParam().text), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Lists, CommaText, testing::ValuesIn(kCommaTexts));

TEST(CommaText, TrailingEmptyItemsAreWrittenButReadBackShort)
{
    // The last comma adds no item; readers take missing items as empty.
    EXPECT_EQ(CommaTextEncode({"C:/Program Files/player", "", "", ""}),
              "\"C:/Program Files/player\",,,");
    // Four items written, three read back: the final comma starts no item.
    EXPECT_EQ(CommaTextDecode("\"C:/Program Files/player\",,,"),
              (std::vector<std::string>{"C:/Program Files/player", "", ""}));
    EXPECT_EQ(CommaTextEncode({"vlc", "kdenlive", "", ""}), "vlc,kdenlive,,");
    // Two empty items become a single comma, which reads back as one empty item.
    EXPECT_EQ(CommaTextEncode({"", ""}), ",");
    EXPECT_EQ(CommaTextDecode(","), std::vector<std::string>{""});
}

TEST(CommaTextDecode, BlanksAndCommasOfHandWrittenValues)
{
    // For hand-written values, a blank separates items like a comma does. Blanks around items are
    // dropped. An empty item between commas is kept, but a trailing comma adds nothing. Blanks
    // alone give no items. An unclosed quote runs to the end of the text and takes the comma with
    // it.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {".wmv .mpg", {".wmv", ".mpg"}},
        {"1 , 2 ,3,  4", {"1", "2", "3", "4"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"  ", {}},
        {"\"unclosed, item", {"unclosed, item"}},
    };
    for (const auto &[text, items] : cases)
        EXPECT_EQ(CommaTextDecode(text), items) << text;
}

TEST(Rect, TextAndBack)
{
    // Rectangles are Left,Top,Right,Bottom as signed 32-bit numbers, and the full range must
    // survive both directions.
    const std::pair<std::string, TRect> cases[] = {
        {"230,115,0,0", {230, 115, 0, 0}},
        {"-1,-2,2147483647,-2147483648", {-1, -2, INT32_MAX, INT32_MIN}},
    };
    for (const auto &[text, rect] : cases) {
        EXPECT_EQ(RectToStr(rect), text);
        EXPECT_EQ(StrToRect(text), rect);
    }
    // These are parsed in one direction only. Blanks around numbers are allowed. Anything other
    // than exactly four valid 32-bit integers gives the all-zero rectangle: two or five items, a
    // letter, a unit suffix, or 2147483648 (one above INT32_MAX).
    const std::pair<std::string, TRect> readOnly[] = {
        {" 1 , 2 ,3 ,4", {1, 2, 3, 4}},
        {"300,200", {}},
        {"1,2,3,4,5", {}},
        {"", {}},
        {"1,2,x,4", {}},
        {"1,2,3,4px", {}},
        {"1,2,3,2147483648", {}},
    };
    for (const auto &[text, rect] : readOnly)
        EXPECT_EQ(StrToRect(text), rect) << text;
}

// ---------------------------------------------------------------------------------------------
// Extension history

TEST(ExtHistory, AppendsOnlyWhatDiffersBeyondLetterCase)
{
    struct Case
    {
        std::vector<std::string> history;
        std::string filter;
        std::vector<std::string> after;
    };
    // The filter is compared with whole entries, ignoring letter case. .WMV is already present as
    // .wmv, so nothing is added. An empty filter is added once. .wmv is appended even though the
    // entry ".wmv .mpg" contains it, because that entry as a whole differs.
    const Case cases[] = {
        {{".wmv"}, ".WMV", {".wmv"}},
        {{".wmv", ".mpg"}, ".avi", {".wmv", ".mpg", ".avi"}}, // at the end, not sorted in
        {{".wmv"}, "", {".wmv", ""}},
        {{"", ".wmv"}, "", {"", ".wmv"}},
        {{".wmv .mpg"}, ".wmv", {".wmv .mpg", ".wmv"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> history = c.history;
        AddToExtHistory(history, c.filter);
        EXPECT_EQ(history, c.after) << "adding \"" << c.filter << "\"";
    }
}

// ---------------------------------------------------------------------------------------------
// TInitFile

TEST(TInitFile, LinesEndAtCrLfLoneCrAndLoneLfAndANulEndsTheText)
{
    TestDir dir;
    // The s suffix builds a std::string that keeps the embedded NUL; a plain literal would end
    // there. Traced: CR LF, a lone CR and a lone LF each end a line. After D=4, the lone CR and
    // then CR LF give two empty lines. E=5 has no line ending but is kept. F=6, after the NUL, is
    // never read.
    const TInitFile file(dir.file("p.ini", "A=1\r\nB=2\rC=3\nD=4\n\r\r\nE=5\0F=6\r\n"s));
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"A=1", "B=2", "C=3", "D=4", "", "", "E=5"}));
    // Reading alone doesn't mark the file modified, so a later Flush would leave it alone.
    EXPECT_FALSE(file.Modified());
}

TEST(TInitFile, MissingFileHasNoLinesAndEmptyNameReadsNothing)
{
    TestDir dir;
    // A missing file is not an error for TInitFile; it simply starts with no lines.
    EXPECT_TRUE(TInitFile(dir / "none.ini").Lines().empty());
    EXPECT_TRUE(TInitFile("").Lines().empty());
}

TEST(TInitFile, FindsTheFirstEntryWhateverItsLetterCase)
{
    TestDir dir;
    const TInitFile file(dir.file("p.ini", CrLfLines({
                                               "no equals sign",
                                               "KEY =blank before",
                                               "key=first",
                                               "KEY=second",
                                               "EMPTY=",
                                               "SPACED= 1",
                                               "EQ=a=b",
                                               "=no key",
                                           })));
    // The key is everything before the first '=', blanks included, so "KEY " finds only "KEY
    // =...". The value is everything after that '=', with blanks and later '=' kept. The first
    // line whose key matches, ignoring case, wins. An empty key matches "=no key". A line without
    // '=' is no entry, even when asked for by its whole text.
    const std::pair<std::string, std::string> cases[] = {
        {"KEY", "first"}, {"Key", "first"},       {"KEY ", "blank before"},
        {"EMPTY", ""},    {"SPACED", " 1"},       {"EQ", "a=b"},
        {"", "no key"},   {"MISSING", "default"}, {"no equals sign", "default"},
    };
    for (const auto &[key, value] : cases)
        EXPECT_EQ(file.ReadString(key, "default"), value) << key;
}

TEST(TInitFile, TypedReads)
{
    TestDir dir;
    const TInitFile file(dir.file("p.ini", CrLfLines({
                                               "NUM=-42",
                                               "BIG=2147483648",
                                               "WORD=abc",
                                               "TAIL=12px",
                                               "BLANK= 12",
                                               "PLUS=+5",
                                               "EMPTY=",
                                               "T=1",
                                               "TRUE=true",
                                               "ONEBLANK= 1",
                                           })));
    // Only an optional minus sign followed by digits that fit 32 bits counts as a number.
    // Overflow, letters, a unit suffix, a leading blank, a plus sign or an empty value all give
    // the default 77, the same as a missing key.
    const std::pair<std::string, std::int32_t> integers[] = {
        {"NUM", -42},  {"BIG", 77},  {"WORD", 77},  {"TAIL", 77},
        {"BLANK", 77}, {"PLUS", 77}, {"EMPTY", 77}, {"MISSING", 77},
    };
    for (const auto &[key, value] : integers)
        EXPECT_EQ(file.ReadInteger(key, 77), value) << key;
    // Only the exact value 1 is true. Any other present value, even "true" or " 1", reads as false
    // whatever default is passed, which is why each flag is read with both defaults.
    const std::pair<std::string, bool> flags[] = {
        {"T", true}, {"NUM", false}, {"TRUE", false}, {"ONEBLANK", false}, {"EMPTY", false},
    };
    for (const auto &[key, value] : flags) {
        EXPECT_EQ(file.ReadBool(key, true), value) << key;
        EXPECT_EQ(file.ReadBool(key, false), value) << key;
    }
    // The default is used only when the key is absent.
    EXPECT_TRUE(file.ReadBool("MISSING", true));
    EXPECT_FALSE(file.ReadBool("MISSING", false));
}

TEST(TInitFile, WritesReplaceTheFirstEntryAppendOrDelete)
{
    TestDir dir;
    // Two lines share the key in different letter case, and only the first may change.
    TInitFile file(dir.file("p.ini", CrLfLines({"other", "key=1", "KEY=2", "GONE=x"})));
    file.WriteInteger("KEY", -3);
    EXPECT_TRUE(file.Modified());
    file.WriteBool("NEW", true);
    file.WriteString("GONE", "");
    file.WriteString("NEVER", "");
    // Traced: the first KEY entry, written "key=1", is replaced in place and takes the letter case
    // of the write, while "KEY=2" stays. NEW is appended at the end as 1. Writing an empty string
    // removes GONE, and for the absent NEVER it adds nothing.
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"other", "KEY=-3", "KEY=2", "NEW=1"}));
}

TEST(TInitFile, EmptyWriteStillCountsAsAChange)
{
    TInitFile file("");
    file.WriteString("NEVER", "");
    // Modified is set by any write call, even one that leaves the lines as they were.
    EXPECT_TRUE(file.Modified());
}

struct WindowInfoCase
{
    std::string value;
    TWindowState state;
    TRect rect;
};

// The value is state,Left,Top,Right,Bottom. States 0, 1 and 2 map to normal, minimized and
// maximized. Any other state text, numeric or not, falls back to normal while the rectangle is
// still read. A bad rectangle item gives the zero rectangle but keeps the state. A wrong item
// count or an empty value gives both defaults.
const WindowInfoCase kWindowInfos[] = {
    {"0,319,189,1283,873", wsNormal, {319, 189, 1283, 873}},
    {"1,1,2,3,4", wsMinimized, {1, 2, 3, 4}},
    {"2,10,10,500,400", wsMaximized, {10, 10, 500, 400}},
    {" 2 , 10 ,10,500,400", wsMaximized, {10, 10, 500, 400}},
    {"7,1,2,3,4", wsNormal, {1, 2, 3, 4}},
    {"-1,1,2,3,4", wsNormal, {1, 2, 3, 4}},
    {"max,1,2,3,4", wsNormal, {1, 2, 3, 4}},
    {"2,1,2,x,4", wsMaximized, {}},
    {"2,1,2", wsNormal, {}},
    {"0,1,2,3,4,5", wsNormal, {}},
    {"", wsNormal, {}},
};

class WindowInfoRead : public testing::TestWithParam<WindowInfoCase>
{
};

TEST_P(WindowInfoRead, GivesOnlyTheThreeStates)
{
    TestDir dir;
    // Each case writes a single CR LF-terminated line, so only the value differs between runs.
    const TInitFile file(dir.file("p.ini", "WINDOWINFO=" + GetParam().value + "\r\n"));
    const TWindowInfo info = file.ReadWindowInfo("WINDOWINFO");
    EXPECT_EQ(info.WindowState, GetParam().state);
    EXPECT_EQ(info.BoundsRect, GetParam().rect);
}

INSTANTIATE_TEST_SUITE_P(Values, WindowInfoRead, testing::ValuesIn(kWindowInfos));

TEST(TInitFile, WriteWindowInfo)
{
    TInitFile file("");
    file.WriteWindowInfo("WINDOWINFO", {{319, 189, 1283, 873}, wsNormal});
    file.WriteWindowInfo("MAX", {{-5, 0, 0, 2147483647}, wsMaximized});
    file.WriteWindowInfo("ODD",
                         {{1, 2, 3, 4}, TWindowState(3)}); // the only other value the type holds
    // The state is written first, as its number. A state outside normal, minimized and maximized
    // is written as 0. The rectangle keeps its full 32-bit values.
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"WINDOWINFO=0,319,189,1283,873",
                                                      "MAX=2,-5,0,0,2147483647", "ODD=0,1,2,3,4"}));
}

TEST(TInitFile, SortIgnoresLetterCaseOfWholeLinesAndKeepsLinesOfOneKeyInFileOrder)
{
    TestDir dir;
    // Sort orders lines ignoring letter case, but lines with the same key keep their file order
    // even where their values would sort the other way.
    TInitFile file(dir.file("p.ini", CrLfLines({"b=1", "A=2", "", "A=1", "B", "_x", "\xFF",
                                                "; note", "[x", "a=1", "A =0", "B", "b"})));
    file.Sort();
    // Traced: the empty line comes first. ';' and '[' sort before '_', and '_' before letters, as
    // a lowercase comparison gives. "A =0" comes before the A= lines. "A=2", "A=1", "a=1" stay in
    // file order, as do the bare "B", "B", "b". "b=1", first in the file, follows the bare B and b
    // lines. The byte 0xFF sorts last.
    EXPECT_EQ(file.Lines(), (std::vector<std::string>{"", "; note", "[x", "_x", "A =0", "A=2",
                                                      "A=1", "a=1", "B", "B", "b", "b=1", "\xFF"}));
}

TEST(TInitFile, FlushWritesOnlyWhenChangedAndNamed)
{
    TestDir dir;
    // The file mixes an LF ending and a lone CR ending; a rewrite would turn both into CR LF.
    const std::string name = dir.file("p.ini", "A=1\nB=2\r");
    TInitFile unchanged(name);
    unchanged.Sort();
    // Sort doesn't mark the file modified, so Flush leaves the bytes untouched.
    unchanged.Flush();
    EXPECT_EQ(Contents(name), "A=1\nB=2\r");

    TInitFile changed(name);
    changed.WriteString("C", "3");
    changed.Flush();
    // A changed file is rewritten whole, with every line ending in CR LF.
    EXPECT_EQ(Contents(name), "A=1\r\nB=2\r\nC=3\r\n");

    TInitFile unnamed("");
    unnamed.WriteString("C", "3");
    // Without a name, Flush writes nothing and throws nothing.
    EXPECT_NO_THROW(unnamed.Flush());
}

// ---------------------------------------------------------------------------------------------
// TInitParam: loading

struct LoadExpectation
{
    // The test name comes first. The defaults below are the values TInitParam holds when its keys
    // are missing, so each case sets only what its file changes.
    const char *name;
    std::string file;
    std::int32_t roundSize = 4096;
    std::int32_t waitPlayer = 4000;
    std::int32_t clipboardMode = 0;
    std::int32_t treeWidth = 230;
    std::int32_t listHeight = 115;
    TWindowInfo windowInfo{};
    bool subFolder = false;
    std::string extList = ".wmv";
    std::string mediaType = ".wmv .mpg";
    std::string playerPgm = "vlc";
    std::string editorPgm = "kdenlive";
};

// MEDIAPGM holds four comma items: player, editor, and two more that are checked at the end of the
// test. VIEWSIZE is a rectangle whose Left and Top become the tree width and list height. An
// unreadable VIEWSIZE gives 0 for both rather than the defaults 230 and 115, while unreadable
// integers keep their defaults.
const LoadExpectation kLoads[] = {
    {.name = "NoFile", .file = ""},
    {.name = "Values",
     .file = CrLfLines({"ROUNDSIZE=2048", "WAITPLAYER=-1", "CLIPBOARD=2", "VIEWSIZE=300,200,9,9",
                        "WINDOWINFO=1,10,20,30,40", "SUBFOLDER=1", "EXTLIST=.avi", "MEDIATYPE=.mp4",
                        "MEDIAPGM=mpv,,x,y"}),
     .roundSize = 2048,
     .waitPlayer = -1,
     .clipboardMode = 2,
     .treeWidth = 300,
     .listHeight = 200,
     .windowInfo = {{10, 20, 30, 40}, wsMinimized},
     .subFolder = true,
     .extList = ".avi",
     .mediaType = ".mp4",
     .playerPgm = "mpv",
     .editorPgm = ""},
    {.name = "NonNumericIntegers",
     .file = CrLfLines({"ROUNDSIZE=abc", "WAITPLAYER=12ms", "CLIPBOARD=", "VIEWSIZE=a,b,c,d"}),
     .treeWidth = 0,
     .listHeight = 0},
    {.name = "OutOfRangeInteger", .file = "ROUNDSIZE=99999999999\r\n"},
    {.name = "WindowInfoThreeItems", .file = "WINDOWINFO=2,10,10\r\n"},
    {.name = "WindowInfoSixItems", .file = "WINDOWINFO=2,10,10,500,400,7\r\n"},
    {.name = "WindowStateSeven",
     .file = "WINDOWINFO=7,10,10,500,400\r\n",
     .windowInfo = {{10, 10, 500, 400}, wsNormal}},
    {.name = "ViewSizeTwoNumbers", .file = "VIEWSIZE=300,200\r\n", .treeWidth = 0, .listHeight = 0},
    {.name = "OtherLetterCase",
     .file = CrLfLines({"roundsize=2048", "SubFolder=1", "mediaPgm=\"/opt/my player\""}),
     .roundSize = 2048,
     .subFolder = true,
     .playerPgm = "/opt/my player",
     .editorPgm = ""},
    {.name = "DuplicateKeysFirstWins",
     .file = CrLfLines({"ROUNDSIZE=1", "ROUNDSIZE=2", "roundsize=3"}),
     .roundSize = 1},
    {.name = "BlankBeforeEqualsIsAnotherKey", .file = "ROUNDSIZE =1\r\n"},
    {.name = "TrueIsNotOne", .file = "SUBFOLDER=true\r\n"},
    {.name = "NulEndsTheText",
     .file = "ROUNDSIZE=5\r\n\0ROUNDSIZE=6\r\nSUBFOLDER=1\r\n"s,
     .roundSize = 5},
    {.name = "BinaryGarbage",
     .file = "\x89PNG\r\n\x1A\n\x01\x02=\x03\xFF\xFE\rROUNDSIZE=\x80\xFF\r\n\x7F=="s},
    {.name = "HugeLines",
     .file = "X=" + std::string(100000, 'x') + "\r\nROUNDSIZE=8\r\n" + std::string(100000, '='),
     .roundSize = 8},
    {.name = "EmptyValues",
     .file = CrLfLines({"EXTLIST=", "MEDIATYPE=", "MEDIAPGM="}),
     .extList = "",
     .mediaType = "",
     .playerPgm = "",
     .editorPgm = ""},
};

class SettingsLoad : public testing::TestWithParam<LoadExpectation>
{
};

// Every file must load without throwing: binary bytes, a NUL mid-text and 100000-byte lines
// included. Keys match ignoring case, and the first of repeated keys wins. "ROUNDSIZE " with a
// blank is a different key. An empty value stays empty rather than becoming the default.
TEST_P(SettingsLoad, NeverStopsAndGivesSensibleValues)
{
    TestDir dir;
    // An empty file text means no file is created, so Load sees a missing file and uses the
    // defaults.
    const std::string name =
        GetParam().file.empty() ? dir / "none.ini" : dir.file("p.ini", GetParam().file);
    TInitParam param;
    ASSERT_NO_THROW(param.Load(name));
    const LoadExpectation &want = GetParam();
    // Load keeps the name even when the file is missing.
    EXPECT_EQ(param.IniFileName, name);
    EXPECT_EQ(param.RoundSize, want.roundSize);
    EXPECT_EQ(param.WaitPlayer, want.waitPlayer);
    EXPECT_EQ(param.ClipboardMode, want.clipboardMode);
    EXPECT_EQ(param.TreeWidth, want.treeWidth);
    EXPECT_EQ(param.ListHeight, want.listHeight);
    EXPECT_EQ(param.WindowInfo.BoundsRect, want.windowInfo.BoundsRect);
    EXPECT_EQ(param.WindowInfo.WindowState, want.windowInfo.WindowState);
    EXPECT_EQ(param.SubFolder, want.subFolder);
    EXPECT_EQ(param.ExtList, want.extList);
    EXPECT_EQ(param.MediaType, want.mediaType);
    EXPECT_EQ(param.PlayerPgm, want.playerPgm);
    EXPECT_EQ(param.EditorPgm, want.editorPgm);
    // Only the Values case gives MEDIAPGM a third and fourth item; in every other case they are
    // empty.
    EXPECT_EQ(param.RecoverPgm, want.name == "Values"s ? "x" : "");
    EXPECT_EQ(param.EncoderPgm, want.name == "Values"s ? "y" : "");
}

// Each case is named after its name field. GoogleTest accepts only letters, digits and underscores
// in such names, so the names contain nothing else.
INSTANTIATE_TEST_SUITE_P(Files, SettingsLoad, testing::ValuesIn(kLoads),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsLoad, ExtensionHistoryIsSortedIgnoringCase)
{
    TestDir dir;
    TInitParam param;
    param.Load(dir.file("p.ini", "EXTHIST=.mpg,.avi,.WMV,.Avi\r\n"));
    // The history is sorted ignoring case, with ties left in file order: .avi stays ahead of .Avi.
    // Load keeps both spellings.
    EXPECT_EQ(param.ExtHistory, (std::vector<std::string>{".avi", ".Avi", ".mpg", ".WMV"}));
}

TEST(SettingsLoad, SpecialToolsAreReadOnlyWhileEnabled)
{
    TestDir dir;
    TInitParam enabled;
    // DRMBROKEN=1 enables the tools. DEBUG is comma text, so the quoted path keeps its blank, and
    // the first two items fill the two tools.
    enabled.Load(dir.file("on.ini", CrLfLines({"DRMBROKEN=1", "DEBUG=\"/opt/tool one\",two,3"})));
    EXPECT_TRUE(enabled.SpecialEnabled);
    EXPECT_EQ(enabled.SpecialTool1, "/opt/tool one");
    EXPECT_EQ(enabled.SpecialTool2, "two");

    TInitParam disabled;
    // "true" doesn't enable the tools (only 1 does), so they stay empty even though DEBUG is
    // present.
    disabled.Load(dir.file("off.ini", CrLfLines({"DRMBROKEN=true", "DEBUG=one,two"})));
    EXPECT_FALSE(disabled.SpecialEnabled);
    EXPECT_EQ(disabled.SpecialTool1, "");
    EXPECT_EQ(disabled.SpecialTool2, "");
}

TEST(SettingsLoad, TheArchiveLimitIsTwoGigabytesUnlessTheSettingGivesOneMegabyteOrMore)
{
    // The default 2048 MB holds for a missing key, 0, a negative number, or text such as 4G. Any
    // integer from 1 up is taken as is.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"", 2048},
        {"ARCHIVELIMIT=16384\r\n", 16384},
        {"ARCHIVELIMIT=1\r\n", 1},
        {"ARCHIVELIMIT=0\r\n", 2048},
        {"ARCHIVELIMIT=-5\r\n", 2048},
        {"ARCHIVELIMIT=4G\r\n", 2048},
    };
    for (const auto &[file, limit] : cases) {
        TestDir dir;
        TInitParam param;
        param.Load(dir.file("p.ini", file));
        EXPECT_EQ(param.ArchiveLimitMB, limit) << file;
    }
}

// Near durations of one recording differ by fractions of a second, so the step takes them.
TEST(SettingsLoad, TheLengthStepTakesFractionsAndIsTwoSecondsUnlessValid)
{
    // 0 is accepted, while negatives, trailing text, nan and inf fall back to 2. Fractions such as
    // 0.5 compare exactly because they are exact in binary.
    const std::pair<std::string, double> cases[] = {
        {"", 2},
        {"LENGTHSTEP=5\r\n", 5},
        {"LENGTHSTEP=0.5\r\n", 0.5},
        {"LENGTHSTEP=0\r\n", 0},
        {"LENGTHSTEP=-1\r\n", 2},
        {"LENGTHSTEP=2s\r\n", 2},
        {"LENGTHSTEP=nan\r\n", 2},
        {"LENGTHSTEP=inf\r\n", 2},
    };
    for (const auto &[file, step] : cases) {
        TestDir dir;
        TInitParam param;
        param.Load(dir.file("p.ini", file));
        EXPECT_EQ(param.LengthStep, step) << file;
    }
}

TEST(SettingsLoad, TheLookSimilarityIsNormalUnlessTheSettingNamesOneOfTheThree)
{
    // Only 0, 1 and 2 are accepted; 3 and -1 give 1.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"", 1},
        {"LOOKSIMILARITY=0\r\n", 0},
        {"LOOKSIMILARITY=2\r\n", 2},
        {"LOOKSIMILARITY=3\r\n", 1},
        {"LOOKSIMILARITY=-1\r\n", 1},
    };
    for (const auto &[file, similarity] : cases) {
        TestDir dir;
        TInitParam param;
        param.Load(dir.file("p.ini", file));
        EXPECT_EQ(param.LookSimilarity, similarity) << file;
    }
}

TEST(SettingsLoad, UnreadableFileGivesDefaultsThenNamesTheFile)
{
    TestDir dir;
    // The folder path ends in a slash, so dropping its last character gives a name that opens as a
    // directory.
    const std::string folder = dir.folder("p.ini");
    const std::string name = folder.substr(0, folder.size() - 1);
    TInitParam param;
    // Setting a non-default value beforehand shows that the defaults are applied before the error
    // is thrown.
    param.RoundSize = 1;
    try {
        param.Load(name);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        // The message carries the file name and the system error text for a directory.
        EXPECT_THAT(error.what(), HasSubstr(name + ": Is a directory"));
    }
    EXPECT_EQ(param.RoundSize, 4096);
    EXPECT_EQ(param.MediaType, ".wmv .mpg");
    EXPECT_EQ(param.PlayerPgm, "vlc");
    EXPECT_EQ(param.TreeWidth, 230);
}

// ---------------------------------------------------------------------------------------------
// TInitParam: saving

TEST(SettingsSave, FirstStartWritesTheDefaultsInKeyOrder)
{
    TestDir dir;
    // With no settings file, Save writes every owned key with its default, sorted by key, each
    // line ending in CR LF. Text settings with empty values, such as LASTOPEN, get no line.
    const std::vector<std::string> expected = {
        "ARCHIVELIMIT=2048",
        "ARCHIVES=0",
        "AUTODELETE=0",
        "CLIPBOARD=0",
        "EXTLIST=.wmv",
        "LENGTHCOLUMN=0",
        "LENGTHSTEP=2",
        "LOOKSIMILARITY=1",
        "MEDIAPGM=vlc,kdenlive,,",
        "MEDIATYPE=.wmv .mpg",
        "MENUBAR=1",
        "POPUPSKIP=0",
        "PREVIEW=0",
        "PREVIEWHEIGHT=0",
        "RESOLUTIONCOLUMN=0",
        "ROUNDSIZE=4096",
        "SUBFOLDER=0",
        "TRASH=1",
        "VIEWSIZE=230,115,0,0",
        "WAITPLAYER=4000",
        "WINDOWINFO=0,0,0,0,0",
    };
    // Load of a missing file sets the defaults and the name; Save then creates the file.
    TInitParam param;
    param.Load(dir / "p.ini");
    param.Save();
    EXPECT_EQ(Contents(dir / "p.ini"), CrLfLines(expected));

    std::vector<std::string> withFolder = expected;
    // LASTOPEN sorts between EXTLIST and LENGTHCOLUMN, hence index 5.
    withFolder.insert(withFolder.begin() + 5, "LASTOPEN=/home/user/Videos/");
    withFolder.back() = "WINDOWINFO=0,319,189,1283,873";
    TInitParam again;
    again.Load(dir / "fresh.ini");
    again.LastOpen = "/home/user/Videos/";
    // Only the rectangle changes; the state stays normal and is written as 0.
    again.WindowInfo.BoundsRect = {319, 189, 1283, 873};
    again.Save();
    EXPECT_EQ(Contents(dir / "fresh.ini"), CrLfLines(withFolder));
}

TEST(SettingsSave, WithoutLoadNothingIsWritten)
{
    TestDir dir;
    // A TInitParam that was never loaded has no file name, so Save does nothing and the folder
    // stays empty.
    TInitParam param;
    EXPECT_NO_THROW(param.Save());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SettingsSave, ForeignLinesSurviveByteForByteInSortedOrder)
{
    TestDir dir;
    // A 100 KB line made of one non-ASCII byte checks that long foreign lines are copied
    // unchanged.
    const std::string huge = "ZHUGE=" + std::string(100 * 1024, '\xE9');
    const std::string name = dir.file("p.ini", CrLfLines({
                                                   "; comment line",
                                                   "",
                                                   "UNKNOWN=x y \"z\"",
                                                   "roundsize=2048",
                                                   "ROUNDSIZE=1",
                                                   "ROUNDSIZE =3",
                                                   "SUBFOLDER=true",
                                                   "DRMBROKEN=0",
                                                   "DEBUG=\"keep me\"",
                                                   "\xFF\xFE=\x80\x81",
                                                   "text without equals",
                                                   huge,
                                               }));
    TInitParam param;
    param.Load(name);
    param.Save();
    // Owned keys get their current values, so SUBFOLDER=true becomes SUBFOLDER=0. Comments, blank
    // lines, lines without '=', unknown keys and raw bytes are kept byte for byte and sorted in
    // with the rest. Of the three ROUNDSIZE lines, the first one read, "roundsize=2048", is
    // rewritten in capitals in place. "ROUNDSIZE=1" stays after it, and "ROUNDSIZE =3" is a
    // separate key. DRMBROKEN=0 leaves the tools off, so DEBUG is kept as found.
    EXPECT_EQ(Contents(name), CrLfLines({
                                  "",
                                  "; comment line",
                                  "ARCHIVELIMIT=2048",
                                  "ARCHIVES=0",
                                  "AUTODELETE=0",
                                  "CLIPBOARD=0",
                                  "DEBUG=\"keep me\"",
                                  "DRMBROKEN=0",
                                  "EXTLIST=.wmv",
                                  "LENGTHCOLUMN=0",
                                  "LENGTHSTEP=2",
                                  "LOOKSIMILARITY=1",
                                  "MEDIAPGM=vlc,kdenlive,,",
                                  "MEDIATYPE=.wmv .mpg",
                                  "MENUBAR=1",
                                  "POPUPSKIP=0",
                                  "PREVIEW=0",
                                  "PREVIEWHEIGHT=0",
                                  "RESOLUTIONCOLUMN=0",
                                  "ROUNDSIZE =3",
                                  "ROUNDSIZE=2048", // still the first: the value in effect
                                  "ROUNDSIZE=1",
                                  "SUBFOLDER=0",
                                  "text without equals",
                                  "TRASH=1",
                                  "UNKNOWN=x y \"z\"",
                                  "VIEWSIZE=230,115,0,0",
                                  "WAITPLAYER=4000",
                                  "WINDOWINFO=0,0,0,0,0",
                                  huge,
                                  "\xFF\xFE=\x80\x81",
                              }));
}

TEST(SettingsSave, ValuesComeBackAfterTheRoundTrip)
{
    TestDir dir;
    TInitParam param;
    param.Load(dir / "p.ini");
    // A path with a blank and a raw byte must come back unchanged.
    param.LastOpen = "/media/disk one/\xFF/";
    param.ExtList = ".avi;.mkv";
    param.ExtHistory = {".zz", ".AA", "a b"};
    // -1 must come back as -1.
    param.RoundSize = -1;
    param.SubFolder = true;
    // FindList holds comma text that is already encoded, and it is written as it stands.
    param.FindList = CommaTextEncode({"a b", "c"});
    param.AutoDelete = true;
    param.PopupSkip = true;
    param.ArchivesEnabled = true;
    param.DeleteToTrash = false;
    param.ArchiveLimitMB = 8192;
    param.LastPrefix = "[x] ";
    param.PlayerPgm = "/opt/my player/run";
    param.EditorPgm = "";
    param.RecoverPgm = "a,b";
    param.EncoderPgm = "q\"q";
    param.MediaType = ".mp4 .mkv";
    param.WaitPlayer = 2000;
    param.TreeWidth = 1;
    param.ListHeight = 2;
    param.ClipboardMode = 2;
    param.LengthStep = 7.5;
    param.LookSimilarity = 2;
    param.LengthColumn = true;
    param.MenuBarShown = false;
    param.ResolutionColumn = true;
    param.PreviewShown = true;
    param.PreviewHeight = 240;
    param.WindowInfo = {{-8, -8, 1032, 776}, wsMaximized};
    param.Save();
    // The leading CR LF in each expected substring makes the match start at a whole line.
    EXPECT_THAT(Contents(dir / "p.ini"), HasSubstr("\r\nFINDLIST=\"a b\",c\r\n"));
    // The four programs go out as one comma list. The path with a blank is quoted, the empty
    // editor leaves an empty item, "a,b" is quoted because of its comma, and the inner quote of
    // q"q is doubled.
    EXPECT_THAT(Contents(dir / "p.ini"),
                HasSubstr("\r\nMEDIAPGM=\"/opt/my player/run\",,\"a,b\",\"q\"\"q\"\r\n"));

    TInitParam loaded;
    loaded.Load(dir / "p.ini");
    EXPECT_EQ(loaded.LastOpen, param.LastOpen);
    EXPECT_EQ(loaded.ExtList, param.ExtList);
    // The history comes back sorted ignoring case, not in the order it was set.
    EXPECT_EQ(loaded.ExtHistory, (std::vector<std::string>{".AA", ".zz", "a b"}));
    EXPECT_EQ(loaded.RoundSize, param.RoundSize);
    EXPECT_EQ(loaded.SubFolder, param.SubFolder);
    EXPECT_EQ(CommaTextDecode(loaded.FindList), (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(loaded.AutoDelete, param.AutoDelete);
    EXPECT_EQ(loaded.PopupSkip, param.PopupSkip);
    EXPECT_EQ(loaded.ArchivesEnabled, param.ArchivesEnabled);
    EXPECT_EQ(loaded.DeleteToTrash, param.DeleteToTrash);
    EXPECT_EQ(loaded.ArchiveLimitMB, param.ArchiveLimitMB);
    EXPECT_EQ(loaded.LastPrefix, param.LastPrefix);
    EXPECT_EQ(loaded.PlayerPgm, param.PlayerPgm);
    EXPECT_EQ(loaded.EditorPgm, param.EditorPgm);
    EXPECT_EQ(loaded.RecoverPgm, param.RecoverPgm);
    EXPECT_EQ(loaded.EncoderPgm, param.EncoderPgm);
    EXPECT_EQ(loaded.MediaType, param.MediaType);
    EXPECT_EQ(loaded.WaitPlayer, param.WaitPlayer);
    EXPECT_EQ(loaded.TreeWidth, param.TreeWidth);
    EXPECT_EQ(loaded.ListHeight, param.ListHeight);
    EXPECT_EQ(loaded.ClipboardMode, param.ClipboardMode);
    EXPECT_EQ(loaded.LengthStep, param.LengthStep);
    EXPECT_EQ(loaded.LookSimilarity, param.LookSimilarity);
    EXPECT_EQ(loaded.LengthColumn, param.LengthColumn);
    EXPECT_EQ(loaded.MenuBarShown, param.MenuBarShown);
    EXPECT_EQ(loaded.ResolutionColumn, param.ResolutionColumn);
    EXPECT_EQ(loaded.PreviewShown, param.PreviewShown);
    EXPECT_EQ(loaded.PreviewHeight, param.PreviewHeight);
    EXPECT_EQ(loaded.WindowInfo.BoundsRect, param.WindowInfo.BoundsRect);
    // The state must come back as maximized, together with the rectangle saved with it.
    EXPECT_EQ(loaded.WindowInfo.WindowState, wsMaximized);
}

TEST(SettingsSave, EmptiedTextsLoseTheirLinesAndComeBackAsDefaults)
{
    TestDir dir;
    const std::string name =
        dir.file("p.ini", CrLfLines({"EXTLIST=.avi", "MEDIATYPE=.avi", "EXTHIST=.avi", "FINDLIST=x",
                                     "LASTOPEN=/x/", "LASTPREFIX=p"}));
    TInitParam param;
    param.Load(name);
    // Emptying a text setting removes its line on save, so the next load falls back to that
    // setting's default.
    param.ExtList.clear();
    param.MediaType.clear();
    param.ExtHistory.clear();
    param.FindList.clear();
    param.LastOpen.clear();
    param.LastPrefix.clear();
    param.PlayerPgm.clear();
    param.EditorPgm.clear();
    param.Save();
    const std::string saved = Contents(name);
    for (const char *key :
         {"EXTLIST=", "MEDIATYPE=", "EXTHIST=", "FINDLIST=", "LASTOPEN=", "LASTPREFIX="})
        EXPECT_THAT(saved, testing::Not(HasSubstr(key)));
    // MEDIAPGM is still written, with four empty items. Reading it back gives an empty player
    // rather than the default, unlike the keys whose lines were removed.
    EXPECT_THAT(saved, HasSubstr("\r\nMEDIAPGM=,,,\r\n"));

    TInitParam loaded;
    loaded.Load(name);
    EXPECT_EQ(loaded.ExtList, ".wmv");
    EXPECT_EQ(loaded.MediaType, ".wmv .mpg");
    EXPECT_EQ(loaded.PlayerPgm, "");
}

TEST(SettingsSave, SpecialToolsAreWrittenOnlyWhileEnabled)
{
    TestDir dir;
    // The tools are read because DRMBROKEN=1. The changed first tool is written back, quoted for
    // its blank, with the second tool kept.
    const std::string name = dir.file("p.ini", CrLfLines({"DRMBROKEN=1", "DEBUG=a,b"}));
    TInitParam param;
    param.Load(name);
    param.SpecialTool1 = "tool one";
    param.Save();
    EXPECT_THAT(Contents(name), HasSubstr("\r\nDEBUG=\"tool one\",b\r\nDRMBROKEN=1\r\n"));

    // Once the tools are disabled, Save leaves both lines as they are in the file. DEBUG is not
    // rewritten with the new tool, and DRMBROKEN is not changed to 0.
    param.SpecialEnabled = false;
    param.SpecialTool1 = "changed";
    param.Save();
    EXPECT_THAT(Contents(name), HasSubstr("\r\nDEBUG=\"tool one\",b\r\nDRMBROKEN=1\r\n"));
}

TEST(SettingsSave, HandEditsMadeWhileRunningSurviveForForeignLines)
{
    TestDir dir;
    const std::string name = dir.file("p.ini", "ROUNDSIZE=2048\r\n");
    TInitParam param;
    param.Load(name);
    // The file is rewritten behind the loaded object, as a hand edit would do.
    dir.file("p.ini", "ROUNDSIZE=1\r\nADDED=yes\r\n");
    // Save reads the file again, so the added foreign line survives. The owned ROUNDSIZE is
    // written from the value loaded at start, 2048, not from the edited 1.
    param.Save();
    EXPECT_THAT(Contents(name), testing::StartsWith("ADDED=yes\r\n"));
    EXPECT_THAT(Contents(name), HasSubstr("\r\nROUNDSIZE=2048\r\n"));
}

struct DuplicateKeyCase
{
    std::vector<std::string> lines;
    // A pointer to the string member under test, so one loop covers several fields.
    std::string TInitParam::*field;
    std::string inEffect;
};

// In every case the first line of the key, whatever its letter case, holds the value in effect. A
// later line of the same key would sort ahead of it if whole lines were compared.
const DuplicateKeyCase kDuplicateKeys[] = {
    {{"EXTLIST=.zzz", "extlist=.aaa"}, &TInitParam::ExtList, ".zzz"},
    {{"extlist=.zzz", "EXTLIST=.aaa"}, &TInitParam::ExtList, ".zzz"},
    {{"MediaType=.z", "LASTOPEN=/x/", "mediatype=.b", "MEDIATYPE=.a"},
     &TInitParam::MediaType,
     ".z"},
    {{"lastprefix=zz ", "LastPrefix=a"}, &TInitParam::LastPrefix, "zz "},
};

// Regression: sorting moved another line of the same key first, so the value in effect
// changed after a save.
TEST(SettingsSave, SameKeyInOtherLetterCaseKeepsTheValueReadAtStartOverManySaves)
{
    for (const auto &test : kDuplicateKeys) {
        SCOPED_TRACE(test.lines.front());
        TestDir dir;
        const std::string name = dir.file("p.ini", CrLfLines(test.lines));
        // Three load-save cycles: each save sorts the file, and the value read must stay the same
        // every time.
        for (int save = 0; save < 3; ++save) {
            TInitParam param;
            param.Load(name);
            EXPECT_EQ(param.*test.field, test.inEffect) << "after " << save << " saves";
            param.Save();
        }
        TInitParam changed;
        changed.Load(name);
        // A new value must be written to the line that Load reads, so that it loads back.
        changed.*test.field = "/changed/";
        changed.Save();
        TInitParam loaded;
        loaded.Load(name);
        EXPECT_EQ(loaded.*test.field, "/changed/");
    }
}

TEST(SettingsSave, FailedSaveKeepsThePreviousFileAndNamesIt)
{
    TestDir dir;
    const std::string name = dir.file("p.ini", "ROUNDSIZE=2048\r\n");
    TInitParam param;
    param.Load(name);
    // Replacing the file with a folder that holds a file makes the save fail.
    std::filesystem::remove(name);
    std::filesystem::create_directory(name);
    dir.file("p.ini/inside", "kept");
    try {
        param.Save();
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        // The error message names the file.
        EXPECT_THAT(error.what(), HasSubstr(name + ": "));
    }
    EXPECT_EQ(Contents(dir / "p.ini/inside"), "kept");
    // The folder is the only entry left, so the failed save leaves no other file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Guards against a settings file the program could not read being replaced by the defaults
// at exit, which would lose every setting and every foreign line in it.
TEST(SettingsSave, UnprivilegedUnreadableFileIsNeverOverwritten)
{
    const std::string original = "ROUNDSIZE=2048\r\nOWN=kept\r\n";
    // Mode 0000 gives no access and 0200 gives the owner write access only; both must make Load
    // fail. Run as root, file permission checks would not apply and the reads would succeed.
    for (const mode_t mode : {0000, 0200}) {
        TestDir dir;
        const std::string name = dir.file("p.ini", original);
        ::chmod(name.c_str(), mode);
        TInitParam param;
        try {
            param.Load(name);
            FAIL() << "no error";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr(name + ": Permission denied"));
        }
        // Even with a setting changed after the failed load, Save must not overwrite the file.
        param.RoundSize = 1;
        try {
            param.Save();
            FAIL() << "no error";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr(name + ": Permission denied"));
        }
        struct stat st;
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        // Masking with 07777 keeps the permission bits, so the mode must be exactly the one set
        // above.
        EXPECT_EQ(st.st_mode & 07777, mode);
        ::chmod(name.c_str(), 0600);
        // This read happens after access is given back to the owner, and the bytes must be the
        // ones written at the start.
        EXPECT_EQ(Contents(name), original);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(SettingsSave, FolderGoneIsNamed)
{
    TestDir dir;
    TInitParam param;
    // Load of a file in a missing folder doesn't throw. Only Save fails, naming the path along
    // with the system error text.
    param.Load(dir / "gone/p.ini");
    try {
        param.Save();
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(dir / "gone/p.ini: No such file or directory"));
    }
}

// ---------------------------------------------------------------------------------------------
// Window placement

class FakeWindow : public TPlacementTarget
{
  public:
    // A window on a fixed 1024 by 768 screen; its state and bounds fields record what
    // ApplyWindowInfo sets.
    TWindowState state = wsNormal;
    TRect bounds{0, 0, 400, 300}; // as designed
    bool sizeable = true;
    int boundsSet = 0;

    TWindowState State() const override { return state; }
    void SetState(TWindowState s) override { state = s; }
    TRect Bounds() const override { return bounds; }
    void SetBounds(const TRect &rect) override
    {
        bounds = rect;
        ++boundsSet;
    }
    // Moves without resizing: the width and height carry over to the new corner.
    void SetPosition(std::int32_t left, std::int32_t top) override
    {
        bounds = {left, top, left + (bounds.Right - bounds.Left),
                  top + (bounds.Bottom - bounds.Top)};
    }
    bool Sizeable() const override { return sizeable; }
    std::int32_t ScreenWidth() const override { return 1024; }
    std::int32_t ScreenHeight() const override { return 768; }
};

struct PlacementCase
{
    const char *name;
    std::string windowInfo;
    bool sizeable;
    TRect designed;
    TWindowState state;
    TRect placed;
};

// Traces: an 800-wide window at left -50 moves to 0. One spanning 600 to 1400 shifts so its right
// edge is at 1024, giving left 224. One 400 high ending at 900 moves up to top 368. A window
// larger than the screen goes to 0,0 at full size. Maximized sets only the state; minimized sets
// both state and rectangle. A missing or zero-width rectangle keeps the designed bounds. Zero
// height gives a height of 256 with the width kept.
const PlacementCase kPlacements[] = {
    {"Fits", "0,10,20,810,620", true, {0, 0, 400, 300}, wsNormal, {10, 20, 810, 620}},
    {"LeftOffScreen", "0,-50,20,750,620", true, {0, 0, 400, 300}, wsNormal, {0, 20, 800, 620}},
    {"RightOffScreen",
     "0,600,100,1400,700",
     true,
     {0, 0, 400, 300},
     wsNormal,
     {224, 100, 1024, 700}},
    {"BottomOffScreen", "0,0,500,100,900", true, {0, 0, 400, 300}, wsNormal, {0, 368, 100, 768}},
    {"LargerThanScreen",
     "0,100,100,2100,1100",
     true,
     {0, 0, 400, 300},
     wsNormal,
     {0, 0, 2000, 1000}},
    {"Maximized", "2,10,10,500,400", true, {0, 0, 400, 300}, wsMaximized, {0, 0, 400, 300}},
    {"Minimized", "1,10,10,500,400", true, {0, 0, 400, 300}, wsMinimized, {10, 10, 500, 400}},
    {"Missing", "", true, {5, 5, 405, 305}, wsNormal, {5, 5, 405, 305}},
    {"EmptyRect", "0,100,100,100,400", true, {5, 5, 405, 305}, wsNormal, {5, 5, 405, 305}},
    {"ZeroHeight", "0,10,10,500,10", true, {0, 0, 400, 300}, wsNormal, {10, 10, 500, 266}},
    {"FixedBorderMovesOnly",
     "0,900,700,1000,800",
     false,
     {0, 0, 300, 200},
     wsNormal,
     {724, 568, 1024, 768}},
    {"FixedBorderWithoutSize", "0,10,10,20,20", false, {0, 0, 0, 0}, wsNormal, {10, 10, 351, 266}},
    {"ExtremeNumbers",
     "0,-2147483648,-2147483648,2147483647,2147483647",
     true,
     {0, 0, 400, 300},
     wsNormal,
     {0, 0, INT32_MAX, INT32_MAX}},
};

// A fixed border keeps the designed 300 by 200 size and only moves the window, so 900,700 becomes
// 724,568. The stored span from INT32_MIN to INT32_MAX is too wide for 32 bits; it ends at 0,0
// with the right and bottom edges at INT32_MAX.
class Placement : public testing::TestWithParam<PlacementCase>
{
};

TEST_P(Placement, OnA1024By768Screen)
{
    TestDir dir;
    TInitParam param;
    // The settings file holds only WINDOWINFO, so every other setting is at its default.
    param.Load(dir.file("p.ini", "WINDOWINFO=" + GetParam().windowInfo + "\r\n"));
    FakeWindow window;
    window.sizeable = GetParam().sizeable;
    // The window starts with the case's designed bounds, which several cases expect back
    // unchanged.
    window.bounds = GetParam().designed;
    param.ApplyWindowInfo(window);
    EXPECT_EQ(window.state, GetParam().state);
    EXPECT_EQ(window.bounds, GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Placement, testing::ValuesIn(kPlacements),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Placement, MaximizedWindowKeepsTheRectangleReadAtStart)
{
    TestDir dir;
    const std::string name = dir.file("p.ini", "WINDOWINFO=2,10,10,500,400\r\n");
    TInitParam param;
    param.Load(name);
    FakeWindow window;
    param.ApplyWindowInfo(window);
    // The bounds change while the window is maximized, as a maximized window's bounds would.
    window.bounds = {0, 0, 1024, 768};
    // Storing while maximized keeps the rectangle read at start, so the normal size and position
    // survive a restart.
    param.StoreWindowInfo(window);
    param.Save();
    EXPECT_THAT(Contents(name), HasSubstr("\r\nWINDOWINFO=2,10,10,500,400\r\n"));

    window.state = wsNormal;
    window.bounds = {319, 189, 1283, 873};
    // Once the window is back to normal, its current bounds and state are stored.
    param.StoreWindowInfo(window);
    EXPECT_EQ(param.WindowInfo.BoundsRect, (TRect{319, 189, 1283, 873}));
    EXPECT_EQ(param.WindowInfo.WindowState, wsNormal);
}

} // namespace
