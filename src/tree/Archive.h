#pragma once

// The folder tree's archive reader: an archive chosen in the tree is extracted into a private
// temporary folder, whose files the file list then shows like those of a folder.
//
// The temporary folder is made on the first extraction (mode 0700, a fresh name under $TMPDIR
// or /tmp) and removed with its contents when the reader goes. Members are extracted flat by
// their base name only, so no member name can write outside that folder; links, devices and
// folders inside an archive are skipped. A damaged, encrypted or truncated archive yields the
// members that could be read whole. Only files this reader extracted are ever removed or
// replaced: a file the user moved into the temporary folder stays, and so does the folder.

#include <set>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>

class TArchiveFile
{
  public:
    // akOther: the further formats media are kept in (7z, RAR, tar and compressed tars, ISO).
    enum Kind { akNone = 0, akLzh = 1, akZip = 2, akOther = 3 };
    // An extracted file: device, inode and the time of its last change.
    using FileId = std::tuple<dev_t, ino_t, time_t, long>;

    TArchiveFile() = default;
    ~TArchiveFile();
    TArchiveFile(const TArchiveFile &) = delete;
    TArchiveFile &operator=(const TArchiveFile &) = delete;

    // The kind the path's name ends in (compared in lower case); akNone for a folder path.
    int ArchiveKind(const std::string &path) const;
    bool IsArchive(const std::string &path) const;
    // Makes a path current: the files of a previous archive are removed from TempFolder(),
    // then a folder is only recorded while an archive is extracted into TempFolder().
    // Making the current path current again does nothing.
    void OpenPath(const std::string &path);
    // Removes the extracted files from TempFolder(): all of them for "*", otherwise those
    // whose lower-case extension followed by ";" occurs in the filter ("" means ExtFilter).
    // Only files extracted here are removed, never those of a folder of the user.
    void ClearFolder(const std::string &filter);
    // The member patterns of the extension filter, blank-separated: "*.*" gives "**.*".
    std::string ExtractPattern() const;
    // Extracts the members whose base names match ExtractPattern() into TempFolder(),
    // replacing extracted files of the same names. False unless every member could be read
    // and written.
    bool Extract(const std::string &archive);

    // The folder last made current: the path given to OpenPath, or TempFolder() after an archive.
    const std::string &Folder() const { return FFolder; }
    // Where archives are extracted, ending with "/"; "" until the first extraction made it.
    const std::string &TempFolder() const { return FTempFolder; }

  private:
    // Makes the private temporary folder once; false when it cannot be made.
    bool MakeTempFolder();

    std::string FFolder;
    std::string FArchiveName; // the archive whose files are in TempFolder(); "" when none
    std::vector<std::string> FZipExts = {".zip"};
    std::string FTempFolder;
    int FTempFd = -1; // the temporary folder, opened once, so files are made only inside it
    std::set<FileId> FExtracted; // the files extracted there
    std::string FExtFilter = "*.*";
};
