/*
 * Tests the about dialog's version texts: the running program's own versions, a short version that
 * drops the last dotted part, and reading a version block from any file. Fixtures copy /bin/true
 * and use objcopy to add a .pelmora_version section of key=value lines. The tests expect only the
 * first translation listed under VarFileInfo\Translation to be used for StringFileInfo lookups.
 * Fields are cleared before reading, so a key the block lacks shows as empty.
 */
#include "dialogs/AboutBox.h"

#include "TestDir.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Copies a small real executable and adds a version block section to it.
std::string executableWithBlock(TestDir &dir, const std::string &block)
{
    const std::string blockFile = dir.file("block.txt", block);
    const std::string target = dir / "program";
    const std::string command = "objcopy --add-section .pelmora_version=" + blockFile +
                                " /bin/true " + target + " 2>/dev/null";
    // A failing objcopy, or none installed, gives an empty path, which callers take as a reason to
    // skip.
    if (std::system(command.c_str()) != 0)
        return {};
    return target;
}

} // namespace

TEST(AboutBox, RunningExecutableGivesTheProgramsShortVersion)
{
    TAboutDialog about;
    EXPECT_EQ(about.FileVersion, "1.1.1.8");
    EXPECT_EQ(about.ProductVersion, "1.0.0.0");
    EXPECT_EQ(about.GetShortVersion(), "1.1.1");
}

TEST(AboutBox, ShortVersionDropsOnlyTheLastPart)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1.1.1.8", "1.1.1"}, {"2.0", "2"}, {"10", "10"}, {"", ""}};
    for (const auto &[version, expected] : cases) {
        TAboutDialog about;
        about.FileVersion = version;
        EXPECT_EQ(about.GetShortVersion(), expected) << version;
    }
}

TEST(AboutBox, ReadsTheFirstTranslationOfAnyFile)
{
    TestDir dir;
    const std::string path = executableWithBlock(
        dir, "\\VarFileInfo\\Translation=040904B0 041103A4\n"
             "\\StringFileInfo\\040904B0\\FileVersion=2.0\n"
             "\\StringFileInfo\\041103A4\\FileVersion=9.9.9.9\n"
             "\\StringFileInfo\\040904B0\\Comments=First line.\\nSecond line.\n");
    if (path.empty())
        GTEST_SKIP() << "objcopy is not available to build the fixture";
    TAboutDialog about;
    // Cleared first so the checks see only what ReadVersionInfo wrote.
    about.FileVersion.clear();
    about.Comments.clear();
    about.CompanyName.clear();
    about.ReadVersionInfo(path);
    EXPECT_EQ(about.FileVersion, "2.0");
    EXPECT_EQ(about.GetShortVersion(), "2");
    // The escaped \n in the block becomes CRLF.
    EXPECT_EQ(about.Comments, "First line.\r\nSecond line.");
    EXPECT_EQ(about.CompanyName, ""); // a key the block lacks stays empty
}

TEST(AboutBox, FilesWithoutABlockLeaveTheTextsEmpty)
{
    TestDir dir;
    const std::string garbage = dir.file("garbage", std::string("\x7f" "ELF\x02 not really", 16));
    const std::string noTranslation =
        executableWithBlock(dir, "\\StringFileInfo\\041103A4\\FileVersion=3.0\n");
    // These are a file with no section, bytes that are not a real executable, a block with no
    // Translation line, and a missing path; an empty path from a failed objcopy is skipped.
    for (const std::string &path : {std::string("/bin/true"), garbage, noTranslation,
                                    dir / "missing"}) {
        if (path.empty())
            continue;
        TAboutDialog about;
        about.FileVersion.clear();
        about.ReadVersionInfo(path);
        EXPECT_EQ(about.FileVersion, "") << path;
        EXPECT_EQ(about.GetShortVersion(), "") << path;
    }
}
