/*
 * Wraps Qt's modal dialogs so that each first checks a queue of canned answers for its kind,
 * filled by the SetNext functions, and returns the front answer instead of showing anything.
 * Message and Choose also record their text, which TakeShownMessages hands out and clears.
 * InputText and the choosers record nothing. All state lives in one function-local static, and
 * ResetSeams replaces it whole.
 */
#include "Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <deque>

namespace {

struct Seams
{
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<int> choices;
    // A queued nullopt answers as a cancelled dialog.
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QString>> openFiles;
    QStringList shown;
};

// Function-local static, so the queues exist on first use whatever the order of static
// initialisation.
Seams &seams()
{
    static Seams instance;
    return instance;
}

// On an empty queue, value is left untouched and false tells the caller to show the real dialog.
template <typename T> bool takeQueued(std::deque<T> &queue, T &value)
{
    if (queue.empty())
        return false;
    value = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

namespace Prompt {

QMessageBox::StandardButton Message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton)
{
    // Recorded before the queue check, so answered messages count in TakeShownMessages too.
    seams().shown << text;
    QMessageBox::StandardButton queued;
    if (takeQueued(seams().answers, queued))
        return queued;
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    return QMessageBox::StandardButton(box.exec());
}

int Choose(QWidget *parent, QMessageBox::Icon icon, const QString &text,
           const QStringList &buttonTexts, int defaultIndex, int escapeIndex)
{
    seams().shown << text;
    int queued;
    if (takeQueued(seams().choices, queued))
        return queued;
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &buttonText : buttonTexts)
        buttons << box.addButton(buttonText, QMessageBox::ActionRole);
    // value gives nullptr for an index out of range, so a bad defaultIndex or escapeIndex leaves
    // no default or escape button instead of failing.
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.value(defaultIndex)));
    box.setEscapeButton(buttons.value(escapeIndex));
    box.exec();
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    // A null or unknown clickedButton makes indexOf give -1, and escapeIndex is returned instead.
    return chosen >= 0 ? chosen : escapeIndex;
}

void Error(QWidget *parent, const QString &text)
{
    Message(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<QString> InputText(QWidget *parent, const QString &caption, const QString &prompt,
                                 const QString &value)
{
    std::optional<QString> queued;
    if (takeQueued(seams().inputs, queued))
        return queued;
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    std::optional<QString> queued;
    if (takeQueued(seams().folders, queued))
        return queued;
    const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
    // The dialog's empty string means cancelled.
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

std::optional<QString> ChooseOpenFile(QWidget *parent, const QString &title, const QString &start,
                                      const QString &filter)
{
    std::optional<QString> queued;
    if (takeQueued(seams().openFiles, queued))
        return queued;
    const QString file = QFileDialog::getOpenFileName(parent, title, start, filter);
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

void SetNextAnswer(QMessageBox::StandardButton answer)
{
    seams().answers.push_back(answer);
}
void SetNextChoice(int index)
{
    seams().choices.push_back(index);
}
void SetNextInput(std::optional<QString> text)
{
    seams().inputs.push_back(std::move(text));
}
void SetNextFolder(std::optional<QString> folder)
{
    seams().folders.push_back(std::move(folder));
}
void SetNextOpenFile(std::optional<QString> file)
{
    seams().openFiles.push_back(std::move(file));
}

QStringList TakeShownMessages()
{
    QStringList shown;
    // Swapping hands out the texts and leaves the recorded list empty.
    shown.swap(seams().shown);
    return shown;
}

void ResetSeams()
{
    // A fresh Seams empties every queue and the shown list at once.
    seams() = Seams();
}

} // namespace Prompt
