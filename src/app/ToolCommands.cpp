/*
 * Builds the list view's open commands and the form's four tool actions, and starts programs from
 * them. Each tool action carries its index in ToolActions as data, and PlayerActionExecute reads
 * that tag back to find the program setting. Only the Player passes files, and only while the list
 * view has the focus. Start runs the program through AppControl and shows a runtime_error as an
 * error prompt. ListViewOpenClick, reached by Return, Enter or a double click, selects a folder
 * row in the folder tree and opens any other file with the shell.
 */
#include "ToolCommands.h"

#include "FileListView.h"
#include "Main.h"
#include "PopupMenu1.h"
#include "controls/CustmVCL.h"
#include "core/DirList.h"
#include "platform/Prompt.h"
#include "platform/SingleProc.h"
#include "platform/Text.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <iterator>
#include <stdexcept>

namespace {

// The tool actions by Tag: the program each starts, its hint and its popup item.
struct TToolAction
{
    // Member pointers: one table row names both the form's action and the setting that holds its
    // program, applied to m_form and InitParam when used.
    QAction *TForm1::*action;
    std::string TInitParam::*program;
    const char *hint;
    const char *menuItem;
};
const TToolAction ToolActions[] = {
    {&TForm1::PlayerAction, &TInitParam::PlayerPgm, "Media Player...", "Player1"},
    {&TForm1::EditorAction, &TInitParam::EditorPgm, "Movie Maker...", "Editor1"},
    {&TForm1::RecoverAction, &TInitParam::RecoverPgm, "Media File Editor...", "Recover1"},
    {&TForm1::EncodeAction, &TInitParam::EncoderPgm, "Media Encoder...", "Encoder1"},
};
// The tags are table indices, so the Player's tag stays 0 only while its row stays first.
constexpr int PlayerTag = 0;

// A menu item that shows action: its caption and image, following its enabled state, and
// running it when chosen.
QAction *MenuItemOf(QAction *action, const char *name, QObject *parent)
{
    auto *item = new QAction(action->icon(), action->text(), parent);
    item->setObjectName(QString::fromLatin1(name));
    item->setToolTip(action->toolTip());
    item->setEnabled(action->isEnabled());
    // The menu item follows later enabling of the action, and choosing the item triggers the
    // action, so both run the same handler.
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace

TToolCommands::TToolCommands(TForm1 &form) : QObject(&form), m_form(form)
{
    BuildActions();
    // Queued, so the view has finished with the click before a folder row rescans it.
    connect(form.ListView1, &QAbstractItemView::doubleClicked, this,
            &TToolCommands::ListViewOpenClick, Qt::QueuedConnection);
}

void TToolCommands::BuildActions()
{
    Open2 = NewMenuAction(this, "Open2", "Open", Qt::Key_Return);
    // Replaces the single key given above with both Return and the keypad's Enter.
    Open2->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    connect(Open2, &QAction::triggered, this, &TToolCommands::ListViewOpenClick);
    Open1 = NewMenuAction(this, "Open1", "Open by Player", Qt::Key_PageUp);
    connect(Open1, &QAction::triggered, this, &TToolCommands::Open1Click);

    m_form.MActionList1 = new TMActionList(&m_form);
    m_form.MActionList1->setObjectName("MActionList1");
    Tools1 = new QMenu("Tools", &m_form);
    Tools1->setObjectName("Tools1");
    for (int tag = 0; tag < int(std::size(ToolActions)); ++tag) {
        QAction *action = m_form.*ToolActions[tag].action;
        // The index stored here is what PlayerActionExecute reads back; for example, the Encoder
        // row gets 3.
        action->setData(tag);
        action->setToolTip(QString::fromLatin1(ToolActions[tag].hint));
        action->setProperty("Category", "Tools");
        m_form.MActionList1->AddAction(action);
        // The Player passes the selection only while the list has the focus, so its button
        // must not take the focus.
        if (QWidget *button = m_form.ToolBar3->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
        // The action is captured so that the handler can read its tag.
        connect(action, &QAction::triggered, this,
                [this, action] { PlayerActionExecute(*action); });
        Tools1->addAction(MenuItemOf(action, ToolActions[tag].menuItem, Tools1));
    }
}

std::vector<std::string> TToolCommands::SelectedPaths() const
{
    const TFileListModel &model = *m_form.FileListView->Model();
    std::vector<std::string> paths;
    // Rows for which RecAt gives no record are skipped; with nothing selected the result is empty.
    for (int row : TFileListModel::RowsOf(m_form.ListView1->selectionModel()->selection())) {
        if (const TFileRec *rec = model.RecAt(row))
            paths.push_back(rec->FullPath());
    }
    return paths;
}

void TToolCommands::ListViewOpenClick()
{
    const std::vector<int> rows =
        TFileListModel::RowsOf(m_form.ListView1->selectionModel()->selection());
    // Only the first row that RowsOf returns is opened; with no selection nothing happens.
    const TFileRec *rec = rows.empty() ? nullptr : m_form.FileListView->Model()->RecAt(rows[0]);
    if (!rec)
        return;
    if (rec->Attr & faDirectory)
        m_form.FolderTree1->SelectFolder(rec->FullPath());
    else
        AppControl.ShellOpen(rec->FullPath());
}

void TToolCommands::Open1Click()
{
    const std::vector<std::string> paths = SelectedPaths();
    if (!paths.empty())
        Start(InitParam.PlayerPgm, paths);
}

void TToolCommands::PlayerActionExecute(const QAction &sender)
{
    const int tag = sender.data().toInt();
    // A tag outside 0 to 3 starts nothing.
    if (tag < 0 || tag >= int(std::size(ToolActions)))
        return;
    std::vector<std::string> files;
    // The other tools, and the Player while the list lacks the focus, start with no file
    // arguments.
    if (tag == PlayerTag && m_form.ListView1->hasFocus())
        files = SelectedPaths();
    Start(InitParam.*ToolActions[tag].program, files);
}

void TToolCommands::Start(const std::string &program, const std::vector<std::string> &arguments)
{
    try {
        // Only std::runtime_error is caught here; its message goes through ToDisplay into the
        // error prompt.
        AppControl.StartProgram(program, arguments);
    } catch (const std::runtime_error &error) {
        Prompt::Error(&m_form, ToDisplay(error.what()));
    }
}
