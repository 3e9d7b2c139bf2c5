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
        if (!ListDirectory(folder, m_packer, entries))
            return;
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

void ScanFolder(TFileLists &lists, const TFolderRec *rec, const std::string &folder)
{
    if (folder.empty())
        return;
    // Full paths are Folder + Name: a folder without its "/" would name other files.
    TScanner(lists, rec).Scan(folder.back() == '/' ? folder : folder + "/");
}

void ScanFolderEntry(TFileLists &lists, const TFolderRec &rec)
{
    lists.RoundSize = rec.RoundSize;
    const std::string &paths = rec.Path;
    for (size_t start = 0; start <= paths.size();) {
        size_t comma = paths.find(',', start);
        if (comma == std::string::npos)
            comma = paths.size();
        if (comma > start)
            ScanFolder(lists, &rec, paths.substr(start, comma - start));
        start = comma + 1;
    }
}
