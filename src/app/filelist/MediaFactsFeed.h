#pragma once

// The media facts of the files the window shows (the Length and Resolution columns, the
// preview's line), read in the background as they are asked for: the view asks only for the
// rows it paints, so a list of a million files reads only what is seen. The newest asks are
// read first, a small batch at a time, so the rows on screen never wait behind rows scrolled
// away; a row painted again asks again and comes first. Each path is read once a list (the
// fact cache makes later lists cheap); facts found by other work can be added. Each list has
// a generation: the asks of an earlier list are dropped, and its facts never arrive.

#include "media/MediaFacts.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TMediaFactsReader;

class TMediaFactsFeed : public QObject
{
    Q_OBJECT

  public:
    explicit TMediaFactsFeed(QObject *parent = nullptr);
    // Cancels the reading and waits for it (a file at a time, so briefly).
    ~TMediaFactsFeed() override;

    // The facts of the file when known; otherwise nullptr, and the file is read soon, before
    // the files asked for earlier. Only files with a media extension are read; others have
    // no facts.
    const TMediaFacts *Find(const std::string &path);
    // Forgets every fact known and every ask (files may have changed since, the rows are
    // others): after a new scan. The batch being read is cancelled and its facts dropped.
    void Forget();
    // Facts learned elsewhere, such as by the length check.
    void Add(const std::vector<std::string> &paths, const std::vector<TMediaFacts> &facts);

    // Paths read in one batch: few, so that newer asks wait little.
    static constexpr size_t batchSize = 32;

  signals:
    // Facts of these files have come.
    void Arrived(const std::vector<std::string> &paths);

  private:
    // Sends the newest asks to the reader when it is idle.
    void SendNext();
    void Read(std::uint64_t generation, const std::vector<std::string> &paths,
              const std::vector<TMediaFacts> &facts);

    std::unordered_map<std::string, TMediaFacts> m_known;
    // Each path asked for and not yet known, with the number of its latest ask; a path is
    // sent when taken from the top of m_asks with that number.
    std::unordered_map<std::string, std::uint64_t> m_askOf;
    std::vector<std::pair<std::string, std::uint64_t>> m_asks; // the newest last
    std::uint64_t m_askCount = 0;
    std::uint64_t m_generation = 0; // of the list shown: counts Forget
    bool m_reading = false;         // a batch is with the reader
    std::shared_ptr<std::atomic<bool>> m_cancelBatch; // of the batch being read
    QTimer m_batch;                                   // gathers the asks of one repaint
    QThread m_thread;
    TMediaFactsReader *m_reader; // lives on m_thread
};
