#pragma once

// The folder tree's archive reader: an archive chosen in the tree is extracted into a private
// temporary folder, whose files the file list then shows like those of a folder.
//
// A name makes a candidate (ArchiveKind: the endings of the formats read here, so listing a
// folder for the tree opens no file); the content decides when the archive is extracted:
// libarchive's detection of the formats that hold files, whatever the name says.
//
// The temporary folder is made on the first extraction (mode 0700, a fresh name under $TMPDIR
// or /tmp) and removed with its contents when the reader goes. Members are extracted flat by
// their base name only, so no member name can write outside that folder; folders, symbolic
// links and devices inside an archive are skipped, and a hard link to a member extracted is a
// further name of its file. A member whose name another member of the same extraction (or a
// file of the user's) already has is written under a numbered name, "video.2.mpg", so every
// member shows. A damaged, encrypted or unwritable member is left out and named in the
// result; reading goes on with the next one that can be read. Where damage stops the reading,
// the members a listing of the archive finds beyond it are named too. Only files this reader
// extracted are ever removed or replaced: a file the user moved into the temporary folder
// stays, and so does the folder.
//
// An extraction stops before the members' sizes (as declared, holes of sparse members
// included, or as written when undeclared) would exceed the extraction limit or the free space
// of the temporary folder less a margin; what was extracted within it stays, and the result
// says why the rest is missing.
//
// OpenPath extracts in the parser process (see ArchiveParsing.h): libarchive may loop or take
// gigabytes over a damaged archive, which must cost that archive only. Extract itself reads
// in the calling process; the parser program calls it.
//
// An extraction may be watched: it reports the bytes of the archive read so far and stops
// when asked to, removing every file it extracted (the one half-written too). One thread at a
// time uses a reader; another may meanwhile read TempFolder() once it is made, and ask
// ArchiveKind, IsArchive and ExtractLimit.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>

class TParserClient;

// Progress and cancel of one extraction, asked between blocks of data.
class TExtractWatch
{
  public:
    virtual ~TExtractWatch() = default;
    virtual bool Stopped() const = 0;
    // Bytes of the archive file read so far, of its size; after each block of data.
    virtual void Read(std::int64_t done, std::int64_t total) = 0;
    // A member's file is complete.
    virtual void MemberWritten() {}
};

// A member that was not extracted, by its base name ("" when its header could not be read).
struct TMemberLeftOut
{
    // NotReached: after damage that stopped the extraction, found by a listing of the archive.
    enum Reason { Encrypted, Damaged, OverTheLimit, NotWritten, NotReached };
    std::string Name;
    Reason Why;
    bool operator==(const TMemberLeftOut &) const = default;
};

// What one extraction did, for the notice that tells the user what the folder does not show.
struct TExtractResult
{
    // How reading the archive ended.
    enum End {
        AllRead,       // to the end of the archive
        NotOpened,     // missing, no regular file, not readable, or no temporary folder
        NoArchive,     // its content is of no archive format read here
        OutOfRoom,     // stopped at a member that would pass the room left: see CutShort
        ReaderFailed,  // the parser process crashed or took too long: see CutShort
        RestDamaged,   // the archive cannot be read beyond a point
        RestEncrypted, // the rest of its member list is encrypted
        Stopped        // by the watch; the files it extracted are removed again
    };
    End Ending = AllRead;
    // Why the extraction stopped at the room left (the limit or the free space, with the
    // figures) or why the parser process failed; "" otherwise.
    std::string CutShort;
    std::vector<TMemberLeftOut> LeftOut; // in the archive's order
    // The numbered names given to members whose own name was taken, in the archive's order.
    std::vector<std::string> Renamed;

    // Every member of the archive was extracted (some maybe under a numbered name).
    bool Whole() const { return Ending == AllRead && LeftOut.empty(); }
};

class TArchiveFile
{
  public:
    // akLzh: .lzh and .lha. akOther: the further formats read here (7z, RAR, tar and
    // compressed tars, cpio, CAB, XAR, ISO, comic-book archives).
    enum Kind { akNone = 0, akLzh = 1, akZip = 2, akOther = 3 };
    // An extracted file: device, inode and the time of its last change.
    using FileId = std::tuple<dev_t, ino_t, time_t, long>;

    static constexpr std::int64_t kDefaultExtractLimit = std::int64_t(2) << 30;
    // Room kept free on the temporary folder's file system, for the rest of the system.
    static constexpr std::int64_t kFreeSpaceMargin = std::int64_t(256) << 20;

    TArchiveFile();
    ~TArchiveFile();
    TArchiveFile(const TArchiveFile &) = delete;
    TArchiveFile &operator=(const TArchiveFile &) = delete;

    // The kind the path's name ends in (compared in lower case); akNone for a folder path. A
    // compressed archive counts by the ending before the compression's: "clips.cpio.gz".
    int ArchiveKind(const std::string &path) const;
    bool IsArchive(const std::string &path) const;
    // Makes a path current: the files of a previous archive are removed from TempFolder(),
    // then a folder is only recorded while an archive is extracted into TempFolder(), its
    // result kept as Extraction(). Making the current path (or the archive extracted there)
    // current again does nothing. An extraction stopped by the watch leaves no file of that
    // archive and makes no path current.
    void OpenPath(const std::string &path, TExtractWatch *watch = nullptr);
    // Removes the extracted files from TempFolder(): all of them for "*", otherwise those
    // whose lower-case extension followed by ";" occurs in the filter ("" means ExtFilter).
    // Only files extracted here are removed, never those of a folder of the user.
    void ClearFolder(const std::string &filter);
    // The member patterns of the extension filter, blank-separated: "*.*" gives "**.*". As on
    // Windows, a name without a full stop matches as if it ended with one, so "**.*" matches
    // every name (README, VIDEO_TS too).
    std::string ExtractPattern() const;
    // Extracts the members whose base names match ExtractPattern() into TempFolder(),
    // replacing files of the same names that an earlier extraction made; a name this
    // extraction wrote already, or a file of the user's has, gives a numbered name. Stopped
    // by the watch, it removes the files it extracted.
    TExtractResult Extract(const std::string &archive, TExtractWatch *watch = nullptr);
    // The most bytes one extraction may write; kDefaultExtractLimit until set.
    void SetExtractLimit(std::int64_t bytes) { FExtractLimit = bytes; }
    std::int64_t ExtractLimit() const { return FExtractLimit; }
    // Makes the private temporary folder once (an extraction does too); false when it cannot
    // be made. Made before a reader is handed to another thread, TempFolder() never changes
    // while that thread extracts.
    bool MakeTempFolder();
    // What the extraction of the last OpenPath did; an empty result when it extracted nothing
    // (a folder, or the archive current already).
    const TExtractResult &Extraction() const { return FExtraction; }

    // The parser program's side: extracts into a folder the asking process made, which this
    // reader then never removes, given the files extracted there before.
    bool UseTempFolder(const std::string &folder);
    const std::set<FileId> &ExtractedFiles() const { return FExtracted; }
    void SetExtractedFiles(std::set<FileId> files) { FExtracted = std::move(files); }

    // The folder last made current: the path given to OpenPath, or TempFolder() after an archive.
    const std::string &Folder() const { return FFolder; }
    // Where archives are extracted, ending with "/"; "" until the first extraction made it.
    const std::string &TempFolder() const { return FTempFolder; }

  private:
    // Extract, in the parser process; a parser that fails or takes too long leaves no file.
    TExtractResult ExtractInParser(const std::string &archive, TExtractWatch *watch);
    // Removes the files extracted here for which which(name, id) holds.
    void RemoveExtracted(const std::function<bool(const std::string &, const FileId &)> &which);
    // The bytes an extraction may write: the limit, or less when the free space is smaller;
    // FRoomReason says which.
    std::int64_t ExtractRoom();

    std::string FFolder;
    std::string FArchiveName; // the archive whose files are in TempFolder(); "" when none
    std::vector<std::string> FZipExts = {".zip"};
    std::string FTempFolder;
    int FTempFd = -1; // the temporary folder, opened once, so files are made only inside it
    // False in the parser process, whose caller made the temporary folder.
    bool FOwnsTempFolder = true;
    // Started at the first extraction, kept for the next.
    std::unique_ptr<TParserClient> FParser;

    std::set<FileId> FExtracted; // the files extracted there
    std::string FExtFilter = "*.*";
    std::atomic<std::int64_t> FExtractLimit = kDefaultExtractLimit; // set by the window's thread
    TExtractResult FExtraction;
    std::string FRoomReason;
};
