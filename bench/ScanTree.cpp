// The recursive folder-list scan of a tree, as one process, for timing beside find(1).
//   bench_ScanTree make DIR [FILES]  makes FILES (default 200,000) sparse files under DIR,
//                                    100 to a folder, 50 folders to a parent
//   bench_ScanTree scan DIR          scans DIR recursively and prints the number of records
//   bench_ScanTree marks DIR         the same, then times the marks and the sort by name
//                                    (what is left after the last folder) and prints them

#include "core/Scan.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

int Make(const std::string &root, int files)
{
    // Folders of 50 subfolders, each subfolder with 100 small files of varied sizes.
    for (int top = 0; top < files / 5000; ++top) {
        for (int sub = 0; sub < 50; ++sub) {
            const std::string folder =
                root + "/Artist " + std::to_string(top) + "/Album " + std::to_string(sub) + "/";
            std::filesystem::create_directories(folder);
            for (int track = 0; track < 100; ++track) {
                const std::string file = folder + "Track " + std::to_string(track) + " - Song " +
                                         std::to_string(top * 5000 + sub * 100 + track) + ".mp3";
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::ftruncate(fd, 1000 + track * 37 + sub) != 0) {
                    std::perror(file.c_str());
                    return 1;
                }
                ::close(fd);
            }
        }
    }
    return 0;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// CPU time of the process (every thread of the marks and the sort), which other work on the
// machine disturbs less than the wall time.
double ProcessCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int Scan(std::string root, bool marks)
{
    if (root.empty() || root.back() != '/')
        root += '/';
    TFolderRec rec;
    rec.Path = root;
    rec.Recursive = true;
    rec.RoundSize = 4096;
    // Never freed: the program keeps the list, so its teardown is no part of a scan.
    TFileLists &lists = *new TFileLists;
    auto start = std::chrono::steady_clock::now();
    ScanFolderEntry(lists, rec);
    std::printf("%d records, scan %.0f ms\n", lists.Count(), MillisecondsSince(start));
    if (marks) {
        const double cpuStart = ProcessCpuMilliseconds();
        start = std::chrono::steady_clock::now();
        lists.ComputeMarks("");
        const double marked = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        lists.SortBy(skName);
        const double sorted = MillisecondsSince(start);
        std::printf("marks %.0f ms, sort %.0f ms, marks + sort %.0f ms wall, %.0f ms CPU\n",
                    marked, sorted, marked + sorted, ProcessCpuMilliseconds() - cpuStart);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], argc == 4 ? std::atoi(argv[3]) : 200000);
    if (argc == 3 && (std::strcmp(argv[1], "scan") == 0 || std::strcmp(argv[1], "marks") == 0))
        return Scan(argv[2], std::strcmp(argv[1], "marks") == 0);
    std::fprintf(stderr, "usage: %s make DIR [FILES] | scan DIR | marks DIR\n", argv[0]);
    return 2;
}
