#include "TestDir.h"
#include "cache/FileFactCache.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TFileKey Key(const std::string &path = "/media/a b\xff.mp4")
{
    return {path, {2049, 42, 1234, 1'700'000'000'123'456'789, 1'700'000'001'000'000'001}};
}

THash128 Hash(std::uint8_t seed)
{
    THash128 hash;
    for (size_t i = 0; i < hash.size(); ++i)
        hash[i] = std::uint8_t(seed + i);
    return hash;
}

const TContentHashes someHashes{Hash(1), Hash(2), Hash(3)};

void Store(TFileFactCache &cache, const std::vector<std::pair<TFileKey, TContentHashes>> &entries)
{
    std::vector<TKeptHashes> kept;
    for (const auto &[key, hashes] : entries)
        kept.push_back(
            {std::string_view(key.Path).substr(0, key.Path.rfind('/') + 1), key.Identity, hashes});
    cache.StoreHashes(kept);
}

// Every entry the cache hands on for the folders, in the order handed on.
std::vector<std::pair<TFileIdentity, TContentHashes>> Visited(TFileFactCache &cache,
                                                              std::vector<std::string> folders)
{
    std::vector<std::pair<TFileIdentity, TContentHashes>> visited;
    cache.VisitHashes(folders, [&](const TFileIdentity &identity, const TContentHashes &hashes) {
        visited.emplace_back(identity, hashes);
    });
    return visited;
}

// What a check of the key's folder finds for the key's file, as a check takes it: only an
// entry of all of the file's identity counts (empty hashes for nothing).
TContentHashes Found(TFileFactCache &cache, const TFileKey &key)
{
    for (const auto &[identity, hashes] :
         Visited(cache, {key.Path.substr(0, key.Path.rfind('/') + 1)})) {
        if (identity == key.Identity)
            return hashes;
    }
    return {};
}

int CountRows(const std::string &fileName, const char *table)
{
    sqlite3 *db = nullptr;
    int rows = -1;
    if (::sqlite3_open(fileName.c_str(), &db) == SQLITE_OK) {
        const std::string sql = std::string("SELECT count(*) FROM ") + table;
        ::sqlite3_exec(
            db, sql.c_str(),
            [](void *to, int, char **values, char **) {
                *static_cast<int *>(to) = std::atoi(values[0]);
                return 0;
            },
            &rows, nullptr);
    }
    ::sqlite3_close(db);
    return rows;
}

// Hashes kept are found again by a later run: all those of the folders asked for and of
// their subfolders, under the exact path bytes, and none of other folders.
TEST(FileFactCache, KeepsHashesAcrossRunsByFolder)
{
    TestDir dir;
    const std::string fileName = dir / "pelmora/facts.sqlite";
    auto key = [](const std::string &path, std::uint64_t inode) {
        TFileKey key = Key(path);
        key.Identity.Inode = inode;
        return key;
    };
    const std::vector<std::pair<TFileKey, TContentHashes>> kept = {
        {key("/media/a b\xff.mp4", 1), someHashes},
        {key("/media/sub/deep/c.mp4", 2), {Hash(9), {}, {}}},
        {key("/media0/beside.mp4", 3), {Hash(10), {}, {}}},
        {key("/medi/short.mp4", 4), {Hash(11), {}, {}}},
        {key("/other/d.mp4", 5), {Hash(12), {}, {}}},
    };
    {
        TFileFactCache cache(fileName);
        ASSERT_TRUE(cache.IsOpen());
        Store(cache, kept);
    }
    TFileFactCache cache(fileName);
    // "/media/sub/" lies inside "/media/": asked once, found once.
    const auto visited = Visited(cache, {"/media/sub/", "/media", "/other/"});
    EXPECT_EQ(visited.size(), 3u);
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto found = std::find_if(visited.begin(), visited.end(), [&](const auto &entry) {
            return entry.first == kept[i].first.Identity;
        });
        const bool outside = i == 2 || i == 3;
        EXPECT_EQ(found == visited.end(), outside) << kept[i].first.Path;
        if (found != visited.end()) {
            EXPECT_EQ(found->second, kept[i].second) << kept[i].first.Path;
        }
    }
    EXPECT_TRUE(Visited(cache, {"/nowhere/"}).empty());
}

// Any of the file's facts that differs means another file, or this one changed: the cache
// must not answer. Another name of the same file (a hard link, a rename) is that file.
TEST(FileFactCache, AnswersOnlyForTheWholeFacts)
{
    TestDir dir;
    TFileFactCache cache(dir / "facts.sqlite");
    Store(cache, {{Key(), someHashes}});
    const std::vector<void (*)(TFileKey &)> changes = {
        [](TFileKey &k) { ++k.Identity.Size; },      [](TFileKey &k) { ++k.Identity.ModifiedNs; },
        [](TFileKey &k) { ++k.Identity.ChangedNs; }, [](TFileKey &k) { ++k.Identity.Inode; },
        [](TFileKey &k) { ++k.Identity.Device; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TFileKey key = Key();
        changes[i](key);
        EXPECT_EQ(Found(cache, key), TContentHashes{}) << "change " << i;
    }
    EXPECT_EQ(Found(cache, Key()), someHashes);
    TFileKey renamed = Key();
    renamed.Path = "/media/renamed.mp4";
    EXPECT_EQ(Found(cache, renamed), someHashes);
}

// A file hashed anew (changed since) replaces its old entry in its folder's row; the row
// keeps the other files' entries, learned by an earlier check of the folder.
TEST(FileFactCache, AChangedFileLosesItsOldFacts)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    TFileKey changed = Key();
    changed.Identity.Size = 99;
    TFileKey other = Key("/media/other.mp4");
    other.Identity.Inode = 43;
    {
        TFileFactCache cache(fileName);
        Store(cache, {{Key(), someHashes}, {other, {Hash(5), {}, {}}}});
        Store(cache, {{changed, {Hash(7), {}, {}}}});
        EXPECT_EQ(Found(cache, Key()), TContentHashes{});
        EXPECT_EQ(Found(cache, changed), (TContentHashes{Hash(7), {}, {}}));
        EXPECT_EQ(Found(cache, other), (TContentHashes{Hash(5), {}, {}}));
        EXPECT_EQ(Visited(cache, {"/media/"}).size(), 2u);
    }
    EXPECT_EQ(CountRows(fileName, "folder_hashes"), 1);
}

// Media facts are kept beside the hashes for the same file: found again by a later run, "not
// media" remembered too; a file changed at the path has neither kind of fact, and its new
// media facts replace the old row.
TEST(FileFactCache, KeepsMediaFactsUnderTheSameKey)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    const TMediaFacts clip{true, 83.5, 1920, 1080, "h264", "aac", 4'200'000};
    const TMediaFacts notMedia{};
    {
        TFileFactCache cache(fileName);
        Store(cache, {{Key(), someHashes}});
        cache.StoreMediaFacts({{Key(), clip}, {Key("/notes.mp4"), notMedia}});
    }
    TFileFactCache cache(fileName);
    auto found = cache.LookUpMediaFacts({Key(), Key("/notes.mp4"), Key("/unknown")});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], clip);
    EXPECT_EQ(found[1], notMedia);
    EXPECT_EQ(found[2], std::nullopt);
    // Hashes and facts of one file live side by side.
    EXPECT_EQ(Found(cache, Key()), someHashes);

    TFileKey changed = Key();
    changed.Identity.ModifiedNs += 1;
    EXPECT_EQ(cache.LookUpMediaFacts({changed})[0], std::nullopt);
    EXPECT_EQ(Found(cache, changed), TContentHashes{});
    cache.StoreMediaFacts({{changed, notMedia}});
    EXPECT_EQ(cache.LookUpMediaFacts({Key()})[0], std::nullopt);
    EXPECT_EQ(cache.LookUpMediaFacts({changed})[0], notMedia);
}

// Look fingerprints round-trip with every bit of their hashes and colours (a hash whose top
// byte were lost would join pictures that differ), "unreadable" with its reason, and go with
// a changed file.
TEST(FileFactCache, KeepsLookPrintsUnderTheSameKey)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    TLookPrint video{TLookPrint::Video, 61.25, 1280, 720, 2'500'000, {}, ""};
    for (std::uint64_t f = 0; f < 5; ++f)
        video.Frames.push_back(
            {0xF00D'0000'0000'0001ULL * (f + 1) | 1ULL << 63,
             {std::uint8_t(200 + f), std::uint8_t(3 * f), 0, 1, 2, 3, 4, std::uint8_t(250 - f)}});
    const TLookPrint picture{
        TLookPrint::Picture, 0, 4000, 3000, 0, {{~0ULL, {0, 255, 0, 255, 0, 255, 0, 255}}}, ""};
    const TLookPrint damaged{TLookPrint::Unreadable, 0, 0, 0, 0, {}, "no picture decoded"};
    {
        TFileFactCache cache(fileName);
        cache.StoreLookPrints(
            {{Key(), video}, {Key("/p.jpg"), picture}, {Key("/bad.png"), damaged}});
    }
    TFileFactCache cache(fileName);
    const auto found =
        cache.LookUpLookPrints({Key(), Key("/p.jpg"), Key("/bad.png"), Key("/unknown")});
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], video);
    EXPECT_EQ(found[1], picture);
    EXPECT_EQ(found[2], damaged);
    EXPECT_EQ(found[3], std::nullopt);

    TFileKey changed = Key();
    changed.Identity.ChangedNs += 1;
    EXPECT_EQ(cache.LookUpLookPrints({changed})[0], std::nullopt);
    // Facts of the file as it is now take the path's row, and its old print goes with it.
    cache.StoreMediaFacts({{changed, TMediaFacts{}}});
    EXPECT_EQ(cache.LookUpLookPrints({Key()})[0], std::nullopt);
}

struct TDamageCase
{
    const char *Name;
    const char *Contents;
};

class FileFactCacheDamage : public ::testing::TestWithParam<TDamageCase>
{
};

// A damaged cache, or one of an unknown layout, is rebuilt and works: never fatal.
TEST_P(FileFactCacheDamage, IsRebuilt)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    {
        TFileFactCache cache(fileName);
        Store(cache, {{Key(), someHashes}});
    }
    if (std::string(GetParam().Name) == "other_layout") {
        sqlite3 *db = nullptr;
        ASSERT_EQ(::sqlite3_open(fileName.c_str(), &db), SQLITE_OK);
        ::sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
        ::sqlite3_close(db);
    } else {
        // Keeps the 100-byte header where asked, so the damage is found only further in.
        std::string bytes = FileContents(fileName);
        const std::string damage = GetParam().Contents;
        if (damage == "tail")
            std::fill(bytes.begin() + 100, bytes.end(), '\xA5');
        else
            bytes = damage;
        dir.file("facts.sqlite", bytes);
    }
    TFileFactCache cache(fileName);
    ASSERT_TRUE(cache.IsOpen());
    EXPECT_EQ(Found(cache, Key()), TContentHashes{});
    Store(cache, {{Key(), someHashes}});
    EXPECT_EQ(Found(cache, Key()), someHashes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFactCacheDamage,
                         ::testing::Values(TDamageCase{"garbage", "this is not a database at all"},
                                           TDamageCase{"damaged_pages", "tail"},
                                           TDamageCase{"other_layout", ""}),
                         [](const auto &info) { return std::string(info.param.Name); });

// A cache that cannot be made at all leaves the caller without one, not with an error.
TEST(FileFactCache, UnopenableCacheRemembersNothing)
{
    TestDir dir;
    dir.file("not-a-folder", "x");
    TFileFactCache cache(dir / "not-a-folder/facts.sqlite");
    EXPECT_FALSE(cache.IsOpen());
    Store(cache, {{Key(), someHashes}});
    EXPECT_TRUE(Visited(cache, {"/media/"}).empty());
}

// The cache lives in the XDG cache folder, or in ~/.cache without one.
TEST(FileFactCache, DefaultFileNameFollowsXdg)
{
    const char *oldXdg = std::getenv("XDG_CACHE_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
    EXPECT_EQ(TFileFactCache::DefaultFileName(), "/somewhere/cache/pelmora/facts.sqlite");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(TFileFactCache::DefaultFileName(),
              std::string(std::getenv("HOME")) + "/.cache/pelmora/facts.sqlite");
    if (oldXdg)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

} // namespace
