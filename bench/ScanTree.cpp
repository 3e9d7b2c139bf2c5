// The recursive folder-list scan of a tree, as one process, for timing beside find(1).
//   bench_ScanTree make DIR   makes 200,000 files in 2,000 folders under DIR
//   bench_ScanTree scan DIR   scans DIR recursively and prints the number of records

#include "core/Scan.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

int Make(const std::string &root)
{
    // 40 folders of 50 subfolders, each subfolder with 100 small files of varied sizes.
    for (int top = 0; top < 40; ++top) {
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

int Scan(std::string root)
{
    if (root.empty() || root.back() != '/')
        root += '/';
    TFolderRec rec;
    rec.Path = root;
    rec.Recursive = true;
    rec.RoundSize = 4096;
    TFileLists lists;
    ScanFolderEntry(lists, rec);
    std::printf("%d records\n", lists.Count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "scan") == 0)
        return Scan(argv[2]);
    std::fprintf(stderr, "usage: %s make|scan DIR\n", argv[0]);
    return 2;
}
