// The archive reader's extraction in the parser process, with stand-in parsers that fail the
// way a damaged archive makes libarchive fail.

#include "TestArchives.h"
#include "TestDir.h"
#include "parser/ParserClient.h"
#include "tree/Archive.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TStopAfter : public TExtractWatch
{
  public:
    explicit TStopAfter(int members) : m_members(members) {}
    bool Stopped() const override { return m_written >= m_members; }
    void Read(std::int64_t, std::int64_t) override {}
    void MemberWritten() override { ++m_written; }

  private:
    int m_members, m_written = 0;
};

// Extractions under a temporary folder of the test's own ($TMPDIR).
class ArchiveParsing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char *name : {"TMPDIR", "PELMORA_PARSER"}) {
            if (const char *value = std::getenv(name))
                m_previous.emplace_back(name, value);
        }
        ::setenv("TMPDIR", tmp.c_str(), 1);
        if (const char *real = std::getenv("PELMORA_PARSER"))
            m_real = real;
        m_limit = TParserClient::TimeLimit();
        TestArchives::Write(archive, {{"one.avi", "1"}, {"two.avi", "2"}, {"three.avi", "3"}},
                            "zip");
    }
    void TearDown() override
    {
        reader.reset();
        TParserClient::SetTimeLimit(m_limit);
        ::unsetenv("TMPDIR");
        for (const auto &[name, value] : m_previous)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // A stand-in parser: a shell script that first makes a half-written member in every
    // extraction folder under $TMPDIR, as a parser stopped inside libarchive leaves one.
    void StandIn(const std::string &then)
    {
        const std::string script = dir.file(
            "stand-in", "#!/bin/sh\nfor f in '" + tmp + "'pelmora-archive-*; do echo half > " +
                            "\"$f/half.avi\"; done\n" + then + "\n");
        ::chmod(script.c_str(), 0755);
        ::setenv("PELMORA_PARSER", script.c_str(), 1);
    }
    std::set<std::string> Extracted() const { return TestArchives::Tree(reader->TempFolder()); }

    TestDir dir;
    const std::string tmp = dir.folder("tmp");
    const std::string archive = dir / "clips.zip";
    std::unique_ptr<TArchiveFile> reader = std::make_unique<TArchiveFile>();
    std::string m_real; // the parser program

  private:
    std::vector<std::pair<std::string, std::string>> m_previous;
    std::chrono::milliseconds m_limit{};
};

struct TFailingParser
{
    const char *Name;
    const char *Then;
    const char *CutShort; // the start of it
};

class FailingParsers : public ArchiveParsing, public ::testing::WithParamInterface<TFailingParser>
{
};

// A parser that hangs or crashes inside an archive costs that archive only: the reader gets
// on within the time limit, says why the archive shows nothing, and the half-written member
// is gone (the fault: a worker blocked for ever, or a cut file shown as a member).
TEST_P(FailingParsers, LeaveNoFileAndSayWhy)
{
    TParserClient::SetTimeLimit(500ms);
    StandIn(GetParam().Then);
    const auto start = Clock::now();
    reader->OpenPath(archive);
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(reader->Extraction().CutShort.rfind(GetParam().CutShort, 0), 0u)
        << reader->Extraction().CutShort;
    EXPECT_EQ(reader->Folder(), reader->TempFolder());
    EXPECT_EQ(Extracted(), std::set<std::string>{});
    // The next archive is read by a new parser.
    TParserClient::SetTimeLimit(TParserClient::kDefaultTimeLimit);
    ::setenv("PELMORA_PARSER", m_real.c_str(), 1);
    const std::string other = dir / "other.zip";
    TestArchives::Write(other, {{"four.avi", "4"}}, "zip");
    reader->OpenPath(other);
    EXPECT_EQ(reader->Extraction().CutShort, "");
    EXPECT_EQ(Extracted(), std::set<std::string>{"four.avi"});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FailingParsers,
    ::testing::Values(TFailingParser{"Hangs", "exec sleep 600", "reading it took too long"},
                      TFailingParser{"Crashes", "kill -SEGV $$", "the reader crashed"}),
    [](const ::testing::TestParamInfo<TFailingParser> &info) { return info.param.Name; });

// Stopped after its first member, an extraction in the parser leaves none of its files, and
// the parser waited at each member for the reader to take it (the reader's watch holds the
// parser, as the window's worker gate does).
TEST_F(ArchiveParsing, AStoppedExtractionLeavesNoneOfItsFiles)
{
    TStopAfter watch(1);
    reader->OpenPath(archive, &watch);
    EXPECT_EQ(reader->Folder(), "");
    EXPECT_EQ(Extracted(), std::set<std::string>{});
    reader->OpenPath(archive);
    EXPECT_EQ(Extracted(), (std::set<std::string>{"one.avi", "three.avi", "two.avi"}));
}

} // namespace
