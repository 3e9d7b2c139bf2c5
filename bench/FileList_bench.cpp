// Marks, sort by name and the rows of the view for a generated file list of realistic names,
// with the time of each step and the memory per record.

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

const std::vector<std::string> words = {"Summer",
                                        "Night",
                                        "Live",
                                        "Concert",
                                        "Holiday",
                                        "Beach",
                                        "Mountain",
                                        "River",
                                        "Family",
                                        "Party",
                                        "Wedding",
                                        "Birthday",
                                        "Trip",
                                        "Tokyo",
                                        "Paris",
                                        "Berlin",
                                        "Morning",
                                        "Evening",
                                        "Rain",
                                        "Snow",
                                        "Garden",
                                        "City",
                                        "Train",
                                        "Airport",
                                        "Session",
                                        "Remix",
                                        "Acoustic",
                                        "Version",
                                        "Part",
                                        "Episode",
                                        "Season",
                                        "Final",
                                        "Blue",
                                        "Red",
                                        "Golden",
                                        "Silent",
                                        "Wild",
                                        "Lost",
                                        "Found",
                                        "Dream",
                                        "\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF",
                                        "\xE6\x97\x85\xE8\xA1\x8C",
                                        "\xC3\x89t\xC3\xA9",
                                        "Caf\xC3\xA9"};
const std::vector<std::string> exts = {".mp4", ".avi", ".mkv", ".mp3", ".jpg", ".wmv", ".mov"};

std::string NewName(std::mt19937_64 &random)
{
    std::string name;
    const int count = 2 + int(random() % 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            name += i == 2 ? " - " : " ";
        name += words[random() % words.size()];
    }
    name += ' ';
    name += std::to_string(random() % 1000);
    name += exts[random() % exts.size()];
    return name;
}

// Names seen lately, to make twins of.
std::string Variant(const std::string &name, std::mt19937_64 &random)
{
    std::string twin = name;
    if (random() % 2) { // another letter case
        for (char &c : twin)
            c = (c >= 'a' && c <= 'z') ? char(c - 32) : (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    } else if (const size_t blank = twin.find(' '); blank != std::string::npos) {
        twin.erase(blank, 1); // the same name without one blank
    }
    return twin;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Fills the list as a scan does: folder after folder, about a hundred entries each, the
// records made with their keys by a record maker (on a walking thread in a scan) and handed
// to the list folder by folder. Returns the milliseconds spent making the records.
double Fill(TFileLists &lists, size_t count)
{
    std::mt19937_64 random(1234567);
    std::vector<std::string> recent;
    std::vector<std::int64_t> commonSizes(count / 20 + 1);
    for (auto &size : commonSizes)
        size = std::int64_t(random() % 5000000000);
    TFileLists::TRecordMaker maker(lists);
    std::vector<TFileLists::TMadeRec> batch;
    std::string folder;
    double making = 0;
    auto addBatch = [&] {
        lists.AddRecords(folder, batch);
        batch.clear();
    };
    TDirEntry entry;
    for (size_t i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            addBatch();
            folder = "/home/user/Videos/Collection " + std::to_string(i / 5000) + "/Album " +
                     std::to_string(i / 100) + "/";
        }
        const int kind = int(random() % 100);
        entry.Name = kind < 15 && !recent.empty()
                         ? Variant(recent[random() % recent.size()], random)
                         : NewName(random);
        if (recent.size() < 4096)
            recent.push_back(entry.Name);
        else
            recent[random() % recent.size()] = entry.Name;
        entry.Attr = random() % 50 == 0 ? faDirectory : 0;
        entry.Size = (entry.Attr & faDirectory) ? 0
                     : random() % 3 == 0        ? commonSizes[random() % commonSizes.size()]
                                                : std::int64_t(random() % 5000000000);
        entry.Time =
            PackTime({2000 + int(random() % 25), 1 + int(random() % 12), 1 + int(random() % 28),
                      int(random() % 24), int(random() % 60), int(random() % 60)});
        const auto start = std::chrono::steady_clock::now();
        batch.push_back(maker.Make(TDirEntry(entry)));
        making += MillisecondsSince(start);
    }
    addBatch();
    return making;
}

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
        const double making = Fill(*lists, count);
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
