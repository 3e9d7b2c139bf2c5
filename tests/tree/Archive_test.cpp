/*
 * Tests for TArchiveFile, which recognises archives by the ending of their names, extracts their
 * members flattened to base names into a private temporary folder, and reports how each extraction
 * ended through TExtractResult. Most tests use the ArchiveTest fixture, which points TMPDIR at a
 * folder of the test's own, so the extraction folder and anything written outside it both show up
 * in one tree. Archives are built with TestArchives::Write or copied from fixtures, and some are
 * spoiled byte by byte. They are then opened with OpenPath or Extract and checked through
 * TempFolder, Folder and the result's Ending, LeftOut, Renamed and CutShort. Parameterised suites
 * repeat one check across formats, hostile member names, duplicate names, damage and size limits.
 */
#include "RunProgram.h"
#include "TestArchives.h"
#include "TestDir.h"
#include "tree/Archive.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestArchives::Member;
using Names = std::set<std::string>;

// Reads a whole file as bytes. A file that cannot be opened yields an empty string, so a
// comparison with "" cannot tell a missing file from an empty one.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses lstat, so a symbolic link counts as present even when its target is gone; the link itself
// is tested, not its target.
bool Exists(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The cases show that the kind follows only the final ending, whatever its letter case. A trailing
// slash or ".zip" in a folder part gives akNone, and "clip.xz.tar" is akOther because it ends in
// ".tar". "clip.tar.mp4" and bare ".gz", ".z" or ".lz4" give akNone.
TEST(ArchiveKindTest, FollowsTheLowerCasedEndingOfTheName)
{
    const struct
    {
        const char *path;
        int kind;
    } cases[] = {
        {"/data/clip.lzh", TArchiveFile::akLzh},      {"/data/clip.LZH", TArchiveFile::akLzh},
        {"/data/clip.zip", TArchiveFile::akZip},      {"clip.Zip", TArchiveFile::akZip},
        {"/data/clip.7z", TArchiveFile::akOther},     {"/data/clip.RAR", TArchiveFile::akOther},
        {"/data/clip.tar", TArchiveFile::akOther},    {"/data/clip.Tar.Gz", TArchiveFile::akOther},
        {"/data/clip.tar.xz", TArchiveFile::akOther}, {"/data/clip.tgz", TArchiveFile::akOther},
        {"/data/disc.iso", TArchiveFile::akOther},    {"/data/clip.zip/", TArchiveFile::akNone},
        {"/data.zip/clip", TArchiveFile::akNone},     {"/data/clip.mp4", TArchiveFile::akNone},
        {"/data/zip", TArchiveFile::akNone},          {"/data/clip.gz", TArchiveFile::akNone},
        {"/data/clip.lzh.txt", TArchiveFile::akNone}, {"", TArchiveFile::akNone},
        {"/data/clip.lha", TArchiveFile::akLzh},      {"/data/clip.tbz", TArchiveFile::akOther},
        {"/data/clip.tbz2", TArchiveFile::akOther},   {"/data/clip.tar.Z", TArchiveFile::akOther},
        {"/data/clip.tlz", TArchiveFile::akOther},    {"/data/clip.tar.lz4", TArchiveFile::akOther},
        {"/data/clip.cpio", TArchiveFile::akOther},   {"/data/clip.cab", TArchiveFile::akOther},
        {"/data/clip.xar", TArchiveFile::akOther},    {"/data/clip.cpio.gz", TArchiveFile::akOther},
        {"/data/comic.cbz", TArchiveFile::akOther},   {"/data/comic.CBR", TArchiveFile::akOther},
        {"/data/clip.z", TArchiveFile::akNone},       {"/data/clip.lz4", TArchiveFile::akNone},
        {"/data/clip.tar.mp4", TArchiveFile::akNone}, {"/data/clip.xz.tar", TArchiveFile::akOther},
        {"/data/cab", TArchiveFile::akNone},          {"/data/clip.cabinet", TArchiveFile::akNone},
    };
    // One reader serves every case, so neither call may depend on an earlier one. IsArchive must
    // agree with ArchiveKind being anything but akNone.
    TArchiveFile archive;
    for (const auto &c : cases) {
        EXPECT_EQ(archive.ArchiveKind(c.path), c.kind) << c.path;
        EXPECT_EQ(archive.IsArchive(c.path), c.kind != TArchiveFile::akNone) << c.path;
    }
}

TEST(ArchiveKindTest, ExtractPatternPrefixesEveryExtensionWithAnAsterisk)
{
    EXPECT_EQ(TArchiveFile().ExtractPattern(), "**.*");
}

// Archives in a temporary folder, extracted under a temporary folder of the test's own
// ($TMPDIR), so anything written outside the extraction folder shows up in the test folder.
class ArchiveTest : public ::testing::Test
{
  protected:
    // Saves any earlier TMPDIR before pointing it at the test's own folder, so TearDown can put it
    // back for later tests.
    void SetUp() override
    {
        const char *previous = std::getenv("TMPDIR");
        if (previous)
            previousTmpDir = previous;
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    // An earlier value of "" is treated like no value, so in that case the variable is removed
    // rather than restored.
    void TearDown() override
    {
        if (previousTmpDir.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTmpDir.c_str(), 1);
    }

    // The base names under the reader's extraction folder, as TestArchives::Tree lists them.
    Names Extracted() const { return TestArchives::Tree(reader->TempFolder()); }

    // Members are built in declaration order, so dir exists before tmp is made inside it. They are
    // destroyed in reverse, so the reader removes its temporary folder while dir still exists.
    TestDir dir;
    const std::string tmp = dir.folder("tmp");
    std::string previousTmpDir;
    std::unique_ptr<TArchiveFile> reader = std::make_unique<TArchiveFile>();
};

// A folder entry, a file inside it and a top-level file. Flattening must drop the folder and keep
// both files by their base names.
const std::vector<Member> Clips = {
    {"movie/", "", AE_IFDIR},
    {"movie/part1.mpg", "part one\n"},
    {"clip.avi", "a clip\n"},
};

// format and filter are passed to TestArchives::Write; fixture is read only when format is empty;
// label names the test instance.
struct FormatCase
{
    const char *label;
    const char *archive;
    const char *format; // "" for a fixture
    const char *filter;
    const char *fixture; // kept in TREE_FIXTURES, copied under the archive's name
};

class ArchiveFormatTest : public ArchiveTest, public ::testing::WithParamInterface<FormatCase>
{
};

// The extraction folder must start with the fixed prefix inside tmp, be the reader's current
// folder and have mode 0700. Modification times are checked only for archives written here, since
// fixture copies bring their own.
TEST_P(ArchiveFormatTest, ExtractsTheFilesFlatIntoAPrivateFolder)
{
    const FormatCase &c = GetParam();
    const std::string archive = dir / c.archive;
    ASSERT_TRUE(reader->IsArchive(archive));
    // An empty format string selects the fixture file instead of writing an archive.
    if (*c.format)
        TestArchives::Write(archive, Clips, c.format, c.filter);
    else
        dir.file(c.archive, Contents(std::string(TREE_FIXTURES) + c.fixture));

    reader->OpenPath(archive);
    EXPECT_TRUE(reader->Extraction().Whole());
    const std::string temp = reader->TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.rfind(tmp + "pelmora-archive-", 0), 0u) << temp;
    EXPECT_EQ(reader->Folder(), temp);
    struct stat info;
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(Extracted(), (Names{"clip.avi", "part1.mpg"}));
    EXPECT_EQ(Contents(temp + "part1.mpg"), "part one\n");
    // For a fixture the bytes of clip.avi are not fixed by this test, so only non-empty content is
    // checked here.
    EXPECT_NE(Contents(temp + "clip.avi"), "");
    if (*c.format) {
        ASSERT_EQ(::stat((temp + "clip.avi").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, TestArchives::MemberTime);
        EXPECT_EQ(Contents(temp + "clip.avi"), "a clip\n");
    }
}

// Each ending the tree shows as an archive; the content decides the format, so an archive
// under another archive's name reads too.
INSTANTIATE_TEST_SUITE_P(
    Formats, ArchiveFormatTest,
    ::testing::Values(FormatCase{"zip", "clips.zip", "zip", "", ""},
                      FormatCase{"7z", "clips.7z", "7zip", "", ""},
                      FormatCase{"tgz", "clips.tar.gz", "pax", "gzip", ""},
                      FormatCase{"iso", "clips.iso", "iso9660", "", ""},
                      FormatCase{"lzh", "clips.lzh", "", "", "clips.lzh"},
                      FormatCase{"lha", "clips.LHA", "", "", "clips.lzh"},
                      FormatCase{"tbz", "clips.tbz", "gnutar", "bzip2", ""},
                      FormatCase{"tbz2", "clips.tbz2", "pax", "bzip2", ""},
                      FormatCase{"tarZ", "clips.tar.Z", "ustar", "compress", ""},
                      FormatCase{"tlzLzip", "clips.tlz", "pax", "lzip", ""},
                      FormatCase{"tlzLzma", "clips.tlz", "pax", "lzma", ""},
                      FormatCase{"tarLz4", "clips.tar.lz4", "pax", "lz4", ""},
                      FormatCase{"cpio", "clips.cpio", "newc", "", ""},
                      FormatCase{"cpioGz", "clips.cpio.gz", "odc", "gzip", ""},
                      FormatCase{"cab", "clips.cab", "", "", "clips.cab"},
                      FormatCase{"xar", "clips.xar", "xar", "", ""},
                      FormatCase{"zipNamedCbr", "clips.cbr", "zip", "", ""},
                      FormatCase{"sevenZipNamedTgz", "clips.tgz", "7zip", "", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// Opening a plain folder makes it current without creating any temporary folder, so tmp stays
// empty.
TEST_F(ArchiveTest, NoTemporaryFolderUntilAnArchiveIsOpened)
{
    reader->OpenPath(dir.path());
    EXPECT_EQ(reader->Folder(), dir.path());
    EXPECT_EQ(reader->TempFolder(), "");
    EXPECT_EQ(TestArchives::Tree(tmp), Names{});
}

// Opening b.zip after a.zip leaves only b.zip's member. Opening a plain folder after that empties
// the extraction folder but keeps the folder itself in place.
TEST_F(ArchiveTest, TheNextPathEmptiesTheTemporaryFolderButNoOtherFolder)
{
    TestArchives::Write(dir / "a.zip", Clips, "zip");
    TestArchives::Write(dir / "b.zip", {{"other.avi", "other\n"}}, "zip");
    dir.file("Data/own.avi", "the user's\n");

    reader->OpenPath(dir / "a.zip");
    reader->OpenPath(dir / "b.zip");
    EXPECT_EQ(Extracted(), Names{"other.avi"});

    reader->OpenPath(dir / "Data/");
    EXPECT_EQ(reader->Folder(), dir / "Data/");
    EXPECT_EQ(Extracted(), Names{});
    EXPECT_TRUE(Exists(reader->TempFolder()));

    // Emptying acts on the extraction folder only, whatever folder is current.
    reader->ClearFolder("*");
    EXPECT_EQ(TestArchives::Tree(dir / "Data/"), Names{"own.avi"});
}

TEST_F(ArchiveTest, MakingTheCurrentPathCurrentAgainDoesNothing)
{
    TestArchives::Write(dir / "a.zip", Clips, "zip");
    reader->OpenPath(dir / "a.zip");
    // OpenPath on the extraction folder, which is already current, must neither empty it nor
    // extract the archive again.
    reader->OpenPath(reader->TempFolder());
    EXPECT_EQ(Extracted(), (Names{"clip.avi", "part1.mpg"}));
    // A rescan of the archive shown: a file the user deleted does not come back.
    ASSERT_EQ(::unlink((reader->TempFolder() + "clip.avi").c_str()), 0);
    reader->OpenPath(dir / "a.zip");
    EXPECT_EQ(Extracted(), Names{"part1.mpg"});
}

// The temporary folder is the current folder of the file list, so a user may move files there.
TEST_F(ArchiveTest, AFileTheUserPutIntoTheTemporaryFolderIsNeverRemovedOrReplaced)
{
    TestArchives::Write(dir / "a.zip", Clips, "zip");
    reader->OpenPath(dir / "a.zip");
    const std::string temp = reader->TempFolder();
    // The extraction folder's path relative to dir, so dir.file can put the user's files into it.
    const std::string relative = temp.substr(dir.path().size());
    ASSERT_EQ(::unlink((temp + "clip.avi").c_str()), 0);
    dir.file(relative + "clip.avi", "the user's clip");
    dir.file(relative + "own.avi", "the user's own");

    // Moving to another folder removes only what the extraction wrote: part1.mpg goes, while the
    // user's clip.avi and own.avi stay.
    reader->OpenPath(dir.path());
    EXPECT_EQ(Extracted(), (Names{"clip.avi", "own.avi"}));
    // Its clip.avi is not written over the user's: it shows under a numbered name.
    const TExtractResult result = reader->Extract(dir / "a.zip");
    EXPECT_TRUE(result.Whole());
    // The archive's clip.avi meets the user's file of that name and takes the first free number,
    // which is 2.
    EXPECT_EQ(result.Renamed, std::vector<std::string>{"clip.2.avi"});
    EXPECT_EQ(Contents(temp + "clip.avi"), "the user's clip");
    EXPECT_EQ(Contents(temp + "clip.2.avi"), "a clip\n");
    EXPECT_EQ(Extracted(), (Names{"clip.avi", "clip.2.avi", "own.avi", "part1.mpg"}));

    // Destroying the reader removes the files it extracted but not the user's, so the folder
    // remains with those two.
    reader.reset();
    EXPECT_EQ(TestArchives::Tree(temp), (Names{"clip.avi", "own.avi"}));
}

// Stops after the given number of members, counting what it was told meanwhile.
class StopAfter : public TExtractWatch
{
  public:
    explicit StopAfter(int members) : m_left(members) {}
    // Reports stopped as soon as the count of members left reaches zero, so StopAfter(0) reports
    // stopped from the start.
    bool Stopped() const override { return m_left <= 0; }
    // Checks that progress never goes backwards and never passes the total, and keeps the last
    // values for the test to read.
    void Read(std::int64_t done, std::int64_t total) override
    {
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        archiveSize = total;
    }
    // Called once per member written, so StopAfter(n) reports stopped after n members.
    void MemberWritten() override { --m_left; }

    // The most recent done and total values received by Read.
    std::int64_t lastDone = 0, archiveSize = 0;

  private:
    int m_left;
};

// A stopped extraction must remove what it wrote, and only that: files of an earlier
// extraction and the user's own stay; the stopped archive is not made current.
TEST_F(ArchiveTest, AStoppedExtractionRemovesItsOwnFilesOnly)
{
    // a.zip is extracted first and own.avi is added beside its file, so the stopped b.zip
    // extraction has both kinds of files to leave alone.
    TestArchives::Write(dir / "a.zip", {{"earlier.avi", "earlier"}}, "zip");
    TestArchives::Write(dir / "b.zip", {{"one.avi", "1"}, {"two.avi", "2"}, {"three.avi", "3"}},
                        "zip");
    ASSERT_TRUE(reader->Extract(dir / "a.zip").Whole());
    dir.file(reader->TempFolder().substr(dir.path().size()) + "own.avi", "the user's");

    // After two of b.zip's three members the watch asks to stop, and one.avi and two.avi must both
    // be removed again.
    StopAfter watch(2);
    EXPECT_EQ(reader->Extract(dir / "b.zip", &watch).Ending, TExtractResult::Stopped);
    EXPECT_EQ(Extracted(), (Names{"earlier.avi", "own.avi"}));
    EXPECT_GT(watch.lastDone, 0);
    // Read's total equals b.zip's size in bytes, so progress is measured against the archive
    // file's size.
    EXPECT_EQ(watch.archiveSize, std::int64_t(std::filesystem::file_size(dir / "b.zip")));

    // A watch that is stopped from the start keeps b.zip from becoming current, so Folder is
    // empty. An open without a watch afterwards extracts all three members next to the earlier
    // files.
    StopAfter stopAtOnce(0);
    reader->OpenPath(dir / "b.zip", &stopAtOnce);
    EXPECT_EQ(reader->Folder(), "");
    reader->OpenPath(dir / "b.zip");
    EXPECT_EQ(reader->Folder(), reader->TempFolder());
    EXPECT_EQ(Extracted(), (Names{"earlier.avi", "own.avi", "one.avi", "two.avi", "three.avi"}));
}

TEST_F(ArchiveTest, ClearFolderRemovesTheFilteredExtensions)
{
    // The filter is a semicolon-separated list of endings, matched whatever the letter case, since
    // a.AVI goes. b.mpg staying shows that the trailing semicolon adds no empty ending that would
    // match everything.
    TestArchives::Write(dir / "a.zip", {{"a.AVI", "1"}, {"b.mpg", "2"}, {"c.txt", "3"}}, "zip");
    reader->OpenPath(dir / "a.zip");
    reader->ClearFolder(".avi;.txt;");
    EXPECT_EQ(Extracted(), Names{"b.mpg"});
}

// Destroying the reader removes the whole extraction folder when it holds only extracted files.
TEST_F(ArchiveTest, TheTemporaryFolderGoesWithTheReader)
{
    TestArchives::Write(dir / "a.zip", Clips, "zip");
    reader->OpenPath(dir / "a.zip");
    const std::string temp = reader->TempFolder();
    ASSERT_TRUE(Exists(temp + "clip.avi"));
    reader.reset();
    EXPECT_FALSE(Exists(temp));
}

// The members to write, and the base names expected in the extraction folder afterwards.
struct HostileCase
{
    const char *name;
    const char *archive;
    const char *format;
    std::vector<Member> members;
    Names extracted;
};

class ArchiveHostileTest : public ArchiveTest, public ::testing::WithParamInterface<HostileCase>
{
};

// Nothing an archive names may write outside the extraction folder.
TEST_P(ArchiveHostileTest, MembersLandInsideTheTemporaryFolderByBaseNameOnly)
{
    const HostileCase &c = GetParam();
    const std::string archive = dir / c.archive;
    TestArchives::Write(archive, c.members, c.format);
    // A snapshot of dir before extraction. Afterwards dir may differ only by the extraction folder
    // and the expected names inside it, so a file written anywhere else under dir fails the
    // comparison.
    const Names before = TestArchives::Tree(dir.path());

    reader->OpenPath(archive);
    const std::string temp = reader->TempFolder();
    EXPECT_EQ(Extracted(), c.extracted);
    Names expected = before;
    const std::string tempRelative = temp.substr(dir.path().size());
    expected.insert(tempRelative);
    for (const std::string &name : c.extracted)
        expected.insert(tempRelative + name);
    EXPECT_EQ(TestArchives::Tree(dir.path()), expected);
    for (const std::string &name : c.extracted) {
        struct stat info;
        // lstat rather than stat, so an extracted name that is a symbolic link fails S_ISREG
        // instead of being judged by its target.
        ASSERT_EQ(::lstat((temp + name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    }
}

// "..", "sub/.." and a directory member produce no file, and a symbolic link is skipped so the
// regular evil.avi after it takes that name with its own content. Hard links to /etc/passwd or to
// "../../clip.avi" produce nothing, because no member extracted here has those names.
INSTANTIATE_TEST_SUITE_P(
    Members, ArchiveHostileTest,
    ::testing::Values(HostileCase{"DotDotAndAbsoluteNames",
                                  "hostile.zip",
                                  "zip",
                                  {{"../../escape.avi", "up"},
                                   {"/tmp/absolute.avi", "absolute"},
                                   {"dir/../../dotdot.avi", "dotdot"},
                                   {"..", "parent"},
                                   {"sub/..", "parent"}},
                                  {"escape.avi", "absolute.avi", "dotdot.avi"}},
                      HostileCase{"SymlinkSkippedThenAFileOfItsName",
                                  "hostile.zip",
                                  "zip",
                                  {{"evil.avi", "", AE_IFLNK, "../../outside.avi"},
                                   {"evil.avi", "inside"},
                                   {"root.avi", "", AE_IFLNK, "/"}},
                                  {"evil.avi"}},
                      HostileCase{"LinksDevicesAndPipesSkipped",
                                  "hostile.tar",
                                  "pax",
                                  {{"clip.avi", "clip"},
                                   {"soft.avi", "", AE_IFLNK, "/etc/passwd"},
                                   {"null.avi", "", AE_IFCHR},
                                   {"pipe.avi", "", AE_IFIFO},
                                   {"folder.avi/", "", AE_IFDIR}},
                                  {"clip.avi"}},
                      // A hard link is a further name only of a member extracted here.
                      HostileCase{"HardLinksOnlyToMembersExtractedHere",
                                  "hostile.tar",
                                  "pax",
                                  {{"/etc/passwd.avi", "", AE_IFREG, "/etc/passwd"},
                                   {"clip.avi", "clip"},
                                   {"hard.avi", "", AE_IFREG, "clip.avi"},
                                   {"up.avi", "", AE_IFREG, "../../clip.avi"}},
                                  {"clip.avi", "hard.avi"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct SameNameCase
{
    const char *label;
    const char *archive;
    const char *format;
};

class ArchiveSameNameTest : public ArchiveTest, public ::testing::WithParamInterface<SameNameCase>
{
};

// Regression: members of one base name were written over each other, so only the last showed.
TEST_P(ArchiveSameNameTest, EveryMemberOfOneNameShowsUnderANumberedName)
{
    const SameNameCase &c = GetParam();
    const std::string archive = dir / c.archive;
    // Traced: cd1's video.mpg keeps its name, and cd2's becomes video.2.mpg. The member named
    // video.2.mpg finds that name taken and becomes video.2.2.mpg. VIDEO.mpg differs in letter
    // case and keeps its name. cd3's video.mpg finds both video.mpg and video.2.mpg taken and
    // becomes video.3.mpg. Renamed lists the new names in member order.
    TestArchives::Write(archive,
                        {{"cd1/video.mpg", "first"},
                         {"cd2/video.mpg", "second"},
                         {"video.2.mpg", "third, named like the second's new name"},
                         {"cd3/VIDEO.mpg", "other letter case"},
                         {"cd3/video.mpg", "fifth"}},
                        c.format);
    const TExtractResult result = reader->Extract(archive);
    EXPECT_TRUE(result.Whole());
    EXPECT_EQ(result.Renamed,
              (std::vector<std::string>{"video.2.mpg", "video.2.2.mpg", "video.3.mpg"}));
    const std::string temp = reader->TempFolder();
    EXPECT_EQ(Extracted(),
              (Names{"video.mpg", "video.2.mpg", "video.2.2.mpg", "VIDEO.mpg", "video.3.mpg"}));
    EXPECT_EQ(Contents(temp + "video.mpg"), "first");
    EXPECT_EQ(Contents(temp + "video.2.mpg"), "second");
    EXPECT_EQ(Contents(temp + "video.2.2.mpg"), "third, named like the second's new name");
    EXPECT_EQ(Contents(temp + "video.3.mpg"), "fifth");

    // Extracted again over its own files, the archive gives the same names: its earlier files
    // are replaced, not numbered further.
    EXPECT_EQ(reader->Extract(archive).Renamed, result.Renamed);
    // Still exactly five files after the repeat, and video.2.mpg again holds the second member's
    // bytes.
    EXPECT_EQ(TestArchives::Tree(temp),
              (Names{"video.mpg", "video.2.mpg", "video.2.2.mpg", "VIDEO.mpg", "video.3.mpg"}));
    EXPECT_EQ(Contents(temp + "video.2.mpg"), "second");
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveSameNameTest,
                         ::testing::Values(SameNameCase{"zip", "cds.zip", "zip"},
                                           SameNameCase{"tar", "cds.tar", "pax"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Regression: a hard link in an archive (tar, cpio, ISO, RAR) was left out without a word.
TEST_F(ArchiveTest, AHardLinkIsAFurtherNameOfItsFileAndGoesWithIt)
{
    // Traced: a/clip.avi becomes clip.avi, and b/clip.avi, a hard link to it, finds that name
    // taken and becomes clip.2.avi. copy.avi links to the same file. lost.avi points at a member
    // the archive lacks, so it is left out as Damaged. The three names share one inode, which
    // gives st_nlink 3.
    TestArchives::Write(dir / "links.tar",
                        {{"a/clip.avi", "clip"},
                         {"b/clip.avi", "", AE_IFREG, "a/clip.avi"},
                         {"copy.avi", "", AE_IFREG, "a/clip.avi"},
                         {"lost.avi", "", AE_IFREG, "missing.avi"}},
                        "pax");
    reader->OpenPath(dir / "links.tar");
    const TExtractResult &result = reader->Extraction();
    EXPECT_EQ(result.LeftOut, (std::vector<TMemberLeftOut>{{"lost.avi", TMemberLeftOut::Damaged}}));
    EXPECT_EQ(result.Renamed, std::vector<std::string>{"clip.2.avi"});
    const std::string temp = reader->TempFolder();
    EXPECT_EQ(Extracted(), (Names{"clip.avi", "clip.2.avi", "copy.avi"}));
    struct stat clip, link;
    ASSERT_EQ(::stat((temp + "clip.avi").c_str(), &clip), 0);
    ASSERT_EQ(::stat((temp + "copy.avi").c_str(), &link), 0);
    EXPECT_EQ(link.st_ino, clip.st_ino);
    EXPECT_EQ(clip.st_nlink, 3u);
    EXPECT_EQ(Contents(temp + "clip.2.avi"), "clip");

    // Opening another folder empties the extraction folder of all three names, hard links
    // included.
    reader->OpenPath(dir.path());
    EXPECT_EQ(Extracted(), Names{});
}

// Regression: an encrypted member was left out without a word. One zip of a plain member, an
// encrypted one, and a plain one after it, as Info-ZIP's zip -e makes them.
TEST_F(ArchiveTest, AnEncryptedMemberIsNamedAndThePlainOnesAroundItAreExtracted)
{
    const std::string zip = "/usr/bin/zip";
    // Skipped rather than failed where the program is missing.
    if (!std::filesystem::exists(zip))
        GTEST_SKIP() << "needs Info-ZIP's zip (scripts/setup installs it)";
    const std::string archive = dir / "clips.zip";
    // -j stores base names only and -q silences output. Each call adds one file to the same zip,
    // so the member added with -P sits between two plain ones.
    ASSERT_EQ(RunProgram({zip, "-q", "-j", archive, dir.file("in/b.mp4", "plain before")}).ExitCode,
              0);
    ASSERT_EQ(
        RunProgram({zip, "-q", "-j", "-P", "password", archive, dir.file("in/a.mp4", "secret")})
            .ExitCode,
        0);
    ASSERT_EQ(RunProgram({zip, "-q", "-j", archive, dir.file("in/c.mp4", "plain after")}).ExitCode,
              0);

    reader->OpenPath(archive);
    const TExtractResult &result = reader->Extraction();
    // Ending stays AllRead: the encrypted member is named in LeftOut instead of ending the read,
    // and c.mp4 after it is extracted whole.
    EXPECT_EQ(result.Ending, TExtractResult::AllRead);
    EXPECT_EQ(result.LeftOut, (std::vector<TMemberLeftOut>{{"a.mp4", TMemberLeftOut::Encrypted}}));
    EXPECT_EQ(Extracted(), (Names{"b.mp4", "c.mp4"}));
    EXPECT_EQ(Contents(reader->TempFolder() + "c.mp4"), "plain after");
}

// Incompressible, so a cut in the archive falls inside this member's data.
std::string Noise(size_t size)
{
    // A fixed seed gives the same bytes on every run. Each byte is taken from bits 16 to 23 of a
    // linear congruential state.
    std::string noise(size, '\0');
    unsigned state = 12345;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    return noise;
}

struct DamageCase
{
    const char *archive;
    const char *format;
    const char *filter;
    Names extracted; // whole members that precede the damage
};

class ArchiveDamageTest : public ArchiveTest, public ::testing::WithParamInterface<DamageCase>
{
};

// The archive is cut to half its size. The 200000 noise bytes of second.avi make up most of it, so
// the cut falls inside that member and first.avi, if read at all, is whole.
TEST_P(ArchiveDamageTest, ATruncatedArchiveYieldsTheMembersReadWhole)
{
    const DamageCase &c = GetParam();
    const std::string archive = dir / c.archive;
    TestArchives::Write(archive, {{"first.avi", "first\n"}, {"second.avi", Noise(200000)}},
                        c.format, c.filter);
    struct stat info;
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    ASSERT_EQ(::truncate(archive.c_str(), info.st_size / 2), 0);

    const TExtractResult result = reader->Extract(archive);
    EXPECT_FALSE(result.Whole());
    EXPECT_NE(result.Ending, TExtractResult::AllRead);
    EXPECT_EQ(Extracted(), c.extracted);
    // Only cases that expect first.avi check its content; the 7z case expects no member at all
    // from a cut archive.
    if (c.extracted.count("first.avi")) {
        EXPECT_EQ(Contents(reader->TempFolder() + "first.avi"), "first\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveDamageTest,
                         ::testing::Values(DamageCase{"cut.zip", "zip", "", {"first.avi"}},
                                           DamageCase{"cut.tgz", "pax", "gzip", {"first.avi"}},
                                           DamageCase{"cut.7z", "7zip", "", {}}),
                         [](const auto &info) {
                             // Names each instance by the archive's ending after its first full
                             // stop: zip, tgz and 7z.
                             const std::string name = info.param.archive;
                             return name.substr(name.find('.') + 1);
                         });

TEST_F(ArchiveTest, WhatIsNoArchiveExtractsNothingAndNeverWaits)
{
    dir.file("garbage.zip", Noise(5000));
    dir.file("empty.7z");
    ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0); // must not wait for a writer
    dir.folder("folder.zip");
    // Random bytes under a zip name give NoArchive, and an empty 7z file reads as AllRead with no
    // members. A fifo, a folder and a missing path give NotOpened, and none of them may list or
    // extract anything.
    const struct
    {
        const char *name;
        TExtractResult::End ending;
    } cases[] = {{"garbage.zip", TExtractResult::NoArchive},
                 {"empty.7z", TExtractResult::AllRead},
                 {"pipe.zip", TExtractResult::NotOpened},
                 {"folder.zip", TExtractResult::NotOpened},
                 {"missing.zip", TExtractResult::NotOpened}};
    // One reader runs all five cases in turn, so a failed attempt must leave nothing behind for
    // the next check to see.
    for (const auto &c : cases) {
        const TExtractResult result = reader->Extract(dir / c.name);
        EXPECT_EQ(result.Ending, c.ending) << c.name;
        EXPECT_EQ(result.LeftOut, std::vector<TMemberLeftOut>{}) << c.name;
        EXPECT_EQ(Extracted(), Names{}) << c.name;
    }
}

TEST_F(ArchiveTest, AnEncryptedArchiveExtractsNothingAndAPlainOneAfterItAll)
{
    const std::string plain = dir / "plain.zip";
    const std::string locked = dir / "locked.zip";
    // If Write throws for either archive, the test is skipped rather than failed.
    try {
        TestArchives::Write(plain, {{"open.avi", "open"}}, "zip");
        TestArchives::Write(locked, {{"secret.avi", "secret"}}, "zip", "",
                            "zip:encryption=zipcrypt", "password");
    } catch (const std::exception &e) {
        GTEST_SKIP() << "this libarchive writes no encrypted ZIP: " << e.what();
    }
    // An archive whose only member is encrypted names that member in LeftOut and extracts nothing.
    // The plain archive after it must still come out whole.
    EXPECT_EQ(reader->Extract(locked).LeftOut,
              (std::vector<TMemberLeftOut>{{"secret.avi", TMemberLeftOut::Encrypted}}));
    EXPECT_EQ(Extracted(), Names{});
    EXPECT_TRUE(reader->Extract(plain).Whole());
    EXPECT_EQ(Extracted(), Names{"open.avi"});
}

// Regression: "*.*" was matched as a Unix wildcard, so names without a full stop were never
// extracted; as on Windows it means every file.
TEST_F(ArchiveTest, StarDotStarExtractsNamesWithoutAFullStopToo)
{
    // Names without a full stop, a name inside a folder, and names with a leading or trailing full
    // stop must all pass the "*.*" filter. VIDEO_TS/VIDEO_TS flattens to VIDEO_TS.
    TestArchives::Write(dir / "disc.zip",
                        {{"README", "read me"},
                         {"VIDEO_TS/VIDEO_TS", "dvd"},
                         {"clip.avi", "clip"},
                         {".hidden", "dot"},
                         {"trailing.", "dot at the end"}},
                        "zip");
    EXPECT_TRUE(reader->Extract(dir / "disc.zip").Whole());
    EXPECT_EQ(Extracted(), (Names{"README", "VIDEO_TS", "clip.avi", ".hidden", "trailing."}));
    EXPECT_EQ(Contents(reader->TempFolder() + "README"), "read me");
}

// spoil receives the archive's bytes and the offset of the second member's name within them.
struct MidDamageCase
{
    const char *name;
    const char *archive;
    const char *format;
    const char *options;
    // Spoils the archive's bytes within the second member, which starts at the name given.
    void (*spoil)(std::string &bytes, size_t secondName);
};

// Garbles the second member's data (its local header holds the name, its data follows).
void GarbleData(std::string &bytes, size_t secondName)
{
    // XORs 60 bytes starting 200 past the name. With 3000 bytes of noise following a short header,
    // these bytes lie inside the member's data.
    for (size_t i = secondName + 200; i < secondName + 260; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
}

// Breaks the checksum of the second member's tar header (the name opens the header).
void BreakHeader(std::string &bytes, size_t secondName)
{
    // Flips bits in the byte 148 past the header start, which lies in the checksum field, and
    // changes the name's second letter, so the stored checksum no longer matches the header.
    bytes[secondName + 148] = char(bytes[secondName + 148] ^ 0x07);
    bytes[secondName + 1] = 'X';
}

class ArchiveMidDamageTest : public ArchiveTest, public ::testing::WithParamInterface<MidDamageCase>
{
};

// Regression: reading stopped at the first damaged member, dropping readable ones after it,
// and a member whose data failed its checksum was kept as if whole.
TEST_P(ArchiveMidDamageTest, ADamagedMemberIsSkippedAndTheNextOnesAreExtracted)
{
    const MidDamageCase &c = GetParam();
    const std::string archive = dir / c.archive;
    TestArchives::Write(
        archive, {{"first.avi", "first\n"}, {"second.avi", Noise(3000)}, {"README", "last\n"}},
        c.format, "", c.options);
    // The written archive is read, spoiled in memory and written back under the same name.
    std::string bytes = Contents(archive);
    // In a zip the first occurrence of the name is the local header ahead of the data, since the
    // central directory at the end repeats the name. For pax the last occurrence is taken.
    const size_t second =
        std::string(c.format) == "pax" ? bytes.rfind("second.avi") : bytes.find("second.avi");
    ASSERT_NE(second, std::string::npos);
    c.spoil(bytes, second);
    dir.file(c.archive, bytes);

    const TExtractResult result = reader->Extract(archive);
    // AllRead with a single Damaged entry shows that reading went on past the spoiled member, and
    // README after it must be extracted with its contents.
    EXPECT_EQ(result.Ending, TExtractResult::AllRead);
    ASSERT_EQ(result.LeftOut.size(), 1u);
    EXPECT_EQ(result.LeftOut[0].Why, TMemberLeftOut::Damaged);
    EXPECT_EQ(Extracted(), (Names{"first.avi", "README"}));
    EXPECT_EQ(Contents(reader->TempFolder() + "README"), "last\n");
}

// Deflated and stored data are garbled alike, so the damage must be found whether or not the
// member is compressed.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveMidDamageTest,
                         ::testing::Values(MidDamageCase{"ZipDeflatedDataGarbled", "mid.zip", "zip",
                                                         "zip:compression=deflate", GarbleData},
                                           MidDamageCase{"ZipStoredDataGarbled", "mid.zip", "zip",
                                                         "zip:compression=store", GarbleData},
                                           MidDamageCase{"TarHeaderBroken", "mid.tar", "pax", "",
                                                         BreakHeader}),
                         [](const auto &info) { return std::string(info.param.name); });

struct LimitCase
{
    const char *name;
    const char *archive;
    const char *format;
    bool sparse; // the sizes are holes of sparse members rather than compressed zeros
};

class ArchiveLimitTest : public ArchiveTest, public ::testing::WithParamInterface<LimitCase>
{
  protected:
    // Sparse cases make a member whose claimed size is mostly hole after the "head" bytes. The
    // other cases make a string of zeros of that size, which compresses to little.
    TestArchives::Member Sized(const std::string &name, std::int64_t size) const
    {
        return GetParam().sparse ? TestArchives::SparseMember(name, "head", size)
                                 : TestArchives::Member(name, std::string(size_t(size), '\0'));
    }
};

// Regression: an archive was extracted without any limit: a small zip of compressed zeros
// or a tar of sparse members wrote far more than its own size into the temporary folder.
TEST_P(ArchiveLimitTest, ExtractionStopsBeforeTheLimitAndKeepsWhatFitsWithin)
{
    const LimitCase &c = GetParam();
    const std::string archive = dir / c.archive;
    // Traced under the 3 MB limit: a.avi and b.avi make 2 MB, and c.avi's 2 MB would bring the
    // total to 4 MB. So c.avi is left out as OverTheLimit, the ending is OutOfRoom, and d.avi
    // after it is not extracted either. Under 5 MB all four fit, 4 MB plus five bytes.
    constexpr std::int64_t MB = 1 << 20;
    TestArchives::Write(
        archive,
        {Sized("a.avi", MB), Sized("b.avi", MB), Sized("c.avi", 2 * MB), {"d.avi", "small"}},
        c.format);
    struct stat info;
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    ASSERT_LT(info.st_size, 64 * 1024); // small, as such archives are

    reader->SetExtractLimit(3 * MB);
    const TExtractResult cut = reader->Extract(archive);
    EXPECT_EQ(cut.Ending, TExtractResult::OutOfRoom);
    EXPECT_EQ(cut.LeftOut, (std::vector<TMemberLeftOut>{{"c.avi", TMemberLeftOut::OverTheLimit}}));
    EXPECT_EQ(Extracted(), (Names{"a.avi", "b.avi"}));
    // The kept members are written at full size, not partly.
    for (const char *name : {"a.avi", "b.avi"}) {
        ASSERT_EQ(::stat((reader->TempFolder() + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_size, MB) << name;
    }
    EXPECT_EQ(cut.CutShort, "its files would take more than the extraction limit of 3 MB");

    // A limit raised far enough extracts everything and says nothing.
    reader->SetExtractLimit(5 * MB);
    const TExtractResult whole = reader->Extract(archive);
    EXPECT_TRUE(whole.Whole());
    EXPECT_EQ(Extracted(), (Names{"a.avi", "b.avi", "c.avi", "d.avi"}));
    EXPECT_EQ(whole.CutShort, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveLimitTest,
                         ::testing::Values(LimitCase{"ZipOfZeros", "zeros.zip", "zip", false},
                                           LimitCase{"SparseTar", "sparse.tar", "pax", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Regression: a 2 KB tar of a sparse member claiming 1 TB produced a 1 TB file. Under the
// default limit the limit stops it; with the limit raised beyond the disk, the free space.
TEST_F(ArchiveTest, ASparseMemberClaimingMoreThanTheRoomIsNotExtracted)
{
    // Case one: the default limit, given as 2048 MB in the message, is far below the 2^40 bytes
    // claimed. Case two: a limit of 2^62 bytes lets the 2^60-byte claim past the limit, so the
    // free space of the temporary folder must refuse it.
    const struct
    {
        std::int64_t limit;
        std::int64_t claimed;
        std::string reason;
    } cases[] = {
        {TArchiveFile::kDefaultExtractLimit, std::int64_t(1) << 40,
         "its files would take more than the extraction limit of 2048 MB"},
        {std::int64_t(1) << 62, std::int64_t(1) << 60,
         "its files would not fit into the free space of the temporary folder "},
    };
    for (const auto &c : cases) {
        // The same path is rewritten for each case, and before.avi, ahead of the huge member, must
        // still be extracted.
        const std::string archive = dir / "huge.tar";
        TestArchives::Write(
            archive,
            {{"before.avi", "before"}, TestArchives::SparseMember("huge.avi", "head", c.claimed)},
            "pax");
        reader->SetExtractLimit(c.limit);
        const TExtractResult result = reader->Extract(archive);
        EXPECT_EQ(result.LeftOut,
                  (std::vector<TMemberLeftOut>{{"huge.avi", TMemberLeftOut::OverTheLimit}}));
        EXPECT_EQ(Extracted(), Names{"before.avi"});
        // Only the message's opening is compared, since further text follows it in the free-space
        // case.
        EXPECT_EQ(result.CutShort.substr(0, c.reason.size()), c.reason);
    }
}

} // namespace
