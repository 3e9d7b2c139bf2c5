#pragma once

// The media facts of the files the window shows (the Length and Resolution columns, the
// preview's line), read in the background as they are asked for: the view asks only for the
// rows it paints, so a list of a million files reads only what is seen. Each path is read
// once a run (the fact cache makes later runs cheap); facts found by other work can be added.

#include "media/MediaFacts.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TMediaFactsReader;

class TMediaFactsFeed : public QObject
{
    Q_OBJECT

  public:
    explicit TMediaFactsFeed(QObject *parent = nullptr);
    // Cancels the reading and waits for it (a file at a time, so briefly).
    ~TMediaFactsFeed() override;

    // The facts of the file when known; otherwise nullptr, and the file is read soon (once).
    // Only files with a media extension are read; others have no facts.
    const TMediaFacts *Find(const std::string &path);
    // Forgets every fact known (files may have changed since): after a new scan.
    void Forget();
    // Facts learned elsewhere, such as by the length check.
    void Add(const std::vector<std::string> &paths, const std::vector<TMediaFacts> &facts);

  signals:
    // Facts of some files asked for have come.
    void Arrived();

  private:
    void SendPending();
    void Read(const std::vector<std::string> &paths, const std::vector<TMediaFacts> &facts);

    std::unordered_map<std::string, TMediaFacts> m_known;
    std::unordered_set<std::string> m_asked; // sent or waiting, not yet known
    std::vector<std::string> m_pending;      // asked since the last batch
    QTimer m_batch;                          // gathers the asks of one repaint into one batch
    QThread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    TMediaFactsReader *m_reader; // lives on m_thread
};
