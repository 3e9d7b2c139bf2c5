#include "../tree/TestArchives.h"
#include "NamedChild.h"
#include "QtPrint.h"
#include "TestDir.h"
#include "app/Main.h"
#include "app/TerminationSignals.h"
#include "app/filelist/FileListPane.h"
#include "app/filelist/ScanWorker.h"
#include "app/panes/FolderListPane.h"
#include "platform/ConfigLocation.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Each test starts the program in a fresh configuration folder.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
        iniFile = ConfigFilePath(".ini");
        listFile = ConfigFilePath(".lst");
        Prompt::ResetSeams();
        Prompt::TakeShownMessages();
    }

    // Start-up as the program does it: fresh settings, then the window.
    std::unique_ptr<TForm1> start()
    {
        InitParam = TInitParam();
        auto window = std::make_unique<TForm1>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Shut-down as the program does it: the window goes, then the settings are written.
    void finish(std::unique_ptr<TForm1> window)
    {
        window.reset();
        InitParam.Save();
    }

    TestDir config;
    std::string iniFile, listFile;
};

TEST_F(MainWindow, FirstStartShowsDefaultsAndClosingWritesOnlyTheSettings)
{
    auto window = start();
    EXPECT_EQ(window->windowTitle(), "Pelmora (v1.1.1.8)"); // the package's version, all of it
    EXPECT_EQ(NamedChild<TFolderTree>(*window, "FolderTree1").width(), 230);
    EXPECT_EQ(NamedChild<QTreeWidget>(*window, "FolderList").height(), 115);
    EXPECT_EQ(NamedChild<QTreeWidget>(*window, "FolderList").topLevelItemCount(), 0);
    EXPECT_EQ(NamedChild<QComboBox>(*window, "FindStr").count(), 0);
    EXPECT_FALSE(NamedChild<QToolButton>(*window, "ClipCheckBtn").isChecked());
    EXPECT_FALSE(NamedChild<QToolButton>(*window, "ClipCheckBtn").isEnabled());

    window->close(); // the close box
    finish(std::move(window));

    const std::string ini = FileContents(iniFile);
    const std::string expectedStart =
        "ARCHIVELIMIT=2048\r\nARCHIVES=0\r\nAUTODELETE=0\r\nCLIPBOARD=0\r\nEXTLIST=.wmv\r\n"
        "LENGTHCOLUMN=0\r\nLENGTHSTEP=2\r\nLOOKSIMILARITY=1\r\nMEDIAPGM=vlc,kdenlive,,\r\n"
        "MEDIATYPE=.wmv .mpg\r\n"
        "MENUBAR=1\r\nPOPUPSKIP=0\r\nPREVIEW=0\r\nPREVIEWHEIGHT=0\r\nRESOLUTIONCOLUMN=0\r\n"
        "ROUNDSIZE=4096\r\nSUBFOLDER=0\r\nTRASH=1\r\n"
        "VIEWSIZE=230,115,0,0\r\nWAITPLAYER=4000\r\nWINDOWINFO=0,";
    EXPECT_EQ(ini.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(ini.find("\r\n", expectedStart.size()) + 2, ini.size()) << ini;
    EXPECT_FALSE(PathExists(listFile));
}

// The words the window shows are spelled right, headers and every command included.
TEST_F(MainWindow, NoVisibleTextIsMisspelled)
{
    auto window = start();
    QStringList texts;
    for (const QAction *action : window->findChildren<QAction *>())
        texts << action->text() << action->toolTip() << action->statusTip();
    for (const QMenu *menu : window->findChildren<QMenu *>())
        texts << menu->title();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text() << button->toolTip();
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        for (int column = 0; model && column < model->columnCount(); ++column)
            texts << model->headerData(column, Qt::Horizontal).toString();
    }
    // The words once misspelled are there, spelled right, so the search saw them.
    EXPECT_TRUE(texts.contains("Extension Filter")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Refresh")) << texts.join(" | ").toStdString();
    for (const QString &text : texts) {
        for (const char *misspelling : {"Extention", "Refreash"})
            EXPECT_FALSE(text.contains(misspelling, Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST_F(MainWindow, ExitWritesTheFolderListAndTheCloseBoxDoesNot)
{
    auto window = start();
    NamedChild<TFolderListPane>(*window, "FolderListPane")
        .Folders()
        .AddFolder("/media/My Videos/", true, 1024, ".wmv;.asf");
    NamedChild<TFolderListPane>(*window, "FolderListPane").ShowFolderList();
    window->close();
    finish(std::move(window));
    EXPECT_FALSE(PathExists(listFile));

    window = start();
    EXPECT_EQ(NamedChild<QTreeWidget>(*window, "FolderList").topLevelItemCount(), 0);
    NamedChild<TFolderListPane>(*window, "FolderListPane")
        .Folders()
        .AddFolder("/media/My Videos/", true, 1024, ".wmv;.asf");
    window->CloseBtnClick();
    EXPECT_FALSE(window->isVisible());
    finish(std::move(window));
    EXPECT_EQ(FileContents(listFile), "/media/My\\sVideos/,1,1024,.wmv;.asf,\r\n");

    window = start();
    ASSERT_EQ(NamedChild<QTreeWidget>(*window, "FolderList").topLevelItemCount(), 1);
    const QTreeWidgetItem *item = NamedChild<QTreeWidget>(*window, "FolderList").topLevelItem(0);
    EXPECT_EQ(item->text(0), "/media/My Videos/");
    EXPECT_EQ(item->text(1), "Yes");
    EXPECT_EQ(item->text(2), "1024");
    EXPECT_EQ(item->text(3), ".wmv;.asf");
}

// The close box as the window system works it; QWidget::close() is what Exit and the
// termination signals use.
void CloseByTheCloseBox(TForm1 &window)
{
    QCloseEvent event;
    QApplication::sendEvent(window.windowHandle(), &event);
}

struct CloseBoxCase
{
    const char *title;
    bool changed;
    int answer; // 0 Save, 1 Discard, 2 Cancel; -1 none asked
    bool closes, written;
};

class CloseBox : public MainWindow, public ::testing::WithParamInterface<CloseBoxCase>
{
};

// Guards against folder-list edits lost by the close box without a question, and against a
// question where nothing would be lost.
TEST_P(CloseBox, AsksToSaveOnlyAChangedFolderList)
{
    const CloseBoxCase &test = GetParam();
    std::ofstream(listFile) << "/media/Old/,0,1024,,\r\n";
    auto window = start();
    auto &folders = NamedChild<TFolderListPane>(*window, "FolderListPane");
    if (test.changed)
        folders.Folders().AddFolder("/media/New/", true, 1024, ".wmv");
    if (test.answer >= 0)
        Prompt::SetNextChoice(test.answer);
    CloseByTheCloseBox(*window);
    EXPECT_EQ(Prompt::TakeShownMessages(),
              test.answer >= 0 ? QStringList{"Save the folder list?"} : QStringList{});
    EXPECT_EQ(window->isVisible(), !test.closes);
    EXPECT_EQ(FileContents(listFile), test.written
                                          ? "/media/Old/,0,1024,,\r\n/media/New/,1,1024,.wmv,\r\n"
                                          : "/media/Old/,0,1024,,\r\n");
    if (!test.closes) {
        // Saved by Exit, the list is unchanged again: the close box closes without a word.
        window->CloseBtnClick();
        EXPECT_FALSE(window->isVisible());
    }
    finish(std::move(window));
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseBox,
                         ::testing::Values(CloseBoxCase{"Unchanged", false, -1, true, false},
                                           CloseBoxCase{"Save", true, 0, true, true},
                                           CloseBoxCase{"Discard", true, 1, true, false},
                                           CloseBoxCase{"Cancel", true, 2, false, false}),
                         [](const auto &info) { return std::string(info.param.title); });

TEST_F(MainWindow, SplitterSizesAndFindHistorySurviveARestart)
{
    auto window = start();
    NamedChild<QSplitter>(*window, "Splitter1")
        .setSizes({300, NamedChild<QSplitter>(*window, "Splitter1").width() - 300});
    NamedChild<QSplitter>(*window, "Splitter2")
        .setSizes({150, NamedChild<QSplitter>(*window, "Splitter2").height() - 150});
    NamedChild<QComboBox>(*window, "FindStr").addItems({"a b", "c"});
    window->close();
    finish(std::move(window));
    EXPECT_NE(FileContents(iniFile).find("VIEWSIZE=300,150,0,0\r\n"), std::string::npos);
    EXPECT_NE(FileContents(iniFile).find("FINDLIST=\"a b\",c\r\n"), std::string::npos);

    window = start();
    EXPECT_EQ(NamedChild<TFolderTree>(*window, "FolderTree1").width(), 300);
    EXPECT_EQ(NamedChild<QTreeWidget>(*window, "FolderList").height(), 150);
    ASSERT_EQ(NamedChild<QComboBox>(*window, "FindStr").count(), 2);
    EXPECT_EQ(NamedChild<QComboBox>(*window, "FindStr").itemText(0), "a b");
}

TEST_F(MainWindow, MaximizedWindowKeepsItsStoredRectangle)
{
    std::ofstream(iniFile) << "WINDOWINFO=2,10,10,500,400\r\n";
    auto window = start();
    EXPECT_TRUE(window->isMaximized());
    window->close();
    finish(std::move(window));
    EXPECT_NE(FileContents(iniFile).find("WINDOWINFO=2,10,10,500,400\r\n"), std::string::npos);
}

TEST_F(MainWindow, FailedExitWriteIsReportedAndTheWindowStaysOpen)
{
    auto window = start();
    std::ofstream(listFile) << "/old/,0,4096,.wmv,\r\n";
    window->FListFileName = config / "missing-folder/list.lst";
    Prompt::SetNextAnswer(QMessageBox::Ok);
    window->CloseBtnClick();
    EXPECT_TRUE(window->isVisible());
    const QStringList shown = Prompt::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("missing-folder/list.lst")) << shown[0].toStdString();
    window->close();
    finish(std::move(window));
    EXPECT_EQ(FileContents(listFile), "/old/,0,4096,.wmv,\r\n");
}

// The folder-list file cannot be read when the program starts.
class UnreadableFolderList : public MainWindow
{
  protected:
    // The start names the file; Exit leaves it as it is, says so naming it, and the window
    // stays open (the close box then quits without writing it).
    void ExpectExitLeavesItAndSaysSo()
    {
        Prompt::SetNextAnswer(QMessageBox::Ok);
        auto window = start();
        QStringList shown = Prompt::TakeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QString::fromStdString(listFile))) << shown[0].toStdString();

        NamedChild<TFolderListPane>(*window, "FolderListPane")
            .Folders()
            .AddFolder("/added/", true, 1, "");
        Prompt::SetNextAnswer(QMessageBox::Ok);
        window->CloseBtnClick();
        shown = Prompt::TakeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QString::fromStdString(listFile + ": left as it is")))
            << shown[0].toStdString();
        EXPECT_TRUE(window->isVisible());
        window->close();
        finish(std::move(window));
    }
};

// Regression: a folder-list file that could not be read at start-up was replaced by an empty
// one on Exit.
TEST_F(UnreadableFolderList, UnprivilegedNoReadPermissionIsNeverOverwritten)
{
    std::ofstream(listFile) << "/old/,0,4096,.wmv,\r\n";
    ::chmod(listFile.c_str(), 0);
    ExpectExitLeavesItAndSaysSo();
    ::chmod(listFile.c_str(), 0644);
    EXPECT_EQ(FileContents(listFile), "/old/,0,4096,.wmv,\r\n");
}

// The same as root: a link to itself cannot be opened by anyone.
TEST_F(UnreadableFolderList, LinkToItselfIsNeverOverwritten)
{
    std::filesystem::create_symlink(listFile, listFile);
    ExpectExitLeavesItAndSaysSo();
    EXPECT_EQ(std::filesystem::read_symlink(listFile), listFile);
}

// Regression: the temporaries of a save killed midway stayed in the settings folder.
TEST_F(MainWindow, StartRemovesLeftoverTemporariesOfTheSettingsAndTheFolderList)
{
    const std::string gone = "99999999"; // no process has this id
    for (const std::string &file : {iniFile, listFile})
        std::ofstream(file + ".tmp-" + gone + "-0") << "half written";
    const std::string others[] = {iniFile + ".tmp-1-0", iniFile + ".tmp-x", listFile + ".bak",
                                  config / "notes.tmp-99999999-0"};
    for (const std::string &file : others)
        std::ofstream(file) << "kept";

    auto window = start();

    EXPECT_FALSE(PathExists(iniFile + ".tmp-" + gone + "-0"));
    EXPECT_FALSE(PathExists(listFile + ".tmp-" + gone + "-0"));
    for (const std::string &file : others)
        EXPECT_EQ(FileContents(file), "kept") << file;
    window->close();
    finish(std::move(window));
}

TEST_F(MainWindow, TerminationSignalClosesLikeTheCloseBox)
{
    auto window = start();
    // A changed folder list: the signal closes without a question and without saving it.
    NamedChild<TFolderListPane>(*window, "FolderListPane").Folders().AddFolder("/x/", false, 0, "");
    CloseOnTerminationSignals(window.get());
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    finish(std::move(window));
    EXPECT_TRUE(PathExists(iniFile));
    EXPECT_FALSE(PathExists(listFile));
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

// Regression: with an archive selected at the end, its private extraction folder, which goes
// with the program, was stored as the last-open folder, so the next start selected nothing.
TEST_F(MainWindow, AnArchiveSelectedAtTheEndRemembersTheFolderHoldingIt)
{
    TestDir media;
    ::setenv("TMPDIR", media.folder("tmp").c_str(), 1);
    const std::string data = media.folder("Data");
    TestArchives::Write(data + "clip.zip", {{"clip.avi", "clip"}}, "zip");
    std::ofstream(iniFile) << "ARCHIVES=1\r\n";
    auto window = start();
    NamedChild<TFolderTree>(*window, "FolderTree1").SelectFolder(data + "clip.zip");
    EXPECT_TRUE(NamedChild<TFolderTree>(*window, "FolderTree1").IsArchiveSelected());
    window->close();
    finish(std::move(window));
    ::unsetenv("TMPDIR");
    EXPECT_NE(FileContents(iniFile).find("LASTOPEN=" + data + "\r\n"), std::string::npos)
        << FileContents(iniFile);
}

// Quitting while a scan runs: the worker lets go at once, and the settings are written whole.
TEST_F(MainWindow, QuittingDuringAScanWritesTheSettingsAndLeavesNoPartialFile)
{
    TestDir data;
    data.file("Media/one.avi");
    std::ofstream(iniFile) << "LASTOPEN=" << data.path() << "Media/\r\n";
    TWorkerGate gate;
    auto window = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrivals() > 0; }, 20000));
    auto &pane = NamedChild<TFileListPane>(*window, "FileListPane");
    ASSERT_TRUE(pane.Working());
    CloseOnTerminationSignals(window.get());
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    finish(std::move(window)); // the window waits for its worker, held at the gate till now

    EXPECT_NE(FileContents(iniFile).find("LASTOPEN=" + data.path() + "Media/\r\n"),
              std::string::npos)
        << FileContents(iniFile);
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(config.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{std::filesystem::path(iniFile).filename().string()});
}

} // namespace
