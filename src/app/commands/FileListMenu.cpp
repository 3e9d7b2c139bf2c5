#include "app/commands/FileListMenu.h"

#include "app/commands/FileCommands.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FindCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/commands/RenameCommands.h"
#include "app/commands/StatusMessage.h"
#include "app/commands/ToolCommands.h"
#include "app/commands/UndoCommands.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/PreviewPane.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <vector>

namespace {

// Swallows the key presses of the view that are shortcuts of its disabled actions.
class TDisabledShortcutEater : public QObject
{
  public:
    static constexpr const char *name = "DisabledShortcutEater";

    explicit TDisabledShortcutEater(QWidget &view) : QObject(&view), m_view(view)
    {
        setObjectName(name);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isKey =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        const QAction *disabled = watched == &m_view && isKey
                                      ? DisabledShortcutOf(*static_cast<QKeyEvent *>(event))
                                      : nullptr;
        if (!disabled)
            return false;
        // Accepting the override keeps the key from any other shortcut; the press that
        // follows is eaten, and says why when the item tells.
        event->accept();
        if (event->type() == QEvent::KeyPress && !disabled->statusTip().isEmpty())
            ShowStatusMessage(m_view, disabled->statusTip());
        return true;
    }

  private:
    // The disabled action whose shortcut the key is; nullptr when none.
    const QAction *DisabledShortcutOf(const QKeyEvent &key) const
    {
        const QKeySequence pressed(
            QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        for (const QAction *action : m_view.actions()) {
            if (action->isEnabled())
                continue;
            for (const QKeySequence &shortcut : action->shortcuts()) {
                if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                    return action;
            }
        }
        return nullptr;
    }

    QWidget &m_view;
};

// Items of the menu that belong together, shown after a separator of the given name.
struct TMenuGroup
{
    const char *separator;
    std::vector<QAction *> items;
};

QAction *ItemOf(const QMenu *submenu)
{
    return submenu ? submenu->menuAction() : nullptr;
}

} // namespace

QAction *NewMenuAction(QObject *parent, const char *name, const QString &caption,
                       const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void EnableWithReason(QAction &action, bool enabled, const QString &whyNot)
{
    // The tooltip the action had before any reason replaced it.
    static constexpr const char *ownToolTip = "OwnToolTip";
    if (!action.property(ownToolTip).isValid())
        action.setProperty(ownToolTip, action.toolTip());
    action.setEnabled(enabled);
    action.setToolTip(enabled ? action.property(ownToolTip).toString() : whyNot);
    action.setStatusTip(enabled ? QString() : whyNot);
}

QAction *FindMenuAction(const QMenu &menu, const QString &name)
{
    for (QAction *action : menu.actions()) {
        if (action->objectName() == name)
            return action;
        if (const QMenu *submenu = action->menu()) {
            if (QAction *found = FindMenuAction(*submenu, name))
                return found;
        }
    }
    return nullptr;
}

void BindShortcutsToView(QMenu &menu, QWidget &view)
{
    if (!view.findChild<QObject *>(TDisabledShortcutEater::name, Qt::FindDirectChildrenOnly))
        view.installEventFilter(new TDisabledShortcutEater(view));
    for (QAction *action : menu.actions()) {
        if (QMenu *submenu = action->menu()) {
            BindShortcutsToView(*submenu, view);
        } else if (!action->shortcut().isEmpty()) {
            action->setShortcutContext(Qt::WidgetShortcut);
            view.addAction(action);
        }
    }
}

QMenu *BuildFileListMenu(TFileListPane &pane, const TFileListMenuUnits &units)
{
    TFileListView &view = pane.View();
    QMenu *menu = new QMenu(&view);
    menu->setObjectName("PopupMenu1");
    menu->setToolTipsVisible(true); // a greyed item's tooltip says why
    const TFileListCommands &fileList = units.fileList;
    const TFindCommands &find = units.find;

    // Each command unit puts its items into its group here. The special-tools item that
    // would follow "Add FolderList" is not built.
    const TMenuGroup groups[] = {
        {"", {units.undo.Undo1}},
        {"N_Undo", {units.folderList.N_AddList}},
        {"N16", {ItemOf(find.Select1)}},
        {"N25", {find.Find1, find.FindSelect1}},
        {"N17", {units.tools.Open2, units.tools.Open1}},
        {"N20", {ItemOf(units.files.MoveorCopy1)}},
        {"N24", {fileList.Refreash1}},
        {"N1", {ItemOf(fileList.DispFilter1), ItemOf(fileList.SelectCopies1)}},
        {"N3", {units.files.Delete1, units.files.DeleteForGood1}},
        {"N7", {units.rename.N_Rename, ItemOf(units.rename.Prefix1)}},
        {"N9", {ItemOf(units.tools.Tools1)}},
        {"N5", {ItemOf(find.CopyFileList1)}},
        {"N_View", {units.preview.Preview1}},
    };
    for (const TMenuGroup &group : groups) {
        bool separated = menu->actions().isEmpty();
        for (QAction *item : group.items) {
            if (!item)
                continue;
            if (!separated)
                menu->addSeparator()->setObjectName(QString::fromLatin1(group.separator));
            separated = true;
            menu->addAction(item);
        }
    }

    BindShortcutsToView(*menu, view);
    QObject::connect(menu, &QMenu::aboutToShow, &units.find,
                     [&find = units.find, menu] { find.PopupMenu3Popup(*menu); });
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &view, &QWidget::customContextMenuRequested, menu,
        [&view, menu](const QPoint &at) { menu->popup(view.viewport()->mapToGlobal(at)); });
    return menu;
}
