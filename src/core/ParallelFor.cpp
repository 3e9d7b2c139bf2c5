#include "core/ParallelFor.h"

#include <sched.h>

namespace {

// The cores a TWorkerCountForTest sets; 0 without one.
std::atomic<unsigned> g_coresForTest = 0;

} // namespace

unsigned WorkerCount(size_t items)
{
    // The cores this process may run on (a container or taskset may allow fewer than the
    // machine has).
    static const unsigned cores = [] {
        cpu_set_t set;
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            return unsigned(std::max(CPU_COUNT(&set), 1));
        return std::max(std::thread::hardware_concurrency(), 1u);
    }();
    const unsigned forTest = g_coresForTest;
    return unsigned(std::clamp<size_t>(items, 1, forTest ? forTest : cores));
}

TWorkerCountForTest::TWorkerCountForTest(unsigned cores)
{
    g_coresForTest = std::max(cores, 1u);
}

TWorkerCountForTest::~TWorkerCountForTest()
{
    g_coresForTest = 0;
}
