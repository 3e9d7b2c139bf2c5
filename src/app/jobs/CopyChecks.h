#pragma once

// What a command that removes copies confirms at the moment it acts on each: the copy is
// still the file the content check read (its key unchanged), and a file kept of its group is
// too. Otherwise the copy may be the only one of its data now (the kept file overwritten,
// moved or deleted since the check) and stays where it is. Keys are device, inode, size and
// the modification and change times in ns. No widgets: the file list pane makes the checks
// from its proven groups, the commands ask them, also from a worker thread.

#include "core/FileIdentity.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A file of a proven group with the key the content check recorded.
struct TCheckedFile
{
    std::string Path;
    TFileIdentity Key;
};

class TCopyChecks
{
  public:
    // The copy at copy.Path may go while it and one of kept are as recorded.
    void Add(TCheckedFile copy, std::vector<TCheckedFile> kept);
    bool Empty() const { return m_copies.empty(); }
    // How many copies may go, and how many files of their groups stay (each counted once).
    size_t CopyCount() const { return m_copies.size(); }
    size_t KeptCount() const { return m_keptPaths.size(); }
    // The first file kept of the copy's group; empty for none.
    std::string KeptPath(const std::string &copyPath) const;

    // Why the entry at path must stay, looked at now: "changed since the content check",
    // "the file kept of its group changed or went since the content check: <the first kept
    // file>", or, without a kept file to confirm, that none is sure to keep its data. Empty
    // when it may go, or when it is no copy of a proven group.
    std::string Refusal(const std::string &path) const;

  private:
    struct TCopy
    {
        TFileIdentity Key;
        std::vector<TCheckedFile> Kept;
    };
    std::unordered_map<std::string, TCopy> m_copies;
    std::unordered_set<std::string> m_keptPaths;
};
