#include "FolderLists.h"

#include "CommaDB.h"
#include "SafeWrite.h"
#include "TextLines.h"

#include <algorithm>
#include <unordered_set>

int TFolderLists::AddFolder(const std::string &path, bool recursive, std::int32_t roundSize,
                            const std::string &extFilter)
{
    const auto same = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const auto &rec) { return rec->Path == path; });
    if (same != m_items.end())
        return int(same - m_items.begin());
    Append({path, recursive, extFilter, roundSize});
    return Count() - 1;
}

void TFolderLists::Append(TFolderRec rec)
{
    m_items.push_back(std::make_unique<TFolderRec>(std::move(rec)));
}

void TFolderLists::Remove(const TFolderRec *rec)
{
    const auto held = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const auto &item) { return item.get() == rec; });
    if (held != m_items.end())
        m_items.erase(held);
}

void TFolderLists::Clear()
{
    m_items.clear();
}

TFolderRec *TFolderLists::Get(int index) const
{
    return m_items.at(std::size_t(index)).get();
}

std::vector<TFolderRec> TFolderLists::Records() const
{
    std::vector<TFolderRec> records;
    for (const auto &item : m_items)
        records.push_back(*item);
    return records;
}

int TFolderLists::LoadFromFile(const std::string &fileName)
{
    Clear();
    RemoveLeftoverTemporaries(fileName);
    std::string contents;
    if (!ReadWholeFile(fileName, contents))
        return 0;
    // AddFolder's rule (the first of two equal paths wins) through a hash set of the paths
    // read so far, so a file of a million lines loads in linear time. The views point into
    // the records, which nothing changes while the file is read.
    std::unordered_set<std::string_view> paths;
    // The program ends its lines with CR LF. A lone LF or a lone CR is taken as a line end
    // too (never part of a field: the escapes write neither), so files edited with other
    // tools still load.
    int number = 0;
    for (const std::string_view line : SplitLines(contents)) {
        ++number;
        const TStringCSV fields(line);
        if (fields.Count() != 4)
            return number;
        std::string path = fields.GetText(0);
        if (paths.contains(path))
            continue;
        Append({std::move(path), fields.GetBool(1), fields.GetText(3), fields.GetInt(2)});
        paths.insert(m_items.back()->Path);
    }
    return 0;
}

void TFolderLists::SaveToFile(const std::string &fileName) const
{
    std::string contents;
    for (const auto &rec : m_items) {
        contents += MakeCSVLine({rec->Path, rec->Recursive, rec->RoundSize, rec->ExtFilter});
        contents += "\r\n";
    }
    WriteFileAtomically(fileName, contents);
}
