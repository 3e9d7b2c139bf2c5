/*
 * Keeps at most one UndoRecord and mirrors it in the Undo1 action's caption and enabled state.
 * Record and Forget both change the kept record and then call ShowState, so the action always
 * matches it. Undo1Click takes the record out, runs its Undo as a background job, rescans the list
 * when files appeared or vanished, and reports what was undone and what was refused.
 */
#include "app/commands/UndoCommands.h"

#include "app/commands/FileListCommands.h"
#include "app/commands/MenuActions.h"
#include "app/commands/StatusMessage.h"
#include "app/jobs/BackgroundWork.h"
#include "platform/Prompt.h"
#include "platform/Text.h"

#include <QAction>
#include <QWidget>

QString UndoCaption(UndoKind kind)
{
    switch (kind) {
    case UndoKind::DeleteToTrash:
        return TUndoCommands::tr("Undo Delete");
    case UndoKind::Move:
        return TUndoCommands::tr("Undo Move");
    case UndoKind::Copy:
        return TUndoCommands::tr("Undo Copy");
    case UndoKind::Rename:
        return TUndoCommands::tr("Undo Rename");
    case UndoKind::PrefixRename:
        return TUndoCommands::tr("Undo Rename Prefix");
    }
    // Reached only for a kind value outside the listed enumerators, which then gets the plain
    // caption.
    return TUndoCommands::tr("Undo");
}

TUndoCommands::TUndoCommands(QWidget &window, TFileListCommands &listCommands)
    : QObject(&window), m_window(window), m_listCommands(listCommands)
{
    setObjectName("UndoCommands");
    Undo1 = NewMenuAction(this, "Undo1", tr("Undo"), Qt::CTRL | Qt::Key_Z);
    connect(Undo1, &QAction::triggered, this, &TUndoCommands::Undo1Click);
    // Must run after Undo1 is created, because ShowState dereferences it; it leaves the item
    // disabled and captioned "Undo".
    ShowState();
}

void TUndoCommands::Record(UndoRecord record)
{
    // An empty record clears the kept one rather than leaving an older command undoable after a
    // newer one.
    if (record.empty())
        m_last.reset();
    else
        m_last = std::move(record);
    ShowState();
}

void TUndoCommands::Forget()
{
    m_last.reset();
    ShowState();
}

void TUndoCommands::Undo1Click()
{
    // While another modal job runs, the click is ignored and the record stays kept for a later
    // try.
    if (!m_last || ModalJobRunning())
        return;
    // Taken out first: whatever happens, the same command is never taken back twice.
    const UndoRecord record = std::move(*m_last);
    Forget();
    UndoResult result;
    // A move back across file systems copies the data again.
    RunInBackground(&m_window, UndoCaption(record.kind()), tr("Taking the last command back..."),
                    [&] { result = record.Undo(); });
    // A rescan happens only when the undo added or removed files; otherwise the list is left as it
    // is.
    if (!result.appeared.empty() || !result.vanished.empty())
        m_listCommands.Rescan();
    if (!result.undone.empty())
        ShowStatusMessage(m_window,
                          tr("%1: %2 as they were before.")
                              .arg(UndoCaption(record.kind()), FilesText(result.undone.size())));
    if (result.refused.empty())
        return;
    QString text = tr("These files were left as they are:");
    for (const UndoRefusal &refusal : result.refused)
        text += "\r\n" + ToDisplay(refusal.path + ": " + refusal.reason);
    Prompt::Error(&m_window, text);
}

void TUndoCommands::ShowState()
{
    Undo1->setEnabled(m_last.has_value());
    Undo1->setText(m_last ? UndoCaption(m_last->kind()) : tr("Undo"));
}
