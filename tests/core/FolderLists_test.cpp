/*
 * Tests how TFolderLists reads and writes its folder-list file, in which each record is one line
 * holding path, recursive flag, round size and extension filter. Parameterized load cases pin down
 * line ends, escapes, number conversion and where reading stops, and round-trip cases save records
 * and load them back byte for byte. The save tests check that a failed write, an unreadable target
 * or a folder in the way leaves the old file and its folder as they were, using FilesIn to see
 * that nothing new was left beside it. The last tests cover AddFolder's first-wins duplicates and
 * Remove by address.
 */
#include "TestDir.h"
#include "core/FolderLists.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;
using testing::HasSubstr;

// Found by the test framework through the record's namespace.
void PrintTo(const TFolderRec &rec, std::ostream *out)
{
    *out << "{" << testing::PrintToString(rec.Path) << ", " << rec.Recursive << ", "
         << testing::PrintToString(rec.ExtFilter) << ", " << rec.RoundSize << "}";
}

namespace {

std::string Contents(const std::string &fileName)
{
    // Binary mode keeps CR and LF bytes as they are on disk, so the tests compare exact line ends.
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name becomes the test's suffix through the instantiation's name generator, so each one is
// unique and made of letters only.
struct LoadCase
{
    const char *name;
    std::string file;
    std::vector<TFolderRec> records;
    int stoppedAt = 0; // the line reading stopped at, 0 when every line was read
};

// The same two records, once as TFolderRec values and once as file lines; the file puts the round
// size before the filter, the record's braces put it last.
const TFolderRec kA{"/a/", true, ".wmv", 1024};
const TFolderRec kB{"/b/", false, "", 4096};
const std::string kLineA = "/a/,1,1024,.wmv,";
const std::string kLineB = "/b/,0,4096,,";

// stoppedAt counts lines from 1, so a bad first line gives 1 and a bad second line gives 2. A
// repeated path is skipped without stopping, as in DuplicatePathFirstWins. OddNumbersAndFlags
// shows the conversions: only a flag reading 1 is true, even after a blank, "true" and "2" are
// false; a number keeps its leading digits (12kb gives 12), gives 0 with none (abc) and may be
// negative. An unclosed quote stops reading in a middle field but runs to the line end in the last
// one.
const LoadCase kLoads[] = {
    {"Empty", "", {}},
    {"CrLf", kLineA + "\r\n" + kLineB + "\r\n", {kA, kB}},
    {"LfOnly", kLineA + "\n" + kLineB + "\n", {kA, kB}},
    {"CrOnly", kLineA + "\r" + kLineB + "\r", {kA, kB}},
    {"NoFinalLineEnd", kLineA + "\r\n" + kLineB, {kA, kB}},
    {"NoTrailingComma", "/a/,1,1024,.wmv\r\n", {kA}},
    {"TrailingCommaAndBlank", "/a/,1,1024,.wmv, \r\n", {kA}},
    {"LongLineStops", kLineA + "\r\n/x/,1,2,b,c,\r\n" + kLineB + "\r\n", {kA}, 2},
    {"ShortLineStops", kLineA + "\r\n/x/,1,2\r\n" + kLineB + "\r\n", {kA}, 2},
    {"EmptyLineStops", kLineA + "\r\n\r\n" + kLineB + "\r\n", {kA}, 2},
    {"BlankLineStops", kLineA + "\r\n \t \r\n" + kLineB + "\r\n", {kA}, 2},
    {"EmptyFirstLine", "\r\n" + kLineA + "\r\n", {}, 1},
    {"DuplicatePathFirstWins", kLineA + "\r\n/a/,0,1,.mpg,\r\n" + kLineB + "\r\n", {kA, kB}},
    {"EmptyPath", ",1,5,.avi,\r\n", {{"", true, ".avi", 5}}},
    {"OddNumbersAndFlags",
     "/c/,true,12kb,x,\r\n/d/,2,abc,y,\r\n/e/, 1,-7,z,",
     {{"/c/", false, "x", 12}, {"/d/", false, "y", 0}, {"/e/", true, "z", -7}}},
    {"UnclosedQuote", kLineA + "\r\n\"/q/,1,2,x,\r\n" + kLineB + "\r\n", {kA}, 2},
    {"UnclosedQuoteInLastField", "/q/,1,2,\".wmv\r\n" + kLineB, {{"/q/", true, ".wmv", 2}, kB}},
    {"QuotedFields", "\"/q q/\",\"1\",\"3\",\"a,b\",", {{"/q q/", true, "a,b", 3}}},
    {"TrailingBackslash", "/t\\,0,1,x\\\r\n", {{"/t", false, "x", 1}}},
    {"UnknownEscape", "/\\x\\y/,0,1,\\z,", {{"/xy/", false, "z", 1}}},
    {"NonUtf8", "/\xFF\xFE\x80/,1,2,\xC0,\r\n", {{"/\xFF\xFE\x80/", true, "\xC0", 2}}},
    {"NulBytes", "/a/\0,1,1024,.wmv,\r\n"s, {kA}},
    {"BinaryGarbage", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFF,,,,\x01\x02"s, {}, 1},
    {"HugeLine",
     std::string(100000, 'x') + ",1,2,y,\r\n" + kLineA,
     {{std::string(100000, 'x'), true, "y", 2}, kA}},
};

class FolderListLoad : public testing::TestWithParam<LoadCase>
{
};

// The stale record added first must be gone afterwards, so loading replaces the list instead of
// appending to it, whether the file is empty, read whole or stopped early.
TEST_P(FolderListLoad, ReadsRecordsUpToTheFirstBadLine)
{
    TestDir dir;
    TFolderLists list;
    list.AddFolder("/stale/", true, 1, ".old");
    EXPECT_EQ(list.LoadFromFile(dir.file("pelmora.lst", GetParam().file)), GetParam().stoppedAt);
    EXPECT_EQ(list.Records(), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Files, FolderListLoad, testing::ValuesIn(kLoads),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FolderListFile, MissingFileGivesAnEmptyListWithoutComplaint)
{
    TestDir dir;
    TFolderLists list;
    list.AddFolder("/stale/", true, 1, ".old");
    // A missing file is not an error: the stale record is still dropped and no exception escapes.
    EXPECT_NO_THROW(list.LoadFromFile(dir / "none.lst"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(FolderListFile, UnreadableFileThrowsNamingIt)
{
    TestDir dir;
    // The path of a directory opens but cannot be read as a file, so the error must carry both the
    // path and the system's message for it.
    const std::string folder = dir.folder("folder.lst");
    TFolderLists list;
    try {
        list.LoadFromFile(folder);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(folder));
        EXPECT_THAT(error.what(), HasSubstr("Is a directory"));
    }
}

TEST(FolderListFile, WritesOneCrLfLinePerRecordInListOrder)
{
    TestDir dir;
    TFolderLists list;
    list.AddFolder("/My Videos/", true, 1024, ".wmv;.asf");
    list.AddFolder("", false, -5, "");
    list.AddFolder("/a/,/b/", false, 0, ".wmv .mpg");
    list.SaveToFile(dir / "pelmora.lst");
    // Worked output: a blank is written as \s and a comma inside a field as \c, so "/a/,/b/"
    // becomes "/a/\c/b/"; the flag is 0 or 1, a negative round size stays negative, empty fields
    // stay empty, and every line ends in a comma and CR LF.
    EXPECT_EQ(Contents(dir / "pelmora.lst"), "/My\\sVideos/,1,1024,.wmv;.asf,\r\n"
                                             ",0,-5,,\r\n"
                                             "/a/\\c/b/,0,0,.wmv\\s.mpg,\r\n");
}

TEST(FolderListFile, EmptyListWritesAnEmptyFile)
{
    TestDir dir;
    const std::string file = dir.file("pelmora.lst", kLineA + "\r\n");
    // Saving an empty list cuts an existing file down to zero bytes rather than leaving it
    // untouched.
    TFolderLists().SaveToFile(file);
    EXPECT_EQ(Contents(file), "");
}

// Paths and filters as they may come from the file system and the dialogs.
const std::string kRoundTrips[] = {
    "/My Videos/",
    "/a,b/,/c/",
    "/say \"hi\"/",
    "/tab\there/",
    "/back\\slash\\/",
    "/ends in backslash\\",
    "/\xE6\x98\xA0\xE5\x83\x8F/\xFF\xFE\x5C/",
    "/ctrl\x01\x1F\x7F/",
    "  /lead and trail/  ",
    "\\s\\c\\q\\n\\r\\l",
    "",
    // Regression: a lone LF came back as CR LF, a CR was lost.
    "/line\nbreak/",
    "/line\r\nbreak/",
    "/car\rriage/",
    "\r",
    "\n",
    "/a\n\r\r\n\n\r/",
    "\r\n\r\n",
    "/back\\\n\\\r/",
    "/\r\x01\n,\"\\/",
};

class FolderListRoundTrip : public testing::TestWithParam<std::string>
{
};

TEST_P(FolderListRoundTrip, PathAndFilterComeBackByteForByte)
{
    TestDir dir;
    TFolderLists list;
    list.AddFolder("/before/", false, 1, "");
    // The same text serves as path and filter so both fields are escaped and unescaped; the
    // records before and after show that an escaped line break never splits a record into extra
    // lines.
    list.AddFolder(GetParam(), true, 2048, GetParam());
    list.AddFolder("/after/", true, 3, ".avi");
    list.SaveToFile(dir / "pelmora.lst");

    TFolderLists loaded;
    loaded.LoadFromFile(dir / "pelmora.lst");
    const TFolderRec expected{GetParam(), true, GetParam(), 2048};
    EXPECT_EQ(loaded.Records(),
              (std::vector<TFolderRec>{
                  {"/before/", false, "", 1}, expected, {"/after/", true, ".avi", 3}}));
}

INSTANTIATE_TEST_SUITE_P(Texts, FolderListRoundTrip, testing::ValuesIn(kRoundTrips));

// The escapes of earlier versions: backslash n stood for CR LF and for a lone LF alike, and
// a CR was dropped; their files read as before.
TEST(FolderListFile, FileOfTheEarlierVersionReadsAsBefore)
{
    TestDir dir;
    TFolderLists list;
    list.LoadFromFile(dir.file("pelmora.lst", Contents(CORE_FIXTURES "earlier-version.lst")));
    EXPECT_EQ(list.Records(), (std::vector<TFolderRec>{
                                  {"/My Videos/", true, ".wmv;.asf", 1024},
                                  {"/line\r\nbreak/", false, ".a\r\n.b", 4096},
                                  {"/back\\slash\\/", true, "\",\t", 0},
                                  {"/ctrl\x01 name/", false, "", -5},
                                  {"/\xFF\xFE/", true, "\xC0", 2},
                                  {"/carriage/", false, "", 3},
                              }));
}

TEST(FolderListFile, SavedFileReadsBackWithoutChange)
{
    TestDir dir;
    TFolderLists list;
    // Fifty records, each path holding a comma, tab, quote, backslash and slash, with alternating
    // flags and round sizes from -7 upward.
    for (int i = 0; i < 50; ++i)
        list.AddFolder("/folder " + std::to_string(i) + ",\t\"x\"\\/", i % 2 == 0, i * 1000 - 7,
                       ".wmv .mpg;" + std::to_string(i));
    list.SaveToFile(dir / "pelmora.lst");
    const std::string first = Contents(dir / "pelmora.lst");
    TFolderLists loaded;
    loaded.LoadFromFile(dir / "pelmora.lst");
    EXPECT_EQ(loaded.Records(), list.Records());
    loaded.SaveToFile(dir / "pelmora.lst");
    // Saving the loaded list must give the very same bytes, so loading loses nothing and saving is
    // repeatable.
    EXPECT_EQ(Contents(dir / "pelmora.lst"), first);
}

// Makes every write beyond a few bytes fail inside this scope, for the calling process only.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignoring SIGXFSZ turns a write past the limit into a failing call (EFBIG) instead of
        // ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_saved{};
    // The handler in force before the constructor, put back by the destructor.
    void (*m_oldHandler)(int);
};

// Sorted names of the entries directly in the folder, used to show that a failed save left no
// extra file beside the target.
std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A hundred distinct lines of about 26 bytes each, far beyond the 64-byte limit used below.
TFolderLists BigList()
{
    TFolderLists list;
    for (int i = 0; i < 100; ++i)
        list.AddFolder("/new/folder/" + std::to_string(i) + "/", true, 1, ".wmv");
    return list;
}

// Loading the file fails; saving a changed list over it is refused, naming the file, and
// nothing is written beside it.
void ExpectUnreadableFileIsNotReplaced(const TestDir &dir, const std::string &file)
{
    TFolderLists list;
    // A failed load must throw rather than leave an empty list that would then be saved.
    EXPECT_THROW(list.LoadFromFile(file), std::runtime_error);
    list.AddFolder("/added/", true, 1, "");
    try {
        list.SaveToFile(file);
        ADD_FAILURE() << "replaced";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(file + ": left as it is"));
    }
    // Only the target remains in the folder, so callers must name their file pelmora.lst.
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"pelmora.lst"});
}

// Regression: a folder-list file that could not be read was replaced by an empty one.
TEST(FolderListSave, UnprivilegedUnreadableFileIsNeverReplaced)
{
    TestDir dir;
    const std::string file = dir.file("pelmora.lst", kLineA + "\r\n");
    ::chmod(file.c_str(), 0);
    ExpectUnreadableFileIsNotReplaced(dir, file);
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(Contents(file), kLineA + "\r\n");
}

// The same as root: a link to itself cannot be opened by anyone.
TEST(FolderListSave, LinkToItselfIsNeverReplaced)
{
    TestDir dir;
    const std::string file = dir / "pelmora.lst";
    // A link naming its own path cannot be opened, as every open follows it back to itself.
    std::filesystem::create_symlink(file, file);
    ExpectUnreadableFileIsNotReplaced(dir, file);
    // The link still points to itself, so the save did not put a regular file in its place.
    EXPECT_EQ(std::filesystem::read_symlink(file), file);
}

// Regression: loading searched the whole list for each line's duplicate, so a large file
// took hours (this file exceeded the test's time limit).
TEST(FolderListFile, LargeFileLoadsWithTheFirstOfEachPathKept)
{
    constexpr int kLines = 150000;
    std::string contents;
    // Lines with i % 4 == 3 repeat the path of line i - 1 with a different round size.
    for (int i = 0; i < kLines; ++i) // every fourth line repeats the path of the line before
        contents += "/media/folder" + std::to_string(i % 4 == 3 ? i - 1 : i) + "/,1," +
                    std::to_string(i) + ",.wmv,\r\n";
    TestDir dir;
    TFolderLists list;
    list.LoadFromFile(dir.file("pelmora.lst", contents));
    ASSERT_EQ(list.Count(), kLines / 4 * 3);
    EXPECT_EQ(*list.Get(2), (TFolderRec{"/media/folder2/", true, ".wmv", 2}));
    EXPECT_EQ(*list.Get(3), (TFolderRec{"/media/folder4/", true, ".wmv", 4}));
    EXPECT_EQ(list.Get(list.Count() - 1)->Path, "/media/folder" + std::to_string(kLines - 2) + "/");
}

TEST(FolderListSave, FailedWriteKeepsThePreviousFileWhole)
{
    TestDir dir;
    const std::string file = dir.file("pelmora.lst", kLineA + "\r\n" + kLineB + "\r\n");
    try {
        // The limit lives inside the try block, so it is lifted as the exception unwinds, before
        // the file is read back.
        FileSizeLimit limit(64);
        BigList().SaveToFile(file);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(file + ": "));
        // "too large" comes from the system message for EFBIG, the failure the lowered limit
        // causes.
        EXPECT_THAT(error.what(), HasSubstr("too large"));
    }
    EXPECT_EQ(Contents(file), kLineA + "\r\n" + kLineB + "\r\n");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"pelmora.lst"});
}

TEST(FolderListSave, PathThatIsAFolderIsLeftAloneAndNamed)
{
    TestDir dir;
    const std::string folder = dir.folder("pelmora.lst");
    // A file inside the folder shows afterwards that the folder was neither emptied nor replaced.
    dir.file("pelmora.lst/inside", "kept");
    // The folder's path ends in a separator; dropping it names the folder the way a file path
    // would.
    const std::string name = folder.substr(0, folder.size() - 1);
    try {
        BigList().SaveToFile(name);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(name + ": "));
    }
    EXPECT_EQ(Contents(dir / "pelmora.lst/inside"), "kept");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"pelmora.lst"});
}

TEST(FolderListSave, MissingFolderIsNamed)
{
    TestDir dir;
    try {
        BigList().SaveToFile(dir / "gone/pelmora.lst");
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr(dir / "gone/pelmora.lst: No such file or directory"));
    }
}

TEST(FolderListSave, UnprivilegedReadOnlyFolderKeepsThePreviousFile)
{
    TestDir dir;
    const std::string folder = dir.folder("locked");
    const std::string file = dir.file("locked/pelmora.lst", kLineA + "\r\n");
    ::chmod(folder.c_str(), 0500);
    EXPECT_THROW(BigList().SaveToFile(file), std::runtime_error);
    EXPECT_EQ(Contents(file), kLineA + "\r\n");
}

TEST(FolderListSave, KeepsPermissionsAndFollowsSymbolicLinks)
{
    TestDir dir;
    const std::string real = dir.file("real.lst", "old\r\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, dir / "link.lst");
    BigList().SaveToFile(dir / "link.lst");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.lst"));
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file-type bits, leaving only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    TFolderLists loaded;
    loaded.LoadFromFile(real);
    EXPECT_EQ(loaded.Count(), 100);
}

TEST(TFolderLists, AddFolderKeepsTheFirstRecordOfAPath)
{
    TFolderLists list;
    // AddFolder returns the index of the record for that path: a new path goes to the end, a
    // repeated one gives the first record's index and leaves it unchanged.
    EXPECT_EQ(list.AddFolder("/a/", true, 1024, ".wmv"), 0);
    EXPECT_EQ(list.AddFolder("/b/", false, 1, ""), 1);
    EXPECT_EQ(list.AddFolder("/a/", false, 7, ".mpg"), 0);
    // Paths are compared byte for byte, so "/A/" and "/a" are new records.
    EXPECT_EQ(list.AddFolder("/A/", false, 7, ".mpg"), 2); // letter case counts
    EXPECT_EQ(list.AddFolder("/a", false, 7, ".mpg"), 3);
    EXPECT_EQ(*list.Get(0), (TFolderRec{"/a/", true, ".wmv", 1024}));
    EXPECT_EQ(list.Count(), 4);
}

TEST(TFolderLists, RemoveTakesThatVeryRecordOnly)
{
    TFolderLists list;
    list.AddFolder("/a/", true, 1, "");
    list.AddFolder("/b/", true, 2, "");
    list.AddFolder("/c/", true, 3, "");
    const TFolderRec lookalike = *list.Get(1);
    // Remove matches by address, so an equal copy and nullptr both remove nothing.
    list.Remove(&lookalike);
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 3);

    list.Remove(list.Get(1));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0)->Path, "/a/");
    EXPECT_EQ(list.Get(1)->Path, "/c/");

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // After Clear, "/a/" is no longer a duplicate and takes index 0 again.
    EXPECT_EQ(list.AddFolder("/a/", false, 9, ""), 0);
}

} // namespace
