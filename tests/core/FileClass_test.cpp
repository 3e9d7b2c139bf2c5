/*
 * Tests TFileLists, the list of scanned file records. Records are added with a byte-exact
 * duplicate check on folder text plus name, and can be removed, renamed or dropped when gone from
 * disk. ComputeMarks sets twin marks by size, nearness of size within RoundSize, name with case
 * ignored, name without blanks, time and a part name. Sorting reverses on a repeated key, and
 * ViewRows and TwinGroups follow the marks. Small fixed cases pin each rule, random lists are
 * checked against PairwiseMarks, and a large list checks that the marks and the orders do not
 * depend on the number of workers. Each long computation must throw TCancelled on cancel and leave
 * the records unchanged.
 */
#include "FileListReference.h"
#include "TestDir.h"
#include "core/Collation.h"
#include "core/FileClass.h"
#include "core/ParallelFor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <set>
#include <unistd.h>

namespace {

// The default time of every TEntrySpec, so entries left at the default share one time.
const std::uint32_t noon = PackTime({2020, 5, 1, 12, 0, 0});

struct TEntrySpec
{
    std::string Folder;
    std::string Name;
    std::int64_t Size = 0;
    std::uint32_t Time = noon;
    std::uint32_t Attr = 0;
};

// Returns what AddFile returns: the new record's index, or -1 when the folder and name are already
// held.
int Add(TFileLists &lists, const TEntrySpec &spec)
{
    TDirEntry entry;
    entry.Name = spec.Name;
    entry.Size = spec.Size;
    entry.Time = spec.Time;
    entry.Attr = spec.Attr;
    return lists.AddFile(entry, spec.Folder);
}

std::vector<std::string> Names(const TFileLists &lists)
{
    std::vector<std::string> names;
    for (int i = 0; i < lists.Count(); ++i)
        names.push_back(lists.GetRec(i)->Name);
    return names;
}

// Finds a record by folder and name rather than by index, so the check does not rely on record
// order. It reports a failure and returns 0 when no record matches.
std::uint16_t MarksOf(const TFileLists &lists, const std::string &folder, const std::string &name)
{
    for (int i = 0; i < lists.Count(); ++i) {
        const TFileRec *rec = lists.GetRec(i);
        if (*rec->Folder == folder && rec->Name == name)
            return rec->Marks;
    }
    ADD_FAILURE() << "no record " << folder << name;
    return 0;
}

TEST(TFileLists, AddFileRefusesTheSameFolderAndNameByteForByte)
{
    TFileLists lists;
    EXPECT_EQ(Add(lists, {"/a/", "clip.avi", 10}), 0);
    // A different size does not make a record new; only the folder text and name bytes count.
    EXPECT_EQ(Add(lists, {"/a/", "clip.avi", 20}), -1);
    EXPECT_EQ(Add(lists, {"/a/", "clip.AVI", 10}), 1); // other bytes
    EXPECT_EQ(Add(lists, {"/b/", "clip.avi", 10}), 2); // other folder
    EXPECT_EQ(Add(lists, {"/a", "clip.avi", 10}), 3);  // a different folder text
    ASSERT_EQ(lists.Count(), 4);
    EXPECT_EQ(lists.GetRec(0)->Size, 10);
    EXPECT_EQ(lists.GetRec(-1), nullptr);
    EXPECT_EQ(lists.GetRec(4), nullptr);
    // Records of one folder share the folder text.
    EXPECT_EQ(lists.GetRec(0)->Folder, lists.GetRec(1)->Folder);
}

TEST(TFileLists, ClearFreesRecordsButKeepsTheSettings)
{
    TFileLists lists;
    lists.FilterKind = fkDate;
    lists.SortKey = skSize;
    lists.RoundSize = 77;
    Add(lists, {"/a/", "x"});
    lists.Clear();
    EXPECT_EQ(lists.Count(), 0);
    EXPECT_EQ(lists.FilterKind, fkDate);
    EXPECT_EQ(lists.SortKey, skSize);
    EXPECT_EQ(lists.RoundSize, 77);
    // Index 0 again shows that Clear also emptied the duplicate check.
    EXPECT_EQ(Add(lists, {"/a/", "x"}), 0); // the duplicate test forgot the old record
}

TEST(TFileLists, NewListDefaults)
{
    TFileLists lists;
    EXPECT_EQ(lists.FilterKind, fkNone);
    // -1 means no current sort key, so the next SortBy starts ascending.
    EXPECT_EQ(lists.SortKey, -1);
    EXPECT_EQ(lists.RoundSize, 1024);
}

// The sizes are added before dividing. 1536 plus 1536 is 3072 bytes, which is 3 KB; rounding each
// file on its own would give 2 or 4.
TEST(TFileLists, TotalKBAddsTrueSizes)
{
    TFileLists lists;
    EXPECT_EQ(lists.TotalKB(), 0u);
    Add(lists, {"/a/", "one", 1536});
    Add(lists, {"/a/", "two", 1536});
    EXPECT_EQ(lists.TotalKB(), 3u);
    Add(lists, {"/a/", "big", std::int64_t(5) << 30});
    // 5 shifted left by 30 is 5368709120 bytes. Adding 3072 and dividing by 1024 gives 5242883,
    // which fits only because the total is summed in 64 bits.
    EXPECT_EQ(lists.TotalKB(), 5242883u); // beyond 4 GB without wrapping
}

// ListText drops the extension and ends each line with CR LF. With folders, a name is padded with
// blanks to 60 characters before its folder: a  b  c? has 8 characters, so 52 blanks follow. A
// 70-character name is not cut, and its folder follows at once.
TEST(TFileLists, ListTextMakesNamesPlain)
{
    TFileLists lists;
    Add(lists, {"/V/", "My\xE3\x80\x80Movie  Part\xEF\xBC\x81.wmv"});
    Add(lists, {"/V/", "a    b   c\xEF\xBC\x9F"});
    Add(lists, {"/W/", std::string(70, 'x') + ".avi"});
    const std::string first = "My Movie Part!";
    EXPECT_EQ(lists.ListText(false),
              first + "\r\n" + "a  b  c?\r\n" + std::string(70, 'x') + "\r\n");
    EXPECT_EQ(lists.ListText(true), first + std::string(60 - first.size(), ' ') + "/V/\r\n" +
                                        "a  b  c?" + std::string(52, ' ') + "/V/\r\n" +
                                        std::string(70, 'x') + "/W/\r\n");
}

// Only records whose folder text equals the old text change. A subfolder, or a folder that merely
// starts with the same text, keeps its text.
TEST(TFileLists, RenameFolderChangesOnlyThatFolder)
{
    TFileLists lists;
    Add(lists, {"/A/Old/", "a.avi"});
    Add(lists, {"/A/Old/Sub/", "b.avi"});
    Add(lists, {"/A/Older/", "c.avi"});
    lists.RenameFolder("/A/Old/", "/A/New/");
    EXPECT_EQ(*lists.GetRec(0)->Folder, "/A/New/");
    EXPECT_EQ(*lists.GetRec(1)->Folder, "/A/Old/Sub/");
    EXPECT_EQ(*lists.GetRec(2)->Folder, "/A/Older/");
    // The duplicate test follows the new folder text.
    EXPECT_EQ(Add(lists, {"/A/New/", "a.avi"}), -1);
    EXPECT_EQ(Add(lists, {"/A/Old/", "a.avi"}), 3);
}

// After SetName, the duplicate check sees the new name and the old name is free again. SortKey is
// set to -1 so that the next SortBy(skName) sorts ascending instead of reversing.
TEST(TFileLists, SetNameKeepsDuplicateTestAndSortInStep)
{
    TFileLists lists;
    Add(lists, {"/a/", "b.avi"});
    Add(lists, {"/a/", "c.avi"});
    lists.SortBy(skName);
    lists.SetName(lists.GetRec(1), "a.avi");
    EXPECT_EQ(Add(lists, {"/a/", "a.avi"}), -1);
    EXPECT_EQ(Add(lists, {"/a/", "c.avi"}), 2);
    lists.SortKey = -1;
    lists.SortBy(skName);
    EXPECT_EQ(Names(lists), (std::vector<std::string>{"a.avi", "b.avi", "c.avi"}));
}

// The room for the items of the marks that a scan's records bring along is let go of by the
// marks, and the sort keeps none (guards the memory every scanned list holds).
TEST(TFileLists, TheItemRoomOfAScanGoesWithTheMarks)
{
    // HeldBytes is read before and after each step, so only the memory taken by this list is
    // measured.
    const size_t heldBefore = TMappedMemory::HeldBytes();
    TFileLists lists;
    constexpr size_t count = 1000;
    {
        TFileLists::TRecordMaker maker(lists);
        std::vector<TFileLists::TMadeRec> recs;
        for (size_t i = 0; i < count; ++i) {
            TDirEntry entry;
            entry.Name = "clip " + std::to_string(i) + ".mp4";
            recs.push_back(maker.Make(std::move(entry)));
        }
        lists.AddRecords("/videos/", recs);
    }
    ASSERT_EQ(lists.Count(), int(count));
    const size_t scanned = TMappedMemory::HeldBytes() - heldBefore;
    lists.ComputeMarks("");
    const size_t marked = TMappedMemory::HeldBytes() - heldBefore;
    // Computing the marks must hand back at least count times sizeof(TKeyedRec) of what the scan
    // held.
    EXPECT_LE(marked + count * sizeof(TKeyedRec), scanned);
    lists.SortBy(skName);
    // Sorting must leave the held memory exactly where the marks left it.
    EXPECT_EQ(TMappedMemory::HeldBytes() - heldBefore, marked);
    EXPECT_EQ(FirstOutOfNameOrder(lists), -1);
}

TEST(TFileLists, RemoveRecFreesOnlyThatRecord)
{
    TFileLists lists;
    Add(lists, {"/a/", "one"});
    Add(lists, {"/a/", "two"});
    TFileLists other;
    Add(other, {"/a/", "one"});
    // A record of another list is not held here, so nothing is removed.
    RemoveRec(lists, other.GetRec(0)); // not held: nothing happens
    EXPECT_EQ(lists.Count(), 2);
    RemoveRec(lists, lists.GetRec(0));
    EXPECT_EQ(Names(lists), std::vector<std::string>{"two"});
    // Index 1 shows that the removed record also left the duplicate check.
    EXPECT_EQ(Add(lists, {"/a/", "one"}), 1);
}

TEST(TFileLists, RemoveRecsFreesManyInOnePass)
{
    TFileLists lists;
    for (const char *name : {"a", "b", "c", "d", "e"})
        Add(lists, {"/f/", name});
    TFileLists other;
    Add(other, {"/f/", "a"});
    // GetRec(1) is given twice and a record of another list once. Each held record is removed
    // once, and the rest keep their order.
    RemoveRecs(lists, {lists.GetRec(1), lists.GetRec(3), other.GetRec(0), lists.GetRec(1)});
    EXPECT_EQ(Names(lists), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(Add(lists, {"/f/", "b"}), 3);
    EXPECT_EQ(Add(lists, {"/f/", "c"}), -1);
}

// An empty list must still record the sort key and give no rows and no text.
TEST(TFileLists, EmptyListMarksAndSorts)
{
    TFileLists lists;
    lists.ComputeMarks("x");
    lists.SortBy(skName);
    EXPECT_EQ(lists.SortKey, skName);
    EXPECT_TRUE(lists.ViewRows().empty());
    EXPECT_EQ(lists.ListText(true), "");
}

TEST(DropIfGone, KeepsExistingEntriesAndDropsVanishedOnes)
{
    TestDir dir;
    dir.file("here.avi");
    dir.folder("sub");
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    TFileLists lists;
    // The same entries seen through a second folder text, so their records are not duplicates.
    const std::string same = dir.path() + "./";
    const std::vector<std::pair<TEntrySpec, bool>> cases = {
        {{dir.path(), "here.avi"}, true},
        {{dir.path(), "sub", 0, noon, faDirectory}, true},
        {{dir.path(), "gone.avi"}, false},
        {{same, "sub", 0, noon, 0}, false},                // a file record, a folder on disk
        {{same, "here.avi", 0, noon, faDirectory}, false}, // a folder record, a file on disk
        {{dir.path(), "dangling"}, true},                  // a link to nothing is listed as a file
    };
    for (const auto &[spec, exists] : cases)
        ASSERT_GE(Add(lists, spec), 0);
    std::vector<TFileRec *> recs;
    for (int i = 0; i < lists.Count(); ++i)
        recs.push_back(lists.GetRec(i));
    // A null record is never kept.
    EXPECT_FALSE(DropIfGone(lists, nullptr));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(DropIfGone(lists, recs[i]), cases[i].second) << cases[i].first.Name;
    // Only the kept records remain, in their order.
    EXPECT_EQ(Names(lists), (std::vector<std::string>{"here.avi", "sub", "dangling"}));
}

// --- marks -------------------------------------------------------------------------------

struct TMarkCase
{
    const char *Title;
    std::int32_t RoundSize;
    std::vector<TEntrySpec> Entries;
    std::vector<std::uint16_t> Marks; // expected per entry, in order
    // Empty unless a case checks the part-name mark.
    std::string PartName = {};
};

class MarkRules : public testing::TestWithParam<TMarkCase>
{
};

TEST_P(MarkRules, GiveTheExpectedBits)
{
    const TMarkCase &c = GetParam();
    TFileLists lists;
    lists.RoundSize = c.RoundSize;
    for (const TEntrySpec &spec : c.Entries)
        ASSERT_GE(Add(lists, spec), 0);
    for (int i = 0; i < lists.Count(); ++i)
        lists.GetRec(i)->Marks = mkSpecialTool; // computing the marks clears it
    lists.ComputeMarks(c.PartName);
    for (size_t i = 0; i < c.Entries.size(); ++i)
        EXPECT_EQ(MarksOf(lists, c.Entries[i].Folder, c.Entries[i].Name), c.Marks[i])
            << c.Entries[i].Name;
}

const std::uint32_t t1256 = PackTime({2020, 5, 1, 12, 0, 56});
const std::uint32_t t1258 = PackTime({2020, 5, 1, 12, 0, 58});
const std::uint32_t t1300 = PackTime({2020, 5, 1, 12, 1, 0});

// Near size means a size differing from another file's size by more than 0 and less than
// RoundSize. With 100, 1100 minus 1000 is 100, which is not below 100, but 1199 minus 1100 is 99,
// so only y and z are near. A round size of 1 or below leaves no near sizes, only equal ones. The
// date cases expect 12:00:56 and 12:00:58 to match but not 12:00:58 and 12:01:00, though each pair
// is two seconds apart.
INSTANTIATE_TEST_SUITE_P(
    FileList, MarkRules,
    testing::Values(
        TMarkCase{"near sizes",
                  1024,
                  {{"/a/", "x.avi", 734003200, 1}, {"/a/", "y.avi", 734003300, 100}},
                  {mkNearSize, mkNearSize}},
        TMarkCase{"an exact twin added",
                  1024,
                  {{"/a/", "x.avi", 734003200, 1},
                   {"/a/", "y.avi", 734003300, 100},
                   {"/b/", "z.avi", 734003200, 200}},
                  {mkSameSize | mkNearSize, mkNearSize, mkSameSize | mkNearSize}},
        TMarkCase{"round size boundary",
                  100,
                  {{"/a/", "x", 1000, 1}, {"/a/", "y", 1100, 100}, {"/a/", "z", 1199, 200}},
                  {0, mkNearSize, mkNearSize}},
        TMarkCase{"round size below 1 counts as 1",
                  0,
                  {{"/a/", "x", 1000, 1}, {"/a/", "y", 1001, 100}, {"/a/", "z", 1001, 200}},
                  {0, mkSameSize, mkSameSize}},
        TMarkCase{"negative round size counts as 1",
                  -4096,
                  {{"/a/", "x", 1000, 1}, {"/a/", "y", 1001, 100}},
                  {0, 0}},
        TMarkCase{"folders are compared against but not marked",
                  4096,
                  {{"/a/", "empty", 0, 1},
                   {"/a/", "small", 100, 100},
                   {"/a/", "big", 9000, 200},
                   {"/a/", "sub", 0, 300, faDirectory}},
                  {mkSameSize | mkNearSize, mkNearSize, 0, 0}},
        TMarkCase{"same name in other case",
                  1024,
                  {{"/a/", "Clip.avi", 1, 1}, {"/b/", "clip.AVI", 5000, 100}},
                  {mkSameName, mkSameName}},
        TMarkCase{"names differing by blanks",
                  1024,
                  {{"/a/", "Clip 1.avi", 1, 1},
                   {"/b/", "Clip1.avi", 5000, 100},
                   {"/c/", "clip\xE3\x80\x80 1.avi", 10000, 200},
                   {"/d/", "Clip 2.avi", 15000, 300}},
                  {mkSpaceName, mkSpaceName, mkSpaceName, 0}},
        TMarkCase{"equal names are not blank twins",
                  1024,
                  {{"/a/", "Clip 1.avi", 1, 1}, {"/b/", "clip 1.avi", 5000, 100}},
                  {mkSameName, mkSameName}},
        TMarkCase{"a name equal to one and blank twin of another",
                  1024,
                  {{"/a/", "Clip 1.avi", 1, 1},
                   {"/b/", "Clip 1.avi", 5000, 100},
                   {"/c/", "Clip1.avi", 10000, 200}},
                  {mkSameName | mkSpaceName, mkSameName | mkSpaceName, mkSpaceName}},
        TMarkCase{"a file and a folder of one name",
                  1024,
                  {{"/a/", "Clip", 5000, 1}, {"/b/", "clip", 0, 100, faDirectory}},
                  {mkSameName, 0}},
        TMarkCase{"a link is nobody's twin, not even its target's",
                  1,
                  {{"/a/", "b.bin", 100, t1256},
                   {"/a/", "a-link.bin", 100, t1256, faSymLink},
                   {"/b/", "b.bin", 200, t1300},
                   {"/c/", "b.bin", 300, 1, faSymLink | faSpecial},
                   {"/a/", "pipe", 0, 1, faSpecial},
                   {"/a/", "empty", 0, 100}},
                  {mkSameName, 0, mkSameName, 0, 0, 0},
                  "-link"},
        TMarkCase{"neighbouring two-second steps of a minute",
                  1024,
                  {{"/a/", "x", 1, t1256}, {"/a/", "y", 5000, t1258}},
                  {mkSameDate, mkSameDate}},
        TMarkCase{
            "across a minute", 1024, {{"/a/", "x", 1, t1258}, {"/a/", "y", 5000, t1300}}, {0, 0}},
        TMarkCase{"equal times",
                  1024,
                  {{"/a/", "x", 1, t1300}, {"/b/", "y", 5000, t1300}},
                  {mkSameDate, mkSameDate}},
        TMarkCase{"partial name, case-sensitive, folders too",
                  1024,
                  {{"/a/", "Part1.avi", 10000, 1},
                   {"/a/", "MyPart.mpg", 20000, 100},
                   {"/a/", "part2.avi", 30000, 200},
                   {"/a/", "Parts", 0, 300, faDirectory}},
                  {mkPartName, mkPartName, 0, mkPartName},
                  "Part"}),
    [](const testing::TestParamInfo<TMarkCase> &info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the title becomes an underscore.
        std::string name = info.param.Title;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Records of random names (blanks, letter case and accents varied), sizes, times and,
// with folders, some folders. A copy above 0 has folders, sizes and times of its own, far
// from those of every other copy.
void AddRandomRecords(TFileLists &lists, std::mt19937 &random, bool folders, int copy = 0)
{
    // Random numbers are drawn the same way whether or not folders are wanted, since draw is taken
    // either way. Sizes stay below 1000000 and time offsets below 6000, so shifting each copy by
    // 2000000 bytes and 10000 time units keeps its sizes and times apart from every other copy. A
    // repeated folder and name is refused by AddFile, so a call may add fewer than 2500 records.
    const std::vector<std::string> &stems = TwinNameStems();
    const std::vector<std::string> &exts = TwinNameExtensions();
    const std::string top = copy ? "/copy" + std::to_string(copy) : "";
    for (int i = 0; i < 2500; ++i) {
        TEntrySpec spec;
        spec.Folder = top + "/f" + std::to_string(random() % 40) + "/";
        spec.Name = stems[random() % stems.size()] + exts[random() % exts.size()];
        spec.Size = std::int64_t(random() % 200000) * 5;
        spec.Time = noon + std::uint32_t(random() % 6000);
        // Some links and special files, which no rule may group with anything.
        const std::uint32_t kinds[] = {faDirectory, faSymLink, faSpecial, faSymLink | faSpecial};
        const std::uint32_t draw = std::uint32_t(random() % 40);
        // A draw below 4 out of 40 gives about one record in ten a folder, link or special kind,
        // but only when folders are wanted.
        spec.Attr = draw < 4 && folders ? kinds[draw] : 0;
        if (spec.Attr & faDirectory)
            spec.Size = 0;
        spec.Size += std::int64_t(copy) * 2000000;
        spec.Time += std::uint32_t(copy) * 10000;
        Add(lists, spec);
    }
}

// Copies of one list of random records: large enough (over 65,536 files) for the marks and
// the sort to part their keys and sort the parts on two threads.
constexpr int largeCopies = 48;
constexpr std::uint32_t largeSeed = 15;

void AddLargeList(TFileLists &lists)
{
    // Each copy starts the generator from the same seed, so every copy draws the same names,
    // folders and kinds, offset only by its copy number.
    for (int copy = 0; copy < largeCopies; ++copy) {
        std::mt19937 random(largeSeed);
        AddRandomRecords(lists, random, true, copy);
    }
}

TEST(ComputeMarks, AgreesWithThePairwiseRulesOnRandomRecords)
{
    std::mt19937 random(20240601);
    // A round size of 0 is included; near sizes are required only above 1, since at 0 no two
    // different sizes can be near.
    for (const std::int32_t roundSize : {1024, 7, 0}) {
        TFileLists lists;
        lists.RoundSize = roundSize;
        AddRandomRecords(lists, random, true);
        lists.ComputeMarks("lip");
        const std::vector<std::uint16_t> expected = PairwiseMarks(lists, "lip");
        // The data must exercise every rule, or agreeing would prove little.
        for (const std::uint16_t bit :
             {mkSameSize, mkSameName, mkPartName, mkSameDate, mkSpaceName}) {
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                    [bit](std::uint16_t marks) { return marks & bit; }))
                << "no record with mark " << bit;
        }
        if (roundSize > 1) {
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                    [](std::uint16_t marks) { return marks & mkNearSize; }));
        }
        int wrong = 0;
        // Only the first five mismatches are reported, so a wrong rule does not flood the output.
        for (int i = 0; i < lists.Count() && wrong < 5; ++i) {
            const TFileRec &rec = *lists.GetRec(i);
            if (rec.Marks != expected[size_t(i)]) {
                ++wrong;
                ADD_FAILURE() << "round " << roundSize << ": " << *rec.Folder << rec.Name
                              << " size " << rec.Size << " marks " << rec.Marks << " expected "
                              << expected[size_t(i)];
            }
        }
        lists.SortBy(skName);
        EXPECT_EQ(FirstOutOfNameOrder(lists), -1) << "round " << roundSize;
    }
}

// The marks and every order of a large list are the same on one worker and on several (the
// ranges given, kept and gathered in parallel, the parts sorted, the name twins marked).
TEST(ComputeMarks, ALargeListGetsTheSameMarksAndOrderOnAnyNumberOfWorkers)
{
    const auto marksAndOrders = [](unsigned workers) {
        // The worker count holds only while workerCount is alive, so each call computes on its own
        // count.
        const TWorkerCountForTest workerCount(workers);
        TFileLists list;
        AddLargeList(list);
        list.ComputeMarks("lip");
        std::vector<std::pair<std::string, std::uint16_t>> seen;
        // The records and marks are collected after each of three sorts in turn. One order
        // differing on any worker count makes the vectors unequal.
        for (const std::int32_t key : {skName, skFolder, skMarks}) {
            list.SortBy(key);
            for (int i = 0; i < list.Count(); ++i)
                seen.emplace_back(list.GetRec(i)->FullPath(), list.GetRec(i)->Marks);
        }
        return seen;
    };
    const auto oneWorker = marksAndOrders(1);
    EXPECT_TRUE(marksAndOrders(2) == oneWorker);
    EXPECT_TRUE(marksAndOrders(5) == oneWorker);
}

// A large list gets the marks each of its copies gets alone (guards the parting of the keys
// and the parts sorted on two threads, which the small lists above never reach).
TEST(ComputeMarks, ALargeListMarksEachCopyAsTheCopyAlone)
{
    TFileLists one, many;
    std::mt19937 random(largeSeed);
    AddRandomRecords(one, random, true);
    AddLargeList(many);
    ASSERT_EQ(many.Count(), largeCopies * one.Count());
    ASSERT_GT(many.Count(), 70000);
    one.ComputeMarks("lip");
    many.ComputeMarks("lip");
    int wrong = 0;
    for (int i = 0; i < many.Count() && wrong < 5; ++i) {
        const TFileRec &rec = *many.GetRec(i);
        // Record i of the large list is the same draw as record i % one.Count() of a single copy.
        // This holds because every copy adds its records in one order and the counts were checked
        // equal.
        const std::uint16_t expected = one.GetRec(i % one.Count())->Marks;
        if (rec.Marks != expected) {
            ++wrong;
            ADD_FAILURE() << *rec.Folder << rec.Name << " size " << rec.Size << " marks "
                          << rec.Marks << " expected " << expected;
        }
    }
}

// A list large enough to be sorted on two threads must come out whole, each record once,
// in name order, and reversed by the same key again (guards the parting of the keys and the
// parts sorted on two threads, which the small lists above never reach).
TEST(SortBy, ALargeListSortedOnTwoThreadsKeepsEveryRecordInOrderAndReverses)
{
    TFileLists lists;
    AddLargeList(lists);
    ASSERT_GT(lists.Count(), 70000);
    std::vector<const TFileRec *> before;
    for (int i = 0; i < lists.Count(); ++i)
        before.push_back(lists.GetRec(i));

    lists.SortBy(skName);
    EXPECT_EQ(FirstOutOfNameOrder(lists), -1);
    std::vector<const TFileRec *> sorted;
    for (int i = 0; i < lists.Count(); ++i)
        sorted.push_back(lists.GetRec(i));
    EXPECT_EQ(std::set<const TFileRec *>(sorted.begin(), sorted.end()),
              std::set<const TFileRec *>(before.begin(), before.end()));
    EXPECT_EQ(std::set<const TFileRec *>(sorted.begin(), sorted.end()).size(), sorted.size());

    // Sorting again by the same key must give exactly the reversed order.
    lists.SortBy(skName);
    std::vector<const TFileRec *> reversed;
    for (int i = lists.Count() - 1; i >= 0; --i)
        reversed.push_back(lists.GetRec(i));
    EXPECT_EQ(reversed, sorted);
}

// The twin groups of each rule hold exactly the files its mark is set on, and each group
// keeps to its rule (guards groups that split or merge twins the marks tell apart).
TEST(TwinGroups, HoldExactlyTheMarkedFiles)
{
    // A RoundSize of 7 keeps near-size groups small enough to check neighbours against it.
    std::mt19937 random(20261216);
    TFileLists lists;
    lists.RoundSize = 7;
    AddRandomRecords(lists, random, false);
    lists.ComputeMarks("lip");
    TCollator collator;
    // Each group kind is paired with the marks its members may carry. A near-size group also takes
    // records marked only as the same size.
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> kinds = {
        {mkSameSize, mkSameSize},   {mkNearSize, mkSameSize | mkNearSize},
        {mkSameDate, mkSameDate},   {mkSameName, mkSameName},
        {mkSpaceName, mkSpaceName}, {mkPartName, mkPartName}};
    for (const auto &[kind, marks] : kinds) {
        std::set<const TFileRec *> grouped;
        for (const auto &group : lists.TwinGroups(kind, "lip")) {
            // Part-name groups may hold a single file, since one file can contain the part name
            // alone; the other kinds need a pair.
            EXPECT_GE(group.size(), kind == mkPartName ? 1u : 2u);
            for (size_t i = 0; i < group.size(); ++i) {
                EXPECT_TRUE(grouped.insert(group[i]).second) << "in two groups";
                if (i == 0)
                    continue;
                const TFileRec &a = *group[i - 1], &b = *group[i], &first = *group[0];
                if (kind == mkSameSize) {
                    EXPECT_EQ(a.Size, b.Size);
                }
                if (kind == mkNearSize) {
                    EXPECT_LT(b.Size - a.Size, 7);
                }
                if (kind == mkSameDate) {
                    EXPECT_LT(b.Time - a.Time, 2u);
                }
                if (kind == mkSameName) {
                    EXPECT_EQ(collator.Compare(first.Name, b.Name), 0);
                }
            }
        }
        // A record belongs to a group of a kind exactly when it carries one of that kind's marks.
        for (int i = 0; i < lists.Count(); ++i) {
            const TFileRec *rec = lists.GetRec(i);
            EXPECT_EQ(grouped.count(rec) == 1, (rec->Marks & marks) != 0)
                << "kind " << kind << ": " << *rec->Folder << rec->Name;
        }
    }
}

// Folders are no twins of files here: a group needs two files.
TEST(TwinGroups, LeaveFoldersOut)
{
    // The folder clip matches the file Clip by name, but only one file has that name, so the only
    // name group is the two clip.avi files. The part-name group holds the three files and not the
    // folder.
    TFileLists lists;
    Add(lists, {"/a/", "clip", 0, noon, faDirectory});
    Add(lists, {"/b/", "Clip", 0});
    Add(lists, {"/c/", "clip.avi", 5});
    Add(lists, {"/d/", "clip.avi", 5});
    EXPECT_TRUE(lists.TwinGroups(mkSameName, "").size() == 1);
    EXPECT_TRUE(lists.TwinGroups(mkSameSize, "").size() == 1);
    EXPECT_EQ(lists.TwinGroups(mkPartName, "lip").front().size(), 3u);
}

TEST(FilterAndSizeMark, FollowTheMarks)
{
    TFileLists lists;
    lists.RoundSize = 1024;
    Add(lists, {"/a/", "same1", 5000, 1});
    Add(lists, {"/b/", "same2", 5000, 100});
    Add(lists, {"/a/", "near", 5500, 200});
    Add(lists, {"/a/", "alone", 90000, 300});
    lists.ComputeMarks("");
    // SizeMark gives 1 for an equal size, 2 for a near size and 0 for neither or for an index
    // outside the list.
    EXPECT_EQ(lists.SizeMark(0), 1);
    EXPECT_EQ(lists.SizeMark(2), 2);
    EXPECT_EQ(lists.SizeMark(3), 0);
    EXPECT_EQ(lists.SizeMark(9), 0);
    lists.FilterKind = FilterKindOfTag[1];
    ASSERT_EQ(lists.FilterKind, fkSize);
    std::vector<std::string> shown;
    for (TFileRec *rec : lists.ViewRows())
        shown.push_back(rec->Name);
    EXPECT_EQ(shown, (std::vector<std::string>{"same1", "same2", "near"}));
    lists.FilterKind = fkDate;
    // The times 1, 100, 200 and 300 are too far apart for any date twin, so the date filter shows
    // nothing.
    EXPECT_TRUE(lists.ViewRows().empty());
    lists.FilterKind = 99; // unknown kinds pass everything
    EXPECT_EQ(lists.ViewRows().size(), 4u);
    EXPECT_FALSE(lists.Passes(4));
}

TEST(FilterTables, MatchTheMenuTags)
{
    EXPECT_EQ(FilterKindOfTag,
              (std::array<std::uint8_t, 5>{fkNone, fkSize, fkName, fkDate, fkSpaceName}));
    EXPECT_EQ(SortKeyOfTag, (std::array<std::int32_t, 5>{-1, skSize, skName, skDate, skName}));
}

// --- sorting -----------------------------------------------------------------------------

TFileLists &SortFixture(TFileLists &lists)
{
    // With RoundSize 1000, the sizes 0, 0 and 900 form one size group and 2100, 2500 and 2999
    // another.
    lists.RoundSize = 1000;
    Add(lists, {"/b/", "beta.avi", 2500, PackTime({2020, 1, 3, 0, 0, 0})});
    Add(lists, {"/a/", "Alpha.avi", 2100, PackTime({2020, 1, 2, 0, 0, 0})});
    Add(lists, {"/a/", "sub", 0, PackTime({2020, 1, 9, 0, 0, 0}), faDirectory});
    Add(lists, {"/b/", "alpha.AVI", 900, PackTime({2020, 1, 1, 0, 0, 0})});
    Add(lists, {"/A/", "gamma.avi", 2999, PackTime({2020, 1, 2, 0, 0, 0})});
    Add(lists, {"/a/", "Zed", 0, PackTime({2020, 1, 1, 0, 0, 0}), faDirectory});
    return lists;
}

struct TSortCase
{
    std::int32_t Key;
    std::vector<std::string> Order; // "folder+name"
};

class SortOrder : public testing::TestWithParam<TSortCase>
{
};

std::vector<std::string> Paths(const TFileLists &lists)
{
    std::vector<std::string> paths;
    for (int i = 0; i < lists.Count(); ++i)
        paths.push_back(lists.GetRec(i)->FullPath());
    return paths;
}

// The two folders lead every ascending order here, so the reversed order puts them last. After a
// reversal SortKey is -1, so a third call sorts ascending again.
TEST_P(SortOrder, AscendingThenReversedWithFoldersLast)
{
    TFileLists lists;
    SortFixture(lists);
    lists.ComputeMarks("");
    lists.SortBy(GetParam().Key);
    EXPECT_EQ(Paths(lists), GetParam().Order);
    EXPECT_EQ(lists.SortKey, GetParam().Key);
    lists.SortBy(GetParam().Key);
    std::vector<std::string> reversed(GetParam().Order.rbegin(), GetParam().Order.rend());
    EXPECT_EQ(Paths(lists), reversed);
    EXPECT_EQ(lists.SortKey, -1);
    lists.SortBy(GetParam().Key);
    EXPECT_EQ(Paths(lists), GetParam().Order);
}

INSTANTIATE_TEST_SUITE_P(
    FileList, SortOrder,
    testing::Values(
        // Name, then folder; case ignored; the byte order only breaks full ties.
        TSortCase{
            skName,
            {"/a/sub", "/a/Zed", "/a/Alpha.avi", "/b/alpha.AVI", "/b/beta.avi", "/A/gamma.avi"}},
        // Size groups of 1000 bytes, then name.
        TSortCase{
            skSize,
            {"/a/sub", "/a/Zed", "/b/alpha.AVI", "/a/Alpha.avi", "/b/beta.avi", "/A/gamma.avi"}},
        // Time, then size group.
        TSortCase{
            skDate,
            {"/a/Zed", "/a/sub", "/b/alpha.AVI", "/a/Alpha.avi", "/A/gamma.avi", "/b/beta.avi"}},
        // Folder (case ignored, so /A/ and /a/ are one), then time.
        TSortCase{
            skFolder,
            {"/a/Zed", "/a/sub", "/a/Alpha.avi", "/A/gamma.avi", "/b/alpha.AVI", "/b/beta.avi"}},
        // Marks descending: same name (4) before none, then size groups.
        TSortCase{
            // Marks descending (same name, near size and same date first), then size groups.
            skMarks,
            {"/a/sub", "/a/Zed", "/b/alpha.AVI", "/a/Alpha.avi", "/A/gamma.avi", "/b/beta.avi"}}));

TEST(SortBy, FileNameRightAfterAScanIsDescending)
{
    TFileLists lists;
    SortFixture(lists);
    // After ResetSort, the first SortBy(skName) plays the scan's own sort, so the click that
    // follows reverses it.
    lists.ResetSort();
    lists.SortBy(skName); // the scan's own sort
    EXPECT_EQ(lists.SortKey, skName);
    lists.SortBy(skName); // the user's click
    EXPECT_EQ(Names(lists).front(), "gamma.avi");
    EXPECT_EQ(Names(lists).back(), "sub");
}

TEST(SortBy, AnotherKeyStartsAscending)
{
    TFileLists lists;
    SortFixture(lists);
    lists.SortBy(skSize);
    lists.SortBy(skName);
    EXPECT_EQ(lists.SortKey, skName);
    EXPECT_EQ(Names(lists).front(), "sub");
}

TEST(SortBy, RoundSizeBelowOneGroupsByExactSize)
{
    TFileLists lists;
    lists.RoundSize = 0;
    Add(lists, {"/a/", "b", 11});
    Add(lists, {"/a/", "a", 12});
    Add(lists, {"/a/", "c", 10});
    lists.SortBy(skSize);
    EXPECT_EQ(Names(lists), (std::vector<std::string>{"c", "b", "a"}));
}


// A long computation over the records, as the worker runs it with a request's cancel flag.
struct TCancelCase
{
    const char *Title;
    std::function<void(TFileLists &, TCancel)> Run;
};

// The twin kinds without a part name get an empty one; only the part-name group and the marks use
// lip.
const TCancelCase cancelCases[] = {
    {"marks", [](TFileLists &list, TCancel cancel) { list.ComputeMarks("lip", cancel); }},
    {"groups by near size",
     [](TFileLists &list, TCancel cancel) { list.TwinGroups(mkNearSize, {}, cancel); }},
    {"groups by date",
     [](TFileLists &list, TCancel cancel) { list.TwinGroups(mkSameDate, {}, cancel); }},
    {"groups by name without blanks",
     [](TFileLists &list, TCancel cancel) { list.TwinGroups(mkSpaceName, {}, cancel); }},
    {"groups by part name",
     [](TFileLists &list, TCancel cancel) { list.TwinGroups(mkPartName, "lip", cancel); }},
    {"sort by name", [](TFileLists &list, TCancel cancel) { list.SortBy(skName, cancel); }},
    {"sort by folder", [](TFileLists &list, TCancel cancel) { list.SortBy(skFolder, cancel); }},
    {"rows by name", [](TFileLists &list, TCancel cancel) { list.ViewRows(fkName, cancel); }},
};

// The large list with marks of another part name and in size order: what a cancel must leave.
void PrepareCancelList(TFileLists &list)
{
    // The part name f differs from the lip the runs use, so marks rewritten by a cancelled run
    // would show. ResetSort first makes SortBy(skSize) sort ascending whatever key came before.
    list.ComputeMarks("f");
    list.ResetSort();
    list.SortBy(skSize);
}

// The order, each record's marks and the last sort key.
struct TListState
{
    // Records are compared by address, so the check sees the order itself and not just equal
    // names.
    std::vector<std::pair<const TFileRec *, std::uint16_t>> Recs;
    std::int32_t SortKey;
    bool operator==(const TListState &) const = default;
};

TListState StateOf(const TFileLists &list)
{
    TListState state{{}, list.SortKey};
    for (int i = 0; i < list.Count(); ++i)
        state.Recs.emplace_back(list.GetRec(i), list.GetRec(i)->Marks);
    return state;
}

// Set before it begins, a cancel ends each computation at its first look; set while it runs
// (after half the time a whole run takes on an equal list), it ends it there, or finds it
// done. Either way a cancelled computation throws and leaves the records as they were.
TEST(Cancel, EachLongComputationCancelledLeavesTheRecordsAsTheyWere)
{
    // The twin list is equal to the list and is used only to time a whole run of each computation.
    TFileLists list, twin;
    AddLargeList(list);
    AddLargeList(twin);
    PrepareCancelList(list);
    PrepareCancelList(twin);
    const TListState before = StateOf(list);
    for (const TCancelCase &c : cancelCases) {
        SCOPED_TRACE(c.Title);
        const std::atomic<bool> setAlready{true};
        EXPECT_THROW(c.Run(list, TCancel(setAlready)), TCancelled);
        EXPECT_TRUE(StateOf(list) == before);

        const auto start = std::chrono::steady_clock::now();
        // After being timed, the twin is prepared again because the run changed its marks or
        // order.
        c.Run(twin, {});
        const auto whole = std::chrono::steady_clock::now() - start;
        PrepareCancelList(twin);
        std::atomic<bool> cancel{false};
        std::jthread canceller([&] {
            std::this_thread::sleep_for(whole / 2);
            cancel = true;
        });
        // The cancel may come only after the run has finished; then nothing is thrown and the
        // records may have changed.
        try {
            c.Run(list, TCancel(cancel));
        } catch (const TCancelled &) {
            EXPECT_TRUE(StateOf(list) == before);
        }
        canceller.join();
        // Preparing again restores the list after a finished run, and the assertion checks that
        // this preparation reproduces the state from before the loop.
        PrepareCancelList(list);
        ASSERT_TRUE(StateOf(list) == before);
    }
}

} // namespace
