/*
 * Builds a repeatable benchmark list from one fixed-seed generator: each entry gets a drawn name,
 * size, attribute and time, becomes a record through the record maker, and joins a batch that goes
 * to the list once per folder. NewName and Variant draw from the caller's generator, so the order
 * and number of draws fix every later record; adding or removing one draw changes all names after
 * it.
 */
#include "GeneratedList.h"

#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> words = {"Summer",
                                        "Night",
                                        "Live",
                                        "Concert",
                                        "Holiday",
                                        "Beach",
                                        "Mountain",
                                        "River",
                                        "Family",
                                        "Party",
                                        "Wedding",
                                        "Birthday",
                                        "Trip",
                                        "Tokyo",
                                        "Paris",
                                        "Berlin",
                                        "Morning",
                                        "Evening",
                                        "Rain",
                                        "Snow",
                                        "Garden",
                                        "City",
                                        "Train",
                                        "Airport",
                                        "Session",
                                        "Remix",
                                        "Acoustic",
                                        "Version",
                                        "Part",
                                        "Episode",
                                        "Season",
                                        "Final",
                                        "Blue",
                                        "Red",
                                        "Golden",
                                        "Silent",
                                        "Wild",
                                        "Lost",
                                        "Found",
                                        "Dream",
                                        "\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF",
                                        "\xE6\x97\x85\xE8\xA1\x8C",
                                        "\xC3\x89t\xC3\xA9",
                                        "Caf\xC3\xA9"};
const std::vector<std::string> exts = {".mp4", ".avi", ".mkv", ".mp3", ".jpg", ".wmv", ".mov"};

std::string NewName(std::mt19937_64 &random)
{
    std::string name;
    // Two to four words; the third is preceded by " - " and the others by one blank, so three
    // words give "Summer Night - Rain 123.mp4".
    const int count = 2 + int(random() % 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            name += i == 2 ? " - " : " ";
        name += words[random() % words.size()];
    }
    name += ' ';
    // Only 1000 numbers, so equal names recur across a large list.
    name += std::to_string(random() % 1000);
    name += exts[random() % exts.size()];
    return name;
}

// Names seen lately, to make twins of.
std::string Variant(const std::string &name, std::mt19937_64 &random)
{
    std::string twin = name;
    // Only ASCII letters change case; every other byte, including multi-byte UTF-8 words, is kept
    // as it is.
    if (random() % 2) { // another letter case
        for (char &c : twin)
            c = (c >= 'a' && c <= 'z') ? char(c - 32) : (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    } else if (const size_t blank = twin.find(' '); blank != std::string::npos) {
        twin.erase(blank, 1); // the same name without one blank
    }
    return twin;
}

} // namespace

double FillGeneratedList(TFileLists &lists, size_t count)
{
    std::mt19937_64 random(1234567);
    std::vector<std::string> recent;
    // One more than count / 20, so the pool is never empty and the modulo below never divides by
    // zero; count 1,000,000 gives 50,001 sizes.
    std::vector<std::int64_t> commonSizes(count / 20 + 1);
    for (auto &size : commonSizes)
        size = std::int64_t(random() % 5000000000);
    TFileLists::TRecordMaker maker(lists);
    std::vector<TFileLists::TMadeRec> batch;
    std::string folder;
    double making = 0;
    auto addBatch = [&] {
        lists.AddRecords(folder, batch);
        batch.clear();
    };
    TDirEntry entry;
    for (size_t i = 0; i < count; ++i) {
        // Every 100 entries the finished batch is handed over and a new folder begins; Collection
        // changes every 5000 entries, so i = 12345 falls in Collection 2, Album 123.
        if (i % 100 == 0) {
            addBatch();
            folder = "/home/user/Videos/Collection " + std::to_string(i / 5000) + "/Album " +
                     std::to_string(i / 100) + "/";
        }
        const int kind = int(random() % 100);
        // About 15 of every 100 entries are twins; the first entry is always new, since recent
        // starts empty.
        entry.Name = kind < 15 && !recent.empty()
                         ? Variant(recent[random() % recent.size()], random)
                         : NewName(random);
        // Up to 4096 names are kept; after that each new name overwrites a random slot.
        if (recent.size() < 4096)
            recent.push_back(entry.Name);
        else
            recent[random() % recent.size()] = entry.Name;
        entry.Attr = random() % 50 == 0 ? faDirectory : 0;
        // Folders get size 0; a third of the files take a pooled size, so sizes repeat.
        entry.Size = (entry.Attr & faDirectory) ? 0
                     : random() % 3 == 0        ? commonSizes[random() % commonSizes.size()]
                                                : std::int64_t(random() % 5000000000);
        // Days stop at 28 so that every month is valid.
        entry.Time =
            PackTime({2000 + int(random() % 25), 1 + int(random() % 12), 1 + int(random() % 28),
                      int(random() % 24), int(random() % 60), int(random() % 60)});
        // Only the record maker is timed; the drawing of names and the list's AddRecords are left
        // out of the returned figure.
        const auto start = std::chrono::steady_clock::now();
        batch.push_back(maker.Make(TDirEntry(entry)));
        making += MillisecondsSince(start);
    }
    // Hands over the records of the last folder, which no later multiple of 100 would flush.
    addBatch();
    return making;
}

