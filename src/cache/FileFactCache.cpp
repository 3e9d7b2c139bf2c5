#include "cache/FileFactCache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bumped when a table changes shape; a cache of another layout is rebuilt. Tables added
// beside the others need no bump: they are created when missing.
constexpr int schemaVersion = 1;

constexpr const char *schema = R"(
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS content_hashes(
  file_id INTEGER PRIMARY KEY REFERENCES files(id) ON DELETE CASCADE,
  first BLOB,
  last BLOB,
  whole BLOB);
CREATE TABLE IF NOT EXISTS media_facts(
  file_id INTEGER PRIMARY KEY REFERENCES files(id) ON DELETE CASCADE,
  media INTEGER NOT NULL,
  seconds REAL NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  video_codec TEXT NOT NULL,
  audio_codec TEXT NOT NULL,
  bit_rate INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS look_prints(
  file_id INTEGER PRIMARY KEY REFERENCES files(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  seconds REAL NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  bit_rate INTEGER NOT NULL,
  frames BLOB NOT NULL,
  reason TEXT NOT NULL);
)";

// A look frame in the frames blob: the hash's 8 bytes, little-endian, then the colours.
constexpr size_t lookFrameBytes = 8 + std::tuple_size_v<decltype(TLookFrame::Colours)>;

std::string LookFramesBlob(const std::vector<TLookFrame> &frames)
{
    std::string blob;
    for (const TLookFrame &frame : frames) {
        for (int b = 0; b < 8; ++b)
            blob += char(frame.Hash >> (8 * b) & 0xFF);
        for (const std::uint8_t colour : frame.Colours)
            blob += char(colour);
    }
    return blob;
}

std::vector<TLookFrame> ColumnLookFrames(sqlite3_stmt *stmt, int index)
{
    const auto *bytes = static_cast<const std::uint8_t *>(::sqlite3_column_blob(stmt, index));
    const size_t size = size_t(::sqlite3_column_bytes(stmt, index));
    std::vector<TLookFrame> frames(bytes ? size / lookFrameBytes : 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        const std::uint8_t *at = bytes + f * lookFrameBytes;
        for (int b = 0; b < 8; ++b)
            frames[f].Hash |= std::uint64_t(at[b]) << (8 * b);
        std::copy(at + 8, at + lookFrameBytes, frames[f].Colours.begin());
    }
    return frames;
}

// Binds the key's path to the statement's first parameter, after a reset.
void BindPath(sqlite3_stmt *stmt, const TFileKey &key)
{
    ::sqlite3_reset(stmt);
    ::sqlite3_bind_blob(stmt, 1, key.Path.data(), int(key.Path.size()), SQLITE_TRANSIENT);
}

void BindHash(sqlite3_stmt *stmt, int index, const std::optional<THash128> &hash)
{
    if (hash)
        ::sqlite3_bind_blob(stmt, index, hash->data(), int(hash->size()), SQLITE_TRANSIENT);
    else
        ::sqlite3_bind_null(stmt, index);
}

std::optional<THash128> ColumnHash(sqlite3_stmt *stmt, int index)
{
    if (::sqlite3_column_bytes(stmt, index) != int(sizeof(THash128)))
        return std::nullopt;
    THash128 hash;
    const auto *bytes = static_cast<const std::uint8_t *>(::sqlite3_column_blob(stmt, index));
    std::copy(bytes, bytes + hash.size(), hash.begin());
    return hash;
}

std::string ColumnText(sqlite3_stmt *stmt, int index)
{
    const auto *text = ::sqlite3_column_text(stmt, index);
    return text ? reinterpret_cast<const char *>(text) : "";
}

bool KeyMatches(sqlite3_stmt *stmt, int first, const TFileKey &key)
{
    return ::sqlite3_column_int64(stmt, first) == key.Size &&
           ::sqlite3_column_int64(stmt, first + 1) == key.MtimeNs &&
           ::sqlite3_column_int64(stmt, first + 2) == key.CtimeNs &&
           std::uint64_t(::sqlite3_column_int64(stmt, first + 3)) == key.Inode;
}

bool IsDamage(int code)
{
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

void RemoveCacheFile(const std::string &fileName)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((fileName + suffix).c_str());
}

std::int64_t Nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

TFileKey FileKeyOf(const std::string &path, const struct stat &st)
{
    return {path, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
            std::uint64_t(st.st_ino)};
}

std::string TFileFactCache::DefaultFileName()
{
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    // A relative XDG path is invalid by the base-directory rules and is ignored.
    const std::string base = xdg && xdg[0] == '/' ? xdg : std::string(home ? home : "") + "/.cache";
    return base + "/pelmora/facts.sqlite";
}

TFileFactCache::TFileFactCache(std::string fileName) : m_fileName(std::move(fileName))
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(m_fileName).parent_path(), ignored);
    const TOpening opening = Open();
    if (opening == TOpening::Open)
        return;
    Close();
    // Damaged, of another layout or not a database at all: the facts can be found again. A
    // cache busy in another process or a folder we may not write is left as it is.
    if (opening == TOpening::Rebuild) {
        RemoveCacheFile(m_fileName);
        if (Open() != TOpening::Open)
            Close();
    }
}

TFileFactCache::~TFileFactCache()
{
    Close();
}

TFileFactCache::TOpening TFileFactCache::Open()
{
    const int opened = ::sqlite3_open_v2(m_fileName.c_str(), &m_db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK)
        return TOpening::Closed;
    ::sqlite3_busy_timeout(m_db, 5000);
    auto failure = [this] {
        const int code = ::sqlite3_errcode(m_db);
        return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN ||
                       code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_IOERR
                   ? TOpening::Closed
                   : TOpening::Rebuild;
    };
    int version = -1;
    // Reading the version reads the file's header: a file that is no database fails here.
    const auto readVersion = [](void *to, int, char **values, char **) {
        *static_cast<int *>(to) = values[0] ? std::atoi(values[0]) : 0;
        return 0;
    };
    if (::sqlite3_exec(m_db, "PRAGMA user_version", readVersion, &version, nullptr) != SQLITE_OK)
        return failure();
    if (version != 0 && version != schemaVersion)
        return TOpening::Rebuild;
    // A cache opened only to be read writes nothing, so it costs no disk flush.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("PRAGMA foreign_keys=ON") || !Exec(schema) ||
        (version == 0 && !Exec(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str())))
        return failure();
    m_findFile = Prepare("SELECT id, size, mtime_ns, ctime_ns, inode FROM files WHERE path=?");
    m_removeFile = Prepare("DELETE FROM files WHERE path=?");
    m_insertFile =
        Prepare("INSERT INTO files(path, size, mtime_ns, ctime_ns, inode) VALUES(?,?,?,?,?)");
    m_findHashes = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, h.first, h.last, "
                           "h.whole FROM files f JOIN content_hashes h ON h.file_id=f.id "
                           "WHERE f.path=?");
    m_storeHashes = Prepare("INSERT OR REPLACE INTO content_hashes(file_id, first, last, whole) "
                            "VALUES(?,?,?,?)");
    m_findMedia = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, m.media, m.seconds, "
                          "m.width, m.height, m.video_codec, m.audio_codec, m.bit_rate "
                          "FROM files f JOIN media_facts m ON m.file_id=f.id WHERE f.path=?");
    m_storeMedia = Prepare("INSERT OR REPLACE INTO media_facts(file_id, media, seconds, width, "
                           "height, video_codec, audio_codec, bit_rate) VALUES(?,?,?,?,?,?,?,?)");
    m_findLook = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, l.kind, l.seconds, "
                         "l.width, l.height, l.bit_rate, l.frames, l.reason "
                         "FROM files f JOIN look_prints l ON l.file_id=f.id WHERE f.path=?");
    m_storeLook = Prepare("INSERT OR REPLACE INTO look_prints(file_id, kind, seconds, width, "
                          "height, bit_rate, frames, reason) VALUES(?,?,?,?,?,?,?,?)");
    return m_findFile && m_removeFile && m_insertFile && m_findHashes && m_storeHashes &&
                   m_findMedia && m_storeMedia && m_findLook && m_storeLook
               ? TOpening::Open
               : failure();
}

sqlite3_stmt *TFileFactCache::Prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    ::sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    m_statements.push_back(stmt);
    return stmt;
}

void TFileFactCache::Close()
{
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_finalize(stmt);
    m_statements.clear();
    ::sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool TFileFactCache::Exec(const char *sql)
{
    return m_db && ::sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void TFileFactCache::Fail()
{
    if (!m_db)
        return;
    const bool damaged = IsDamage(::sqlite3_extended_errcode(m_db));
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_reset(stmt);
    ::sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    Close();
    if (damaged)
        RemoveCacheFile(m_fileName);
}

std::int64_t TFileFactCache::FileId(const TFileKey &key, bool create)
{
    BindPath(m_findFile, key);
    const int found = ::sqlite3_step(m_findFile);
    if (found == SQLITE_ROW && KeyMatches(m_findFile, 1, key))
        return ::sqlite3_column_int64(m_findFile, 0);
    if ((found != SQLITE_ROW && found != SQLITE_DONE) || !create)
        return 0;
    // Another file now lives at the path: the old row's facts go with it (cascade).
    BindPath(m_removeFile, key);
    if (::sqlite3_step(m_removeFile) != SQLITE_DONE)
        return 0;
    BindPath(m_insertFile, key);
    ::sqlite3_bind_int64(m_insertFile, 2, key.Size);
    ::sqlite3_bind_int64(m_insertFile, 3, key.MtimeNs);
    ::sqlite3_bind_int64(m_insertFile, 4, key.CtimeNs);
    ::sqlite3_bind_int64(m_insertFile, 5, std::int64_t(key.Inode));
    if (::sqlite3_step(m_insertFile) != SQLITE_DONE)
        return 0;
    return ::sqlite3_last_insert_rowid(m_db);
}

template <typename Visit>
bool TFileFactCache::InTransaction(const char *begin, size_t count, Visit visit)
{
    if (!m_db || count == 0)
        return false;
    if (!Exec(begin)) {
        Fail();
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!visit(i)) {
            Fail();
            return false;
        }
    }
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_reset(stmt);
    if (!Exec("COMMIT")) {
        Fail();
        return false;
    }
    return true;
}

std::vector<TContentHashes> TFileFactCache::LookUpHashes(const std::vector<TFileKey> &keys)
{
    std::vector<TContentHashes> hashes(keys.size());
    const bool done = InTransaction("BEGIN", keys.size(), [&](size_t i) {
        BindPath(m_findHashes, keys[i]);
        const int step = ::sqlite3_step(m_findHashes);
        if (step == SQLITE_ROW && KeyMatches(m_findHashes, 0, keys[i]))
            hashes[i] = {ColumnHash(m_findHashes, 4), ColumnHash(m_findHashes, 5),
                         ColumnHash(m_findHashes, 6)};
        return step == SQLITE_ROW || step == SQLITE_DONE;
    });
    return done ? hashes : std::vector<TContentHashes>(keys.size());
}

void TFileFactCache::StoreHashes(const std::vector<std::pair<TFileKey, TContentHashes>> &entries)
{
    InTransaction("BEGIN IMMEDIATE", entries.size(), [&](size_t i) {
        const auto &[key, hashes] = entries[i];
        const std::int64_t id = FileId(key, true);
        if (id == 0)
            return false;
        ::sqlite3_reset(m_storeHashes);
        ::sqlite3_bind_int64(m_storeHashes, 1, id);
        BindHash(m_storeHashes, 2, hashes.First);
        BindHash(m_storeHashes, 3, hashes.Last);
        BindHash(m_storeHashes, 4, hashes.Whole);
        return ::sqlite3_step(m_storeHashes) == SQLITE_DONE;
    });
}

std::vector<std::optional<TMediaFacts>>
TFileFactCache::LookUpMediaFacts(const std::vector<TFileKey> &keys)
{
    std::vector<std::optional<TMediaFacts>> facts(keys.size());
    const bool done = InTransaction("BEGIN", keys.size(), [&](size_t i) {
        BindPath(m_findMedia, keys[i]);
        const int step = ::sqlite3_step(m_findMedia);
        if (step == SQLITE_ROW && KeyMatches(m_findMedia, 0, keys[i])) {
            facts[i] = TMediaFacts{::sqlite3_column_int(m_findMedia, 4) != 0,
                                   ::sqlite3_column_double(m_findMedia, 5),
                                   ::sqlite3_column_int(m_findMedia, 6),
                                   ::sqlite3_column_int(m_findMedia, 7),
                                   ColumnText(m_findMedia, 8),
                                   ColumnText(m_findMedia, 9),
                                   ::sqlite3_column_int64(m_findMedia, 10),
                                   {}};
        }
        return step == SQLITE_ROW || step == SQLITE_DONE;
    });
    return done ? facts : std::vector<std::optional<TMediaFacts>>(keys.size());
}

void TFileFactCache::StoreMediaFacts(const std::vector<std::pair<TFileKey, TMediaFacts>> &entries)
{
    InTransaction("BEGIN IMMEDIATE", entries.size(), [&](size_t i) {
        const auto &[key, facts] = entries[i];
        const std::int64_t id = FileId(key, true);
        if (id == 0)
            return false;
        sqlite3_stmt *stmt = m_storeMedia;
        ::sqlite3_reset(stmt);
        ::sqlite3_bind_int64(stmt, 1, id);
        ::sqlite3_bind_int(stmt, 2, facts.Media ? 1 : 0);
        ::sqlite3_bind_double(stmt, 3, facts.Seconds);
        ::sqlite3_bind_int(stmt, 4, facts.Width);
        ::sqlite3_bind_int(stmt, 5, facts.Height);
        ::sqlite3_bind_text(stmt, 6, facts.VideoCodec.c_str(), -1, SQLITE_TRANSIENT);
        ::sqlite3_bind_text(stmt, 7, facts.AudioCodec.c_str(), -1, SQLITE_TRANSIENT);
        ::sqlite3_bind_int64(stmt, 8, facts.BitRate);
        return ::sqlite3_step(stmt) == SQLITE_DONE;
    });
}

std::vector<std::optional<TLookPrint>>
TFileFactCache::LookUpLookPrints(const std::vector<TFileKey> &keys)
{
    std::vector<std::optional<TLookPrint>> prints(keys.size());
    const bool done = InTransaction("BEGIN", keys.size(), [&](size_t i) {
        BindPath(m_findLook, keys[i]);
        const int step = ::sqlite3_step(m_findLook);
        const int kind = step == SQLITE_ROW ? ::sqlite3_column_int(m_findLook, 4) : -1;
        if (kind >= TLookPrint::None && kind <= TLookPrint::Unreadable &&
            KeyMatches(m_findLook, 0, keys[i])) {
            prints[i] = TLookPrint{TLookPrint::TKind(kind),
                                   ::sqlite3_column_double(m_findLook, 5),
                                   ::sqlite3_column_int(m_findLook, 6),
                                   ::sqlite3_column_int(m_findLook, 7),
                                   ::sqlite3_column_int64(m_findLook, 8),
                                   ColumnLookFrames(m_findLook, 9),
                                   ColumnText(m_findLook, 10)};
        }
        return step == SQLITE_ROW || step == SQLITE_DONE;
    });
    return done ? prints : std::vector<std::optional<TLookPrint>>(keys.size());
}

void TFileFactCache::StoreLookPrints(const std::vector<std::pair<TFileKey, TLookPrint>> &entries)
{
    InTransaction("BEGIN IMMEDIATE", entries.size(), [&](size_t i) {
        const auto &[key, print] = entries[i];
        const std::int64_t id = FileId(key, true);
        if (id == 0)
            return false;
        sqlite3_stmt *stmt = m_storeLook;
        const std::string frames = LookFramesBlob(print.Frames);
        ::sqlite3_reset(stmt);
        ::sqlite3_bind_int64(stmt, 1, id);
        ::sqlite3_bind_int(stmt, 2, print.Kind);
        ::sqlite3_bind_double(stmt, 3, print.Seconds);
        ::sqlite3_bind_int(stmt, 4, print.Width);
        ::sqlite3_bind_int(stmt, 5, print.Height);
        ::sqlite3_bind_int64(stmt, 6, print.BitRate);
        ::sqlite3_bind_blob(stmt, 7, frames.data(), int(frames.size()), SQLITE_TRANSIENT);
        ::sqlite3_bind_text(stmt, 8, print.Reason.c_str(), -1, SQLITE_TRANSIENT);
        return ::sqlite3_step(stmt) == SQLITE_DONE;
    });
}
