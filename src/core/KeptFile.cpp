/*
 * Picks which file of a group of copies to keep. KeptOf scans the group once and holds whichever
 * record Compare prefers, then compares that record with every other to find the deepest step any
 * comparison needed. Compare goes through its steps in a fixed order: the chosen folder, the
 * user's rule, the folder list rank, a backup-like folder name, and last the path. FolderListRank
 * and UnderBackupFolder serve Compare as tie steps.
 */
#include "core/KeptFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <tuple>

int FolderListRank(const TFolderLists &list, const std::string &folder)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TFolderRec &entry = *list.Get(i);
        // The folders of an entry are joined by commas, as the scan splits them.
        for (size_t start = 0; start < entry.Path.size();) {
            // find gives npos after the last comma, and min clamps it to the end. For "/a/,/b/",
            // the first piece is "/a/" (comma at 3), and the next starts at 4 and runs to 7.
            const size_t comma = std::min(entry.Path.find(',', start), entry.Path.size());
            const std::string_view path(entry.Path.data() + start, comma - start);
            // Empty pieces, such as the one after a trailing comma, are skipped, since an empty
            // prefix would match every folder.
            if (!path.empty() && (entry.Recursive ? folder.starts_with(path) : folder == path))
                return i;
            start = comma + 1;
        }
    }
    // A folder held by no entry ranks after all of them.
    return list.Count();
}

bool UnderBackupFolder(const std::string &folder)
{
    static constexpr std::array<std::string_view, 6> backupWords = {"backup", "backups", "bak",
                                                                    "old",    "copy",    "copies"};
    // Words are runs of letters, so "Backup-2020", "old_photos" and "Copy of Camera" count, and
    // "bakery" or "golden" do not.
    std::string word;
    // Checks the gathered word and clears it, so each run of letters is judged once, at the
    // character after it.
    const auto endWord = [&] {
        const bool backup =
            std::find(backupWords.begin(), backupWords.end(), word) != backupWords.end();
        word.clear();
        return backup;
    };
    for (const char c : folder) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += char(std::tolower(static_cast<unsigned char>(c)));
        else if (endWord())
            return true;
    }
    // The last word of a path that ends in a letter.
    return endWord();
}

namespace {

// Which of a and b to keep: negative for a, positive for b, with the step that decided; zero
// only for the same path.
struct TOrder
{
    int Sign = 0;
    EKeptBy By = EKeptBy::PathOrder;
};

int SignOf(bool aFirst, bool bFirst)
{
    // For example, (true, false) gives -1, so a wins. Equal inputs give 0, and the next step
    // decides.
    return aFirst == bFirst ? 0 : aFirst ? -1 : 1;
}

TOrder Compare(const TFileRec &a, const TFileRec &b, int qualityA, int qualityB,
               const TKeepChoice &choice, const TFolderLists &folders)
{
    if (!choice.ChosenFolder.empty()) {
        // Decides only when exactly one of the two lies in or below the chosen folder.
        if (const int sign = SignOf(a.Folder->starts_with(choice.ChosenFolder),
                                    b.Folder->starts_with(choice.ChosenFolder)))
            return {sign, EKeptBy::ChosenFolder};
    }
    const int rankA = FolderListRank(folders, *a.Folder),
              rankB = FolderListRank(folders, *b.Folder);
    int byRule = 0;
    switch (choice.Rule) {
    case EKeepRule::Oldest:
        byRule = SignOf(a.Time < b.Time, b.Time < a.Time);
        break;
    case EKeepRule::Newest:
        byRule = SignOf(a.Time > b.Time, b.Time > a.Time);
        break;
    case EKeepRule::FirstListed:
        byRule = SignOf(rankA < rankB, rankB < rankA);
        break;
    case EKeepRule::BestQuality:
        // A lower rank is the better quality.
        byRule = SignOf(qualityA < qualityB, qualityB < qualityA);
        break;
    }
    if (byRule)
        return {byRule, EKeptBy::Rule};
    if (const int sign = SignOf(rankA < rankB, rankB < rankA))
        return {sign, EKeptBy::FolderListOrder};
    if (const int sign = SignOf(!UnderBackupFolder(*a.Folder), !UnderBackupFolder(*b.Folder)))
        return {sign, EKeptBy::NotBackup};
    // The comparison orders by folder text first, then by name. It gives 0 only when both the
    // folder and the name are equal.
    const auto pathA = std::tie(*a.Folder, a.Name), pathB = std::tie(*b.Folder, b.Name);
    return {SignOf(pathA < pathB, pathB < pathA), EKeptBy::PathOrder};
}

} // namespace

TKept KeptOf(std::span<const TFileRec *const> group, const TKeepChoice &choice,
             const TFolderLists &folders, std::span<const int> qualityRank)
{
    // A member beyond qualityRank gets 0, so an empty span ties every pair under BestQuality.
    const auto quality = [&](size_t i) { return i < qualityRank.size() ? qualityRank[i] : 0; };
    const auto compare = [&](size_t a, size_t b) {
        return Compare(*group[a], *group[b], quality(a), quality(b), choice, folders);
    };
    TKept kept;
    for (size_t i = 1; i < group.size(); ++i) {
        // Each step keeps the preferred one of the two, so after the loop the kept record is
        // preferred to every earlier member.
        if (compare(i, kept.Index).Sign < 0)
            kept.Index = i;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (i != kept.Index)
            kept.By = std::max(kept.By, compare(kept.Index, i).By);
    }
    return kept;
}
