#include "core/Scan.h"

#include "core/StrLibs.h"
#include "core/Utf8Text.h"

namespace {

class TScanner
{
  public:
    TScanner(TFileLists &lists, const TFolderRec *rec, TScanWatch *watch)
        : m_lists(lists), m_rec(rec), m_filter(rec ? AsciiUpper(rec->ExtFilter) : std::string()),
          m_watch(watch)
    {
    }

    void Scan(const std::string &folder)
    {
        if (Stopped())
            return;
        std::vector<TDirEntry> entries;
        if (!ListDirectory(folder, m_packer, entries)) {
            Unlisted.push_back(folder);
            return;
        }
        size_t done = 0;
        for (TDirEntry &entry : entries) {
            // A folder of a million entries must not hold up a cancel for long.
            if (++done % 4096 == 0 && Stopped())
                return;
            if (!m_rec)
                m_lists.AddFile(std::move(entry), folder);
            else if (entry.Attr & faDirectory) {
                if (m_rec->Recursive && !entry.IsLink)
                    Scan(folder + entry.Name + "/");
            } else if (PassesFilter(entry.Name))
                m_lists.AddFile(std::move(entry), folder);
        }
        if (m_watch)
            m_watch->Listed(m_lists.Count());
    }

    std::vector<std::string> Unlisted; // folders that could not be listed

  private:
    bool Stopped() const { return m_watch && m_watch->Stopped(); }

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
    TScanWatch *m_watch;
    TLocalTimePacker m_packer;
};

} // namespace

std::vector<std::string> ScanFolder(TFileLists &lists, const TFolderRec *rec,
                                    const std::string &folder, TScanWatch *watch)
{
    if (folder.empty())
        return {};
    // Full paths are Folder + Name: a folder without its "/" would name other files.
    TScanner scanner(lists, rec, watch);
    scanner.Scan(folder.back() == '/' ? folder : folder + "/");
    return std::move(scanner.Unlisted);
}

std::vector<std::string> ScanFolderEntry(TFileLists &lists, const TFolderRec &rec,
                                         TScanWatch *watch)
{
    std::vector<std::string> unlisted;
    lists.RoundSize = rec.RoundSize;
    const std::string &paths = rec.Path;
    for (size_t start = 0; start <= paths.size();) {
        size_t comma = paths.find(',', start);
        if (comma == std::string::npos)
            comma = paths.size();
        if (comma > start) {
            for (std::string &folder :
                 ScanFolder(lists, &rec, paths.substr(start, comma - start), watch))
                unlisted.push_back(std::move(folder));
        }
        start = comma + 1;
    }
    return unlisted;
}
