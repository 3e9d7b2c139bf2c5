#include "RecordingProgram.h"
#include "TestDir.h"
#include "platform/SingleProc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SingleProc : public ::testing::Test
{
  protected:
    void TearDown() override { AppControl.SetOpener({}); }
};

TEST_F(SingleProc, ShellOpenHandsTheExactPathToTheOpenerAndNothingForAnEmptyPath)
{
    std::vector<std::string> opened;
    AppControl.SetOpener([&opened](const std::string &path) { opened.push_back(path); });

    AppControl.ShellOpen("");
    AppControl.ShellOpen("/data/clip one.wmv");
    AppControl.ShellOpen("/data/bad\xff name.mpg");

    EXPECT_THAT(opened, ElementsAre("/data/clip one.wmv", "/data/bad\xff name.mpg"));
}

// Arguments a shell would split, expand or take as options must arrive unchanged.
TEST_F(SingleProc, EveryArgumentArrivesUnchangedAndInOrder)
{
    TestDir dir;
    const RecordingProgram player(dir, "my tools/player");
    const std::vector<std::string> arguments = {"/v/a.wmv", "-rf",         "\"quoted\" name.mpg",
                                                "$HOME;ls", "'single'",    "  blanks  ",
                                                "",         "back\\slash", "日本語.wmv"};

    AppControl.StartProgram(player.Path(), arguments);

    const auto runs = player.WaitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], arguments);
}

TEST_F(SingleProc, ProgramWithoutArgumentsGetsNone)
{
    TestDir dir;
    const RecordingProgram player(dir, "player");

    AppControl.StartProgram(player.Path(), {});

    const auto runs = player.WaitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].empty());
}

TEST_F(SingleProc, ProgramThatCannotStartNamesItselfAndTheReason)
{
    TestDir dir;
    const std::string notExecutable = dir.file("not a program", "text");
    const struct
    {
        std::string program;
        std::string reason;
    } cases[] = {
        {dir / "missing player", "No such file or directory"},
        {"pelmora-no-such-program", "No such file or directory"},
        {notExecutable, "Permission denied"},
        {"", "No program defined"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.program);
        try {
            AppControl.StartProgram(test.program, {"/v/a.wmv"});
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error &error) {
            EXPECT_THAT(error.what(), HasSubstr("\"" + test.program + "\""));
            EXPECT_THAT(error.what(), HasSubstr(test.reason));
        }
    }
}

} // namespace
