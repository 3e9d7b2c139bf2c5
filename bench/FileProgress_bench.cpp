// Copying 20,000 small files with the progress dialog and without it (the file operation on
// its thread alone), alternately, seven times each, each in turn first. Prints every time,
// the medians and their ratio; the goal is a ratio of at most 1.1. The files are made in
// $BENCH_DIR, else /dev/shm, else /tmp: on tmpfs the copying itself is cheapest, so the
// dialog's share shows most.

#include "dialogs/FileProgressDialog.h"
#include "platform/FileOperation.h"

#include <QApplication>
#include <QEventLoop>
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

const int FileCount = 20000;

std::string FixtureBase()
{
    if (const char *chosen = std::getenv("BENCH_DIR"))
        return chosen;
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// The sources: small files of a few hundred bytes, like thumbnails and subtitles.
std::vector<std::string> MakeSources(const std::string &root)
{
    const std::string folder = root + "from/";
    ::mkdir(folder.c_str(), 0755);
    const std::string contents(300, 'x');
    std::vector<std::string> sources;
    for (int i = 0; i < FileCount; ++i) {
        sources.push_back(folder + "clip " + std::to_string(i) + ".srt");
        const int fd = ::open(sources.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, contents.data(), contents.size()) != ssize_t(contents.size()))
            std::exit(1);
        ::close(fd);
    }
    return sources;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// One timed copy into an empty folder, which is removed afterwards, untimed.
double TimedCopy(const std::vector<std::string> &sources, const std::string &dest, bool withDialog)
{
    std::filesystem::create_directory(dest);
    FileOperation operation(FileOpKind::Copy, sources, dest);
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    if (withDialog) {
        FileProgressDialog dialog(operation, nullptr);
        done = dialog.runOperation().done.size();
    } else {
        QEventLoop loop;
        QObject::connect(&operation, &FileOperation::finished, &loop, &QEventLoop::quit);
        operation.start();
        loop.exec();
        done = operation.result().done.size();
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (done != sources.size())
        std::fprintf(stderr, "only %zu of %zu files copied\n", done, sources.size());
    std::filesystem::remove_all(dest);
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::string root = FixtureBase() + "/pelmora-progress-bench-XXXXXX";
    if (!::mkdtemp(root.data()))
        return 1;
    root += "/";
    const std::vector<std::string> sources = MakeSources(root);
    const std::string dest = root + "to/";

    // One untimed copy with each first: the directory caches and the allocator warm up.
    TimedCopy(sources, dest, false);
    TimedCopy(sources, dest, true);
    std::vector<double> with, without;
    for (int round = 0; round < 7; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool withDialog = (round + turn) % 2 == 0;
            const double seconds = TimedCopy(sources, dest, withDialog);
            (withDialog ? with : without).push_back(seconds);
            std::printf("%-15s %.3f s\n", withDialog ? "with dialog" : "without dialog", seconds);
        }
    }
    std::printf("%d files on %s: median with dialog %.3f s, without %.3f s, ratio %.2f\n",
                FileCount, FixtureBase().c_str(), Median(with), Median(without),
                Median(with) / Median(without));
    std::filesystem::remove_all(root);
    return 0;
}
