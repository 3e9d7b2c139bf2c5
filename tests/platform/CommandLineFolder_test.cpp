/*
 * Checks which folder the program opens from its arguments: each row lists arguments, runs
 * CommandLineFolder from inside the test folder, and compares the result with a folder path ending
 * in a slash, or with an empty string when no argument is taken. The rows show that only the first
 * argument is looked at, that relative names and dot segments resolve against the current folder,
 * and that name bytes pass through unchanged.
 */
#include "TestDir.h"
#include "platform/CommandLineFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

struct ArgumentsCase
{
    const char *name;
    std::vector<std::string> arguments; // after the program's name; "<dir>" is the test folder
    std::string expected;               // below the test folder; "-" for none
};

// Makes a failing row print by its name instead of as raw bytes.
void PrintTo(const ArgumentsCase &row, std::ostream *out)
{
    *out << row.name;
}

class CommandLineFolderTest : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(CommandLineFolderTest, FirstArgumentNamingAFolderIsTaken)
{
    TestDir dir;
    dir.folder("Videos/Holiday 2024");
    dir.folder("bad\xff name");
    dir.file("Videos/clip.mp4");
    // Relative arguments count from the current folder.
    const std::string previous = std::filesystem::current_path().string();
    // The current folder belongs to the whole process, so it is put back right after the call, and
    // later tests start from where they expect.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);

    std::vector<std::string> arguments = {"pelmora"};
    // The five characters of "<dir>" are dropped and the test folder's path takes their place, so
    // "<dir>Videos" becomes that path followed by "Videos".
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(argument.rfind("<dir>", 0) == 0 ? dir.path() + argument.substr(5)
                                                            : argument);
    // argv points into the strings held by arguments, so arguments must be complete before this
    // loop: a later push_back could move them and leave these pointers dangling.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    const std::string folder = CommandLineFolder(int(argv.size()), argv.data());

    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(folder, GetParam().expected == "-" ? "" : dir.path() + GetParam().expected);
}

// In FileIsNoFolder the first argument is a file and the second a real folder, yet the result is
// empty: a rejected first argument does not pass the turn to the next one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineFolderTest,
    ::testing::Values(
        ArgumentsCase{"None", {}, "-"},
        ArgumentsCase{
            "AbsoluteWithoutSlashGetsOne", {"<dir>Videos/Holiday 2024"}, "Videos/Holiday 2024/"},
        ArgumentsCase{"AbsoluteWithSlash", {"<dir>Videos/"}, "Videos/"},
        ArgumentsCase{"RelativeFromTheCurrentFolder", {"Videos"}, "Videos/"},
        ArgumentsCase{
            "DotSegmentsResolved", {"./Videos/../Videos/./Holiday 2024"}, "Videos/Holiday 2024/"},
        // A name that is not valid UTF-8 must reach the tree byte for byte.
        ArgumentsCase{"NameBytesKept", {"<dir>bad\xff name"}, "bad\xff name/"},
        ArgumentsCase{"OnlyTheFirstCounts", {"<dir>Videos", "<dir>bad\xff name"}, "Videos/"},
        ArgumentsCase{"FileIsNoFolder", {"<dir>Videos/clip.mp4", "<dir>Videos"}, "-"},
        ArgumentsCase{"MissingFolder", {"<dir>gone"}, "-"},
        ArgumentsCase{"EmptyArgument", {""}, "-"}),
    [](const ::testing::TestParamInfo<ArgumentsCase> &info) { return info.param.name; });

} // namespace
