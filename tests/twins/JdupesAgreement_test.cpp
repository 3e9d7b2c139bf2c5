#include "RandomBytes.h"
#include "RunProgram.h"
#include "TestDir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TGroups = std::set<std::set<std::string>>;

// Groups of text output: one path a line, a blank line between groups.
TGroups ParseGroups(const std::string &text)
{
    TGroups groups;
    std::set<std::string> group;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (!line.empty())
            group.insert(line);
        else if (!group.empty())
            groups.insert(std::exchange(group, {}));
    }
    if (!group.empty())
        groups.insert(group);
    return groups;
}

std::pair<dev_t, ino_t> InodeOf(const std::string &path)
{
    struct stat st
    {
    };
    ::stat(path.c_str(), &st);
    return {st.st_dev, st.st_ino};
}

// The tool's path where it is installed, else empty.
std::string FindTool(const std::string &name)
{
    for (const std::string folder : {"/usr/bin/", "/usr/local/bin/"}) {
        if (::access((folder + name).c_str(), X_OK) == 0)
            return folder + name;
    }
    return "";
}

std::string FindJdupes()
{
    return FindTool("jdupes");
}

// A tree of random data: originals of many sizes (below, at and above the 64 KiB edges),
// copies of a third of them in other folders, same-size impostors differing at the start,
// in the middle or at the end, hard links to originals and to copies, and empty files.
void MakeTree(TestDir &dir, std::mt19937 &random)
{
    const size_t sizes[] = {1,      100,    4096,   65535,  65536,  65537,
                            100000, 131072, 131073, 700000, 1500000};
    int n = 0;
    for (int round = 0; round < 6; ++round) {
        for (const size_t size : sizes) {
            const std::string name = "f" + std::to_string(n++);
            const std::string bytes = RandomBytes(size, random);
            const std::string original = dir.file("orig/" + name, bytes);
            const unsigned kind = random() % 6;
            if (kind <= 1) { // copies: one or two, elsewhere
                dir.file("copies/a/" + name, bytes);
                if (kind == 1)
                    dir.file("copies/b/deep/" + name + ".copy", bytes);
            }
            if (kind == 2 || kind == 3) { // an impostor of the same size
                std::string impostor = bytes;
                const size_t at = std::array<size_t, 3>{0, size / 2, size - 1}[random() % 3];
                impostor[at] = char(impostor[at] ^ 0x40);
                dir.file("impostors/" + name, impostor);
            }
            if (kind == 3 || kind == 0) // a hard link beside the file
                ::link(original.c_str(), (dir / "links/" + name).c_str());
        }
    }
    dir.file("empty/one");
    dir.file("empty/two");
    dir.file("copies/a/empty");
}

// pelmora-twins --by content finds the groups jdupes finds. jdupes drops all but one path of
// a set of hard links unless given -H, and skips empty files unless given -z; with both it
// lists every link of a file with its twins, and also groups holding only links to one file,
// which are no twins here and are left out before comparing.
TEST(JdupesAgreement, ContentGroupsMatchJdupes)
{
    const std::string jdupes = FindJdupes();
    if (jdupes.empty())
        GTEST_SKIP() << "jdupes is not installed (scripts/setup installs it)";
    TestDir dir, home;
    std::mt19937 random(16);
    std::filesystem::create_directories(dir / "links");
    MakeTree(dir, random);

    const ProgramRun ours =
        RunProgram({TWINS_EXE, "--by", "content", dir.path()}, {{"XDG_CACHE_HOME", home.path()}});
    ASSERT_EQ(ours.ExitCode, 0) << ours.Err;
    const ProgramRun theirs = RunProgram({jdupes, "-r", "-H", "-z", "-q", dir.path()});
    ASSERT_EQ(theirs.ExitCode, 0) << theirs.Err;

    TGroups expected;
    for (const auto &group : ParseGroups(theirs.Out)) {
        std::set<std::pair<dev_t, ino_t>> files;
        for (const std::string &path : group)
            files.insert(InodeOf(path));
        if (files.size() >= 2)
            expected.insert(group);
    }
    const TGroups found = ParseGroups(ours.Out);
    EXPECT_GE(expected.size(), 10u); // enough of every kind to prove something
    EXPECT_EQ(found, expected);
}

// Scenario trees of the published tests of another duplicate finder (path doubles, links,
// hard links, overlapping roots, hidden files, one-byte differences), and what --by content
// must list of each: paths relative to the tree, their folders' links resolved.
struct TScenario
{
    const char *Name;
    std::function<void(TestDir &)> Make;
    std::vector<std::vector<std::string>> Args; // relative to the tree; "" is the tree itself
    TGroups Expected;
    bool OnlyEmptyFiles = false; // which rmlint leaves to another kind of finding
};

void Link(TestDir &dir, const std::string &target, const std::string &name, bool symbolic)
{
    const std::string path = dir / name;
    ASSERT_EQ(symbolic ? ::symlink(target.c_str(), path.c_str())
                       : ::link((dir / target).c_str(), path.c_str()),
              0)
        << name;
}

// 128 bytes of '0' with a '1' at each flip (from the end when negative).
std::string Flipped(std::initializer_list<int> flips)
{
    std::string bytes(128, '0');
    for (const int flip : flips)
        bytes[size_t((flip + 128) % 128)] = '1';
    return bytes;
}

// A file with a hard link beside it, and two copies of which one has two more names.
void MakeHardLinks(TestDir &d)
{
    d.file("solo/a", "xxx");
    Link(d, "solo/a", "solo/b", false);
    d.file("pair/a", "yyyy");
    d.file("pair/b", "yyyy");
    d.folder("pair/sub");
    Link(d, "pair/a", "pair/sub/a", false);
    Link(d, "pair/a", "pair/sub/b", false);
}

const TScenario scenarios[] = {
    {"PathDoubles",
     [](TestDir &d) {
         d.file("1/a", "xxx");
         d.file("2/b", "xxx");
     },
     {{"1", "1", "2"}, {"1/a", "1/a", "2"}, {"1", "1/a", "2"}, {"1", "./1", "2/"}, {"1/a", "2/b"}},
     {{"1/a", "2/b"}}},
    {"LinkBesideItsTarget",
     [](TestDir &d) {
         d.file("1/a", "xxx");
         Link(d, "a", "1/link", true);
         d.file("2/b", "xxx");
     },
     {{"1", "2"}, {"1", "1/a", "2"}, {"1", "1/link", "2"}, {"1/a", "1/link", "2/b"}},
     {{"1/a", "2/b"}}},
    {"LinkLoop",
     [](TestDir &d) {
         d.file("1/a", "xxx");
         Link(d, "../1", "1/link", true);
         d.file("2/b", "xxx");
     },
     {{"1", "2"}, {"1", "1/link", "2"}, {"1/link", "1", "2"}},
     {{"1/a", "2/b"}}},
    {"LinksToOneTarget",
     [](TestDir &d) {
         d.file("a/z", "xxx");
         Link(d, "z", "a/x", true);
         d.file("b/z", "xxx");
         Link(d, "z", "b/x", true);
         Link(d, "z", "b/y", true);
     },
     {{""}},
     {{"a/z", "b/z"}}},
    {"LinkHoldingAFilesBytes",
     [](TestDir &d) {
         d.file("foo", "xxx");
         d.file("file", "foo");
         Link(d, "foo", "link", true);
     },
     {{""}},
     {}},
    {"OneByteDifferences",
     [](TestDir &d) {
         d.file("zero", Flipped({}));
         d.file("last", Flipped({-1}));
         d.file("second", Flipped({1}));
         d.file("second too", Flipped({1}));
         for (int i = 2; i < 64; i += 7) {
             d.file("a" + std::to_string(i), Flipped({i}));
             d.file("b" + std::to_string(i), Flipped({-i}));
         }
     },
     {{""}},
     {{"second", "second too"}}},
    {"OneByteFiles",
     [](TestDir &d) {
         d.file("one", "1");
         d.file("two", "2");
         d.file("three", "1");
     },
     {{""}},
     {{"one", "three"}}},
    {"HardLinks",
     MakeHardLinks,
     {{""}, {"pair", "solo"}},
     {{"pair/a", "pair/b", "pair/sub/a", "pair/sub/b"}}},
    {"HardLinksOfOneFile", MakeHardLinks, {{"solo"}, {"pair/sub"}}, {}},
    {"HiddenFiles",
     [](TestDir &d) {
         d.file(".a/1", "xxx");
         d.file(".b/1", "xxx");
         d.file(".1", "xxx");
     },
     {{""}, {".a", ".b", ""}},
     {{".1", ".a/1", ".b/1"}}},
    {"OverlappingRoots",
     [](TestDir &d) {
         d.file("a/b/1", "xxx");
         d.file("c/2", "xxx");
         d.file("a/3", "xxx");
     },
     {{"", "a/b"}, {"a/b", ""}, {"a", "a/b", "c"}, {"c", "a/b", "a"}},
     {{"a/3", "a/b/1", "c/2"}}},
    {"EmptyFiles",
     [](TestDir &d) {
         d.file("e1");
         d.file("e2");
         d.file("sub/e3");
         d.file("full", "x");
     },
     {{""}},
     {{"e1", "e2", "sub/e3"}},
     true},
};

// The path with the links of its folders resolved, relative to root (its links resolved).
std::string Resolved(const std::string &path, const std::string &root)
{
    const size_t slash = path.rfind('/');
    char *folder =
        ::realpath(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), nullptr);
    if (!folder)
        return "unresolved: " + path;
    std::string resolved = std::string(folder) + path.substr(slash);
    std::free(folder);
    return resolved.starts_with(root + "/") ? resolved.substr(root.size() + 1) : resolved;
}

// A tool's groups in resolved paths, leaving out groups that hold one file only (its names).
TGroups Comparable(const TGroups &groups, const std::string &root)
{
    TGroups comparable;
    for (const auto &group : groups) {
        std::set<std::pair<dev_t, ino_t>> files;
        std::set<std::string> paths;
        for (const std::string &path : group) {
            files.insert(InodeOf(path));
            paths.insert(Resolved(path, root));
        }
        if (files.size() >= 2)
            comparable.insert(paths);
    }
    return comparable;
}

class ToolAgreement : public ::testing::TestWithParam<TScenario>
{
};

// pelmora-twins --by content lists what the scenario expects, each file once and no link,
// and the same groups as rmlint (links and empty files left to it, hidden files included)
// and jdupes -r (hard links listed, empty files included; it takes folders only).
TEST_P(ToolAgreement, ContentGroupsMatchRmlintAndJdupes)
{
    const TScenario &scenario = GetParam();
    const std::string rmlint = FindTool("rmlint"), jdupes = FindTool("jdupes");
    TestDir dir, home;
    scenario.Make(dir);
    char *real = ::realpath(dir.path().c_str(), nullptr);
    const std::string root = real;
    std::free(real);
    for (const auto &relative : scenario.Args) {
        std::vector<std::string> args;
        bool onlyFolders = true;
        for (const std::string &arg : relative) {
            args.push_back(arg.empty() ? dir.path() : dir / arg);
            onlyFolders = onlyFolders && std::filesystem::is_directory(args.back());
        }
        SCOPED_TRACE(::testing::PrintToString(relative));
        std::vector<std::string> command = {TWINS_EXE, "--by", "content"};
        command.insert(command.end(), args.begin(), args.end());
        const ProgramRun ours = RunProgram(command, {{"XDG_CACHE_HOME", home.path()}});
        ASSERT_EQ(ours.ExitCode, 0) << ours.Err;
        const TGroups found = ParseGroups(ours.Out);
        std::set<std::string> listed;
        size_t lines = 0;
        for (const auto &group : found) {
            for (const std::string &path : group) {
                ++lines;
                listed.insert(Resolved(path, root));
                struct stat st;
                EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << path;
            }
        }
        EXPECT_EQ(listed.size(), lines) << ours.Out;
        EXPECT_EQ(Comparable(found, root), scenario.Expected) << ours.Out;

        if (!rmlint.empty() && !scenario.OnlyEmptyFiles) {
            command = {rmlint, "-T", "df", "-F", "--hidden", "-o", "fdupes:stdout"};
            command.insert(command.end(), args.begin(), args.end());
            const ProgramRun theirs = RunProgram(command);
            EXPECT_EQ(Comparable(ParseGroups(theirs.Out), root), Comparable(found, root))
                << "rmlint: " << theirs.Out << theirs.Err;
        }
        if (!jdupes.empty() && onlyFolders) {
            command = {jdupes, "-r", "-H", "-z", "-q"};
            command.insert(command.end(), args.begin(), args.end());
            const ProgramRun theirs = RunProgram(command);
            EXPECT_EQ(Comparable(ParseGroups(theirs.Out), root), Comparable(found, root))
                << "jdupes: " << theirs.Out << theirs.Err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ToolAgreement, ::testing::ValuesIn(scenarios),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
