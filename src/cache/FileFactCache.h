#pragma once

// Facts learned from a file's bytes (content hashes, media facts, look fingerprints), kept in
// SQLite so that a second look at an unchanged collection reads nothing.
//
// Content hashes are kept a folder a row (folder_hashes): the row's one blob holds, for each
// file of the folder hashed so far, the identity it was hashed as (device, inode, size and
// times) and its hashes. A check reads the rows of its folders and their subfolders in one
// range query and writes a row a folder: a collection of many small files costs a row per
// folder, not per file. A file is found by device and inode and its hashes count only while
// the rest of its identity holds, so a file changed, renamed or met through a hard link is
// known for what it is now; a file learned anew replaces its entry in the row. Entries of
// files deleted since stay in their row (96 bytes each) until the cache is rebuilt.
//
// Other facts follow one key rule in one table, files: a path's row holds the identity the
// facts were taken at. A fact table hangs off files by file_id with ON DELETE CASCADE, so when
// a path's identity no longer matches, its row is replaced and every fact of the old file goes
// with it. To add a kind of fact, add a CREATE TABLE IF NOT EXISTS for it to the schema (old
// caches gain it on their next opening) and a lookup and store beside the media facts' ones
// that go through FileId.
//
// A cache that cannot be opened or is damaged is rebuilt, or left out for the run: never an
// error for the caller. Used from one thread at a time.

#include "core/FileIdentity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A file at a path: the facts kept for a path hold while the file there has this identity.
// The change time is part of it: writing a file and setting its modification time back (as
// copying and tagging tools do) still changes it, and a stale hash would make distinct files
// twins.
struct TFileKey
{
    std::string Path; // exact bytes
    TFileIdentity Identity;
    bool operator==(const TFileKey &) const = default;
};

using THash128 = std::array<std::uint8_t, 16>;

// The content hashes of a file; a stage not yet hashed is empty.
struct TContentHashes
{
    std::optional<THash128> First; // the first 64 KiB (the whole file when no larger)
    std::optional<THash128> Last;  // the last 64 KiB
    std::optional<THash128> Whole;
    bool operator==(const TContentHashes &) const = default;
};

// Hashes learned of a file of a folder (a path ending in "/"), to keep.
struct TKeptHashes
{
    std::string_view Folder;
    TFileIdentity Identity;
    TContentHashes Hashes;
};

// What a media file's container header says; Media false for a file that is not media or
// is damaged (kept too, so such a file is not probed again until it changes).
struct TMediaFacts
{
    bool Media = false;
    double Seconds = 0; // 0 when the header tells no duration
    int Width = 0;      // of the first video stream that is not cover art; 0 without one
    int Height = 0;
    std::string VideoCodec;   // such as "h264"; empty without a video stream
    std::string AudioCodec;   // such as "aac"; empty without an audio stream
    std::int64_t BitRate = 0; // bits a second of the whole file; 0 when unknown
    // Why the file's reader gave no facts ("took too long"); empty when it read the file,
    // media or not. Never kept in the cache: the next check reads the file again.
    std::string Failure;
    bool operator==(const TMediaFacts &) const = default;
};

// One picture's perceptual fingerprint (a video has one for each of its sampled frames): a
// 64-bit hash of its brightness pattern and the mean colour of each quarter.
struct TLookFrame
{
    std::uint64_t Hash = 0;
    // The mean blue- and red-difference (0..255, 128 for grey) of the top left, top right,
    // bottom left and bottom right quarters: U, V, U, V, ...
    std::array<std::uint8_t, 8> Colours{128, 128, 128, 128, 128, 128, 128, 128};
    bool operator==(const TLookFrame &) const = default;
};

// What a file looks like. None: no picture in it (audio, text), never in a look group;
// Unreadable: a picture or video that could not be decoded (kept too, so it is not read
// again until it changes).
struct TLookPrint
{
    enum TKind : std::uint8_t { None, Picture, Video, Unreadable };
    TKind Kind = None;
    double Seconds = 0; // videos
    int Width = 0;      // as shown, after any rotation
    int Height = 0;
    std::int64_t BitRate = 0;       // bits a second of the whole file; 0 when unknown
    std::vector<TLookFrame> Frames; // one for a picture, one a sampled moment for a video
    std::string Reason;             // why an Unreadable file could not be read
    bool operator==(const TLookPrint &) const = default;
};

class TFileFactCache
{
  public:
    // $XDG_CACHE_HOME/pelmora/facts.sqlite (~/.cache/pelmora/facts.sqlite).
    static std::string DefaultFileName();

    // Opens the cache file, creating its folder and tables; a damaged file is removed and
    // made anew. When even that fails the cache stays closed and remembers nothing.
    explicit TFileFactCache(std::string fileName);
    ~TFileFactCache();
    TFileFactCache(const TFileFactCache &) = delete;
    TFileFactCache &operator=(const TFileFactCache &) = delete;

    bool IsOpen() const { return m_db != nullptr; }

    // Calls found(identity, hashes) for each file whose hashes are kept in the folders (each
    // ending in "/") or below them, with the identity they were taken of: one query a folder
    // that no other given folder holds, each row handed on as it is read (nothing is held).
    // A caller gives the hashes to the file it meets with all of that identity (device and
    // inode say which file, under whatever path it is met now: a hard link or a renamed file
    // is the same file; size and times whether it is still as it was). Calls nothing when the
    // cache is closed.
    void
    VisitHashes(const std::vector<std::string> &folders,
                const std::function<void(const TFileIdentity &, const TContentHashes &)> &found);
    // Keeps the hashes, each in its folder's row (replacing what the row held for the same
    // file); one transaction for all, one row written for each run of one folder's entries.
    void StoreHashes(std::span<const TKeptHashes> entries);
    // The media facts kept for each key (nothing where none are kept or the key differs),
    // in the keys' order. One transaction.
    std::vector<std::optional<TMediaFacts>> LookUpMediaFacts(const std::vector<TFileKey> &keys);
    // Keeps the facts (replacing what a path held); one transaction for all.
    void StoreMediaFacts(const std::vector<std::pair<TFileKey, TMediaFacts>> &entries);
    // The look fingerprints kept for each key (nothing where none are kept or the key
    // differs), in the keys' order. One transaction.
    std::vector<std::optional<TLookPrint>> LookUpLookPrints(const std::vector<TFileKey> &keys);
    // Keeps the fingerprints (replacing what a path held); one transaction for all.
    void StoreLookPrints(const std::vector<std::pair<TFileKey, TLookPrint>> &entries);

  private:
    enum class TOpening {
        Open,
        Closed,  // busy elsewhere or not ours to write: left alone
        Rebuild, // damaged or of another layout
    };
    TOpening Open();
    sqlite3_stmt *Prepare(const char *sql);
    void Close();
    bool Exec(const char *sql);
    // Called after a failed statement: a damaged file is removed (the next opening builds
    // it anew), and the cache closes for the rest of the run either way.
    void Fail();
    // Runs BEGIN, visit(index) for each index below count, COMMIT; false (the cache closed)
    // as soon as one fails.
    template <typename Visit> bool InTransaction(const char *begin, size_t count, Visit visit);
    // The row id for the file at the path, made when there is none; a row whose facts differ
    // is replaced first. 0 on failure.
    std::int64_t FileId(std::string_view path, const TFileIdentity &identity);

    std::string m_fileName;
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements; // finalized by Close
    sqlite3_stmt *m_findFile = nullptr;
    sqlite3_stmt *m_removeFile = nullptr;
    sqlite3_stmt *m_insertFile = nullptr;
    sqlite3_stmt *m_findFolderHashes = nullptr;
    sqlite3_stmt *m_loadHashes = nullptr;
    sqlite3_stmt *m_storeHashes = nullptr;
    sqlite3_stmt *m_findMedia = nullptr;
    sqlite3_stmt *m_storeMedia = nullptr;
    sqlite3_stmt *m_findLook = nullptr;
    sqlite3_stmt *m_storeLook = nullptr;
};
