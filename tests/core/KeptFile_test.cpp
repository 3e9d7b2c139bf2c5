#include "core/KeptFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(UnderBackupFolder, WholeWordsNamingABackupOrACopy)
{
    const struct
    {
        const char *folder;
        bool backup;
    } cases[] = {
        {"/home/u/Backup/", true},
        {"/media/x/backups/2020/", true},
        {"/home/u/Photos.bak/", true},
        {"/home/u/old_photos/", true},
        {"/home/u/Copy of Camera/", true},
        {"/srv/BACKUP-2021-03/", true},
        {"/home/u/Camera/2020/", false},
        {"/home/u/bakery/", false},
        {"/home/u/golden hour/", false},
        {"/home/u/copyright/", false},
        {"/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnderBackupFolder(c.folder), c.backup) << c.folder;
}

// Records of a group of copies: folder, name, packed time.
class KeptOfGroup : public ::testing::Test
{
  protected:
    const TFileRec &Rec(const std::string &folder, const char *name, std::uint32_t time)
    {
        m_folders.push_back(std::make_unique<std::string>(folder));
        auto &rec = m_recs.emplace_back(std::make_unique<TFileRec>());
        rec->Folder = m_folders.back().get();
        rec->Name = name;
        rec->Time = time;
        return *rec;
    }
    // The kept one's folder and what decided it.
    std::pair<std::string, EKeptBy> Kept(std::vector<const TFileRec *> group,
                                         const TKeepChoice &choice)
    {
        const TKept kept = KeptOf(group, choice, folders);
        return {*group[kept.Index]->Folder, kept.By};
    }

    TFolderLists folders;

  private:
    std::vector<std::unique_ptr<std::string>> m_folders;
    std::vector<std::unique_ptr<TFileRec>> m_recs;
};

// Regression: copies made with `cp -p` share their date, and the path order ("/b/Backup/"
// before "/b/Camera/") kept the backup, selecting the original for deletion.
TEST_F(KeptOfGroup, EachStepDecidesOnlyWhereTheOnesBeforeItTie)
{
    const TFileRec &backup = Rec("/b/Backup/", "a.jpg", 100);
    const TFileRec &camera = Rec("/b/Camera/", "a.jpg", 100);
    const TFileRec &older = Rec("/b/Backup/old/", "a.jpg", 50);
    const TFileRec &lateCamera = Rec("/b/Camera/", "a (2).jpg", 100);
    using P = std::pair<std::string, EKeptBy>;
    const TKeepChoice oldest, newest{EKeepRule::Newest, {}};

    EXPECT_EQ(Kept({&camera}, oldest), (P{"/b/Camera/", EKeptBy::Alone}));
    // The date decides first, backup or not.
    EXPECT_EQ(Kept({&backup, &camera, &older}, oldest), (P{"/b/Backup/old/", EKeptBy::Rule}));
    EXPECT_EQ(Kept({&older, &backup}, newest), (P{"/b/Backup/", EKeptBy::Rule}));
    // The same date: no entry holds either, so the folder named like a backup loses.
    EXPECT_EQ(Kept({&backup, &camera}, oldest), (P{"/b/Camera/", EKeptBy::NotBackup}));
    EXPECT_EQ(Kept({&camera, &backup}, newest), (P{"/b/Camera/", EKeptBy::NotBackup}));
    // Alike in all but the path: its order, whichever comes first in the group.
    EXPECT_EQ(Kept({&lateCamera, &camera}, oldest).second, EKeptBy::PathOrder);
    EXPECT_EQ(KeptOf(std::vector<const TFileRec *>{&lateCamera, &camera}, oldest, folders).Index,
              0u); // "a (2).jpg" < "a.jpg"
    // The user's entries come before the backup rule: the one listed first is kept.
    folders.AddFolder("/b/Backup/", false, 0, "");
    folders.AddFolder("/b/Camera/", false, 0, "");
    EXPECT_EQ(Kept({&camera, &backup}, oldest), (P{"/b/Backup/", EKeptBy::FolderListOrder}));
    EXPECT_EQ(Kept({&camera, &backup}, TKeepChoice{EKeepRule::FirstListed, {}}),
              (P{"/b/Backup/", EKeptBy::Rule}));
    // A chosen folder comes before everything, and holds for its subfolders.
    const TKeepChoice chosen{EKeepRule::Oldest, "/b/Camera/"};
    EXPECT_EQ(Kept({&older, &camera}, chosen), (P{"/b/Camera/", EKeptBy::ChosenFolder}));
    const TKeepChoice chosenAbove{EKeepRule::Oldest, "/b/Backup/"};
    EXPECT_EQ(Kept({&camera, &older}, chosenAbove), (P{"/b/Backup/old/", EKeptBy::ChosenFolder}));
}

} // namespace
