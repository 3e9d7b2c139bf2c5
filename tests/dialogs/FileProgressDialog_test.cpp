#include "TestDir.h"
#include "dialogs/FileProgressDialog.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using Paths = std::vector<std::string>;

class FileProgressDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override { Prompt::ResetSeams(); }
    void TearDown() override { Prompt::ResetSeams(); }
};

TEST_F(FileProgressDialogTest, AsksAboutAnExistingFileAndReplacesIt)
{
    TestDir dir;
    const std::string a = dir.file("from/a.wmv", "new");
    const std::string b = dir.file("from/b.wmv", "b");
    dir.file("to/a.wmv", "old");
    Prompt::SetNextChoice(int(ConflictChoice::Replace));
    const FileOpResult result = RunFileOperation(nullptr, FileOpKind::Move, {a, b}, dir / "to/");
    EXPECT_EQ(result.done, (Paths{a, b}));
    EXPECT_EQ(FileContents(dir / "to/a.wmv"), "new");
    EXPECT_FALSE(PathExists(a));
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{"The destination already holds\n" +
                          QString::fromStdString(dir / "to/a.wmv") + "\nReplace it?"});
}

TEST_F(FileProgressDialogTest, ReportsAnErrorWithItsReasonAndSkips)
{
    TestDir dir;
    const std::string gone = dir / "gone.wmv";
    const std::string there = dir.file("there.wmv", "t");
    Prompt::SetNextChoice(int(ErrorChoice::Skip));
    const FileOpResult result =
        RunFileOperation(nullptr, FileOpKind::Copy, {gone, there}, dir.folder("to"));
    EXPECT_EQ(result.failed, Paths{gone});
    EXPECT_EQ(result.done, Paths{there});
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{"Cannot copy\n" + QString::fromStdString(gone) +
                          "\nNo such file or directory"});
}

TEST_F(FileProgressDialogTest, AFolderIntoItselfIsRefusedWithAMessage)
{
    TestDir dir;
    dir.file("album/a.mp3", "a");
    Prompt::SetNextAnswer(QMessageBox::Ok);
    const FileOpResult result =
        RunFileOperation(nullptr, FileOpKind::Move, {dir / "album"}, dir / "album/");
    EXPECT_FALSE(result.refusal.empty());
    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{"A folder cannot be copied or moved into itself:\n" +
                          QString::fromStdString(dir / "album")});
    EXPECT_EQ(FileContents(dir / "album/a.mp3"), "a");
}

TEST_F(FileProgressDialogTest, AnEmptyDestinationDoesNothing)
{
    TestDir dir;
    const std::string a = dir.file("a.mp3", "a");
    const FileOpResult result = RunFileOperation(nullptr, FileOpKind::Move, {a}, "");
    EXPECT_TRUE(result.done.empty() && result.refusal.empty());
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
    EXPECT_TRUE(PathExists(a));
}

// The worker stops in the middle of a file until it is cancelled, so the dialog is seen busy.
class StoppingHalfway : public FileProgressDialogTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StoppingHalfway, CancelAndEscStopTheWorkAndKeepTheSource)
{
    const bool byEsc = GetParam();
    TestDir dir;
    const std::string source = dir.file("from/clip.mp4", std::string(300000, 'c'));
    const std::string dest = dir.folder("to");
    FileOperation operation(FileOpKind::Move, {source}, dest);
    std::atomic<bool> halfway{false};
    FileOpTestHooks hooks;
    hooks.forceCrossDevice = true;
    hooks.chunkBytes = 100000;
    hooks.afterChunk = [&](std::int64_t) {
        halfway = true;
        for (int i = 0; i < 2000 && !operation.isCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    };
    operation.setTestHooks(hooks);
    FileProgressDialog dialog(operation, nullptr);

    QString shownPath, shownFiles;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!halfway || !dialog.isVisible())
            return;
        poll.stop();
        QApplication::processEvents(); // the progress posted before the worker stopped
        shownPath = dialog.findChild<QLabel *>("currentPath")->text();
        shownFiles = dialog.findChild<QLabel *>("files")->text();
        if (byEsc)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    poll.start(5);
    const FileOpResult result = dialog.runOperation();

    EXPECT_EQ(shownPath, QString::fromStdString(source));
    EXPECT_EQ(shownFiles, "0 of 1 files");
    EXPECT_EQ(result.cancelled, Paths{source});
    EXPECT_EQ(FileContents(source).size(), 300000u);
    EXPECT_FALSE(PathExists(dest + "clip.mp4"));
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(FileProgressDialog, StoppingHalfway, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Esc" : "CancelButton"; });

} // namespace
