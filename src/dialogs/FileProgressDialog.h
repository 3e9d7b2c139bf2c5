#pragma once

// The modal window of a copy or move: it runs the file operation on its own thread, shows the
// current file, the files and bytes done and a Cancel button, and asks the operation's
// questions (replace an existing file, go on after an error) in message boxes.
//
// The shown state is read from the operation about 20 times a second, however many files it
// does meanwhile. The dialog goes only after the worker has stopped: ended early (the
// application quits on a termination signal), it cancels the work and waits for it, and
// answers a question still open with Cancel, so every source lands in one list of the result.

#include "platform/FileOperation.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;
class WorkerQuestion;

class FileProgressDialog : public QDialog
{
    Q_OBJECT

  public:
    // The operation must not have been started; the dialog starts it.
    FileProgressDialog(FileOperation &operation, QWidget *parent);
    ~FileProgressDialog() override;

    // How often the shown state is brought up to date.
    static constexpr int kRefreshMs = 50;

    // Shows the dialog until the operation has ended; returns its result.
    FileOpResult runOperation();

  protected:
    // Esc, the close box and Cancel stop the work; the dialog closes once it has stopped.
    void reject() override;

  private:
    void showProgress(const FileOpProgress &progress);
    // Asks on the window's thread and waits for the answer; called on the worker's thread.
    int askFromWorker(std::function<int()> ask, int cancelChoice);
    ConflictChoice askConflict(const std::string &target);
    ErrorChoice askError(const std::string &path, const std::string &reason);
    // Cancels the work, answers an open question with Cancel and waits for the worker.
    void stopOperation();

    FileOperation &m_operation;
    QTimer m_refresh;
    std::mutex m_questionMutex;
    std::shared_ptr<WorkerQuestion> m_openQuestion; // under m_questionMutex
    bool m_stopping = false;                        // under m_questionMutex
    QLabel *m_currentPath;
    QLabel *m_files;
    QLabel *m_bytes;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

// Copies or moves sources into destFolder with the progress dialog; the main window's one
// entry point. An empty destFolder does nothing; an operation refused as a whole (a folder
// into itself) shows why and does nothing. check, when given, is asked of each source as
// FileOperation::SourceCheck is.
FileOpResult RunFileOperation(QWidget *parent, FileOpKind kind, std::vector<std::string> sources,
                              std::string destFolder, FileOperation::SourceCheck check = {});
