// Loading a large folder-list file. Usage:
//   bench_FolderList make LINES FILE   writes a file as the program writes it: LINES records
//                                      with paths of about 70 bytes, every 50th line a path
//                                      seen before (as Cat FolderList can leave behind)
//   bench_FolderList load FILE         loads it with TFolderLists::LoadFromFile and prints
//                                      "wall_ms cpu_ms records" of the loading

#include "core/CommaDB.h"
#include "core/FolderLists.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string PathOf(long line)
{
    return "/media/user/Videos Archive/Collection " + std::to_string(line % 997) + "/Season " +
           std::to_string(line / 997) + " Part " + std::to_string(line) + "/";
}

int Make(long lines, const std::string &file)
{
    // Written line by line rather than through TFolderLists, which would drop the duplicates.
    std::ofstream out(file, std::ios::binary);
    for (long line = 0; line < lines; ++line) {
        const std::string path = PathOf(line % 50 == 49 ? line / 2 : line);
        out << MakeCSVLine({path, line % 3 == 0, std::int32_t(4096), std::string(".wmv;.mp4;.mkv")})
            << "\r\n";
    }
    return out.good() ? 0 : 1;
}

int Load(const std::string &file)
{
    TFolderLists list;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    list.LoadFromFile(file);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%lld %.0f %d\n", static_cast<long long>(ms), cpuMs, list.Count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 4)
        return Make(std::atol(argv[2]), argv[3]);
    if (command == "load" && argc == 3)
        return Load(argv[2]);
    std::fprintf(stderr, "usage: bench_FolderList make LINES FILE | load FILE\n");
    return 2;
}
