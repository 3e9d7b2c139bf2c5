/*
 * Runs a folder scan and a content-twin check on a worker and reports back through signals.
 * TWorkerWatch is handed to the scan: it answers cancellation from the request's atomic flag and
 * emits Progress tagged with the request's Generation, at most once per 100 ms. TWorkerGate lets a
 * test hold the worker at each listed folder and before a content check: while a gate exists, Pass
 * counts an arrival and blocks until Open, the gate's destruction or cancellation. All gates and
 * workers share one state object behind a mutex.
 */
#include "ScanWorker.h"

#include "core/Scan.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Progress to the window at most every 100 ms, and cancel from the request's flag.
class TWorkerWatch : public TScanWatch
{
  public:
    TWorkerWatch(TScanWorker &worker, const TScanRequest &request)
        : m_worker(worker), m_request(request)
    {
    }

    // The scan asks this to stop early.
    bool Stopped() const override { return m_request.Cancel->load(); }

    void Listed(std::int64_t files) override
    {
        // Called once per listed folder; files is the count the scan passes in.
        ++m_folders;
        const auto now = std::chrono::steady_clock::now();
        const bool gated = TWorkerGate::Installed();
        // Gated, every folder is reported so a test sees each stop; otherwise, folders listed at
        // 30, 60 and 120 ms after construction give one report, at 120 ms.
        if (gated || now - m_lastReport >= std::chrono::milliseconds(100)) {
            m_lastReport = now;
            emit m_worker.Progress(m_request.Generation, m_folders, files);
        }
        if (gated)
            TWorkerGate::Pass(*m_request.Cancel);
    }

  private:
    TScanWorker &m_worker;
    // Held by reference; the watch lives only inside Run, while the request does.
    const TScanRequest &m_request;
    std::int64_t m_folders = 0;
    std::chrono::steady_clock::time_point m_lastReport = std::chrono::steady_clock::now();
};

} // namespace

// The gate's state lives outside the gate object, so a worker never waits on a gate that has
// gone.
struct TGateState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool installed = false;
    bool open = true;
    // Pass calls counted since the last gate was made.
    int arrivals = 0;
};

TGateState &GateState()
{
    // A function-local static, made on first use with thread-safe initialisation.
    static TGateState state;
    return state;
}

// Closes the gate and clears the count; two gates at once share this one state.
TWorkerGate::TWorkerGate()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    state.installed = true;
    state.open = false;
    state.arrivals = 0;
}

TWorkerGate::~TWorkerGate()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    // Opening and waking on destruction lets no worker stay blocked after the gate goes.
    state.installed = false;
    state.open = true;
    state.changed.notify_all();
}

void TWorkerGate::Open()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    state.open = true;
    state.changed.notify_all();
}

int TWorkerGate::Arrivals() const
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    return state.arrivals;
}

bool TWorkerGate::Installed()
{
    TGateState &state = GateState();
    const std::lock_guard lock(state.mutex);
    return state.installed;
}

void TWorkerGate::Pass(const std::atomic<bool> &cancel)
{
    TGateState &state = GateState();
    std::unique_lock lock(state.mutex);
    // With no gate, Pass returns at once without counting.
    if (!state.installed)
        return;
    ++state.arrivals;
    // Woken by Open; the cancel flag is looked at every few milliseconds.
    while (!state.open && !cancel)
        state.changed.wait_for(lock, std::chrono::milliseconds(5));
}

void TScanWorker::Run(const TScanRequest &request)
{
    // Finished is always emitted; a request cancelled before it starts carries only its
    // Generation.
    auto result = std::make_shared<TScanResult>();
    result->Generation = request.Generation;
    if (!request.Cancel->load()) {
        try {
            auto files = std::make_shared<TFileLists>();
            TWorkerWatch watch(*this, request);
            // A folder-list scan takes each entry; a tree scan takes one folder with the request's
            // RoundSize.
            if (request.FromFolderList) {
                for (const TFolderRec &entry : request.Entries)
                    ScanFolderEntry(*files, entry, &watch);
            } else {
                files->RoundSize = request.RoundSize;
                ScanFolder(*files, nullptr, request.TreeFolder, &watch);
            }
            // Marks and sorting are skipped once cancelled.
            if (!request.Cancel->load()) {
                files->ComputeMarks({});
                files->SortBy(skName);
            }
            // A list cancelled halfway is freed here, off the window's thread.
            if (!request.Cancel->load())
                result->Files = std::move(files);
        } catch (const std::exception &error) {
            // Errors derived from std::exception are returned in the result instead of leaving the
            // worker.
            result->Error = error.what();
        }
    }
    emit Finished(result);
}

void TScanWorker::CheckContent(const TContentRequest &request)
{
    // A content check waits at the gate before opening the cache.
    TWorkerGate::Pass(*request.Cancel);
    // The fact cache is opened anew for each request from its default file.
    TFileFactCache cache(TFileFactCache::DefaultFileName());
    TTwinOptions options;
    options.Cache = &cache;
    auto result = std::make_shared<TTwinResult>(
        FindContentTwins(request.Inputs, options, *request.Progress, *request.Cancel));
    emit ContentChecked(request.Generation, std::move(result));
}
