// Find+Select and Reverse on a view of 1,000,000 rows in the real main window (offscreen),
// each timed with the repaint that follows it, and with every other row selected Reverse and
// one scroll step; then the sort by type, Media Files, and the window's part of By Content
// and PartNameAs.. (their passes over the records run on the worker). Prints the times; the goals
// are under one second for each command, and with every other row selected at most 100 ms for
// Reverse and 20 ms for a scroll step.

#include "app/Main.h"
#include "app/commands/FindCommands.h"
#include "app/filelist/FileListPane.h"
#include "settings/IniParam.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const int RowCount = 1'000'000;
const int Runs = 5;

// Names as a collection has them, 100 to a folder, every 97th holding "Rain", every 50th
// a folder, five extensions in turn (two of them no media).
void Fill(TFileLists &list)
{
    static const char *const words[] = {"Summer", "Night", "Clip", "Movie", "夏の夜", "Концерт"};
    static const char *const extensions[] = {".avi", ".jpg", ".mkv", ".txt", ".mp4"};
    std::string folder;
    for (int i = 0; i < RowCount; ++i) {
        if (i % 100 == 0)
            folder = "/media/videos/collection " + std::to_string(i / 100) + "/";
        TDirEntry entry;
        entry.Name = std::string(words[i % 6]) + " " + words[(i / 7) % 6] +
                     (i % 97 == 0 ? " Rain " : " - ") + std::to_string(i) + extensions[i % 5];
        entry.Attr = i % 50 == 0 ? faDirectory : 0;
        entry.Size = entry.Attr ? 0 : 1'000'000 + (i % 1000) * 4096;
        list.AddFile(std::move(entry), folder);
    }
}

// Milliseconds of the command with the events it leaves (the repaint), the median of Runs.
double MedianMs(const std::function<void()> &prepare, const std::function<void()> &command)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        prepare();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        command();
        QCoreApplication::processEvents();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int SelectedCount(const TFileListPane &pane)
{
    return int(pane.SelectedRows().size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // An empty settings folder of its own; the bench writes no settings.
    std::string config = (std::filesystem::temp_directory_path() / "pelmora-find-XXXXXX").string();
    if (!::mkdtemp(config.data()))
        return 1;
    qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config));
    int result = 0;
    {
        QApplication app(argc, argv);
        TForm1 form;
        form.show();
        TFileListPane &pane = *form.findChild<TFileListPane *>("FileListPane");
        QComboBox &findStr = *form.findChild<QComboBox *>("FindStr");
        // The start-up scan of the last open folder must not replace the list filled here.
        while (pane.Working())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pane.ChangeRecords(Fill);
        pane.ShowFileList(-1);
        TFileListView &view = pane.View();
        TFindCommands &find = *form.findChild<TFindCommands *>("FindCommands");
        const auto rebuild = [&] { pane.ShowFileList(-1); };
        std::printf("rows: %d\n", pane.Model().rowCount());

        findStr.setEditText("Rain");
        const double findSelect = MedianMs(rebuild, [&] { find.FindSelectBtnClick(); });
        const int matches = SelectedCount(pane);
        std::printf("Find+Select \"Rain\" (%d matches gathered): %.0f ms\n", matches, findSelect);

        const double reverseGathered =
            MedianMs([&] { find.FindSelectBtnClick(); }, [&] { find.Invert1Click(); });
        std::printf("Reverse after Find+Select (%d selected): %.0f ms\n", SelectedCount(pane),
                    reverseGathered);

        // Every other row selected, as Media Files gives on a list where media files and others
        // alternate: half a million ranges for Qt's own selection model, which answered each
        // cell's "is it selected" by going through all of them.
        const auto alternate = [&] {
            QItemSelection every;
            for (int row = 0; row < RowCount; row += 2)
                every.append(
                    QItemSelectionRange(view.model()->index(row, 0), view.model()->index(row, 5)));
            // Cleared first: replacing half a million ranges at once compares each with each.
            view.selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
            view.selectionModel()->select(every, QItemSelectionModel::Select);
        };
        const double reverseAlternate = MedianMs(alternate, [&] { find.Invert1Click(); });
        std::printf("Reverse of every other row (%d selected): %.0f ms\n", SelectedCount(pane),
                    reverseAlternate);

        // One step down the scroll bar, as the mouse wheel or the arrow of the bar gives,
        // with the repaint of the rows it shows.
        QScrollBar &bar = *view.verticalScrollBar();
        const double scrollStep =
            MedianMs([&] { bar.setValue(RowCount / 2); },
                     [&] { bar.triggerAction(QAbstractSlider::SliderSingleStepAdd); });
        std::printf("One scroll step with every other row selected: %.1f ms\n", scrollStep);

        findStr.setEditText("- 999999.mp4");
        const double findLast = MedianMs(
            [&] { view.selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear); },
            [&] { find.FindBtnClick(); });
        std::printf("Find of the last row: %.0f ms\n", findLast);

        // The commands that go over every row on the window's thread: the sort by the Type
        // column (the view only) and Media Files (a selection of the media rows).
        const double sortByType = MedianMs(rebuild, [&] { pane.SortRowsByType(); });
        std::printf("Sort by type: %.0f ms\n", sortByType);
        InitParam.MediaType = ".avi .mkv .mp4";
        const double mediaFiles = MedianMs(
            [&] { view.selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear); },
            [&] { find.MediaFiles1Click(); });
        std::printf("Media Files (%d selected): %.0f ms\n", SelectedCount(pane), mediaFiles);

        // The window's part of the commands whose pass over the records runs on the worker:
        // from the command until the worker has it (the worker's part is cancelled).
        const auto idle = [&] {
            pane.CancelWork();
            pane.SetFilter(fkNone, -1);
        };
        const double contentStart = MedianMs(idle, [&] { pane.CheckContent(); });
        std::printf("By Content, the window's part of its start: %.0f ms\n", contentStart);
        const double partNameStart =
            MedianMs(idle, [&] { pane.SetFilter(fkPartName, -1, "Rain"); });
        std::printf("PartNameAs.., the window's part of its start: %.0f ms\n", partNameStart);
        idle();

        if (matches != RowCount / 97 + 1 || std::max(findSelect, reverseGathered) >= 1000 ||
            reverseAlternate > 100 || scrollStep > 20)
            result = 1;
    }
    std::filesystem::remove_all(config);
    return result;
}
