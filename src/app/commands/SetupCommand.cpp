/*
 * Connects the setup button to SetupBtnClick, which runs the setup dialog on InitParam and, after
 * OK, passes the changed settings to the clipboard watch, the folder tree and the file list.
 */
#include "app/commands/SetupCommand.h"

#include "app/commands/ClipboardWatch.h"
#include "app/commands/FileListCommands.h"
#include "dialogs/Setup.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>

TSetupCommand::TSetupCommand(QWidget &window, QAction &setupBtn, TClipboardWatch &clipboardWatch,
                             TFolderTree &tree, TFileListCommands &listCommands)
    : QObject(&window), m_window(window), m_clipboardWatch(clipboardWatch), m_tree(tree),
      m_listCommands(listCommands)
{
    setObjectName("SetupCommand");
    connect(&setupBtn, &QAction::triggered, this, &TSetupCommand::SetupBtnClick);
}

void TSetupCommand::SetupBtnClick()
{
    // The round size is saved before the dialog, so a change made in it can be detected
    // afterwards.
    const std::int32_t roundSize = InitParam.RoundSize;
    if (!TSetupForm::Execute(&m_window, InitParam))
        return;
    // The user presses the button again to watch with the new mode.
    m_clipboardWatch.ResetButton();
    m_tree.SetArchEnabled(InitParam.ArchivesEnabled);
    // A rescan happens only when the round size changed and the list shows a folder from the tree.
    if (InitParam.RoundSize != roundSize && m_listCommands.ShowsTreeFolder())
        m_listCommands.Rescan();
}
