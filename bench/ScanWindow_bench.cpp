// The window while a large folder-list entry is scanned: the real main window (offscreen), a
// 10 ms timer on its thread, and a click on the entry. Prints the longest gap the timer saw
// from the click until every row is shown (and painted), and the time until then; beside it
// the longest gap of the same timer on the idle window just before, under the same load, and
// the time of the same scan alone in the same process.
//   bench_ScanWindow make DIR COUNT   makes COUNT empty files under DIR, 1,000 to a folder
//   bench_ScanWindow run DIR          runs the window on DIR (an entry scanning subfolders)

#include "app/Main.h"
#include "app/filelist/FileListPane.h"
#include "core/Scan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int Make(const std::string &root, long count)
{
    for (long i = 0; i < count; ++i) {
        const std::string folder = root + "/Set " + std::to_string(i / 1000) + "/";
        if (i % 1000 == 0)
            std::filesystem::create_directories(folder);
        const std::string file = folder + "Clip " + std::to_string(i) + " - Take.mp4";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(file.c_str());
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

int Run(int argc, char **argv, std::string root)
{
    if (root.back() != '/')
        root += '/';
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings folder of its own, whose folder list holds the one entry.
    std::string config =
        (std::filesystem::temp_directory_path() / "pelmora-scanwin-XXXXXX").string();
    if (!::mkdtemp(config.data()))
        return 1;
    qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config));
    std::ofstream(config + "/bench_ScanWindow.lst") << root << ",1,4096,,\r\n";
    int result = 0;
    {
        QApplication app(argc, argv);
        TForm1 form;
        form.show();
        TFileListPane &pane = *form.findChild<TFileListPane *>("FileListPane");
        QTreeWidget &entries = *form.findChild<QTreeWidget *>("FolderList");
        while (pane.Working())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (entries.topLevelItemCount() != 1)
            return 1;

        QElapsedTimer clock;
        qint64 lastTick = 0, longestGap = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        // The same timer on the idle window first: on a shared machine the scheduler alone
        // makes gaps, and this tells them apart from the window's own work.
        clock.start();
        ticks.start();
        while (clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const qint64 idleGap = longestGap;
        longestGap = 0;
        clock.restart();
        lastTick = 0;
        const QRect rect = entries.visualItemRect(entries.topLevelItem(0));
        QTest::mouseClick(entries.viewport(), Qt::LeftButton, {}, rect.center());
        // The click itself counts: the gap runs from before it.
        while (pane.Working() || pane.Model().rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pane.View().repaint();
        const qint64 allShown = clock.elapsed();
        // A few more ticks, so a gap that ends after the last row is counted too.
        const qint64 until = allShown + 100;
        while (clock.elapsed() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ticks.stop();
        // The same scan alone, in this process while the window holds its list, so that its
        // memory is as new as the window's scan's: a process of the window's size scans a few
        // percent slower than a small one, which is no work of the window.
        TFolderRec entry;
        entry.Path = root;
        entry.Recursive = true;
        entry.RoundSize = 4096;
        TFileLists alone;
        QElapsedTimer aloneClock;
        aloneClock.start();
        ScanFolderEntry(alone, entry);
        const qint64 scanAlone = aloneClock.elapsed();
        std::printf("rows: %d\ntime to all rows: %lld ms\nlongest timer gap: %lld ms\n"
                    "longest gap of the idle window before: %lld ms\n"
                    "scan alone in this process: %lld ms\n",
                    pane.Model().rowCount(), allShown, longestGap, idleGap, scanAlone);
        if (longestGap >= 100)
            result = 2;
    }
    std::filesystem::remove_all(config);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "run") == 0)
        return Run(argc, argv, argv[2]);
    std::fprintf(stderr, "usage: bench_ScanWindow make DIR COUNT | run DIR\n");
    return 1;
}
