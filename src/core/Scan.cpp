#include "core/Scan.h"

#include "core/StrLibs.h"
#include "core/Utf8Text.h"

namespace {

class TScanner
{
  public:
    TScanner(TFileLists &lists, const TFolderRec *rec)
        : m_lists(lists), m_rec(rec), m_filter(rec ? AsciiUpper(rec->ExtFilter) : std::string())
    {
    }

    void Scan(const std::string &folder)
    {
        std::vector<TDirEntry> entries;
        if (!ListDirectory(folder, m_packer, entries)) {
            Unlisted.push_back(folder);
            return;
        }
        for (TDirEntry &entry : entries) {
            if (!m_rec)
                m_lists.AddFile(std::move(entry), folder);
            else if (entry.Attr & faDirectory) {
                if (m_rec->Recursive && !entry.IsLink)
                    Scan(folder + entry.Name + "/");
            } else if (PassesFilter(entry.Name))
                m_lists.AddFile(std::move(entry), folder);
        }
    }

    std::vector<std::string> Unlisted; // folders that could not be listed

  private:
    bool PassesFilter(const std::string &name) const
    {
        if (m_filter.empty())
            return true;
        const std::string_view ext = ExtOf(name);
        return !ext.empty() && ContainsAtCharBoundary(m_filter, AsciiUpper(ext));
    }

    TFileLists &m_lists;
    const TFolderRec *m_rec;
    const std::string m_filter;
    TLocalTimePacker m_packer;
};

} // namespace

std::vector<std::string> ScanFolder(TFileLists &lists, const TFolderRec *rec,
                                    const std::string &folder)
{
    if (folder.empty())
        return {};
    // Full paths are Folder + Name: a folder without its "/" would name other files.
    TScanner scanner(lists, rec);
    scanner.Scan(folder.back() == '/' ? folder : folder + "/");
    return std::move(scanner.Unlisted);
}

std::vector<std::string> ScanFolderEntry(TFileLists &lists, const TFolderRec &rec)
{
    std::vector<std::string> unlisted;
    lists.RoundSize = rec.RoundSize;
    const std::string &paths = rec.Path;
    for (size_t start = 0; start <= paths.size();) {
        size_t comma = paths.find(',', start);
        if (comma == std::string::npos)
            comma = paths.size();
        if (comma > start) {
            for (std::string &folder : ScanFolder(lists, &rec, paths.substr(start, comma - start)))
                unlisted.push_back(std::move(folder));
        }
        start = comma + 1;
    }
    return unlisted;
}
