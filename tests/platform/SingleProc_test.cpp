/*
 * Tests AppControl.ShellOpen. When an opener is set, each path reaches it unchanged and an empty
 * path is dropped. When none is set, xdg-open is found through PATH and gets the path's exact
 * bytes as its argument. If it is missing, a runtime_error names it with the system's reason.
 */
#include "RecordingProgram.h"
#include "TestDir.h"
#include "platform/SingleProc.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SingleProc : public ::testing::Test
{
  protected:
    // AppControl is one object used by every test, so the opener set in a test is cleared
    // afterwards.
    void TearDown() override { AppControl.SetOpener({}); }
};

TEST_F(SingleProc, ShellOpenHandsTheExactPathToTheOpenerAndNothingForAnEmptyPath)
{
    std::vector<std::string> opened;
    AppControl.SetOpener([&opened](const std::string &path) { opened.push_back(path); });

    // The empty path must not reach the opener, so only the two later paths are expected.
    AppControl.ShellOpen("");
    AppControl.ShellOpen("/data/clip one.wmv");
    AppControl.ShellOpen("/data/bad\xff name.mpg");

    EXPECT_THAT(opened, ElementsAre("/data/clip one.wmv", "/data/bad\xff name.mpg"));
}

// Regression: the desktop's opener got U+FFFD in place of the bytes that are not UTF-8.
TEST_F(SingleProc, DesktopOpenerGetsTheExactBytesOfThePath)
{
    TestDir dir;
    const RecordingProgram opener(dir, "bin/xdg-open");
    const std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", (dir / "bin" + ":" + savedPath).c_str(), 1);

    AppControl.ShellOpen("/data/bad\xFF\xFE name.wmv");
    ::setenv("PATH", savedPath.c_str(), 1);

    EXPECT_THAT(opener.WaitForRuns(), ElementsAre(ElementsAre("/data/bad\xFF\xFE name.wmv")));
}

TEST_F(SingleProc, MissingDesktopOpenerIsNamed)
{
    TestDir dir;
    // PATH then holds only the empty test folder, so xdg-open cannot be found.
    const std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", dir.path().c_str(), 1);
    try {
        AppControl.ShellOpen("/data/a.wmv");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("\"xdg-open\": No such file or directory"));
    }
    ::setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
