/*
 * Keeps facts about files in a SQLite database so that later scans can skip work: per-folder
 * packed content hashes, media facts and look prints. The last two hang on a files row that
 * records each path's size, times, inode and device, and a stored fact counts only while that
 * identity still matches. FileId replaces a path's row, and by cascade its facts, when another
 * file is found there. Every batch runs through InTransaction, and a failing step goes to Fail,
 * which rolls back, closes the database and deletes a damaged file. After that m_db is null,
 * stores do nothing and lookups return empty results.
 */
#include "cache/FileFactCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bumped when a table changes shape; a cache of another layout is rebuilt. Tables added
// beside the others need no bump: they are created when missing.
constexpr int schemaVersion = 3;

// Every table is created only when missing, so running this on each open adds a new table without
// touching the others. files.path is UNIQUE, which the insert's ON CONFLICT relies on, and the
// fact tables cascade when their files row is deleted.
constexpr const char *schema = R"(
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  device INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS folder_hashes(
  folder BLOB PRIMARY KEY,
  entries BLOB NOT NULL);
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

// Each frame becomes lookFrameBytes bytes: a hash of 0x0102 is written as 02 01 followed by six
// zero bytes, then the colours in order.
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

// A NULL or empty blob gives no frames. Trailing bytes short of a whole frame are ignored, so a
// blob two and a half frames long yields two.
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

// Binds the path to the statement's first parameter, after a reset.
void BindPath(sqlite3_stmt *stmt, std::string_view path)
{
    ::sqlite3_reset(stmt);
    ::sqlite3_bind_blob(stmt, 1, path.data(), int(path.size()), SQLITE_TRANSIENT);
}

// One file's hashes as its folder's row keeps them: fixed fields in the machine's own byte
// order (the cache is this machine's), a hash not taken as zeros with its bit clear.
struct TPackedHashes
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    std::uint64_t Taken = 0; // bit 0 First, 1 Last, 2 Whole
    THash128 First{}, Last{}, Whole{};
};
// Rows are written and read as whole structs with memcpy, so the entry size is fixed at 96 bytes;
// blob sizes are divided by it.
static_assert(sizeof(TPackedHashes) == 96);

// With First and Whole taken, Taken becomes 1 | 4 = 5, and Last stays all zeros.
TPackedHashes Packed(const TFileIdentity &file, const TContentHashes &hashes)
{
    TPackedHashes packed{file.Device, file.Inode, file.Size, file.ModifiedNs, file.ChangedNs};
    const std::optional<THash128> *taken[] = {&hashes.First, &hashes.Last, &hashes.Whole};
    THash128 *to[] = {&packed.First, &packed.Last, &packed.Whole};
    for (int i = 0; i < 3; ++i) {
        if (*taken[i]) {
            *to[i] = **taken[i];
            packed.Taken |= 1u << i;
        }
    }
    return packed;
}

// Calls visit(entry) for each entry of a folder's row (column index of stmt).
template <typename Visit> void VisitEntries(sqlite3_stmt *stmt, int index, Visit visit)
{
    // Entries are copied out rather than cast, because the blob's bytes need not be aligned for
    // the struct.
    const auto *bytes = static_cast<const char *>(::sqlite3_column_blob(stmt, index));
    const size_t count = size_t(::sqlite3_column_bytes(stmt, index)) / sizeof(TPackedHashes);
    for (size_t i = 0; i < count; ++i) {
        TPackedHashes entry;
        std::memcpy(&entry, bytes + i * sizeof entry, sizeof entry);
        visit(entry);
    }
}

// Files are matched by device and inode alone; FileOrder sorts on the same pair, so lower_bound
// lands on the match when there is one.
bool SameFile(const TPackedHashes &a, const TPackedHashes &b)
{
    return a.Device == b.Device && a.Inode == b.Inode;
}

bool FileOrder(const TPackedHashes &a, const TPackedHashes &b)
{
    return std::pair(a.Device, a.Inode) < std::pair(b.Device, b.Inode);
}

std::string ColumnText(sqlite3_stmt *stmt, int index)
{
    const auto *text = ::sqlite3_column_text(stmt, index);
    // A NULL column reads as an empty string.
    return text ? reinterpret_cast<const char *>(text) : "";
}

// The identity in the five columns from first on: size, mtime_ns, ctime_ns, inode, device.
TFileIdentity ColumnIdentity(sqlite3_stmt *stmt, int first)
{
    // The columns run size, mtime, ctime, inode, device, while the identity is built device,
    // inode, size, modified, changed, hence the offsets 4, 3, 0, 1, 2.
    return {std::uint64_t(::sqlite3_column_int64(stmt, first + 4)),
            std::uint64_t(::sqlite3_column_int64(stmt, first + 3)),
            ::sqlite3_column_int64(stmt, first), ::sqlite3_column_int64(stmt, first + 1),
            ::sqlite3_column_int64(stmt, first + 2)};
}

// The folders that no other of them holds, each ending in "/".
std::vector<std::string> OutermostFolders(std::vector<std::string> folders)
{
    // A '/' is appended before comparing, so "/ab/" does not count as inside "/a/". A folder is
    // dropped when it starts with the last one kept, which also removes duplicates; an empty
    // folder becomes "/".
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
    // The low byte of an extended code is its primary code, so every variant of SQLITE_CORRUPT
    // counts as damage.
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

void RemoveCacheFile(const std::string &fileName)
{
    // Removes the database together with its write-ahead log, shared-memory and journal files.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((fileName + suffix).c_str());
}

} // namespace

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
    // A directory that cannot be made is not an error here; Open then fails and the cache stays
    // closed.
    std::filesystem::create_directories(std::filesystem::path(m_fileName).parent_path(), ignored);
    const TOpening opening = Open();
    if (opening == TOpening::Open)
        return;
    Close();
    // Damaged, of another layout or not a database at all: the facts can be found again. A
    // cache busy in another process or a folder we may not write is left as it is.
    if (opening == TOpening::Rebuild) {
        RemoveCacheFile(m_fileName);
        // A second failure leaves m_db null, and every later call does nothing.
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
    // The caller's Close releases a handle that sqlite3_open_v2 may leave even on failure.
    if (opened != SQLITE_OK)
        return TOpening::Closed;
    ::sqlite3_busy_timeout(m_db, 5000);
    // Locking, access and I/O errors leave the file alone; any other error, such as a file that is
    // no database, asks for a rebuild.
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
    // Version 0 is a new file, stamped below once the tables exist. Another stamp, such as 2, is
    // rebuilt; 3 is used as it is.
    if (version != 0 && version != schemaVersion)
        return TOpening::Rebuild;
    // A cache opened only to be read writes nothing, so it costs no disk flush.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("PRAGMA foreign_keys=ON") || !Exec(schema) ||
        (version == 0 && !Exec(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str())))
        return failure();
    // Statements are prepared once per open and reused for every batch; each binds afresh after a
    // reset.
    m_findFile =
        Prepare("SELECT id, size, mtime_ns, ctime_ns, inode, device FROM files WHERE path=?");
    m_findFolderHashes = Prepare("SELECT entries FROM folder_hashes WHERE folder=?");
    m_removeFile = Prepare("DELETE FROM files WHERE path=?");
    m_insertFile = Prepare("INSERT INTO files(path, size, mtime_ns, ctime_ns, inode, device) "
                           "VALUES(?,?,?,?,?,?) ON CONFLICT(path) DO NOTHING");
    // A folder and its subfolders lie between the folder and the folder with its final "/"
    // raised by one ("0"): one range of the folder index.
    m_loadHashes = Prepare("SELECT entries FROM folder_hashes WHERE folder>=?1 AND folder<?2");
    m_storeHashes = Prepare("INSERT OR REPLACE INTO folder_hashes(folder, entries) VALUES(?,?)");
    m_findMedia = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, f.device, m.media, "
                          "m.seconds, "
                          "m.width, m.height, m.video_codec, m.audio_codec, m.bit_rate "
                          "FROM files f JOIN media_facts m ON m.file_id=f.id WHERE f.path=?");
    m_storeMedia = Prepare("INSERT OR REPLACE INTO media_facts(file_id, media, seconds, width, "
                           "height, video_codec, audio_codec, bit_rate) VALUES(?,?,?,?,?,?,?,?)");
    m_findLook = Prepare("SELECT f.size, f.mtime_ns, f.ctime_ns, f.inode, f.device, l.kind, "
                         "l.seconds, l.width, l.height, l.bit_rate, l.frames, l.reason "
                         "FROM files f JOIN look_prints l ON l.file_id=f.id WHERE f.path=?");
    m_storeLook = Prepare("INSERT OR REPLACE INTO look_prints(file_id, kind, seconds, width, "
                          "height, bit_rate, frames, reason) VALUES(?,?,?,?,?,?,?,?)");
    // Any statement that failed to prepare is null and sends the open to failure().
    return m_findFile && m_removeFile && m_insertFile && m_findFolderHashes && m_loadHashes &&
                   m_storeHashes && m_findMedia && m_storeMedia && m_findLook && m_storeLook
               ? TOpening::Open
               : failure();
}

sqlite3_stmt *TFileFactCache::Prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    ::sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Null statements are recorded too; Close finalizes them harmlessly.
    m_statements.push_back(stmt);
    return stmt;
}

void TFileFactCache::Close()
{
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_finalize(stmt);
    m_statements.clear();
    ::sqlite3_close_v2(m_db);
    // A null m_db marks the cache closed, and Exec and InTransaction test it.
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
    // The extended error code is read first, since the resets and the rollback below can change
    // it.
    const bool damaged = IsDamage(::sqlite3_extended_errcode(m_db));
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_reset(stmt);
    ::sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The cache stays closed for the rest of this object's life; a damaged file is removed so the
    // next open builds a new one.
    Close();
    if (damaged)
        RemoveCacheFile(m_fileName);
}

std::int64_t TFileFactCache::FileId(std::string_view path, const TFileIdentity &identity)
{
    // insert gives -1 when the step fails, 0 when the path already has a row (the conflict changes
    // nothing), and otherwise the new row id.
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
    // No row for a path that just conflicted is treated as failure.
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

// No transaction is opened for an empty batch, and false comes back. A failing step stops the
// batch and closes the cache through Fail.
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
    // Every statement is reset first, so none left mid-result stands in the way of the commit.
    for (sqlite3_stmt *stmt : m_statements)
        ::sqlite3_reset(stmt);
    if (!Exec("COMMIT")) {
        Fail();
        return false;
    }
    return true;
}

void TFileFactCache::VisitHashes(
    const std::vector<std::string> &folders,
    const std::function<void(const TFileIdentity &, const TContentHashes &)> &found)
{
    // Only outermost folders are read, so a folder inside another's range is not visited twice;
    // one read transaction keeps every row from the same snapshot.
    const std::vector<std::string> outermost = OutermostFolders(folders);
    InTransaction("BEGIN", outermost.size(), [&](size_t i) {
        const std::string &folder = outermost[i];
        std::string past = folder;
        // The final "/" is raised to "0": for "/a/" the range ends before "/a0", which holds "/a/"
        // and "/a/b/" but not "/ab/".
        past.back() = '/' + 1;
        BindPath(m_loadHashes, folder);
        ::sqlite3_bind_blob(m_loadHashes, 2, past.data(), int(past.size()), SQLITE_TRANSIENT);
        int step;
        while ((step = ::sqlite3_step(m_loadHashes)) == SQLITE_ROW) {
            VisitEntries(m_loadHashes, 0, [&](const TPackedHashes &entry) {
                auto hash = [&](const THash128 &hash, int bit) {
                    return entry.Taken & (1u << bit) ? std::optional(hash) : std::nullopt;
                };
                found({entry.Device, entry.Inode, entry.Size, entry.ModifiedNs, entry.ChangedNs},
                      {hash(entry.First, 0), hash(entry.Last, 1), hash(entry.Whole, 2)});
            });
        }
        // A step that ends in an error fails the batch.
        return step == SQLITE_DONE;
    });
}

void TFileFactCache::StoreHashes(std::span<const TKeptHashes> entries)
{
    // Consecutive entries of one folder form a run. Folders A, A, B, A give runs [0,2), [2,3) and
    // [3,4); the last run merges into the row the first one wrote.
    std::vector<std::pair<size_t, size_t>> runs; // of one folder
    for (size_t first = 0; first < entries.size();) {
        size_t last = first + 1;
        while (last < entries.size() && entries[last].Folder == entries[first].Folder)
            ++last;
        runs.emplace_back(first, last);
        first = last;
    }
    std::vector<TPackedHashes> learned, row;
    // IMMEDIATE takes the write lock at the start, since each run reads a row before writing it
    // back.
    InTransaction("BEGIN IMMEDIATE", runs.size(), [&](size_t r) {
        const auto [first, last] = runs[r];
        const std::string_view folder = entries[first].Folder;
        learned.clear();
        for (size_t i = first; i < last; ++i)
            learned.push_back(Packed(entries[i].Identity, entries[i].Hashes));
        std::sort(learned.begin(), learned.end(), FileOrder);
        // The folder's row keeps its other files; a file learned anew replaces its entry.
        row.clear();
        BindPath(m_findFolderHashes, folder);
        const int found = ::sqlite3_step(m_findFolderHashes);
        if (found == SQLITE_ROW)
            VisitEntries(m_findFolderHashes, 0,
                         [&](const TPackedHashes &entry) { row.push_back(entry); });
        ::sqlite3_reset(m_findFolderHashes);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        // An old entry is dropped when its file was learned anew. For a row holding inodes 5 and 7
        // and learned inode 7, 5 stays and the new 7 is appended.
        std::erase_if(row, [&](const TPackedHashes &kept) {
            const auto at = std::lower_bound(learned.begin(), learned.end(), kept, FileOrder);
            return at != learned.end() && SameFile(*at, kept);
        });
        row.insert(row.end(), learned.begin(), learned.end());
        BindPath(m_storeHashes, folder);
        ::sqlite3_bind_blob(m_storeHashes, 2, row.data(), int(row.size() * sizeof(TPackedHashes)),
                            SQLITE_TRANSIENT);
        return ::sqlite3_step(m_storeHashes) == SQLITE_DONE;
    });
}

std::vector<std::optional<TMediaFacts>>
TFileFactCache::LookUpMediaFacts(const std::vector<TFileKey> &keys)
{
    // A missing row or a changed identity leaves nullopt; a failed batch returns all nullopt.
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
        // A file row that cannot be made fails the whole batch, and Fail rolls it back.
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
        BindPath(m_findLook, keys[i].Path);
        const int step = ::sqlite3_step(m_findLook);
        // Without a row the kind is -1, so no column is read and nothing is filled in. A stored
        // kind outside the known range counts as no print.
        const int kind = step == SQLITE_ROW ? ::sqlite3_column_int(m_findLook, 5) : -1;
        if (kind >= TLookPrint::None && kind <= TLookPrint::Unreadable &&
            ColumnIdentity(m_findLook, 0) == keys[i].Identity) {
            prints[i] = TLookPrint{TLookPrint::TKind(kind),
                                   ::sqlite3_column_double(m_findLook, 6),
                                   ::sqlite3_column_int(m_findLook, 7),
                                   ::sqlite3_column_int(m_findLook, 8),
                                   ::sqlite3_column_int64(m_findLook, 9),
                                   ColumnLookFrames(m_findLook, 10),
                                   ColumnText(m_findLook, 11)};
        }
        return step == SQLITE_ROW || step == SQLITE_DONE;
    });
    return done ? prints : std::vector<std::optional<TLookPrint>>(keys.size());
}

void TFileFactCache::StoreLookPrints(const std::vector<std::pair<TFileKey, TLookPrint>> &entries)
{
    InTransaction("BEGIN IMMEDIATE", entries.size(), [&](size_t i) {
        const auto &[key, print] = entries[i];
        const std::int64_t id = FileId(key.Path, key.Identity);
        if (id == 0)
            return false;
        sqlite3_stmt *stmt = m_storeLook;
        // The blob is kept in a local until the step, since it is bound by pointer and size.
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
