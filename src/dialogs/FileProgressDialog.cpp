/*
 * Shows a modal progress dialog while a FileOperation runs on its own thread, and answers the
 * operation's conflict and error questions with message boxes on the dialog's thread. runOperation
 * starts the operation and a refresh timer, then runs the dialog until the operation's finished
 * signal accepts it. It then stops the worker and waits for it. The resolvers block the worker in
 * askFromWorker, which posts the question to the dialog and waits on a WorkerQuestion.
 * stopOperation cancels any open question under m_questionMutex, so a waiting worker is released
 * before it is waited for.
 */
#include "FileProgressDialog.h"

#include "platform/Prompt.h"
#include "platform/Text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <condition_variable>
#include <optional>

// One question of the worker. The worker waits for the first answer: the user's, or Cancel
// when the dialog ends first.
class WorkerQuestion
{
  public:
    explicit WorkerQuestion(int cancelChoice) : m_cancelChoice(cancelChoice) {}

    // Only the first answer is kept; a later one, such as the user's after a cancel, is dropped,
    // but waiters are woken each time.
    void answer(int choice)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_answer)
            m_answer = choice;
        m_answered.notify_all();
    }
    void cancel() { answer(m_cancelChoice); }
    bool isAnswered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answer.has_value();
    }
    int waitForAnswer()
    {
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [this] { return m_answer.has_value(); });
        return *m_answer;
    }

  private:
    // The answer cancel() gives: the Cancel value of the question's choice enum.
    const int m_cancelChoice;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::optional<int> m_answer;
};

namespace {

// Long paths are shortened in the middle to this width, so the dialog keeps its size.
constexpr int kPathWidth = 480;

} // namespace

FileProgressDialog::FileProgressDialog(FileOperation &operation, QWidget *parent)
    : QDialog(parent), m_operation(operation), m_currentPath(new QLabel(this)),
      m_files(new QLabel(this)), m_bytes(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName("FileProgressDialog");
    setWindowTitle(operation.kind() == FileOpKind::Copy ? tr("Copying") : tr("Moving"));
    setModal(true);
    m_currentPath->setObjectName("currentPath");
    m_currentPath->setTextFormat(Qt::PlainText);
    m_currentPath->setFixedWidth(kPathWidth);
    m_files->setObjectName("files");
    m_bytes->setObjectName("bytes");
    m_bar->setObjectName("progressBar");
    // A range of 0..1000 shows progress in tenths of a percent.
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_cancel->setObjectName("cancelButton");

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // This reject only cancels the operation and disables the button; the dialog stays open until
    // the finished signal accepts it.
    connect(buttons, &QDialogButtonBox::rejected, this, &FileProgressDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_currentPath);
    layout->addWidget(m_bar);
    layout->addWidget(m_files);
    layout->addWidget(m_bytes);
    layout->addWidget(buttons);

    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this,
            [this] { showProgress(m_operation.progressNow()); });
    connect(&m_operation, &FileOperation::finished, this, [this] {
        showProgress(m_operation.progressNow());
        accept();
    });
    // The questions come from the operation's thread and wait for the answer given here.
    m_operation.setConflictResolver([this](const std::string &target) {
        // The target is captured by value, because the lambda runs later on the dialog's thread
        // while the worker waits.
        return ConflictChoice(askFromWorker([this, target] { return int(askConflict(target)); },
                                            int(ConflictChoice::Cancel)));
    });
    m_operation.setErrorResolver([this](const std::string &path, const std::string &reason) {
        return ErrorChoice(
            askFromWorker([this, path, reason] { return int(askError(path, reason)); },
                          int(ErrorChoice::Cancel)));
    });
}

FileProgressDialog::~FileProgressDialog()
{
    // The worker is stopped before the resolvers are cleared, so no worker is still inside a
    // resolver that refers to this dialog.
    stopOperation();
    m_operation.setConflictResolver({});
    m_operation.setErrorResolver({});
}

FileOpResult FileProgressDialog::runOperation()
{
    m_operation.start();
    m_refresh.start();
    exec();
    // exec() also ends when the application quits (a termination signal closed the main
    // window) while the worker still runs: its result is complete only once it has stopped.
    stopOperation();
    return m_operation.result();
}

void FileProgressDialog::stopOperation()
{
    m_refresh.stop();
    {
        const std::lock_guard lock(m_questionMutex);
        // m_stopping is set under the lock, so a question asked after this point gets cancelChoice
        // at once instead of waiting for a dialog that no longer answers.
        m_stopping = true;
        if (m_openQuestion)
            m_openQuestion->cancel();
    }
    // The open question was cancelled first, so a worker blocked in askFromWorker can return and
    // wait() can end.
    m_operation.cancel();
    m_operation.wait();
}

int FileProgressDialog::askFromWorker(std::function<int()> ask, int cancelChoice)
{
    // Shared by the worker and the posted call, so the question lives until whichever of them
    // finishes last.
    const auto question = std::make_shared<WorkerQuestion>(cancelChoice);
    {
        const std::lock_guard lock(m_questionMutex);
        if (m_stopping)
            return cancelChoice;
        m_openQuestion = question;
    }
    // Posted, not blocking: a dialog that ends meanwhile drops the call and has answered.
    QMetaObject::invokeMethod(
        this,
        [question, ask = std::move(ask)] {
            // A question already cancelled by stopOperation shows no message box.
            if (!question->isAnswered())
                question->answer(ask());
        },
        Qt::QueuedConnection);
    const int choice = question->waitForAnswer();
    const std::lock_guard lock(m_questionMutex);
    // Cleared under the lock, so a later stopOperation finds no open question.
    m_openQuestion.reset();
    return choice;
}

void FileProgressDialog::reject()
{
    m_operation.cancel();
    m_cancel->setEnabled(false);
}

void FileProgressDialog::showProgress(const FileOpProgress &progress)
{
    const QLocale locale;
    m_currentPath->setText(m_currentPath->fontMetrics().elidedText(ToDisplay(progress.currentPath),
                                                                   Qt::ElideMiddle, kPathWidth));
    m_files->setText(tr("%1 of %2 files").arg(progress.filesDone).arg(progress.filesTotal));
    m_bytes->setText(tr("%1 of %2")
                         .arg(locale.formattedDataSize(progress.bytesDone),
                              locale.formattedDataSize(progress.bytesTotal)));
    // The fraction is taken from bytes when a byte total is known, else from files, else it is 0.
    // 250 MB of 1000 MB gives 0.25, so the bar shows 250.
    const double done =
        progress.bytesTotal > 0   ? double(progress.bytesDone) / double(progress.bytesTotal)
        : progress.filesTotal > 0 ? double(progress.filesDone) / double(progress.filesTotal)
                                  : 0.0;
    m_bar->setValue(int(done * m_bar->maximum()));
}

ConflictChoice FileProgressDialog::askConflict(const std::string &target)
{
    const int chosen =
        Prompt::Choose(this, QMessageBox::Question,
                       tr("The destination already holds\n%1\nReplace it?").arg(ToDisplay(target)),
                       // In the order of ConflictChoice.
                       {tr("Replace"), tr("Skip"), tr("Replace All"), tr("Skip All"), tr("Cancel")},
                       int(ConflictChoice::Skip), int(ConflictChoice::Cancel));
    // The button's index becomes the choice, which works because the buttons are listed in
    // ConflictChoice's order.
    return ConflictChoice(chosen);
}

ErrorChoice FileProgressDialog::askError(const std::string &path, const std::string &reason)
{
    const QString question = m_operation.kind() == FileOpKind::Copy ? tr("Cannot copy\n%1\n%2")
                                                                    : tr("Cannot move\n%1\n%2");
    const int chosen = Prompt::Choose(
        this, QMessageBox::Warning, question.arg(ToDisplay(path), QString::fromStdString(reason)),
        {tr("Skip"), tr("Cancel")}, int(ErrorChoice::Skip), int(ErrorChoice::Cancel));
    return ErrorChoice(chosen);
}

FileOpResult RunFileOperation(QWidget *parent, FileOpKind kind, std::vector<std::string> sources,
                              std::string destFolder, FileOperation::SourceCheck check)
{
    // An empty destination returns a default result, with no prompt and no operation.
    if (destFolder.empty())
        return {};
    FileOperation operation(kind, std::move(sources), std::move(destFolder));
    // A refused operation never starts; its reason is shown and returned in result.refusal.
    if (const std::string refusal = operation.refusal(); !refusal.empty()) {
        Prompt::Error(parent, ToDisplay(refusal));
        FileOpResult result;
        result.refusal = refusal;
        return result;
    }
    operation.setSourceCheck(std::move(check));
    FileProgressDialog dialog(operation, parent);
    return dialog.runOperation();
}
