#include "RandomBytes.h"
#include "RunProgram.h"
#include "TestDir.h"

#include <filesystem>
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

std::string FindJdupes()
{
    for (const char *path : {"/usr/bin/jdupes", "/usr/local/bin/jdupes"}) {
        if (::access(path, X_OK) == 0)
            return path;
    }
    return "";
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

} // namespace
