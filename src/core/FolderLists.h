#pragma once

// The user's folder list: target folders with filter, round size and recursion switch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TFolderRec
{
    std::string Path; // one or more folders ending in "/", joined by commas
    bool Recursive = false;
    std::string ExtFilter; // empty: every file
    std::int32_t RoundSize = 0;
    bool operator==(const TFolderRec &) const = default;
};

class TFolderLists
{
  public:
    // Index of the record with exactly this Path (left unchanged), or of a new record.
    int AddFolder(const std::string &path, bool recursive, std::int32_t roundSize,
                  const std::string &extFilter);
    // Removes and frees this very record; nothing when the list does not hold it.
    void Remove(const TFolderRec *rec);
    void Clear();

    int Count() const { return int(m_items.size()); }
    TFolderRec *Get(int index) const;

    // Missing file: empty list. Reading stops at the first line without four fields.
    // Throws std::runtime_error naming the file and the reason when it cannot be read.
    void LoadFromFile(const std::string &fileName);
    // Writes to a new file beside it and renames it over the old one, so a failed write
    // leaves the previous file whole. Throws std::runtime_error naming the file and reason.
    void SaveToFile(const std::string &fileName) const;

  private:
    std::vector<std::unique_ptr<TFolderRec>> m_items;
};
