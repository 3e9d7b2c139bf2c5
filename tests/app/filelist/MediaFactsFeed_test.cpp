#include "FileRowsFixture.h"
#include "MediaSamples.h"
#include "app/filelist/MediaFactsFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Names of one sample clip (hard links, each read as a file of its own), the fact cache the
// test's own.
class MediaFactsFeedTest : public WithMediaSamples<testing::Test>
{
  protected:
    void SetUp() override
    {
        if (!s_samples)
            GTEST_SKIP() << noFfmpeg;
        ASSERT_TRUE(s_samples->Ok);
        QObject::connect(&m_feed, &TMediaFactsFeed::Arrived,
                         [this](const std::vector<std::string> &paths) {
                             m_arrived.insert(m_arrived.end(), paths.begin(), paths.end());
                         });
    }

    std::string Clip(int number)
    {
        const std::string path = m_dir / ("clip " + std::to_string(number) + ".mp4");
        if (!PathExists(path))
            std::filesystem::create_hard_link(s_samples->Clip, path);
        return path;
    }

    // Runs the event loop until every path has arrived (or a minute has passed).
    void WaitFor(const std::vector<std::string> &paths)
    {
        QElapsedTimer waited;
        waited.start();
        const auto allArrived = [&] {
            return std::all_of(paths.begin(), paths.end(), [&](const std::string &path) {
                return std::find(m_arrived.begin(), m_arrived.end(), path) != m_arrived.end();
            });
        };
        while (!allArrived() && waited.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    size_t ArrivalOf(const std::string &path) const
    {
        return size_t(std::find(m_arrived.begin(), m_arrived.end(), path) - m_arrived.begin());
    }

    TTestCacheHome m_cacheHome;
    TestDir m_dir;
    TMediaFactsFeed m_feed;
    std::vector<std::string> m_arrived; // in the order they came
};

// Files asked for while a batch is read come before every file asked for earlier: the rows
// on screen do not wait behind rows scrolled away. Each comes once, with its facts.
TEST_F(MediaFactsFeedTest, TheNewestAsksAreReadFirst)
{
    std::vector<std::string> earlier, newer;
    for (int i = 0; i < 2 * int(TMediaFactsFeed::batchSize); ++i)
        earlier.push_back(Clip(i));
    for (const std::string &path : earlier)
        EXPECT_EQ(m_feed.Find(path), nullptr);
    // The newest batch of them goes to the reader.
    QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        newer.push_back(Clip(1000 + i));
    for (const std::string &path : newer)
        m_feed.Find(path);
    // Asked again, the first of the earlier ones is among the newest asks.
    m_feed.Find(earlier.front());
    std::vector<std::string> all = earlier;
    all.insert(all.end(), newer.begin(), newer.end());
    WaitFor(all);
    ASSERT_EQ(m_arrived.size(), all.size());
    for (const std::string &path : newer) {
        EXPECT_LT(ArrivalOf(path), ArrivalOf(earlier[1])) << path;
        ASSERT_NE(m_feed.Find(path), nullptr);
        EXPECT_NEAR(m_feed.Find(path)->Seconds, 5, 0.1);
    }
    EXPECT_LT(ArrivalOf(earlier.front()), ArrivalOf(earlier[1]));
}

// After Forget (a new list), the batch of the earlier list being read never delivers its
// facts, and its asks waiting are dropped: only what the new list asks for arrives.
TEST_F(MediaFactsFeedTest, FactsOfAnEarlierListNeverArriveAfterForget)
{
    std::vector<std::string> earlier;
    for (int i = 0; i < 2 * int(TMediaFactsFeed::batchSize); ++i) {
        earlier.push_back(Clip(i));
        m_feed.Find(earlier.back());
    }
    QCoreApplication::processEvents(); // a batch goes to the reader
    m_feed.Forget();
    const std::string shown = Clip(1000);
    m_feed.Find(shown);
    // The new ask waits for the reader to be done with the earlier batch.
    WaitFor({shown});
    EXPECT_EQ(m_arrived, std::vector<std::string>{shown});
    EXPECT_NE(m_feed.Find(shown), nullptr);
}

} // namespace
