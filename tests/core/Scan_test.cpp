#include "FileListReference.h"
#include "TestDir.h"
#include "WithoutIoUring.h"
#include "core/Scan.h"
#include "core/StrLibs.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> Paths(const TFileLists &lists)
{
    std::vector<std::string> paths;
    for (int i = 0; i < lists.Count(); ++i)
        paths.push_back(lists.GetRec(i)->FullPath());
    return paths;
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

const TFileRec *Find(const TFileLists &lists, const std::string &name)
{
    for (int i = 0; i < lists.Count(); ++i) {
        if (lists.GetRec(i)->Name == name)
            return lists.GetRec(i);
    }
    return nullptr;
}

TFolderRec Entry(const std::string &path, bool recursive, const std::string &filter = {},
                 std::int32_t roundSize = 1024)
{
    TFolderRec rec;
    rec.Path = path;
    rec.Recursive = recursive;
    rec.ExtFilter = filter;
    rec.RoundSize = roundSize;
    return rec;
}

TEST(TreeFolderScan, ListsEveryEntryWithoutDescending)
{
    TestDir dir;
    dir.sizedFile("one.avi", 1500000);
    dir.file(".hidden");
    dir.file("sub/inner.avi");
    TFileLists lists;
    ScanFolder(lists, nullptr, dir.path());
    EXPECT_EQ(Sorted(Paths(lists)), Sorted({dir / ".hidden", dir / "one.avi", dir / "sub"}));
    const TFileRec *sub = Find(lists, "sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Size, 0);
    EXPECT_TRUE(sub->Attr & faDirectory);
    EXPECT_EQ(Find(lists, "one.avi")->Size, 1500000);
    EXPECT_EQ(Find(lists, "one.avi")->Attr & (faDirectory | faHidden), 0u);
    EXPECT_TRUE(Find(lists, ".hidden")->Attr & faHidden);
    EXPECT_EQ(*sub->Folder, dir.path());
}

TEST(TreeFolderScan, EmptyOrUnlistableFoldersAddNothingAndAreTold)
{
    TestDir dir;
    dir.file("plain.txt");
    TFileLists lists;
    EXPECT_TRUE(ScanFolder(lists, nullptr, "").empty());
    // The folders that could not be listed are told, so a caller can say so.
    EXPECT_EQ(ScanFolder(lists, nullptr, dir / "missing"),
              std::vector<std::string>{dir / "missing/"});
    EXPECT_EQ(ScanFolder(lists, nullptr, dir / "plain.txt/"),
              std::vector<std::string>{dir / "plain.txt/"});
    const TFolderRec entry = Entry(dir / "missing/," + dir.path() + "," + dir / "gone/", true);
    EXPECT_EQ(ScanFolderEntry(lists, entry),
              (std::vector<std::string>{dir / "missing/", dir / "gone/"}));
    EXPECT_EQ(lists.Count(), 1);
}

TEST(TreeFolderScan, UnprivilegedUnreadableFolderAddsNothing)
{
    TestDir dir;
    dir.file("locked/secret.avi");
    ::chmod((dir / "locked").c_str(), 0);
    TFileLists lists;
    const TFolderRec rec = Entry(dir.path(), true);
    EXPECT_EQ(ScanFolder(lists, &rec, dir.path()), std::vector<std::string>{dir / "locked/"});
    ScanFolder(lists, nullptr, dir / "locked/");
    EXPECT_EQ(lists.Count(), 0);
}

TEST(TreeFolderScan, UnprivilegedReadOnlyMeansTheUserMayNotWrite)
{
    TestDir dir;
    dir.file("locked.avi");
    dir.file("open.avi");
    ::chmod((dir / "locked.avi").c_str(), 0444);
    TFileLists lists;
    ScanFolder(lists, nullptr, dir.path());
    EXPECT_TRUE(Find(lists, "locked.avi")->Attr & faReadOnly);
    EXPECT_FALSE(Find(lists, "open.avi")->Attr & faReadOnly);
}

TEST(TreeFolderScan, KeepsNamesAsBytes)
{
    TestDir dir;
    const std::vector<std::string> names = {"bad\xFF\xFE"
                                            "name.avi",
                                            "two\nlines.avi", "comma, \"quote\".avi",
                                            "\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA.mp4"};
    for (const std::string &name : names)
        dir.file(name);
    TFileLists lists;
    ScanFolder(lists, nullptr, dir.path());
    std::vector<std::string> found;
    for (int i = 0; i < lists.Count(); ++i)
        found.push_back(lists.GetRec(i)->Name);
    EXPECT_EQ(Sorted(found), Sorted(names));
}

TEST(TreeFolderScan, SparseFileShowsItsTrueSize)
{
    TestDir dir;
    const std::int64_t fiveGB = std::int64_t(5) << 30;
    dir.sizedFile("big.mkv", fiveGB);
    TFileLists lists;
    ScanFolder(lists, nullptr, dir.path());
    ASSERT_EQ(lists.Count(), 1);
    EXPECT_EQ(lists.GetRec(0)->Size, fiveGB);
    EXPECT_EQ(SizeCellText(lists.GetRec(0)->Attr, lists.GetRec(0)->Size), "5,242,880 KB");
    EXPECT_EQ(SizeText(lists.TotalKB()), "5 GB");
}

TEST(TreeFolderScan, TimesArePackedLocalAndClampedToTheirRange)
{
    TestDir dir;
    dir.file("normal.avi");
    dir.setTime("normal.avi", 2001, 2, 3, 4, 5, 59);
    dir.file("old.avi");
    dir.setTime("old.avi", 1975, 6, 1, 0, 0, 0);
    dir.file("epoch.avi");
    dir.setTime("epoch.avi", std::time_t(0));
    dir.file("future.avi");
    dir.setTime("future.avi", 2200, 1, 1, 0, 0, 0);
    TFileLists lists;
    ScanFolder(lists, nullptr, dir.path());
    const std::uint32_t first = PackTime({1980, 1, 1, 0, 0, 0});
    const std::uint32_t last = PackTime({2107, 12, 31, 23, 59, 58});
    EXPECT_EQ(Find(lists, "normal.avi")->Time, PackTime({2001, 2, 3, 4, 5, 58}));
    EXPECT_EQ(DateText(Find(lists, "normal.avi")->Time), "2001/02/03 04:05");
    EXPECT_EQ(Find(lists, "old.avi")->Time, first);
    EXPECT_EQ(Find(lists, "epoch.avi")->Time, first);
    EXPECT_EQ(Find(lists, "future.avi")->Time, last);
}

// The packer remembers offsets per quarter hour; across daylight-saving changes it must still
// agree with the C library for every time.
TEST(LocalTimePacker, AgreesWithTheCLibraryAcrossOffsetChanges)
{
    const char *saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    for (const char *zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                             "<+0545>-5:45", "EST5EDT,M3.2.0,M11.1.0"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        TLocalTimePacker packer;
        int wrong = 0;
        // Two years in steps of 7 minutes 13 seconds, from 2023 on.
        for (std::time_t t = 1672531200; t < 1672531200 + 2 * 366 * 86400 && wrong < 3; t += 433) {
            struct tm local;
            ::localtime_r(&t, &local);
            const std::uint32_t expected =
                PackTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec});
            if (packer.Pack(t) != expected) {
                ++wrong;
                ADD_FAILURE() << zone << " at " << t;
            }
        }
    }
    if (saved)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(FolderListScan, ScansCommaJoinedFoldersInOrder)
{
    TestDir dir;
    dir.file("A/a.avi");
    dir.file("A/S/s.avi");
    dir.file("My Videos/m.avi");
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "My Videos/," + dir / "A/,,", false, {}, 4096));
    EXPECT_EQ(Paths(lists), (std::vector<std::string>{dir / "My Videos/m.avi", dir / "A/a.avi"}));
    EXPECT_EQ(lists.RoundSize, 4096);
}

TEST(FolderListScan, TheLastEntryScannedSetsTheRoundSize)
{
    TestDir dir;
    dir.file("A/a.avi");
    dir.file("B/b.avi");
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "A/", false, {}, 1024));
    ScanFolderEntry(lists, Entry(dir / "B/", false, {}, 4096));
    EXPECT_EQ(lists.RoundSize, 4096);
    EXPECT_EQ(lists.Count(), 2);
}

// Guards against records whose Folder + Name names another file ("/A" + "x" is "/Ax").
TEST(FolderListScan, FolderWithoutFinalSlashGetsOne)
{
    TestDir dir;
    dir.file("A/x.avi");
    dir.file("Ax.avi");
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "A", false));
    ASSERT_EQ(lists.Count(), 1);
    EXPECT_EQ(*lists.GetRec(0)->Folder, dir / "A/");
    EXPECT_EQ(lists.GetRec(0)->FullPath(), dir / "A/x.avi");
}

TEST(FolderListScan, RecursionFollowsEachFolderAtOnce)
{
    TestDir dir;
    dir.file("A/S/T/t.avi");
    dir.file("A/S/s.avi");
    dir.file("B/b.avi");
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "A/," + dir / "B/", true));
    const std::vector<std::string> paths = Paths(lists);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(Sorted({paths[0], paths[1]}), Sorted({dir / "A/S/T/t.avi", dir / "A/S/s.avi"}));
    EXPECT_EQ(paths[2], dir / "B/b.avi");
    for (const std::string &path : paths)
        EXPECT_FALSE(Find(lists, path.substr(path.rfind('/') + 1))->Attr & faDirectory);
}

TEST(FolderListScan, OverlappingEntriesListEachFileOnce)
{
    TestDir dir;
    dir.file("A/a.avi");
    dir.file("A/S/s.avi");
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "A/", true));
    ScanFolderEntry(lists, Entry(dir / "A/S/", false));
    ScanFolderEntry(lists, Entry(dir / "A/", false));
    EXPECT_EQ(Sorted(Paths(lists)), Sorted({dir / "A/a.avi", dir / "A/S/s.avi"}));
}

// One folder reached by several paths lists each of its entries once, under the path met
// first, whatever the order of the paths and whether they are walked recursively: a link to
// it, two spellings, one inside another (the fault: a file listed as its own twin).
TEST(FolderListScan, AFolderReachedByTwoPathsListsItsEntriesOnce)
{
    TestDir dir;
    dir.file("real/a.avi");
    dir.file("real/sub/b.avi");
    ASSERT_EQ(::symlink("real", (dir / "alias").c_str()), 0);
    struct TCase
    {
        std::vector<std::string> Roots;
        std::vector<std::string> Listed;
    } const cases[] = {
        {{"alias/", "real/"}, {"alias/a.avi", "alias/sub/b.avi"}},
        {{"real/", "alias/"}, {"real/a.avi", "real/sub/b.avi"}},
        {{"real/", "./real/"}, {"real/a.avi", "real/sub/b.avi"}},
        {{"real/sub/", "./real//"}, {"real/sub/b.avi", "./real//a.avi"}},
        {{"real/sub/../", "real/"}, {"real/sub/../a.avi", "real/sub/../sub/b.avi"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Roots));
        TFileLists lists;
        for (const std::string &root : c.Roots)
            ScanFolderEntry(lists, Entry(dir / root, true));
        std::vector<std::string> expected;
        for (const std::string &path : c.Listed)
            expected.push_back(dir / path);
        EXPECT_EQ(Sorted(Paths(lists)), Sorted(expected));
    }
}

// An entry given by itself is listed as it is, links and FIFOs read as themselves and told
// by their attributes; once only, beside its folder scanned by another path.
TEST(EntryScan, ListsTheEntryItselfOnce)
{
    TestDir dir;
    dir.file("real/a.avi", "12345");
    ASSERT_EQ(::symlink("real", (dir / "alias").c_str()), 0);
    ASSERT_EQ(::symlink("a.avi", (dir / "real/link.avi").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "real/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "real/pipe").c_str(), 0644), 0);
    TFileLists lists;
    for (const char *name :
         {"alias/a.avi", "real/a.avi", "real/link.avi", "real/dangling", "real/pipe"})
        EXPECT_TRUE(ScanEntry(lists, dir / name)) << name;
    ScanFolderEntry(lists, Entry(dir / "real/", false));
    EXPECT_EQ(Paths(lists), (std::vector<std::string>{dir / "alias/a.avi", dir / "alias/link.avi",
                                                      dir / "alias/dangling", dir / "alias/pipe"}));
    const std::uint32_t kinds = faSymLink | faSpecial | faDirectory;
    EXPECT_EQ(Find(lists, "a.avi")->Attr & kinds, 0u);
    EXPECT_EQ(Find(lists, "link.avi")->Attr & kinds, faSymLink);
    EXPECT_EQ(Find(lists, "link.avi")->Size, 5); // the target's size
    EXPECT_EQ(Find(lists, "dangling")->Attr & kinds, faSymLink | faSpecial);
    EXPECT_EQ(Find(lists, "pipe")->Attr & kinds, faSpecial);
    EXPECT_FALSE(ScanEntry(lists, dir / "real/gone.avi"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(lists.Count(), 4);
}

// A renamed folder is met under its new path by later scans; a cleared list forgets.
TEST(EntryScan, FolderMetFirstFollowsARenameAndIsForgottenByClear)
{
    TestDir dir;
    dir.file("real/a.avi");
    ASSERT_EQ(::symlink("real", (dir / "alias").c_str()), 0);
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "alias/", false));
    lists.RenameFolder(dir / "alias/", dir / "real/");
    dir.file("real/b.avi");
    ScanFolderEntry(lists, Entry(dir / "alias/", false));
    EXPECT_EQ(Sorted(Paths(lists)), Sorted({dir / "real/a.avi", dir / "real/b.avi"}));
    lists.Clear();
    ScanFolderEntry(lists, Entry(dir / "alias/", false));
    EXPECT_EQ(Sorted(Paths(lists)), Sorted({dir / "alias/a.avi", dir / "alias/b.avi"}));
}

TEST(FolderListScan, ExtensionFilter)
{
    struct Case
    {
        std::string Filter;
        std::string Name;
        bool Listed;
    };
    const std::vector<Case> cases = {
        {".wmv", "movie.WMV", true},
        {".wmv", "movie.wmv.bak", false},
        {".wmv", "movie", false},
        {".wmv;.asf", "clip.asf", true},
        {".wmv;.asf", "clip.wm", true},
        {".wmv;.asf", "clip.as", true},
        {".wmv;.asf", "clip.avi", false},
        {".WMV", "clip.wmv", true},
        {"", "anything.xyz", true},
        {"", "noext", true},
        {".mp4", "\xC3\xA9t\xC3\xA9.Mp4", true},
    };
    for (const Case &c : cases) {
        TestDir dir;
        dir.file(c.Name);
        dir.file("sub/" + c.Name);
        TFileLists lists;
        ScanFolderEntry(lists, Entry(dir.path(), false, c.Filter));
        EXPECT_EQ(lists.Count(), c.Listed ? 1 : 0) << c.Filter << " " << c.Name;
    }
}

// Guards against a folder the user may not open ending the scan of the entry around it.
TEST(FolderListScan, UnprivilegedUnreadableSubfolderLeavesTheRestListed)
{
    const mode_t closedModes[] = {0, 0300 /* not listable */, 0600 /* entries not reachable */};
    for (const mode_t mode : closedModes) {
        TestDir dir;
        dir.file("A/a.avi");
        dir.file("A/B/b.avi");
        dir.file("A/closed/secret.avi");
        dir.file("A/closed/inner/deep.avi");
        dir.file("A/z/z.avi");
        ::chmod((dir / "A/closed").c_str(), mode);
        TFileLists lists;
        ScanFolderEntry(lists, Entry(dir / "A/", true));
        EXPECT_EQ(Sorted(Paths(lists)),
                  Sorted({dir / "A/a.avi", dir / "A/B/b.avi", dir / "A/z/z.avi"}))
            << "mode " << std::oct << mode;
    }
}

TEST(FolderListScan, LinksToFoldersAreNeverEntered)
{
    TestDir dir;
    dir.file("A/a.avi", "12345");
    dir.folder("A/S");
    ASSERT_EQ(::symlink("..", (dir / "A/S/loop").c_str()), 0);
    ASSERT_EQ(::symlink("a.avi", (dir / "A/link.avi").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "A/dangling").c_str()), 0);

    TFileLists recursive;
    ScanFolderEntry(recursive, Entry(dir / "A/", true));
    EXPECT_EQ(Sorted(Paths(recursive)),
              Sorted({dir / "A/a.avi", dir / "A/link.avi", dir / "A/dangling"}));
    EXPECT_EQ(Find(recursive, "link.avi")->Size, 5); // the target's size

    // A tree-folder scan lists the link as a folder entry.
    TFileLists tree;
    ScanFolder(tree, nullptr, dir / "A/S/");
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.GetRec(0)->Name, "loop");
    EXPECT_TRUE(tree.GetRec(0)->Attr & faDirectory);
}

// Guards against the entries a filtered scan leaves unread by their names: folders are
// entered whatever their names, links are told by their targets, and only files are
// filtered.
TEST(FolderListScan, FilteredRecursiveScanFiltersFilesOnly)
{
    TestDir dir;
    dir.file("A/clips/a.wmv", "123");
    dir.file("A/clips/note.txt");
    dir.file("A/b.wmv/c.wmv");
    dir.file("A/b.wmv/d.avi");
    ASSERT_EQ(::symlink("clips", (dir / "A/folder.wmv").c_str()), 0);
    ASSERT_EQ(::symlink("clips/a.wmv", (dir / "A/file.wmv").c_str()), 0);
    ASSERT_EQ(::symlink("clips/note.txt", (dir / "A/text.link").c_str()), 0);

    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir / "A/", true, ".wmv"));
    EXPECT_EQ(Sorted(Paths(lists)),
              Sorted({dir / "A/clips/a.wmv", dir / "A/b.wmv/c.wmv", dir / "A/file.wmv"}));
    EXPECT_EQ(Find(lists, "file.wmv")->Size, 3); // the target's size
}

// The files of a folder-list scan by a plain depth-first walk: each folder's entries in the
// order the file system gives them, a subfolder's files where the subfolder is listed.
void DepthFirstFiles(const std::string &folder, std::vector<std::string> &paths)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink())
            DepthFirstFiles(folder + entry.path().filename().string() + "/", paths);
        else if (!entry.is_directory())
            paths.push_back(folder + entry.path().filename().string());
    }
}

// A real tree of random names, sizes and times, folders nested up to four deep, so that the
// walking threads finish folders out of order.
// Returns the number of folders, the root included.
size_t MakeRandomTree(TestDir &dir, std::mt19937 &random)
{
    const std::vector<std::string> &stems = TwinNameStems();
    const std::vector<std::string> &exts = TwinNameExtensions();
    std::vector<std::string> folders = {""};
    for (int i = 0; i < 150; ++i) {
        const std::string &parent = folders[random() % folders.size()];
        if (std::count(parent.begin(), parent.end(), '/') < 4)
            folders.push_back(parent + "d" + std::to_string(i) + "/");
    }
    for (const std::string &folder : folders) {
        dir.folder(folder.empty() ? "." : folder);
        for (int n = int(random() % 12); n > 0; --n) {
            const std::string name = folder + stems[random() % stems.size()] + " " +
                                     std::to_string(random() % 30) + exts[random() % exts.size()];
            dir.sizedFile(name, std::int64_t(random() % 400) * 5);
            dir.setTime(name, std::time_t(1600000000 + random() % 60));
        }
    }
    return folders.size();
}

// Counts the folders told and can stop the scan, as the scan worker does.
class TCountingWatch : public TScanWatch
{
  public:
    bool Stopped() const override { return Stop.load(); }
    void Listed(std::int64_t files) override
    {
        ++Folders;
        EXPECT_GE(files, LastFiles); // the list only grows
        LastFiles = files;
    }

    std::atomic<bool> Stop = false;
    std::int64_t Folders = 0;
    std::int64_t LastFiles = 0;
};

// Guards against the parallel walk changing the order, the marks or the sort of a scan: on
// a real tree, every run gives the depth-first order, the pairwise marks and name order,
// whether the walkers made the names' keys or left them to the marks.
TEST(FolderListScan, ParallelWalkKeepsTheDepthFirstOrderMarksAndSort)
{
    TestDir dir;
    std::mt19937 random(20261216);
    const size_t folders = MakeRandomTree(dir, random);
    std::vector<std::string> expected;
    DepthFirstFiles(dir.path(), expected);
    ASSERT_GT(expected.size(), 300u);
    for (int run = 0; run < 4; ++run) {
        TFileLists lists;
        // Keys left unmade by the scan are made for the marks and the sort alike.
        lists.KeysWhileScanning = run % 2 == 0;
        TCountingWatch watch;
        ScanFolderEntry(lists, Entry(dir.path(), true, {}, 7), &watch);
        ASSERT_EQ(Paths(lists), expected) << "run " << run;
        EXPECT_EQ(watch.LastFiles, std::int64_t(expected.size()));
        EXPECT_EQ(watch.Folders, std::int64_t(folders));

        lists.ComputeMarks("lip");
        const std::vector<std::uint16_t> marks = PairwiseMarks(lists, "lip");
        for (const std::uint16_t bit :
             {mkSameSize, mkNearSize, mkSameName, mkSameDate, mkSpaceName}) {
            EXPECT_TRUE(
                std::any_of(marks.begin(), marks.end(), [bit](std::uint16_t m) { return m & bit; }))
                << "no record with mark " << bit;
        }
        for (int i = 0; i < lists.Count(); ++i)
            ASSERT_EQ(lists.GetRec(i)->Marks, marks[size_t(i)]) << lists.GetRec(i)->FullPath();
        lists.SortBy(skName);
        EXPECT_EQ(FirstOutOfNameOrder(lists), -1);
    }
}

// Guards against a cancelled scan going on to the end, or hanging on folders never listed.
TEST(FolderListScan, CancelledScanStopsEarly)
{
    TestDir dir;
    std::mt19937 random(7);
    MakeRandomTree(dir, random);
    TCountingWatch watch;
    watch.Stop = true;
    TFileLists lists;
    ScanFolderEntry(lists, Entry(dir.path(), true), &watch);
    EXPECT_EQ(lists.Count(), 0);
    EXPECT_EQ(watch.Folders, 0);
}

// Every record's path and fields as one text each, in the list's order.
std::vector<std::string> Described(const TFileLists &lists)
{
    std::vector<std::string> records;
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec &rec = *lists.GetRec(i);
        records.push_back(rec.FullPath() + " size " + std::to_string(rec.Size) + " attr " +
                          std::to_string(rec.Attr) + " time " + std::to_string(rec.Time));
    }
    return records;
}

// A tree with every kind of entry a scan meets, and a folder of more entries than the status
// of one batch.
void MakeMixedTree(TestDir &dir)
{
    for (int i = 0; i < int(TBatchEntryReader::Capacity) * 2 + 30; ++i) {
        const std::string name = "big/clip " + std::to_string(i) + (i % 5 ? ".avi" : ".txt");
        dir.sizedFile(name, i * 11);
        dir.setTime(name, std::time_t(1500000000 + i * 7200));
    }
    dir.file("a.avi", "12345");
    dir.file("notes.txt");
    dir.file(".hidden.avi", "1");
    dir.file("locked.avi", "123");
    ::chmod((dir / "locked.avi").c_str(), 0444);
    dir.file("sub/inner.avi");
    dir.file("sub/deeper/x.avi", "xx");
    ASSERT_EQ(::symlink("a.avi", (dir / "file link.avi").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "folder link.avi").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "broken link.avi").c_str()), 0);
}

// The records of each kind of scan of the mixed tree, with io_uring where the machine allows
// it and where it is denied; the second filled only where a seccomp filter could be set.
struct TBothWays
{
    std::vector<std::vector<std::string>> Batched, OneByOne;
};

TBothWays ScanBothWays(const TestDir &dir)
{
    const auto scanAll = [&] {
        std::vector<std::vector<std::string>> scans;
        TFileLists tree;
        ScanFolder(tree, nullptr, dir.path());
        scans.push_back(Described(tree));
        for (const TFolderRec &rec :
             {Entry(dir.path(), false), Entry(dir.path(), true), Entry(dir.path(), true, ".avi")}) {
            TFileLists lists;
            ScanFolderEntry(lists, rec);
            scans.push_back(Described(lists));
        }
        return scans;
    };
    TBothWays both;
    both.Batched = scanAll();
    RunWithoutIoUring([&] { both.OneByOne = scanAll(); });
    return both;
}

// The mixed tree scanned both ways, which must give the same records.
class MixedTreeBothWays : public testing::Test
{
  protected:
    void SetUp() override
    {
        MakeMixedTree(dir);
        both = ScanBothWays(dir);
        ASSERT_FALSE(both.OneByOne.empty()) << "no seccomp filter could be set";
        EXPECT_EQ(both.Batched, both.OneByOne);
    }

    TestDir dir;
    TBothWays both;
};

// Guards against the batched reading of the entries' status changing a scan: the same
// records, fields and order for the tree folder, a flat, a recursive and a filtered entry.
TEST_F(MixedTreeBothWays, RecordsEqualWithIoUringAndWithoutIt)
{
    // Tree folder: 9 entries; flat: 6 files and links; recursive: 2 below sub and the big
    // folder's; filtered: no notes.txt and the .avi of the big folder, all but every fifth.
    const size_t big = TBatchEntryReader::Capacity * 2 + 30;
    const std::vector<size_t> counts = {9, 6, 8 + big, 7 + big - (big + 4) / 5};
    for (size_t scan = 0; scan < counts.size(); ++scan)
        EXPECT_EQ(both.Batched[scan].size(), counts[scan]) << "scan " << scan;
    std::vector<std::string> depthFirst;
    DepthFirstFiles(dir.path(), depthFirst);
    std::vector<std::string> recursive;
    for (const std::string &record : both.Batched[2])
        recursive.push_back(record.substr(0, record.find(" size ")));
    EXPECT_EQ(recursive, depthFirst);
}

// The same where the user may not write locked.avi: both ways tell it read-only.
TEST_F(MixedTreeBothWays, UnprivilegedReadOnlyFileTheSameBothWays)
{
    const std::string locked = dir / "locked.avi size 3 attr " + std::to_string(faReadOnly);
    for (const auto &records : {both.Batched[1], both.OneByOne[1]}) {
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [&](const std::string &r) { return r.starts_with(locked); }),
                  1);
    }
}

// Stops at the ask after the first.
class TStopOnSecondAsk : public TScanWatch
{
  public:
    bool Stopped() const override { return ++m_asked > 1; }
    void Listed(std::int64_t) override {}

  private:
    mutable std::atomic<int> m_asked = 0;
};

// Guards against a scan stopped inside a large folder going on to its end, or leaving the
// entries it had queued for their status to the next listing on the same thread (which
// would find them again, out of their order).
TEST(ScanBatches, StopInsideALargeFolderLeavesNothingForTheNextScan)
{
    TestDir dir;
    for (int i = 0; i < 4200; ++i)
        dir.file(std::to_string(i));
    TStopOnSecondAsk watch;
    TFileLists stopped;
    ScanFolderEntry(stopped, Entry(dir.path(), false), &watch);
    EXPECT_EQ(stopped.Count(), 0);
    TFileLists next;
    ScanFolderEntry(next, Entry(dir.path(), false));
    std::vector<std::string> expected;
    DepthFirstFiles(dir.path(), expected);
    EXPECT_EQ(Paths(next), expected);
}

} // namespace
