#include "TestDir.h"
#include "app/ExitDeadline.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A shut-down stuck past the deadline (a worker that cannot be joined) still writes the
// settings and ends the process, with the window's exit code (the fault: the window gone and
// the process alive for ever).
TEST(ExitDeadline, AStuckShutDownEndsTheProcessAfterTheLastWords)
{
    TestDir dir;
    const std::string settings = dir / "settings";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            TExitDeadline deadline(
                200ms, [&] { std::ofstream(settings) << "saved"; }, 3);
            std::this_thread::sleep_for(60s); // a thread that is never joined
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(FileContents(settings), "saved");
}

// A shut-down over in time runs the last words once, on its own thread, and the process goes
// on.
TEST(ExitDeadline, AShutDownInTimeRunsTheLastWordsOnceHere)
{
    int said = 0;
    std::thread::id where;
    {
        TExitDeadline deadline(
            10s, [&] { ++said, where = std::this_thread::get_id(); }, 3);
        deadline.Finish();
        deadline.Finish();
    }
    EXPECT_EQ(said, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
}

} // namespace
