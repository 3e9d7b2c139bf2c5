/*
 * Tests StartDetached, which starts a program without leaving it as a child of this process. A
 * RecordingProgram made in a TestDir records the arguments of each run, and WaitForRuns returns
 * them, so each test compares what arrived with what was passed. A bare name is searched in PATH.
 * A program that cannot start raises std::runtime_error naming the program in quotes and the
 * system's reason.
 */
#include "RecordingProgram.h"
#include "TestDir.h"
#include "platform/ProgramStart.h"

#include <cerrno>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

using ::testing::HasSubstr;

namespace {

// Arguments a shell would split, expand or take as options, and bytes that are not UTF-8,
// must arrive unchanged.
TEST(StartDetached, EveryArgumentArrivesAsItsExactBytesAndInOrder)
{
    TestDir dir;
    // The space in the program's own path checks that the path is not split either.
    const RecordingProgram player(dir, "my tools/player");
    // Regression: names that are not valid UTF-8 arrived with U+FFFD in place of their bytes.
    const std::vector<std::string> arguments = {"/v/a.wmv",
                                                "-rf",
                                                "\"quoted\" name.mpg",
                                                "$HOME;ls",
                                                "'single'",
                                                "  blanks  ",
                                                "",
                                                "back\\slash",
                                                "日本語.wmv",
                                                "bad\xFF\xFE.wmv",
                                                "\x80",
                                                "\xC3\x28\xE2\x82",
                                                "line\nbreak\r",
                                                "/v/\xED\xA0\x80 surrogate"};

    StartDetached(player.Path(), arguments);

    const auto runs = player.WaitForRuns();
    // Exactly one run: the program is started once.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], arguments);
}

TEST(StartDetached, ProgramWithoutArgumentsGetsNone)
{
    TestDir dir;
    const RecordingProgram player(dir, "player");

    StartDetached(player.Path(), {});

    const auto runs = player.WaitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    // An empty argument list must not turn into a single empty argument.
    EXPECT_TRUE(runs[0].empty());
}

TEST(StartDetached, BareNameIsLookedUpInPathAndLeavesNoChildBehind)
{
    TestDir dir;
    // The program lies in a bin subfolder, and its name itself holds a non-UTF-8 byte, so the PATH
    // search must work on bytes.
    const RecordingProgram tool(dir, "bin/pelmora-test-tool \xFF");
    const std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", ("/nonexistent:" + dir / "bin" + ":" + savedPath).c_str(), 1);

    // PATH is restored on the next line, right after the call, before any ASSERT could return
    // early and leave it changed.
    StartDetached("pelmora-test-tool \xFF", {"/v/\xFF.wmv"});
    ::setenv("PATH", savedPath.c_str(), 1);

    const auto runs = tool.WaitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::vector<std::string>{"/v/\xFF.wmv"});
    // The program is not our child: nothing of it is left for us to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartDetached, ProgramThatCannotStartNamesItselfAndTheReason)
{
    TestDir dir;
    const std::string notExecutable = dir.file("not a program", "text");
    // Each case pairs a program that cannot start with the expected reason: a missing absolute
    // path, a bare name not found in PATH, a file without execute permission, a folder, and the
    // empty string, which has a message of its own.
    const struct
    {
        std::string program;
        std::string reason;
    } cases[] = {
        {dir / "missing player", "No such file or directory"},
        {"pelmora-no-such-program", "No such file or directory"},
        {notExecutable, "Permission denied"},
        {dir.path(), "Permission denied"},
        {"", "No program defined"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.program);
        try {
            StartDetached(test.program, {"/v/a.wmv"});
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error &error) {
            // The name must appear in double quotes, so even the empty name shows up, as "".
            EXPECT_THAT(error.what(), HasSubstr("\"" + test.program + "\""));
            EXPECT_THAT(error.what(), HasSubstr(test.reason));
        }
    }
    // A failed start must not leave a child behind either.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

} // namespace
