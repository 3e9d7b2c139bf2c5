// Marks, sort by name and the rows of the view for a generated file list of realistic names,
// with the time of each step and the memory per record.

#include "GeneratedList.h"
#include "core/FileClass.h"
#include "core/MappedMemory.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>
#include <random>

namespace {

// Every byte the program holds through operator new, with the heap's own overhead per block,
// so the figures include the names and vectors, and beside it the mapped blocks (records,
// keys, the duplicate index, the sort's items). Atomic, since the marks may make missing
// keys on two threads. The peak is taken at each allocation from the heap, which every
// step of the marks and the sort makes while its mapped blocks are held.
std::atomic<size_t> g_heapBytes = 0;
std::atomic<size_t> g_peakBytes = 0;

size_t HeldBytes()
{
    return g_heapBytes + TMappedMemory::HeldBytes();
}

void *Allocate(size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    g_heapBytes += malloc_usable_size(block) + sizeof(size_t);
    const size_t held = HeldBytes();
    for (size_t peak = g_peakBytes; held > peak && !g_peakBytes.compare_exchange_weak(peak, held);)
        ;
    return block;
}

void Release(void *block)
{
    if (block)
        g_heapBytes -= malloc_usable_size(block) + sizeof(size_t);
    std::free(block);
}

} // namespace

void *operator new(size_t size)
{
    return Allocate(size);
}
void *operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void *block) noexcept
{
    Release(block);
}
void operator delete[](void *block) noexcept
{
    Release(block);
}
void operator delete(void *block, size_t) noexcept
{
    Release(block);
}
void operator delete[](void *block, size_t) noexcept
{
    Release(block);
}

namespace {

// CPU time of the whole process (both threads of the marks), which other work on the
// machine disturbs less than the wall time.
double ProcessCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void MarksSortRows(benchmark::State &state)
{
    const size_t count = size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const size_t heldBefore = HeldBytes();
        auto lists = std::make_unique<TFileLists>();
        lists->RoundSize = 4096;
        const double making = FillGeneratedList(*lists, count);
        g_peakBytes = HeldBytes();
        state.ResumeTiming();

        const double cpuStart = ProcessCpuMilliseconds();
        auto start = std::chrono::steady_clock::now();
        lists->ResetSort();
        lists->ComputeMarks("");
        const double marks = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        lists->SortBy(skName);
        const double sort = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        lists->FilterKind = fkNone;
        std::vector<TFileRec *> rows = lists->ViewRows();
        const double view = MillisecondsSince(start);
        const double cpu = ProcessCpuMilliseconds() - cpuStart;
        benchmark::DoNotOptimize(rows.data());

        state.PauseTiming();
        state.counters["scan_keys_ms"] = making;
        state.counters["marks_ms"] = marks;
        state.counters["sort_ms"] = sort;
        state.counters["rows_ms"] = view;
        state.counters["total_ms"] = marks + sort + view;
        state.counters["total_cpu_ms"] = cpu;
        state.counters["held_B_per_rec"] = double(HeldBytes() - heldBefore) / double(count);
        state.counters["peak_B_per_rec"] = double(g_peakBytes - heldBefore) / double(count);
        rows = {};
        lists.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(MarksSortRows)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();
