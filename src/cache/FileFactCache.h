#pragma once

// Facts learned from a file's bytes (content hashes, media facts, look fingerprints), kept in
// SQLite so that a second look at an unchanged collection reads nothing.
//
// The key rule lives in one table, files: a path's row holds the size, modification time,
// change time and inode the facts were taken at. A fact table hangs off files by file_id with
// ON DELETE CASCADE, so when a path's key no longer matches, its row is replaced and every
// fact of the old file goes with it. To add a kind of fact, add a CREATE TABLE IF NOT EXISTS
// for it to the schema (old caches gain it on their next opening) and a lookup and store
// beside the hashes' ones that go through FileId.
//
// A cache that cannot be opened or is damaged is rebuilt, or left out for the run: never an
// error for the caller. Used from one thread at a time.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct stat;
struct sqlite3_stmt;

// What a file's facts are valid for. The change time joins the asked-for key: writing a
// file and setting its modification time back (as copying and tagging tools do) still
// changes it, and a stale hash would make distinct files twins.
struct TFileKey
{
    std::string Path; // exact bytes
    std::int64_t Size = 0;
    std::int64_t MtimeNs = 0;
    std::int64_t CtimeNs = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileKey &) const = default;
};

// The key of the file as stat(2) or fstat(2) found it at path.
TFileKey FileKeyOf(const std::string &path, const struct stat &st);

using THash128 = std::array<std::uint8_t, 16>;

// The content hashes of a file; a stage not yet hashed is empty.
struct TContentHashes
{
    std::optional<THash128> First; // the first 64 KiB (the whole file when no larger)
    std::optional<THash128> Last;  // the last 64 KiB
    std::optional<THash128> Whole;
    bool operator==(const TContentHashes &) const = default;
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

    // The hashes kept for each key (empty where the key differs from the one stored), in the
    // keys' order. One transaction.
    std::vector<TContentHashes> LookUpHashes(const std::vector<TFileKey> &keys);
    // Keeps the hashes (replacing what a path held); one transaction for all.
    void StoreHashes(const std::vector<std::pair<TFileKey, TContentHashes>> &entries);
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
    // The row id for the key; with create, a row whose key differs is replaced first.
    // 0 when there is none.
    std::int64_t FileId(const TFileKey &key, bool create);

    std::string m_fileName;
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements; // finalized by Close
    sqlite3_stmt *m_findFile = nullptr;
    sqlite3_stmt *m_removeFile = nullptr;
    sqlite3_stmt *m_insertFile = nullptr;
    sqlite3_stmt *m_findHashes = nullptr;
    sqlite3_stmt *m_storeHashes = nullptr;
    sqlite3_stmt *m_findMedia = nullptr;
    sqlite3_stmt *m_storeMedia = nullptr;
    sqlite3_stmt *m_findLook = nullptr;
    sqlite3_stmt *m_storeLook = nullptr;
};
