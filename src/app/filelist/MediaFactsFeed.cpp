#include "app/filelist/MediaFactsFeed.h"

// Reads batches on the feed's thread with the user's fact cache, opened there and used from
// there only.
class TMediaFactsReader : public QObject
{
    Q_OBJECT

  public:
    explicit TMediaFactsReader(std::shared_ptr<std::atomic<bool>> cancel)
        : m_cancel(std::move(cancel))
    {
    }

    void Read(const std::vector<std::string> &paths)
    {
        if (!m_cache)
            m_cache = std::make_unique<TFileFactCache>(TFileFactCache::DefaultFileName());
        TMediaProgress progress;
        std::vector<TMediaFacts> facts =
            ReadMediaFacts(paths, {m_cache.get()}, progress, *m_cancel);
        if (!*m_cancel)
            emit Done(paths, facts);
    }

  signals:
    void Done(std::vector<std::string> paths, std::vector<TMediaFacts> facts);

  private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::unique_ptr<TFileFactCache> m_cache;
};

TMediaFactsFeed::TMediaFactsFeed(QObject *parent) : QObject(parent)
{
    m_reader = new TMediaFactsReader(m_cancel);
    setObjectName("MediaFactsFeed");
    m_batch.setSingleShot(true);
    m_batch.setInterval(0);
    connect(&m_batch, &QTimer::timeout, this, &TMediaFactsFeed::SendPending);
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &TMediaFactsReader::Done, this, &TMediaFactsFeed::Read);
    m_thread.setObjectName("MediaFactsFeed");
    m_thread.start();
}

TMediaFactsFeed::~TMediaFactsFeed()
{
    *m_cancel = true;
    m_thread.quit();
    m_thread.wait();
}

const TMediaFacts *TMediaFactsFeed::Find(const std::string &path)
{
    if (const auto found = m_known.find(path); found != m_known.end())
        return &found->second;
    const size_t slash = path.rfind('/');
    if (!HasMediaExtension(path.substr(slash == std::string::npos ? 0 : slash + 1)))
        return nullptr;
    if (m_asked.insert(path).second) {
        m_pending.push_back(path);
        m_batch.start();
    }
    return nullptr;
}

void TMediaFactsFeed::Forget()
{
    m_known.clear();
}

void TMediaFactsFeed::Add(const std::vector<std::string> &paths,
                          const std::vector<TMediaFacts> &facts)
{
    for (size_t i = 0; i < paths.size() && i < facts.size(); ++i)
        m_known[paths[i]] = facts[i];
    emit Arrived();
}

void TMediaFactsFeed::SendPending()
{
    QMetaObject::invokeMethod(
        m_reader,
        [reader = m_reader, paths = std::exchange(m_pending, {})] { reader->Read(paths); },
        Qt::QueuedConnection);
}

void TMediaFactsFeed::Read(const std::vector<std::string> &paths,
                           const std::vector<TMediaFacts> &facts)
{
    for (const std::string &path : paths)
        m_asked.erase(path);
    Add(paths, facts);
}

#include "MediaFactsFeed.moc"
