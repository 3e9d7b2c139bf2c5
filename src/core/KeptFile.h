#pragma once

// Which file of a group of proven copies stays when the others are selected. The user's rule
// (the oldest, the newest, the first in the folder list) decides, after a folder the user chose
// to keep files in; ties go the same way every time: the folder list's order (the user's entries
// first), then a path under no folder named like a backup, then the path's order. Copies made
// with `cp -p` or `rsync -a` share their date, so without these ties the backup could be kept
// and the original selected. Each choice says what decided it, for the kept row's tooltip.

#include "core/FileClass.h"
#include "core/FolderLists.h"

#include <cstdint>
#include <span>
#include <string>

// BestQuality ranks by a quality the caller gives (the look check's order: the most pixels,
// then the higher bit rate, then the larger file).
enum class EKeepRule : std::uint8_t { Oldest, Newest, FirstListed, BestQuality };

// What decided the kept file, from the first step to the last: nothing (no other file), the
// chosen folder, the rule, then each tie rule.
enum class EKeptBy : std::uint8_t {
    Alone,
    ChosenFolder,
    Rule,
    FolderListOrder,
    NotBackup,
    PathOrder
};

struct TKeepChoice
{
    EKeepRule Rule = EKeepRule::Oldest;
    // Files in this folder (ending in "/", as records' folders do) or below it are kept first;
    // empty for none.
    std::string ChosenFolder;
};

// Where a folder stands in the folder list: the index of the first entry holding it (the
// user's preferred folders come first), or the count of entries for a folder of none.
int FolderListRank(const TFolderLists &list, const std::string &folder);

// Whether a folder path holds a word naming a backup or a copy ("Backup-2020", "old_photos",
// "Copy of Camera": backup, backups, bak, old, copy, copies; whole words, letter case ignored).
bool UnderBackupFolder(const std::string &folder);

struct TKept
{
    size_t Index = 0; // into the group
    EKeptBy By = EKeptBy::Alone;
};

// The file of group to keep (at least one record), and the deepest step that was needed to
// prefer it to any other. qualityRank gives each member's rank (lower is better) for
// BestQuality, and is not read otherwise.
TKept KeptOf(std::span<const TFileRec *const> group, const TKeepChoice &choice,
             const TFolderLists &folders, std::span<const int> qualityRank = {});
