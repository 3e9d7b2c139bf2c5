/*
 * Builds the file list's open actions and the four external tool actions, and runs them. The
 * ToolActions table is indexed by each action's tag and leads to the program path stored in the
 * settings. BuildActions tags each toolbar action, registers it in the action list and copies it
 * into the Tools1 menu through MenuItemOf. Launches go through Start, which starts an external
 * program with paths, or Report, which opens a file through the shell; both turn a runtime_error
 * into an error dialog. A double click is queued to ListViewOpenClick.
 */
#include "app/commands/ToolCommands.h"

#include "app/commands/MenuActions.h"
#include "app/filelist/FileListPane.h"
#include "controls/CustmVCL.h"
#include "core/DirList.h"
#include "platform/ProgramStart.h"
#include "platform/Prompt.h"
#include "platform/SingleProc.h"
#include "platform/Text.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <iterator>
#include <stdexcept>

namespace {

// The tool actions by Tag: the program each starts, its hint and its popup item.
struct TToolAction
{
    // A pointer to a member: the program path is read from the current settings at each launch, so
    // a path changed in Setup applies with no rebuild.
    std::string TInitParam::*program;
    const char *hint;
    const char *menuItem;
};
const TToolAction ToolActions[] = {
    {&TInitParam::PlayerPgm, QT_TRANSLATE_NOOP("TToolCommands", "Media Player..."), "Player1"},
    {&TInitParam::EditorPgm, QT_TRANSLATE_NOOP("TToolCommands", "Movie Maker..."), "Editor1"},
    {&TInitParam::RecoverPgm, QT_TRANSLATE_NOOP("TToolCommands", "Media File Editor..."),
     "Recover1"},
    {&TInitParam::EncoderPgm, QT_TRANSLATE_NOOP("TToolCommands", "Media Encoder..."), "Encoder1"},
};
// The row of ToolActions that belongs to the Player.
constexpr int PlayerTag = 0;

// A menu item that shows action: its caption and image, following its enabled state, and
// running it when chosen.
QAction *MenuItemOf(QAction *action, const char *name, QObject *parent)
{
    auto *item = new QAction(action->icon(), action->text(), parent);
    item->setObjectName(QString::fromLatin1(name));
    item->setToolTip(action->toolTip());
    item->setEnabled(action->isEnabled());
    // The item follows the action's enabled state, and choosing it triggers the action itself, so
    // PlayerActionExecute receives the toolbar action and its tag.
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace

TToolCommands::TToolCommands(QWidget &window, TFileListPane &files, TFolderTree &tree,
                             QToolBar &toolBar, const std::array<QAction *, 4> &toolActions,
                             TMActionList &actionList)
    : QObject(&window), m_files(files), m_tree(tree), m_window(window)
{
    setObjectName("ToolCommands");
    BuildActions(window, toolBar, toolActions, actionList);
    // Queued, so the view has finished with the click before a folder row rescans it.
    connect(&files.View(), &QAbstractItemView::doubleClicked, this,
            &TToolCommands::ListViewOpenClick, Qt::QueuedConnection);
}

void TToolCommands::BuildActions(QWidget &window, QToolBar &toolBar,
                                 const std::array<QAction *, 4> &toolActions,
                                 TMActionList &actionList)
{
    Open2 = NewMenuAction(this, "Open2", tr("Open"), Qt::Key_Return);
    // Replaces the single Return shortcut with both Return and keypad Enter.
    Open2->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    connect(Open2, &QAction::triggered, this, &TToolCommands::ListViewOpenClick);
    Open1 = NewMenuAction(this, "Open1", tr("Open by Player"), Qt::Key_PageUp);
    connect(Open1, &QAction::triggered, this, &TToolCommands::Open1Click);

    Tools1 = new QMenu(tr("Tools"), &window);
    Tools1->setObjectName("Tools1");
    // The loop is bounded by the ToolActions table, whose four rows match the four toolbar actions
    // passed in.
    for (int tag = 0; tag < int(std::size(ToolActions)); ++tag) {
        QAction *action = toolActions[size_t(tag)];
        // The tag stored here is how PlayerActionExecute finds the action's table row.
        action->setData(tag);
        action->setToolTip(tr(ToolActions[tag].hint));
        action->setProperty("Category", "Tools");
        actionList.AddAction(action);
        // The Player passes the selection only while the list has the focus, so its button
        // must not take the focus.
        if (QWidget *button = toolBar.widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
        connect(action, &QAction::triggered, this,
                [this, action] { PlayerActionExecute(*action); });
        Tools1->addAction(MenuItemOf(action, ToolActions[tag].menuItem, Tools1));
    }
}

std::vector<std::string> TToolCommands::SelectedPaths() const
{
    std::vector<std::string> paths;
    // Full paths, in the order SelectedRecs returns the records.
    for (const TFileRec *rec : m_files.SelectedRecs())
        paths.push_back(rec->FullPath());
    return paths;
}

void TToolCommands::ListViewOpenClick()
{
    const TFileRec *rec = m_files.FirstSelectedRec();
    if (!rec)
        return;
    // A folder row moves the tree to that folder; any other row is opened by the shell, with
    // failures shown through Report.
    if (rec->Attr & faDirectory)
        m_tree.SelectFolder(rec->FullPath());
    else
        Report([&] { AppControl.ShellOpen(rec->FullPath()); });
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
    // A tag outside the table starts nothing.
    if (tag < 0 || tag >= int(std::size(ToolActions)))
        return;
    std::vector<std::string> files;
    // Only the Player, and only while the file list has focus, gets the selected paths; every
    // other tool, for example the editor with tag 1, starts with no arguments.
    if (tag == PlayerTag && m_files.View().hasFocus())
        files = SelectedPaths();
    Start(InitParam.*ToolActions[tag].program, files);
}

void TToolCommands::Start(const std::string &program, const std::vector<std::string> &arguments)
{
    try {
        StartDetached(program, arguments);
    } catch (const std::runtime_error &error) {
        QString message = ToDisplay(error.what());
        // The system's reason alone does not say where the program is chosen.
        if (program.empty())
            message +=
                "\n" + tr("No program is set for this tool: choose one in Setup › Media Tools.");
        else if (!ProgramInstalled(program))
            message += "\n" + tr("\"%1\" is not installed: install it or choose another program "
                                 "in Setup › Media Tools.")
                                  .arg(ToDisplay(program));
        Prompt::Error(&m_window, message);
    }
}

void TToolCommands::Report(const std::function<void()> &start)
{
    try {
        // Only runtime_error is turned into an error dialog; other exceptions pass on to the
        // caller.
        start();
    } catch (const std::runtime_error &error) {
        Prompt::Error(&m_window, ToDisplay(error.what()));
    }
}
