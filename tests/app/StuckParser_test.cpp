// The window while the parser process is stuck inside one call: a stand-in parser that never
// answers takes the real one's place.

#include "MediaRowsFixture.h"
#include "app/panes/PreviewPane.h"
#include "parser/ParserClient.h"

#include <QAction>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class StuckParser : public MediaRowsTest
{
  protected:
    void SetUp() override
    {
        m_parser = qgetenv("PELMORA_PARSER");
        m_limit = TParserClient::TimeLimit();
        const std::string stuck = m_standIn.file("stuck-parser", "#!/bin/sh\nexec sleep 600\n");
        ::chmod(stuck.c_str(), 0755);
        qputenv("PELMORA_PARSER", QByteArray::fromStdString(stuck));
        MediaRowsTest::SetUp();
    }
    void TearDown() override
    {
        MediaRowsTest::TearDown();
        TParserClient::SetTimeLimit(m_limit);
        qputenv("PELMORA_PARSER", m_parser);
    }

  private:
    TestDir m_standIn;
    QByteArray m_parser;
    std::chrono::milliseconds m_limit{};
};

// While the length check waits on a parser that never answers, the rows stay usable; Escape
// ends the wait within a moment, and the next folder scans at once (the fault: a worker
// blocked for ever, and every later scan showing "Scanning: 0 folders / 0 files").
TEST_F(StuckParser, EscapeEndsTheWaitAndTheNextFolderScans)
{
    const std::vector<std::string> before = ShownNames();
    Action("N_LnFilter").trigger();
    QTest::qWait(300);
    ASSERT_TRUE(Pane().Working());
    SelectRows({"clip.mp4"});
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"clip.mp4"});

    PressInList(Qt::Key_Escape);
    WaitForScan();
    EXPECT_EQ(ShownNames(), before);
    const std::string next = dir.folder("Next");
    dir.file("Next/next.avi");
    const auto start = Clock::now();
    ShowTreeFolder(next);
    const auto took = Clock::now() - start;
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"next.avi"});
    // Well within the parser's time limit of 10 s: the cancel, not the limit, freed the worker
    // (generous for a loaded machine; about a second on a quiet one).
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
}

// A file that takes the parser past the time limit is named in the status line as too slow;
// the check itself ends.
TEST_F(StuckParser, AFilePastTheTimeLimitIsListedAsTooSlow)
{
    TParserClient::SetTimeLimit(300ms);
    Action("N_LnFilter").trigger();
    WaitForScan();
    EXPECT_EQ(Files().FilterKind, fkLength);
    EXPECT_THAT(GroupPanel().toStdString(),
                ::testing::MatchesRegex("0 groups, [0-9] files could not be read, the first: "
                                        ".*\\(took too long\\)"));
}

// The window closes at once while the preview waits on the parser (the fault: Exit waiting
// for the preview's thread for ever).
TEST_F(StuckParser, ThePreviewWaitingOnTheParserNeverHoldsTheWindowsEnd)
{
    Action("Preview1").trigger();
    SelectRows({"clip.mp4"});
    const auto &preview = Named<TPreviewPane>("PreviewPane");
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.ShownPath() == s_samples->Clip; }, 5000));
    QTest::qWait(200);
    EXPECT_FALSE(preview.Ready());
    const auto start = Clock::now();
    form.reset();
    EXPECT_LT(Clock::now() - start, 3s); // about 0.1 s on a quiet machine
}

// A pipe named like a clip, with the preview on: the preview is made at once and says nothing
// of it, and the window closes at once (the fault: the preview's thread blocked in open()).
TEST_F(FileRowsTest, APipeNamedLikeAClipHasAnEmptyPreviewAtOnce)
{
    const std::string folder = dir.folder("Pipes");
    ASSERT_EQ(::mkfifo((folder + "clip.mp4").c_str(), 0600), 0);
    ShowTreeFolder(folder);
    Action("Preview1").trigger();
    SelectRows({"clip.mp4"});
    const auto &preview = Named<TPreviewPane>("PreviewPane");
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Ready(); }, 5000));
    EXPECT_TRUE(preview.Picture().isNull());
    const auto start = Clock::now();
    form.reset();
    EXPECT_LT(Clock::now() - start, 3s); // about 0.1 s on a quiet machine
}

} // namespace
