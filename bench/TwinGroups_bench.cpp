// The same-file filters on a view of 1,000,000 rows in the real main window (offscreen): for
// each, the time from the choice until the grouped rows are shown, and the longest time the
// window's thread was busy meanwhile (the longest gap of a 5 ms timer on it). Prints the
// medians; the goal is a longest gap under 100 ms.

#include "app/Main.h"
#include "app/filelist/FileListPane.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int RowCount = 1'000'000;
const int Runs = 3;

// Names as a collection has them, 100 to a folder, every 50th a folder; each name (and each
// name without its blanks) stands in several folders, each size and each time is shared.
void Fill(TFileLists &list)
{
    static const char *const words[] = {"Summer", "Night", "Clip", "Movie", "夏の夜", "Концерт"};
    std::string folder;
    for (int i = 0; i < RowCount; ++i) {
        if (i % 100 == 0)
            folder = "/media/videos/collection " + std::to_string(i / 100) + "/";
        TDirEntry entry;
        const int n = i % 250'000;
        entry.Name = std::string(words[n % 6]) + (i / 250'000 % 2 ? " " : "") + words[(n / 7) % 6] +
                     " " + std::to_string(n) + ".mp4";
        entry.Attr = i % 50 == 0 ? faDirectory : 0;
        entry.Size = entry.Attr ? 0 : 1'000'000 + (i % 20'000) * 4096;
        entry.Time = (std::uint32_t(46) << 25) | (1 << 21) | (1 << 16) | std::uint32_t(i % 30'000);
        list.AddFile(std::move(entry), folder);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // An empty settings folder of its own; the bench writes no settings.
    std::string config = (std::filesystem::temp_directory_path() / "pelmora-twins-XXXXXX").string();
    if (!::mkdtemp(config.data()))
        return 1;
    qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config));

    {
        QApplication app(argc, argv);
        TForm1 form;
        form.show();
        TFileListPane &pane = *form.findChild<TFileListPane *>("FileListPane");
        // The start-up scan of the last open folder must not replace the list filled here.
        while (pane.Working())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pane.ChangeRecords([](TFileLists &files) {
            Fill(files);
            files.ComputeMarks({});
        });
        pane.ShowFileList(-1);
        const struct
        {
            const char *name;
            std::uint8_t kind;
        } filters[] = {{"none", fkNone},
                       {"by Size", fkSize},
                       {"by Name", fkName},
                       {"by Name(no SP)", fkSpaceName},
                       {"by Date", fkDate}};
        const auto waitForRows = [&] {
            while (pane.Working())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
        };
        for (const auto &filter : filters) {
            std::vector<double> totals, gaps;
            for (int run = 0; run < Runs; ++run) {
                pane.SetFilter(filter.kind == fkNone ? fkSize : fkNone, -1);
                waitForRows();
                using Clock = std::chrono::steady_clock;
                Clock::time_point last = Clock::now();
                double longest = 0;
                QTimer tick;
                QObject::connect(&tick, &QTimer::timeout, [&] {
                    const Clock::time_point now = Clock::now();
                    longest = std::max(
                        longest, std::chrono::duration<double, std::milli>(now - last).count());
                    last = now;
                });
                tick.start(5);
                const auto start = Clock::now();
                last = start;
                pane.SetFilter(filter.kind, -1);
                waitForRows();
                const auto end = Clock::now();
                longest = std::max(longest,
                                   std::chrono::duration<double, std::milli>(end - last).count());
                totals.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                gaps.push_back(longest);
            }
            std::sort(totals.begin(), totals.end());
            std::sort(gaps.begin(), gaps.end());
            std::printf(
                "%-16s %7d rows  until shown %6.0f ms  longest gap %6.0f ms (medians of %d)\n",
                filter.name, pane.Model().rowCount(), totals[totals.size() / 2],
                gaps[gaps.size() / 2], Runs);
        }
    }
    std::filesystem::remove_all(config);
    return 0;
}
