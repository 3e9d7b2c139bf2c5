#pragma once

// The modal window of a copy or move: it runs the file operation on its own thread, shows the
// current file, the files and bytes done and a Cancel button, and asks the operation's
// questions (replace an existing file, go on after an error) in message boxes.

#include "platform/FileOperation.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class FileProgressDialog : public QDialog
{
    Q_OBJECT

  public:
    // The operation must not have been started; the dialog starts it.
    FileProgressDialog(FileOperation &operation, QWidget *parent);

    // Shows the dialog until the operation has ended; returns its result.
    FileOpResult runOperation();

  protected:
    // Esc, the close box and Cancel stop the work; the dialog closes once it has stopped.
    void reject() override;

  private:
    void showProgress(const FileOpProgress &progress);
    ConflictChoice askConflict(const std::string &target);
    ErrorChoice askError(const std::string &path, const std::string &reason);

    FileOperation &m_operation;
    QLabel *m_currentPath;
    QLabel *m_files;
    QLabel *m_bytes;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

// Copies or moves sources into destFolder with the progress dialog; the main window's one
// entry point. An empty destFolder does nothing; an operation refused as a whole (a folder
// into itself) shows why and does nothing.
FileOpResult RunFileOperation(QWidget *parent, FileOpKind kind, std::vector<std::string> sources,
                              std::string destFolder);
