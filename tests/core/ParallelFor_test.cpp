#include "core/ParallelFor.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

TEST(WorkerCount, IsTheCoresAtMostTheItemsAtLeastOne)
{
    const unsigned cores = WorkerCount();
    EXPECT_GE(cores, 1u);
    EXPECT_EQ(WorkerCount(0), 1u);
    EXPECT_EQ(WorkerCount(1), 1u);
    EXPECT_EQ(WorkerCount(SIZE_MAX), cores);
    {
        const TWorkerCountForTest five(5);
        EXPECT_EQ(WorkerCount(), 5u);
        EXPECT_EQ(WorkerCount(3), 3u);
    }
    EXPECT_EQ(WorkerCount(), cores);
}

// Every index is done once, on as many threads as there are workers for the items, each
// worker with one state of its own.
TEST(ParallelFor, DoesEveryIndexOnceOnOneThreadAWorker)
{
    for (const unsigned cores : {1u, 3u, 8u}) {
        const TWorkerCountForTest workerCount(cores);
        for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(1000)}) {
            std::vector<int> done(count, 0);
            std::mutex mutex;
            std::set<std::thread::id> threads;
            int states = 0;
            ParallelFor(
                count,
                [&](unsigned) {
                    const std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                    return ++states;
                },
                [&](size_t index, int) { ++done[index]; });
            EXPECT_EQ(std::count(done.begin(), done.end(), 1), std::ptrdiff_t(count))
                << cores << " cores, " << count << " items";
            EXPECT_EQ(unsigned(states), WorkerCount(count));
            EXPECT_EQ(threads.size(), size_t(WorkerCount(count)));
        }
    }
}

// An exception ends its worker only: the others finish, and it is thrown once all have
// ended; a cancel set before the start lets no index run.
TEST(ParallelFor, ThrowsTheFirstExceptionOnceAllWorkersEndAndStopsAtACancel)
{
    const TWorkerCountForTest fourWorkers(4);
    std::atomic<int> done = 0;
    EXPECT_THROW(ParallelFor(100,
                             [&](size_t index) {
                                 if (index == 10)
                                     throw std::runtime_error("broken");
                                 ++done;
                             }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 99);
    const std::atomic<bool> cancel{true};
    done = 0;
    ParallelFor(100, [&](size_t) { ++done; }, TCancel(cancel));
    EXPECT_EQ(done.load(), 0);
}

// The ranges cover [0, count) in order without a gap or an overlap, one a worker.
TEST(ParallelRanges, CoverEveryItemOnceInOrder)
{
    const TWorkerCountForTest threeWorkers(3);
    struct TCase
    {
        size_t Count, MinItems;
        unsigned Ranges;
    };
    for (const TCase c : {TCase{0, 10, 1}, TCase{19, 10, 1}, TCase{20, 10, 2}, TCase{1000, 10, 3},
                          TCase{7, 0, 3}}) {
        std::vector<std::pair<size_t, size_t>> ranges(3, {SIZE_MAX, SIZE_MAX});
        const unsigned made = ParallelRanges(c.Count, c.MinItems,
                                             [&](unsigned range, size_t begin, size_t end) {
                                                 ranges[range] = {begin, end};
                                             });
        EXPECT_EQ(made, c.Ranges) << c.Count;
        EXPECT_EQ(made, RangeCount(c.Count, c.MinItems));
        size_t next = 0;
        for (unsigned range = 0; range < made; ++range) {
            EXPECT_EQ(ranges[range].first, next) << c.Count << " range " << range;
            next = ranges[range].second;
        }
        EXPECT_EQ(next, c.Count);
    }
}

} // namespace
