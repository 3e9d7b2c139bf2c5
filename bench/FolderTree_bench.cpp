// Opening a folder-tree node that holds 10,000 subfolders: each has a few files, one has a
// hidden subfolder, so every child's expand button needs its own short listing.
// Prints the time of each opening; the goal is under one second.

#include "tree/FolderTree.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int FolderCount = 10000;
const int FilesPerFolder = 3;

// tmpfs when there is one: removing 40,000 entries from a slow disk takes minutes.
std::string FixtureBase()
{
    if (const char *chosen = std::getenv("BENCH_DIR"))
        return chosen;
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

std::string MakeFixture()
{
    std::string root = FixtureBase() + "/pelmora-tree-bench-XXXXXX";
    if (!::mkdtemp(root.data()))
        std::exit(1);
    root += "/";
    for (int i = 0; i < FolderCount; ++i) {
        const std::string folder = root + "folder " + std::to_string(i) + "/";
        ::mkdir(folder.c_str(), 0755);
        for (int f = 0; f < FilesPerFolder; ++f)
            ::close(::open((folder + "clip" + std::to_string(f) + ".mp4").c_str(),
                           O_WRONLY | O_CREAT, 0644));
    }
    ::mkdir((root + "folder 5000/.hidden").c_str(), 0755);
    return root;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string root = MakeFixture();

    TFolderTree tree;
    tree.SetRoots({{root, "Bench", RootKind::Volume}});
    tree.resize(300, 800);
    tree.show();
    QTreeWidgetItem *node = tree.topLevelItem(0)->child(0);

    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        tree.collapseItem(node);
        const auto start = std::chrono::steady_clock::now();
        tree.expandItem(node);
        QCoreApplication::processEvents(); // lay out and paint the opened node
        times.push_back(Seconds(std::chrono::steady_clock::now() - start));
        std::printf("open %d: %.3f s (%d children)\n", run + 1, times.back(), node->childCount());
    }
    std::sort(times.begin(), times.end());
    std::printf("median opening of %d subfolders: %.3f s (goal: under 1 s)\n", FolderCount,
                times[times.size() / 2]);

    const auto start = std::chrono::steady_clock::now();
    tree.SelectFolder(root + "folder 9999");
    QCoreApplication::processEvents();
    std::printf("selecting one of them by path: %.3f s\n",
                Seconds(std::chrono::steady_clock::now() - start));

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
