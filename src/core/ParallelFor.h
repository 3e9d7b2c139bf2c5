#pragma once

// The one way work runs in parallel: a stage hands its items to workers, one thread each, as
// many as the processor has cores and never more than there are items to share. The calling
// thread is worker 0, so a stage of one item (or one core) starts no thread at all. Used by
// the marks and the sort, the scan's walkers, the content hashes, the media facts and the look
// prints and groups.

#include "core/Cancel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// The workers of a stage of `items` items: the processor count, at most the items, at least 1.
unsigned WorkerCount(size_t items = SIZE_MAX);

// A test hook: while one lives, WorkerCount takes the processor to have `cores` cores, so that
// a test runs a stage on one worker, or on more than the machine has. One at a time.
class TWorkerCountForTest
{
  public:
    explicit TWorkerCountForTest(unsigned cores);
    ~TWorkerCountForTest();
    TWorkerCountForTest(const TWorkerCountForTest &) = delete;
    TWorkerCountForTest &operator=(const TWorkerCountForTest &) = delete;
};

// Calls job(worker) for each worker below `workers` at once, worker 0 on this thread, and
// returns when every call has returned; then the first exception any of them threw is thrown.
template <typename Job> void RunWorkers(unsigned workers, Job job)
{
    std::vector<std::exception_ptr> errors(std::max(workers, 1u));
    const auto run = [&](unsigned worker) {
        try {
            job(worker);
        } catch (...) {
            errors[worker] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (unsigned worker = 1; worker < workers; ++worker)
            threads.emplace_back(run, worker);
        run(0);
    }
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Calls job(index, state) for every index below count, each index once, taken in order by
// whichever of WorkerCount(count) workers is free; each worker takes its state once from
// makeState(worker) on its own thread (a parser process or a buffer it makes, or a reference
// to what the worker collects). Once cancel is set no worker takes another index. An
// exception ends its worker; the others finish their indexes, and it is thrown once all have
// ended.
template <typename MakeState, typename Job>
void ParallelFor(size_t count, MakeState makeState, Job job, TCancel cancel = {})
{
    std::atomic<size_t> next = 0;
    RunWorkers(WorkerCount(count), [&](unsigned worker) {
        decltype(auto) state = makeState(worker);
        for (size_t index; !cancel.IsSet() && (index = next++) < count;)
            job(index, state);
    });
}

// The same without a state: job(index).
template <typename Job> void ParallelFor(size_t count, Job job, TCancel cancel = {})
{
    ParallelFor(
        count, [](unsigned) { return 0; }, [&](size_t index, int) { job(index); }, cancel);
}

// How many ranges ParallelRanges cuts count items into: one for every minItems items, at
// most WorkerCount(), at least one.
inline unsigned RangeCount(size_t count, size_t minItems)
{
    return unsigned(
        std::clamp<size_t>(count / std::max<size_t>(minItems, 1), 1, WorkerCount()));
}

// Cuts [0, count) into RangeCount(count, minItems) ranges of equal size, in order, and calls
// job(range, begin, end) for each at once, range 0 on this thread. Returns the number of
// ranges. Exceptions as RunWorkers.
template <typename Job> unsigned ParallelRanges(size_t count, size_t minItems, Job job)
{
    const unsigned ranges = RangeCount(count, minItems);
    RunWorkers(ranges, [&](unsigned range) {
        job(range, count * range / ranges, count * (range + 1) / ranges);
    });
    return ranges;
}
