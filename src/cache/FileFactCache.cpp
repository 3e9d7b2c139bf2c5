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
constexpr int schemaVersion = 2;

constexpr const char *schema = R"(
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  device INTEGER NOT NULL);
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
)";

// Binds the path to the statement's first parameter, after a reset.
void BindPath(sqlite3_stmt *stmt, std::string_view path)
{
    ::sqlite3_reset(stmt);
    ::sqlite3_bind_blob(stmt, 1, path.data(), int(path.size()), SQLITE_TRANSIENT);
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

// The identity in the five columns from first on: size, mtime_ns, ctime_ns, inode, device.
TFileIdentity ColumnIdentity(sqlite3_stmt *stmt, int first)
{
    return {std::uint64_t(::sqlite3_column_int64(stmt, first + 4)),
            std::uint64_t(::sqlite3_column_int64(stmt, first + 3)),
            ::sqlite3_column_int64(stmt, first), ::sqlite3_column_int64(stmt, first + 1),
            ::sqlite3_column_int64(stmt, first + 2)};
}

// The folders that no other of them holds, each ending in "/".
std::vector<std::string> OutermostFolders(std::vector<std::string> folders)
{
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> outermost;
    for (std::string &folder : folders) {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        if (outermost.empty() || !folder.starts_with(outermost.back()))
            outermost.push_back(std::move(folder));
    }
    return outermost;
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

} // namespace

const TContentHashes *TKnownHashes::Find(const TFileIdentity &file) const
{
    const auto byFile = [](const TEntry &entry, const TFileIdentity &to) {
        return std::pair(entry.Identity.Device, entry.Identity.Inode) <
               std::pair(to.Device, to.Inode);
    };
    // Hard links met under several paths may be kept more than once.
    for (auto at = std::lower_bound(m_entries.begin(), m_entries.end(), file, byFile);
         at != m_entries.end() && at->Identity.Device == file.Device &&
         at->Identity.Inode == file.Inode;
         ++at) {
        if (at->Identity == file)
            return &at->Hashes;
    }
    return nullptr;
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
    // Used from one thread at a time: SQLite's own locks would only cost time.
    const int opened = ::sqlite3_open_v2(
        m_fileName.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
        nullptr);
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
    m_findFile =
        Prepare("SELECT id, size, mtime_ns, ctime_ns, inode, device FROM files WHERE path=?");
    m_removeFile = Prepare("DELETE FROM files WHERE path=?");
    m_insertFile = Prepare("INSERT INTO files(path, size, mtime_ns, ctime_ns, inode, device) "
                           "VALUES(?,?,?,?,?,?) ON CONFLICT(path) DO NOTHING");
    // A folder's paths lie between the folder and the folder with its final "/" raised by
    // one ("0"): one range of the path index.
    m_loadHashes = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, f.device, h.first, "
                           "h.last, h.whole FROM files f JOIN content_hashes h ON h.file_id=f.id "
                           "WHERE f.path>=?1 AND f.path<?2");
    m_storeHashes = Prepare("INSERT OR REPLACE INTO content_hashes(file_id, first, last, whole) "
                            "VALUES(?,?,?,?)");
    m_findMedia = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, f.device, m.media, "
                          "m.seconds, "
                          "m.width, m.height, m.video_codec, m.audio_codec, m.bit_rate "
                          "FROM files f JOIN media_facts m ON m.file_id=f.id WHERE f.path=?");
    m_storeMedia = Prepare("INSERT OR REPLACE INTO media_facts(file_id, media, seconds, width, "
                           "height, video_codec, audio_codec, bit_rate) VALUES(?,?,?,?,?,?,?,?)");
    return m_findFile && m_removeFile && m_insertFile && m_loadHashes && m_storeHashes &&
                   m_findMedia && m_storeMedia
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

std::int64_t TFileFactCache::FileId(std::string_view path, const TFileIdentity &identity)
{
    auto insert = [&]() -> std::int64_t {
        BindPath(m_insertFile, path);
        ::sqlite3_bind_int64(m_insertFile, 2, identity.Size);
        ::sqlite3_bind_int64(m_insertFile, 3, identity.ModifiedNs);
        ::sqlite3_bind_int64(m_insertFile, 4, identity.ChangedNs);
        ::sqlite3_bind_int64(m_insertFile, 5, std::int64_t(identity.Inode));
        ::sqlite3_bind_int64(m_insertFile, 6, std::int64_t(identity.Device));
        if (::sqlite3_step(m_insertFile) != SQLITE_DONE)
            return -1;
        return ::sqlite3_changes(m_db) == 1 ? ::sqlite3_last_insert_rowid(m_db) : 0;
    };
    // A path met for the first time, the common case, costs this one statement.
    if (const std::int64_t id = insert(); id != 0)
        return std::max<std::int64_t>(id, 0);
    BindPath(m_findFile, path);
    if (::sqlite3_step(m_findFile) != SQLITE_ROW)
        return 0;
    if (ColumnIdentity(m_findFile, 1) == identity)
        return ::sqlite3_column_int64(m_findFile, 0);
    // Another file now lives at the path: the old row's facts go with it (cascade).
    BindPath(m_removeFile, path);
    if (::sqlite3_step(m_removeFile) != SQLITE_DONE)
        return 0;
    return std::max<std::int64_t>(insert(), 0);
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

TKnownHashes TFileFactCache::LoadHashes(const std::vector<std::string> &folders)
{
    TKnownHashes known;
    const std::vector<std::string> outermost = OutermostFolders(folders);
    const bool done = InTransaction("BEGIN", outermost.size(), [&](size_t i) {
        const std::string &folder = outermost[i];
        std::string past = folder;
        past.back() = '/' + 1;
        BindPath(m_loadHashes, folder);
        ::sqlite3_bind_blob(m_loadHashes, 2, past.data(), int(past.size()), SQLITE_TRANSIENT);
        int step;
        while ((step = ::sqlite3_step(m_loadHashes)) == SQLITE_ROW) {
            known.m_entries.push_back({ColumnIdentity(m_loadHashes, 0),
                                       {ColumnHash(m_loadHashes, 5), ColumnHash(m_loadHashes, 6),
                                        ColumnHash(m_loadHashes, 7)}});
        }
        return step == SQLITE_DONE;
    });
    if (!done)
        return {};
    std::sort(known.m_entries.begin(), known.m_entries.end(), [](const auto &a, const auto &b) {
        return std::pair(a.Identity.Device, a.Identity.Inode) <
               std::pair(b.Identity.Device, b.Identity.Inode);
    });
    return known;
}

void TFileFactCache::StoreHashes(std::span<const TKeptHashes> entries)
{
    InTransaction("BEGIN IMMEDIATE", entries.size(), [&](size_t i) {
        const TKeptHashes &entry = entries[i];
        const std::int64_t id = FileId(entry.Path, entry.Identity);
        if (id == 0)
            return false;
        ::sqlite3_reset(m_storeHashes);
        ::sqlite3_bind_int64(m_storeHashes, 1, id);
        BindHash(m_storeHashes, 2, entry.Hashes.First);
        BindHash(m_storeHashes, 3, entry.Hashes.Last);
        BindHash(m_storeHashes, 4, entry.Hashes.Whole);
        return ::sqlite3_step(m_storeHashes) == SQLITE_DONE;
    });
}

std::vector<std::optional<TMediaFacts>>
TFileFactCache::LookUpMediaFacts(const std::vector<TFileKey> &keys)
{
    std::vector<std::optional<TMediaFacts>> facts(keys.size());
    const bool done = InTransaction("BEGIN", keys.size(), [&](size_t i) {
        BindPath(m_findMedia, keys[i].Path);
        const int step = ::sqlite3_step(m_findMedia);
        if (step == SQLITE_ROW && ColumnIdentity(m_findMedia, 0) == keys[i].Identity) {
            facts[i] = TMediaFacts{::sqlite3_column_int(m_findMedia, 5) != 0,
                                   ::sqlite3_column_double(m_findMedia, 6),
                                   ::sqlite3_column_int(m_findMedia, 7),
                                   ::sqlite3_column_int(m_findMedia, 8),
                                   ColumnText(m_findMedia, 9),
                                   ColumnText(m_findMedia, 10),
                                   ::sqlite3_column_int64(m_findMedia, 11),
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
        const std::int64_t id = FileId(key.Path, key.Identity);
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
