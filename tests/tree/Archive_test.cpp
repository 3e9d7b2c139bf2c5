#include "tree/Archive.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveTest, KindFollowsTheLowerCasedExtensionOfTheLastName)
{
    const struct
    {
        const char *path;
        int kind;
    } cases[] = {
        {"/data/clip.lzh", TArchiveFile::akLzh},   {"/data/clip.LZH", TArchiveFile::akLzh},
        {"/data/clip.zip", TArchiveFile::akZip},   {"clip.Zip", TArchiveFile::akZip},
        {"/data/clip.zip/", TArchiveFile::akNone}, {"/data.zip/clip", TArchiveFile::akNone},
        {"/data/clip.mp4", TArchiveFile::akNone},  {"/data/zip", TArchiveFile::akNone},
    };
    TArchiveFile archive;
    for (const auto &c : cases)
        EXPECT_EQ(archive.ArchiveKind(c.path), c.kind) << c.path;
}

TEST(ArchiveTest, WithoutAReaderNothingIsAnArchiveAndOpeningOnlyRecordsThePath)
{
    TArchiveFile archive;
    EXPECT_FALSE(archive.IsArchive("/data/clip.zip"));
    EXPECT_FALSE(archive.IsArchive("/data/clip.lzh"));
    archive.OpenPath("/data/clip.zip");
    EXPECT_EQ(archive.Folder(), "/data/clip.zip");
    archive.OpenPath("/data/");
    EXPECT_EQ(archive.Folder(), "/data/");
}

TEST(ArchiveTest, ExtractPatternPrefixesEveryExtensionWithAnAsterisk)
{
    EXPECT_EQ(TArchiveFile().ExtractPattern(), "**.*");
}

} // namespace
