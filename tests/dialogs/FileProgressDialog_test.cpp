#include "TestDir.h"
#include "app/TerminationSignals.h"
#include "dialogs/FileProgressDialog.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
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
        // The dialog shows the state it reads on its timer, so the held worker's state comes.
        if (!halfway || !dialog.isVisible() ||
            dialog.findChild<QLabel *>("currentPath")->text().isEmpty())
            return;
        poll.stop();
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

// Holds the worker until it is cancelled (at most a minute), as a disk that stalls would.
bool HoldUntilCancelled(const FileOperation &operation)
{
    for (int i = 0; i < 12000 && !operation.isCancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return operation.isCancelled();
}

class TerminatedDuringTheWork : public FileProgressDialogTest,
                                public ::testing::WithParamInterface<FileOpKind>
{
};

// Regression: a termination signal ended the dialog's event loop while the worker still ran;
// the result was read without waiting for it (a data race) and came back empty although
// thousands of files had been copied, so the file list was not brought up to date.
TEST_P(TerminatedDuringTheWork, TheWorkerStopsAndEverySourceLandsInOneList)
{
    const FileOpKind kind = GetParam();
    constexpr int kFiles = 2000;
    constexpr int kSignalAt = 500;
    TestDir dir;
    Paths sources;
    for (int i = 0; i < kFiles; ++i)
        sources.push_back(dir.file("from/clip" + std::to_string(10000 + i) + ".mp4", "clip"));
    const std::string dest = dir.folder("to");

    QWidget window; // the main window, closed by the signal as the program's is
    window.show();
    CloseOnTerminationSignals(&window);
    FileOperation operation(kind, sources, dest);
    FileOpTestHooks hooks;
    hooks.forceCrossDevice = true; // a move copies every file, as across file systems
    std::atomic<int> filesStarted{0};
    std::atomic<bool> heldAfterSignal{false};
    hooks.afterChunk = [&](std::int64_t) {
        if (++filesStarted == kSignalAt) {
            ::raise(SIGTERM);
            heldAfterSignal = HoldUntilCancelled(operation);
        }
        return 0;
    };
    operation.setTestHooks(hooks);
    FileProgressDialog dialog(operation, &window);

    // The dialog runs inside the application's event loop, as the window's commands do.
    FileOpResult result;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        result = dialog.runOperation();
        ran = true;
        QApplication::quit(); // in case the signal had not ended the loop
    });
    QApplication::exec();

    ASSERT_TRUE(ran);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(heldAfterSignal);
    EXPECT_EQ(result.done.size() + result.cancelled.size(), sources.size());
    EXPECT_GE(result.done.size(), size_t(kSignalAt - 1));
    EXPECT_TRUE(result.skipped.empty() && result.failed.empty());
    Paths listed = result.done;
    listed.insert(listed.end(), result.cancelled.begin(), result.cancelled.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, sources); // each source in exactly one list
    // The lists tell the truth about the disk.
    for (const std::string &source : result.done) {
        const std::string target = dest + source.substr(source.rfind('/') + 1);
        ASSERT_EQ(FileContents(target), "clip") << target;
        ASSERT_EQ(PathExists(source), kind == FileOpKind::Copy) << source;
    }
    for (const std::string &source : result.cancelled) {
        ASSERT_TRUE(PathExists(source)) << source;
        ASSERT_FALSE(PathExists(dest + source.substr(source.rfind('/') + 1))) << source;
    }
}

// The worker waits for the answer to a question shown in a message box when the signal ends
// every event loop: the question is answered Cancel, never left to a dialog that is gone.
TEST_F(FileProgressDialogTest, AQuestionOpenAtATerminationSignalIsAnsweredCancel)
{
    TestDir dir;
    Paths sources = {dir.file("from/a.mp4", "new")};
    for (int i = 0; i < 50; ++i)
        sources.push_back(dir.file("from/" + std::to_string(i) + ".mp4", "clip"));
    dir.file("to/a.mp4", "old");
    QWidget window;
    window.show();
    CloseOnTerminationSignals(&window);
    FileOperation operation(FileOpKind::Move, sources, dir / "to/");
    FileProgressDialog dialog(operation, &window);

    QTimer signalWhileAsking; // no answer is queued: a real message box asks
    QObject::connect(&signalWhileAsking, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            signalWhileAsking.stop();
            ::raise(SIGTERM);
        }
    });
    signalWhileAsking.start(5);
    FileOpResult result;
    QTimer::singleShot(0, [&] {
        result = dialog.runOperation();
        QApplication::quit(); // in case the signal had not ended the loop
    });
    QApplication::exec();

    EXPECT_EQ(result.cancelled, sources);
    EXPECT_EQ(FileContents(dir / "to/a.mp4"), "old");
    for (const std::string &source : sources)
        EXPECT_TRUE(PathExists(source)) << source;
}

INSTANTIATE_TEST_SUITE_P(FileProgressDialog, TerminatedDuringTheWork,
                         ::testing::Values(FileOpKind::Copy, FileOpKind::Move),
                         [](const auto &info) {
                             return info.param == FileOpKind::Copy ? "Copy" : "Move";
                         });

// Regression: every file posted two progress events, each shortening the path text, so a
// copy of many small files was up to twice as slow with the dialog as without it.
TEST_F(FileProgressDialogTest, ProgressIsShownAtMostAboutTwentyTimesASecondAndEndsComplete)
{
    constexpr int kFiles = 3000;
    TestDir dir;
    Paths sources;
    for (int i = 0; i < kFiles; ++i)
        sources.push_back(dir.file("from/" + std::to_string(i) + ".jpg", "photo"));
    FileOperation operation(FileOpKind::Copy, sources, dir.folder("to"));
    FileProgressDialog dialog(operation, nullptr);
    QSignalSpy barMoves(dialog.findChild<QProgressBar *>("progressBar"),
                        &QProgressBar::valueChanged);
    const auto started = std::chrono::steady_clock::now();
    const FileOpResult result = dialog.runOperation();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(result.done.size(), size_t(kFiles));
    // One refresh per interval, one at the start and the last state at the end.
    const double refreshes = seconds * 1000 / FileProgressDialog::kRefreshMs;
    EXPECT_LE(barMoves.count(), int(refreshes) + 2) << seconds << " s";
    EXPECT_EQ(dialog.findChild<QLabel *>("files")->text(), "3000 of 3000 files");
    EXPECT_EQ(dialog.findChild<QProgressBar *>("progressBar")->value(), 1000);
}

} // namespace
