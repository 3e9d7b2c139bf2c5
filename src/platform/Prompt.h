#pragma once

// Every modal question, message and chooser of the program goes through here, so tests can
// answer them: an answer queued with a setNext... call is taken instead of showing a dialog.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace Prompt {

// A message dialog with the given buttons; returns the button chosen. escapeButton is the
// answer for Esc and the close box.
QMessageBox::StandardButton Message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton);

// A question with buttons of its own, in the given order; returns the index of the button
// chosen. escapeIndex is the answer for Esc and the close box.
int Choose(QWidget *parent, QMessageBox::Icon icon, const QString &text,
           const QStringList &buttonTexts, int defaultIndex, int escapeIndex);

// The application's error report: an error message with OK.
void Error(QWidget *parent, const QString &text);

// One-line input dialog; returns the text, or nothing when cancelled.
std::optional<QString> InputText(QWidget *parent, const QString &caption, const QString &prompt,
                                 const QString &value);

// Folder chooser; returns the chosen folder (without trailing "/"), or nothing when cancelled.
std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &start);

// Open-file chooser; returns the chosen file, or nothing when cancelled.
std::optional<QString> ChooseOpenFile(QWidget *parent, const QString &title,
                                      const QString &start, const QString &filter);

// --- test seams -------------------------------------------------------------------------
void SetNextAnswer(QMessageBox::StandardButton answer);
void SetNextChoice(int index);
void SetNextInput(std::optional<QString> text);
void SetNextFolder(std::optional<QString> folder);
void SetNextOpenFile(std::optional<QString> file);
// Texts of the messages and errors shown (or answered from the queue) since the last call.
QStringList TakeShownMessages();
// Drops queued answers; a test calls it so a leftover answer cannot leak into the next test.
void ResetSeams();

} // namespace Prompt
