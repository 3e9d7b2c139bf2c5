#pragma once

// Undo of the last file command: the commands that change files hand over what they did,
// and "Undo <what>" (Ctrl+Z, the top item of the file-list popup) takes it back as one step.
// Only the last command is kept, in memory; a command that cannot be taken back (a delete for
// good) leaves nothing to undo.

#include "platform/UndoRecord.h"

#include <QObject>
#include <QString>
#include <optional>

class QAction;
class QWidget;
class TFileListCommands;

// The caption of the undo item for the last command's kind: "Undo Delete", "Undo Move", ...
QString UndoCaption(UndoKind kind);

class TUndoCommands : public QObject
{
    Q_OBJECT

  public:
    // listCommands scans the view again after an undo.
    TUndoCommands(QWidget &window, TFileListCommands &listCommands);

    // --- file-list popup item -----------------------------------------------------------
    QAction *Undo1 = nullptr; // "Undo <what>", Ctrl+Z; plain "Undo", disabled, when none

    // The last command's record replaces the one kept; an empty one leaves nothing to undo.
    void Record(UndoRecord record);
    // A command that cannot be taken back was the last.
    void Forget();

    // Takes the last command back off the window's thread, names the files refused in one
    // message and scans the view again, so rows come back or go as they did at the command.
    void Undo1Click();

  private:
    void ShowState();

    QWidget &m_window;
    TFileListCommands &m_listCommands;
    std::optional<UndoRecord> m_last;
};
