#include "TestDir.h"
#include "parser/ParserClient.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The parser program's place is taken by a stand-in shell script for each test.
class ParserClient : public ::testing::Test
{
  protected:
    void SetUp() override { m_limit = TParserClient::TimeLimit(); }
    void TearDown() override
    {
        TParserClient::SetTimeLimit(m_limit);
        ::unsetenv("PELMORA_PARSER");
    }

    // A stand-in that first notes its process id in "pids" (one line a start), then runs body.
    void StandIn(const std::string &body)
    {
        const std::string script =
            dir.file("stand-in", "#!/bin/sh\necho $$ >> '" + dir / "pids" + "'\n" + body + "\n");
        ::chmod(script.c_str(), 0755);
        ::setenv("PELMORA_PARSER", script.c_str(), 1);
    }
    std::vector<pid_t> Started()
    {
        std::vector<pid_t> pids;
        std::istringstream lines(FileContents(dir / "pids"));
        for (pid_t pid; lines >> pid;)
            pids.push_back(pid);
        return pids;
    }
    static bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    TestDir dir;
    const std::atomic<bool> never{false};

  private:
    std::chrono::milliseconds m_limit{};
};

struct TStandInCase
{
    const char *Name;
    const char *Body;
    TParseReply::Outcome Result;
    const char *Reason; // the start of it
    const char *Data;
    bool Kept; // the helper answered and stays for the next request
};

class StandIns : public ParserClient, public ::testing::WithParamInterface<TStandInCase>
{
};

// Each way a parser can end a request gives its outcome, and the helper that failed is gone
// (the fault: a hung or crashed helper left behind, or its failure taken for an answer).
TEST_P(StandIns, EachEndingGivesItsOutcomeAndLeavesNoHelperBehind)
{
    TParserClient::SetTimeLimit(500ms);
    StandIn(GetParam().Body);
    TParserClient client;
    const auto start = Clock::now();
    const TParseReply reply = client.Ask(TParseKind::MediaFacts, "request", never);
    const auto took = Clock::now() - start;
    EXPECT_EQ(reply.Result, GetParam().Result) << reply.Reason;
    EXPECT_EQ(reply.Reason.rfind(GetParam().Reason, 0), 0u) << reply.Reason;
    EXPECT_EQ(reply.Data, GetParam().Data);
    EXPECT_LT(took, 5s);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Gone(Started()[0]), !GetParam().Kept);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StandIns,
    ::testing::Values(
        TStandInCase{"Answers", R"(printf '\005\000\000\000\000abcd'; exec sleep 600)",
                     TParseReply::Answered, "", "abcd", true},
        TStandInCase{"NeverAnswers", "exec sleep 600", TParseReply::TooSlow, "took too long", "",
                     false},
        TStandInCase{"Crashes", "kill -SEGV $$", TParseReply::Failed, "the reader crashed", "",
                     false},
        TStandInCase{"EndsWithoutAnswer", "exit 3", TParseReply::Failed, "the reader ended", "",
                     false},
        TStandInCase{"AnswersNonsense", R"(printf '\377\377\377\377'; exec sleep 600)",
                     TParseReply::Failed, "the reader answered nonsense", "", false},
        TStandInCase{"DoesNotKnowTheKind", R"(printf '\001\000\000\000\001'; exec sleep 600)",
                     TParseReply::Failed, "the reader does not know", "", true}),
    [](const ::testing::TestParamInfo<TStandInCase> &info) { return info.param.Name; });

// Escape, a newer request and Exit set the cancel flag: the wait ends within a moment, long
// before the time limit, and the helper stuck in its call is killed.
TEST_F(ParserClient, ACancelEndsTheWaitAtOnceAndKillsTheHelper)
{
    StandIn("exec sleep 600");
    TParserClient client;
    std::atomic<bool> cancel{false};
    std::jthread escape([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto start = Clock::now();
    const TParseReply reply = client.Ask(TParseKind::MediaFacts, "request", cancel);
    const auto took = Clock::now() - start;
    EXPECT_EQ(reply.Result, TParseReply::Stopped);
    EXPECT_LT(took, 2s) << "the default time limit is 10 s";
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_TRUE(Gone(Started()[0]));
}

// A crash costs one request: the next starts a new helper, and an answering helper is kept
// for the requests after it.
TEST_F(ParserClient, TheNextRequestAfterACrashStartsANewHelper)
{
    StandIn("starts=$(wc -l < '" + dir / "pids" + R"x(')
if [ "$starts" -lt 2 ]; then kill -SEGV $$; fi
printf '\002\000\000\000\000a'; printf '\002\000\000\000\000b'; exec sleep 600)x");
    TParserClient client;
    EXPECT_EQ(client.Ask(TParseKind::MediaFacts, "1", never).Result, TParseReply::Failed);
    EXPECT_EQ(client.Ask(TParseKind::MediaFacts, "2", never).Data, "a");
    EXPECT_EQ(client.Ask(TParseKind::MediaFacts, "3", never).Data, "b");
    EXPECT_EQ(Started().size(), 2u);
}

// Progress messages come in order, each taken before the parser goes on, and the time limit
// counts from the last of them: a long task that keeps reporting is never cut short, however
// long the asking side holds it.
TEST_F(ParserClient, ProgressMessagesAreTakenInTurnAndRestartTheTimeLimit)
{
    TParserClient::SetTimeLimit(2s);
    StandIn(R"(head -c 12 > /dev/null
for m in a b c; do sleep 0.3; printf "\002\000\000\000\002$m"; head -c 5 > /dev/null; done
printf '\002\000\000\000\000z'; exec sleep 600)");
    TParserClient client;
    std::string messages;
    const TParseReply reply = client.Ask(
        TParseKind::MediaFacts, "request", [] { return false; },
        [&](std::string_view message) {
            messages += message;
            if (message == "a")
                std::this_thread::sleep_for(2500ms); // held, as at the worker's gate
        });
    EXPECT_EQ(reply.Result, TParseReply::Answered) << reply.Reason;
    EXPECT_EQ(messages, "abc");
    EXPECT_EQ(reply.Data, "z");
}

// Without a parser program the file cannot be read, and the reason says so; nothing is
// parsed in the asking process instead.
TEST_F(ParserClient, AMissingProgramIsAFailureThatNamesIt)
{
    ::setenv("PELMORA_PARSER", (dir / "missing").c_str(), 1);
    TParserClient client;
    const TParseReply reply = client.Ask(TParseKind::MediaFacts, "request", never);
    EXPECT_EQ(reply.Result, TParseReply::Failed);
    EXPECT_NE(reply.Reason.find(dir / "missing"), std::string::npos) << reply.Reason;
}

} // namespace
