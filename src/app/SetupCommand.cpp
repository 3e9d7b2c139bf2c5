#include "SetupCommand.h"

#include "ClipboardWatch.h"
#include "Main.h"
#include "dialogs/Setup.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>

TSetupCommand::TSetupCommand(TForm1 &form) : QObject(&form), m_form(form)
{
    setObjectName("SetupCommand");
    connect(m_form.SetupBtn, &QAction::triggered, this, &TSetupCommand::SetupBtnClick);
}

void TSetupCommand::SetupBtnClick()
{
    if (!TSetupForm::Execute(&m_form, InitParam))
        return;
    // The user presses the button again to watch with the new mode.
    m_form.ClipboardWatch->ResetButton();
    m_form.FolderTree1->SetArchEnabled(InitParam.ArchivesEnabled);
}
