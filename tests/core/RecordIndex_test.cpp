#include "core/FileClass.h"
#include "core/RecordIndex.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Random inserts and erasures, through several growths, against a plain map of what must be
// in the set: a wrong backward shift or probe stop shows as a lost or doubled record.
TEST(TRecordIndex, AgreesWithAPlainMapThroughGrowthAndErasure)
{
    const std::vector<std::string> folders = {"/a/", "/b/",
                                              "/a/"}; // the same text, another folder object
    std::vector<std::unique_ptr<TFileRec>> recs;
    std::mt19937 random(77);
    for (int i = 0; i < 6000; ++i) {
        auto rec = std::make_unique<TFileRec>();
        rec->Folder = &folders[random() % folders.size()];
        rec->Name = "n" + std::to_string(random() % 2500);
        recs.push_back(std::move(rec));
    }

    TRecordIndex index;
    std::map<std::pair<const std::string *, std::string>, const TFileRec *> expected;
    for (int round = 0; round < 3; ++round) {
        for (const auto &rec : recs) {
            const auto key = std::make_pair(rec->Folder, rec->Name);
            const bool free = !expected.count(key);
            ASSERT_EQ(index.Insert(rec.get()), free) << rec->Name;
            if (free)
                expected[key] = rec.get();
        }
        // Erase about half of what is held; erasing a record not held fails.
        for (const auto &rec : recs) {
            const auto key = std::make_pair(rec->Folder, rec->Name);
            const auto found = expected.find(key);
            const bool held = found != expected.end() && found->second == rec.get();
            if (random() % 2 == 0) {
                ASSERT_EQ(index.Erase(rec.get()), held) << rec->Name;
                if (held)
                    expected.erase(found);
            }
        }
    }
    // What is left is exactly what the map holds.
    for (const auto &[key, rec] : expected)
        EXPECT_FALSE(index.Insert(const_cast<TFileRec *>(rec)));
}

TEST(TRecordIndex, ErasesARecordRenamedBehindItsBack)
{
    const std::string folder = "/a/";
    std::vector<std::unique_ptr<TFileRec>> recs;
    TRecordIndex index;
    for (int i = 0; i < 3000; ++i) {
        recs.push_back(std::make_unique<TFileRec>());
        recs.back()->Folder = &folder;
        recs.back()->Name = std::to_string(i);
        ASSERT_TRUE(index.Insert(recs.back().get()));
    }
    recs[5]->Name = "renamed";
    EXPECT_TRUE(index.Erase(recs[5].get()));
    EXPECT_FALSE(index.Erase(recs[5].get()));
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i != 5) {
            EXPECT_TRUE(index.Erase(recs[i].get())) << i;
        }
    }
    index.Clear();
    EXPECT_TRUE(index.Insert(recs[0].get()));
}

} // namespace
