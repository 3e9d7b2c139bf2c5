/*
 * Checks that TFileTypes::Lookup names an unknown extension after itself in upper case followed by
 * " File", and always gives an icon. Results are shared per extension regardless of case, and
 * folders get one entry of their own.
 */
#include "QtPrint.h"
#include "platform/FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, UnknownExtensionsAreNamedAfterThemselves)
{
    TFileTypes types;
    const struct
    {
        const char *name, *type;
    } cases[] = {{"clip.qzx", "QZX File"}, {"CLIP.Qzx", "QZX File"}, {"README", " File"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(types.Lookup(c.name, false).TypeName, c.type);
        EXPECT_FALSE(types.Lookup(c.name, false).Icon.isNull());
    }
}

TEST(FileTypes, OneLookupServesEveryNameOfAnExtensionAndFoldersHaveTheirOwn)
{
    TFileTypes types;
    const TFileTypes::Info &first = types.Lookup("a.mp4", false);
    // Comparing addresses proves the same stored entry comes back, not merely an equal one.
    EXPECT_EQ(&types.Lookup("other.MP4", false), &first);
    EXPECT_FALSE(first.TypeName.isEmpty());
    // A folder named like a file is still a folder.
    const TFileTypes::Info &folder = types.Lookup("clips.mp4", true);
    EXPECT_NE(&folder, &first);
    // A folder's entry does not depend on its name.
    EXPECT_EQ(&types.Lookup("other", true), &folder);
    EXPECT_FALSE(folder.Icon.isNull());
}
