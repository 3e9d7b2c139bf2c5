#include "TestDir.h"
#include "app/Application.h"
#include "app/Main.h"
#include "platform/ConfigLocation.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QTest>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct StartCase
{
    const char *name;
    std::vector<std::string> arguments; // below the media folder
    const char *currentFolder;          // below the media folder
    int listedRows;                     // files and subfolders
};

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
    qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
    Prompt::ResetSeams();
    media.file("Last/only.avi");
    for (const char *name : {"trailer.mp4", "teaser.mp4", "clip.avi"})
        media.file(std::string("Videos/") + name);
    media.file("Videos/Holiday 2024/a.mp4", "aa");
    media.file("Videos/Holiday 2024/b.mkv", "b");
    std::ofstream(ConfigFilePath(".ini")) << "LASTOPEN=" << media / "Last/"
                                          << "\r\n";
    InitParam = TInitParam();
    TForm1 window;
    window.show();
    auto *tree = window.findChild<TFolderTree *>("FolderTree1");
    auto *list = window.findChild<QTreeView *>("ListView1");
    ASSERT_EQ(tree->CurrentFolder(), media / "Last/");

    std::vector<std::string> arguments = {"pelmora"};
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(media / argument);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    OpenCommandLineFolder(window, int(argv.size()), argv.data());

    EXPECT_EQ(tree->CurrentFolder(), media / GetParam().currentFolder);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return list->model()->rowCount() == GetParam().listedRows; }, 10000))
        << list->model()->rowCount();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineStart,
    ::testing::Values(
        StartCase{"FolderGiven", {"Videos/Holiday 2024"}, "Videos/Holiday 2024/", 2},
        StartCase{"FirstOfTwoFolders", {"Videos", "Videos/Holiday 2024"}, "Videos/", 4},
        StartCase{"NoFolderKeepsTheLastOpen", {"Videos/Holiday 2024/a.mp4"}, "Last/", 1}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return info.param.name; });

} // namespace
