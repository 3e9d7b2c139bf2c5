#pragma once

// A generated file list for the benchmarks of the marks, the sort and the grouping: records of
// realistic names, sizes and times, delivered as a scan delivers them.

#include "core/FileClass.h"

#include <chrono>
#include <cstddef>

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Fills the list as a scan does: folder after folder, about a hundred entries each, the
// records made with their keys by a record maker (on a walking thread in a scan) and handed
// to the list folder by folder. Names such as "Summer Night - Rain 123.mp4" (Japanese and
// accented words among them), 15% of them twins of recent names in another letter case or
// without one blank, a third of the sizes drawn from a small pool of common sizes, 2%
// folders. Returns the milliseconds spent making the records.
double FillGeneratedList(TFileLists &lists, size_t count);
