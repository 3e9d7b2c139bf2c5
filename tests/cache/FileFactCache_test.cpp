#include "TestDir.h"
#include "cache/FileFactCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TFileKey Key(const std::string &path = "/media/a b\xff.mp4")
{
    return {path, 1234, 1'700'000'000'123'456'789, 1'700'000'001'000'000'001, 42};
}

THash128 Hash(std::uint8_t seed)
{
    THash128 hash;
    for (size_t i = 0; i < hash.size(); ++i)
        hash[i] = std::uint8_t(seed + i);
    return hash;
}

const TContentHashes someHashes{Hash(1), Hash(2), Hash(3)};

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

// Hashes kept are found again by a later run, under the exact path bytes.
TEST(FileFactCache, KeepsHashesAcrossRuns)
{
    TestDir dir;
    const std::string fileName = dir / "pelmora/facts.sqlite";
    {
        TFileFactCache cache(fileName);
        ASSERT_TRUE(cache.IsOpen());
        cache.StoreHashes({{Key(), someHashes}, {Key("/other"), {Hash(9), {}, {}}}});
    }
    TFileFactCache cache(fileName);
    const auto found = cache.LookUpHashes({Key(), Key("/other"), Key("/unknown")});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], someHashes);
    EXPECT_EQ(found[1], (TContentHashes{Hash(9), {}, {}}));
    EXPECT_EQ(found[2], TContentHashes{});
}

// Any part of the key that differs means another file: the cache must not answer.
TEST(FileFactCache, AnswersOnlyForTheWholeKey)
{
    TestDir dir;
    TFileFactCache cache(dir / "facts.sqlite");
    cache.StoreHashes({{Key(), someHashes}});
    const std::vector<void (*)(TFileKey &)> changes = {
        [](TFileKey &k) { k.Path += "x"; }, [](TFileKey &k) { ++k.Size; },
        [](TFileKey &k) { ++k.MtimeNs; },   [](TFileKey &k) { ++k.CtimeNs; },
        [](TFileKey &k) { ++k.Inode; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TFileKey key = Key();
        changes[i](key);
        EXPECT_EQ(cache.LookUpHashes({key})[0], TContentHashes{}) << "change " << i;
    }
    EXPECT_EQ(cache.LookUpHashes({Key()})[0], someHashes);
}

// A path that now holds another file drops every fact of the old one (a fact table added
// later relies on the same cascade).
TEST(FileFactCache, AChangedFileLosesItsOldFacts)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    TFileKey changed = Key();
    changed.Size = 99;
    {
        TFileFactCache cache(fileName);
        cache.StoreHashes({{Key(), someHashes}});
        cache.StoreHashes({{changed, {Hash(7), {}, {}}}});
        EXPECT_EQ(cache.LookUpHashes({Key()})[0], TContentHashes{});
        EXPECT_EQ(cache.LookUpHashes({changed})[0], (TContentHashes{Hash(7), {}, {}}));
    }
    EXPECT_EQ(CountRows(fileName, "files"), 1);
    EXPECT_EQ(CountRows(fileName, "content_hashes"), 1);
}

// Media facts are kept beside the hashes under the same key: found again by a later run,
// "not media" remembered too, and a file changed at the path takes both kinds of fact with it.
TEST(FileFactCache, KeepsMediaFactsUnderTheSameKey)
{
    TestDir dir;
    const std::string fileName = dir / "facts.sqlite";
    const TMediaFacts clip{true, 83.5, 1920, 1080, "h264", "aac", 4'200'000};
    const TMediaFacts notMedia{};
    {
        TFileFactCache cache(fileName);
        cache.StoreHashes({{Key(), someHashes}});
        cache.StoreMediaFacts({{Key(), clip}, {Key("/notes.mp4"), notMedia}});
    }
    TFileFactCache cache(fileName);
    auto found = cache.LookUpMediaFacts({Key(), Key("/notes.mp4"), Key("/unknown")});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], clip);
    EXPECT_EQ(found[1], notMedia);
    EXPECT_EQ(found[2], std::nullopt);
    // Hashes and facts of one file live side by side.
    EXPECT_EQ(cache.LookUpHashes({Key()})[0], someHashes);

    TFileKey changed = Key();
    changed.MtimeNs += 1;
    EXPECT_EQ(cache.LookUpMediaFacts({changed})[0], std::nullopt);
    cache.StoreHashes({{changed, {Hash(7), {}, {}}}});
    EXPECT_EQ(cache.LookUpMediaFacts({Key()})[0], std::nullopt);
    EXPECT_EQ(cache.LookUpMediaFacts({changed})[0], std::nullopt);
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
    changed.CtimeNs += 1;
    EXPECT_EQ(cache.LookUpLookPrints({changed})[0], std::nullopt);
    cache.StoreHashes({{changed, someHashes}});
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
        cache.StoreHashes({{Key(), someHashes}});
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
    EXPECT_EQ(cache.LookUpHashes({Key()})[0], TContentHashes{});
    cache.StoreHashes({{Key(), someHashes}});
    EXPECT_EQ(cache.LookUpHashes({Key()})[0], someHashes);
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
    cache.StoreHashes({{Key(), someHashes}});
    EXPECT_EQ(cache.LookUpHashes({Key()}), std::vector<TContentHashes>(1));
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
