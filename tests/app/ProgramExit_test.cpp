// The program as it is started, ended while its parser is stuck inside one call: a stand-in
// parser that never answers takes the real one's place.

#include "TestDir.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for the child's end; nothing when it has not ended by the deadline.
std::optional<int> WaitForEnd(pid_t pid, Clock::duration limit)
{
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

// Closing the window (the termination signal closes it as the close box does) ends the
// process within a moment while the archive chosen at the start waits on a parser that never
// answers, and the parser is gone too (the fault: the window hidden and the process alive).
TEST(ProgramExit, TheProcessEndsAtOnceWhileItsParserIsStuck)
{
    TestDir dir;
    const std::string started = dir / "started";
    const std::string stuck =
        dir.file("stuck-parser", "#!/bin/sh\necho $$ > '" + started + "'\nexec sleep 600\n");
    ::chmod(stuck.c_str(), 0755);
    const std::string archive = dir.file("clips.zip", "PK\x03\x04 not read");
    const std::string config = dir.folder("config");
    std::ofstream(config + "pelmora.ini") << "LASTOPEN=" << archive << "\r\nARCHIVES=1\r\n";
    std::vector<std::string> settings = {"QT_QPA_PLATFORM=offscreen",
                                         "PELMORA_CONFIG_DIR=" + config,
                                         "PELMORA_PARSER=" + stuck,
                                         "TMPDIR=" + dir.folder("tmp"),
                                         "XDG_CACHE_HOME=" + dir.folder("cache"),
                                         "LANG=C.UTF-8"};
    std::vector<char *> env;
    for (std::string &setting : settings)
        env.push_back(setting.data());
    for (char **inherited = environ; *inherited; ++inherited) {
        if (std::string_view(*inherited).starts_with("ASAN_OPTIONS="))
            env.push_back(*inherited);
    }
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(PELMORA_PROGRAM), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, PELMORA_PROGRAM, nullptr, nullptr, argv, env.data()), 0);

    const auto startLimit = Clock::now() + 60s;
    while (FileContents(started).empty() && Clock::now() < startLimit &&
           ::waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(20ms);
    const std::string parser = FileContents(started);
    ASSERT_FALSE(parser.empty()) << "the archive was never handed to the parser";
    std::this_thread::sleep_for(300ms);

    const auto asked = Clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::optional<int> status = WaitForEnd(pid, 20s);
    const auto took = Clock::now() - asked;
    if (!status)
        ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(status) << "still running 20 s after the window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_LT(took, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    std::this_thread::sleep_for(100ms);
    EXPECT_NE(::kill(std::stoi(parser), 0), 0) << "the parser outlived the program";
}

} // namespace
