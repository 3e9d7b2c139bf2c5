#pragma once

// The folder tree's archive reader. This version recognises no archive kind as readable
// (no reader is present), so it only records the folder made current; the extraction steps
// keep their places for a reader to fill in.

#include <string>
#include <vector>

class TArchiveFile
{
  public:
    enum Kind { akNone = 0, akLzh = 1, akZip = 2 };

    // The kind the path's extension names (compared in lower case); akNone for a folder path.
    int ArchiveKind(const std::string &path) const;
    // The path names an archive of a kind a reader is present for.
    bool IsArchive(const std::string &path) const;
    // Makes a path current: a folder is recorded, an archive is extracted into TempFolder().
    void OpenPath(const std::string &path);
    // Removes the extracted files matching the filter ("*" for all) from the current folder.
    void ClearFolder(const std::string &filter);
    // The member pattern of the extension filter: "*.*" gives "**.*".
    std::string ExtractPattern() const;
    // Extracts the archive's members into TempFolder(); false when nothing could be extracted.
    bool Extract(const std::string &archive);

    // The folder last made current: the path given to OpenPath, or TempFolder() after an archive.
    const std::string &Folder() const { return FFolder; }
    // Where an archive's files are extracted; made private to the user by the extraction.
    const std::string &TempFolder() const { return FTempFolder; }

  private:
    unsigned FAvailable = 0; // bit akLzh, bit akZip: a reader of that kind is present
    std::string FFolder;
    std::string FArchiveName; // the archive whose files are in TempFolder(); "" when none
    std::vector<std::string> FZipExts = {".zip"};
    std::string FTempFolder;
    std::string FExtFilter = "*.*";
};
