/*
 * Supplies media facts of paths as they are asked for. Find answers from m_known or records an ask
 * with a rising number, and a zero-interval single-shot timer gathers the asks of one pass of the
 * event loop into SendNext. SendNext takes up to batchSize of the newest live asks, marks them as
 * sent and queues them to the reader on m_thread with the current generation and a fresh cancel
 * flag. Only one batch is out at a time; its answer comes back to Read on the feed's thread, which
 * keeps the facts only if the generation is unchanged and then sends the next batch.
 */
#include "app/filelist/MediaFactsFeed.h"

// Reads batches on the feed's thread with the user's fact cache, opened there and used from
// there only. Every batch is answered, a cancelled one too, so the feed knows it is idle.
class TMediaFactsReader : public QObject
{
    Q_OBJECT

  public:
    void Read(std::uint64_t generation, const std::vector<std::string> &paths,
              const std::shared_ptr<std::atomic<bool>> &cancel)
    {
        // The cache is opened on the first batch, so it is created on the reader's thread.
        if (!m_cache)
            m_cache = std::make_unique<TFileFactCache>(TFileFactCache::DefaultFileName());
        TMediaProgress progress;
        std::vector<TMediaFacts> facts;
        // A cancelled batch is still answered, with no facts, so Read clears m_reading.
        if (!*cancel)
            facts = ReadMediaFacts(paths, {m_cache.get()}, progress, *cancel);
        emit Done(generation, paths, facts);
    }

  signals:
    void Done(std::uint64_t generation, std::vector<std::string> paths,
              std::vector<TMediaFacts> facts);

  private:
    std::unique_ptr<TFileFactCache> m_cache;
};

TMediaFactsFeed::TMediaFactsFeed(QObject *parent)
    : QObject(parent), m_reader(new TMediaFactsReader)
{
    setObjectName("MediaFactsFeed");
    m_batch.setSingleShot(true);
    m_batch.setInterval(0);
    connect(&m_batch, &QTimer::timeout, this, &TMediaFactsFeed::SendNext);
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &TMediaFactsReader::Done, this, &TMediaFactsFeed::Read);
    m_thread.setObjectName("MediaFactsFeed");
    m_thread.start();
}

TMediaFactsFeed::~TMediaFactsFeed()
{
    // Cancelling the batch lets the reader return soon, so wait() is short.
    if (m_cancelBatch)
        *m_cancelBatch = true;
    m_thread.quit();
    m_thread.wait();
}

const TMediaFacts *TMediaFactsFeed::Find(const std::string &path)
{
    if (const auto found = m_known.find(path); found != m_known.end())
        return &found->second;
    const size_t slash = path.rfind('/');
    // Only the file name after the last '/' is checked; with no '/', the whole path is.
    if (!HasMediaExtension(path.substr(slash == std::string::npos ? 0 : slash + 1)))
        return nullptr;
    // Asked again, a path moves to the top; its earlier place is skipped when met.
    const auto [ask, added] = m_askOf.try_emplace(path);
    // 0 marks a path already sent: it is not asked again until its batch comes back.
    if (!added && ask->second == 0)
        return nullptr; // with the reader
    // A path asked as ask 3 and then as ask 7 has entries (p,3) and (p,7); SendNext meets (p,7)
    // first and sends it, setting the number to 0, and later skips (p,3) because 0 != 3.
    ask->second = ++m_askCount;
    m_asks.emplace_back(path, ask->second);
    m_batch.start();
    return nullptr;
}

void TMediaFactsFeed::Forget()
{
    m_known.clear();
    m_askOf.clear();
    m_asks.clear();
    // The new generation makes Read drop the batch now being read.
    ++m_generation;
    if (m_cancelBatch)
        *m_cancelBatch = true;
}

void TMediaFactsFeed::Add(const std::vector<std::string> &paths,
                          const std::vector<TMediaFacts> &facts)
{
    for (size_t i = 0; i < paths.size() && i < facts.size(); ++i) {
        m_known[paths[i]] = facts[i];
        // Its entries left in m_asks are skipped in SendNext, since the path is no longer found in
        // m_askOf.
        m_askOf.erase(paths[i]);
    }
    emit Arrived(paths);
}

void TMediaFactsFeed::SendNext()
{
    if (m_reading)
        return;
    std::vector<std::string> batch;
    // Taking from the back sends the newest asks first.
    while (batch.size() < batchSize && !m_asks.empty()) {
        auto [path, number] = std::move(m_asks.back());
        m_asks.pop_back();
        const auto ask = m_askOf.find(path);
        // Known meanwhile, or asked again later (that ask sends it).
        if (ask == m_askOf.end() || ask->second != number)
            continue;
        ask->second = 0;
        batch.push_back(std::move(path));
    }
    if (batch.empty())
        return;
    m_reading = true;
    m_cancelBatch = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        m_reader,
        [reader = m_reader, generation = m_generation, batch = std::move(batch),
         cancel = m_cancelBatch] { reader->Read(generation, batch, cancel); },
        Qt::QueuedConnection);
}

void TMediaFactsFeed::Read(std::uint64_t generation, const std::vector<std::string> &paths,
                           const std::vector<TMediaFacts> &facts)
{
    m_reading = false;
    m_cancelBatch.reset();
    // Facts of a batch read for an earlier list are not kept.
    if (generation == m_generation)
        Add(paths, facts);
    // Asks made while the batch was being read are sent now.
    SendNext();
}

#include "MediaFactsFeed.moc"
