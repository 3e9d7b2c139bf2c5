/*
 * Checks two start-up paths of the main window: a command line handed to OpenCommandLineFolder
 * after the window has already opened the folder remembered in the settings file, and the
 * catalogue InstallTranslation picks for a locale. Each start case writes a config directory of
 * its own, points the environment at it, resets the prompt seams and the global InitParam, and
 * only then builds TForm1, so nothing from an earlier case carries in. The translation cases read
 * texts back through QCoreApplication::translate and check the name a new folder takes in a
 * TFolderTree.
 */
#include "TestDir.h"
#include "app/Application.h"
#include "app/Main.h"
#include "app/filelist/FileListView.h"
#include "platform/ConfigLocation.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QLocale>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One command line and what the tree and list must show after it.
struct StartCase
{
    const char *name;
    std::vector<std::string> arguments; // below the media folder
    const char *currentFolder;          // below the media folder
    // The row count the list must reach: 2 for the holiday folder with a.mp4 and b.mkv, 4 for
    // Videos with three files and one subfolder.
    int listedRows;                     // files and subfolders
};

// Lets gtest name a failing case by its name field instead of dumping its bytes.
void PrintTo(const StartCase &row, std::ostream *out)
{
    *out << row.name;
}

class CommandLineStart : public ::testing::TestWithParam<StartCase>
{
};

// The window starts as the program starts it, with a remembered last-open folder, and is
// then given the command line.
TEST_P(CommandLineStart, FirstFolderGivenBecomesTheTreesCurrentFolderAndIsListed)
{
    TestDir config, media;
    // Points the program's config location at this test's own directory, so the settings file
    // written below is the one the window sees.
    qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
    Prompt::ResetSeams();
    media.file("Last/only.avi");
    for (const char *name : {"trailer.mp4", "teaser.mp4", "clip.avi"})
        media.file(std::string("Videos/") + name);
    media.file("Videos/Holiday 2024/a.mp4", "aa");
    media.file("Videos/Holiday 2024/b.mkv", "b");
    // A CRLF-ended LASTOPEN line; the trailing "/" makes the value equal CurrentFolder's form, as
    // the assertion below needs.
    std::ofstream(ConfigFilePath(".ini")) << "LASTOPEN=" << media / "Last/"
                                          << "\r\n";
    // Clears the global parameters, so values left by an earlier case do not reach this window.
    InitParam = TInitParam();
    TForm1 window;
    window.show();
    auto *tree = window.findChild<TFolderTree *>("FolderTree1");
    auto *list = window.findChild<TFileListView *>("ListView1");
    // Precondition: before the command line, the tree stands on the remembered folder.
    ASSERT_EQ(tree->CurrentFolder(), media / "Last/");

    std::vector<std::string> arguments = {"pelmora"};
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(media / argument);
    // argv points into the strings of arguments, which must stay alive and unchanged until the
    // call returns.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    OpenCommandLineFolder(window, int(argv.size()), argv.data());

    EXPECT_EQ(tree->CurrentFolder(), media / GetParam().currentFolder);
    // The list fills after the call, so this polls the event loop for up to 10 s; on failure it
    // prints the count reached.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return list->model()->rowCount() == GetParam().listedRows; }, 10000))
        << list->model()->rowCount();
}

// The first folder argument wins (Videos: three files plus Holiday 2024 = 4 rows); a file argument
// is no folder, so the tree keeps Last/ with its single only.avi.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineStart,
    ::testing::Values(
        StartCase{"FolderGiven", {"Videos/Holiday 2024"}, "Videos/Holiday 2024/", 2},
        StartCase{"FirstOfTwoFolders", {"Videos", "Videos/Holiday 2024"}, "Videos/", 4},
        StartCase{"NoFolderKeepsTheLastOpen", {"Videos/Holiday 2024/a.mp4"}, "Last/", 1}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return info.param.name; });

} // namespace

namespace {

struct LanguageCase
{
    const char *locale;
    // newFolder is the base name; the tree appends a number, "1" for the first.
    const char *newFolder, *renameFailed, *clipboardFailed;
};

class Translation : public ::testing::TestWithParam<LanguageCase>
{
};

// Guards against Japanese texts in the English program, and against the Japanese catalogue
// not built into the program or not found under a Japanese locale.
TEST_P(Translation, TextsFollowTheLocaleAndNewFoldersTakeItsName)
{
    const LanguageCase &test = GetParam();
    // The unique_ptr keeps the installed translator alive for the rest of the test; null means
    // none was installed.
    const std::unique_ptr<QTranslator> translation = InstallTranslation(QLocale(test.locale));
    // Only a Japanese locale gets a catalogue: ja_JP non-null, C and en_US null.
    EXPECT_EQ(translation != nullptr, QLocale(test.locale).language() == QLocale::Japanese);
    EXPECT_EQ(QCoreApplication::translate("TFolderTree", "Cannot rename!"),
              QString::fromUtf8(test.renameFailed));
    EXPECT_EQ(QCoreApplication::translate("TClipboardWatch", "Cannot watch the clipboard."),
              QString::fromUtf8(test.clipboardFailed));

    TestDir dir;
    TFolderTree tree;
    // One volume root over the temporary directory, so the tree can select it.
    tree.SetRoots({{dir.path(), "Test", RootKind::Volume}});
    tree.SelectFolder(dir.path());
    ASSERT_NE(tree.CreateNewFolder(), nullptr);
    // Exactly one entry in the folder, e.g. "New Folder1" under C.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{std::string(test.newFolder) + "1"});
}

// gtest wants parameter names of letters and digits only, so "ja_JP" becomes "jaJP".
INSTANTIATE_TEST_SUITE_P(
    Locales, Translation,
    ::testing::Values(
        LanguageCase{"ja_JP", "新しいフォルダ", "名前の変更が出来ません！",
                     "クリップボードを監視できません。"},
        LanguageCase{"C", "New Folder", "Cannot rename!", "Cannot watch the clipboard."},
        LanguageCase{"en_US", "New Folder", "Cannot rename!", "Cannot watch the clipboard."}),
    [](const auto &info) { return QString(info.param.locale).remove('_').toStdString(); });

// The tests run under C.UTF-8, as the program does for a user without a Japanese locale.
TEST(Translation, NoneUnderTheCLocaleOfTheTests)
{
    EXPECT_EQ(InstallTranslation(QLocale::system()), nullptr);
}

} // namespace
