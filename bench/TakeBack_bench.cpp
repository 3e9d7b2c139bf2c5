// The window's wait for the records while the worker groups a list of 4,000,000 generated
// records: a grouping is asked for (the part-name filter, which makes the marks first, and the
// size and name filters), and a command arrives after a part of the time the whole grouping
// holds the records; TFileListWork::TakeRecordsBack is timed. Beside it, the reference: the
// time the same grouping holds the records when nobody cancels it, which is what the window
// would wait without the cancel checks. Prints every wait, their median and maximum, and the
// load. Arguments: the records (4,000,000) and the rounds (2). Goal: every wait at most 100 ms.

#include "GeneratedList.h"
#include "app/filelist/FileListWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Until the newest grouping's rows have come; milliseconds from the request.
double GroupToTheEnd(TFileListWork &work, const std::shared_ptr<TFileLists> &files,
                     std::uint8_t filter)
{
    bool done = false;
    const auto connection = QObject::connect(
        &work, &TFileListWork::Grouped,
        [&](const std::shared_ptr<TGroupResult> &, std::optional<std::uint8_t> shown, bool) {
            done = done || shown.has_value();
        });
    work.PartNameChanged();
    const auto start = std::chrono::steady_clock::now();
    work.Group(files, filter, "Rain", nullptr);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = MillisecondsSince(start);
    QObject::disconnect(connection);
    return elapsed;
}

// Lets the cancelled grouping's worker finish what it does without the records.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A line at a time, so a long run shows each filter as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4'000'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    auto files = std::make_shared<TFileLists>();
    files->RoundSize = 4096;
    FillGeneratedList(*files, count);
    files->ComputeMarks({});
    files->SortBy(skName);
    std::printf("%zu records, load average %s\n", count, LoadAverage().c_str());

    TFileListWork work(nullptr);
    const struct
    {
        const char *Name;
        std::uint8_t Filter;
    } filters[] = {{"part name (marks first)", fkPartName},
                   {"by Size", fkSize},
                   {"by Name", fkName}};
    const double parts[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    double worst = 0;
    for (const auto &filter : filters) {
        // The reference and the waits alternate: a whole grouping, then a command at each part.
        std::vector<double> whole, waits;
        for (int round = 0; round < rounds; ++round) {
            whole.push_back(GroupToTheEnd(work, files, filter.Filter));
            Settle();
            for (const double part : parts) {
                work.PartNameChanged();
                work.Group(files, filter.Filter, "Rain", nullptr);
                std::this_thread::sleep_for(
                    std::chrono::duration<double, std::milli>(part * whole.back()));
                const auto start = std::chrono::steady_clock::now();
                work.TakeRecordsBack();
                waits.push_back(MillisecondsSince(start));
                Settle();
            }
        }
        std::printf("%s: whole grouping", filter.Name);
        for (const double ms : whole)
            std::printf(" %.0f", ms);
        std::printf(" ms; waits");
        for (const double ms : waits)
            std::printf(" %.1f", ms);
        std::sort(waits.begin(), waits.end());
        std::printf(" ms; median %.1f ms, max %.1f ms\n", waits[waits.size() / 2], waits.back());
        worst = std::max(worst, waits.back());
    }
    std::printf("longest wait %.1f ms (goal 100 ms), load average %s\n", worst,
                LoadAverage().c_str());
    return worst <= 100 ? 0 : 1;
}
