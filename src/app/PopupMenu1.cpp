/*
 * Builds the file list's context menu from actions owned by the command units, and makes their
 * shortcuts act only while the list view has focus. Groups are laid out in a fixed order, each
 * after a named separator; null items are skipped, and a group that adds nothing adds no
 * separator. BindShortcutsToView walks the menu and its submenus, moving each action with a
 * shortcut onto the view in the widget context, and installs one TDisabledShortcutEater per view
 * so a disabled action's key is swallowed. FindMenuAction looks an item up by object name through
 * submenus. Before the menu shows, TFindCommands::PopupMenu3Popup updates which items are enabled.
 */
#include "PopupMenu1.h"

#include "FileCommands.h"
#include "FileListView.h"
#include "FindCommands.h"
#include "FolderListCommands.h"
#include "Main.h"
#include "RenameCommands.h"
#include "ToolCommands.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <vector>

namespace {

// Swallows the key presses of the view that are shortcuts of its disabled actions.
class TDisabledShortcutEater : public QObject
{
  public:
    // Used as the eater's object name so BindShortcutsToView can see that a view already has one
    // and install no second.
    static constexpr const char *name = "DisabledShortcutEater";

    // Parented to the view, so it is deleted with it.
    explicit TDisabledShortcutEater(QWidget &view) : QObject(&view), m_view(view)
    {
        setObjectName(name);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ShortcutOverride arrives before a key can trigger a shortcut, so catching it stops the
        // key; the KeyPress that follows is caught too.
        const bool isKey =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (watched != &m_view || !isKey || !IsDisabledShortcut(*static_cast<QKeyEvent *>(event)))
            return false;
        // Accepting the override keeps the key from any other shortcut; the press that
        // follows is eaten.
        event->accept();
        return true;
    }

  private:
    bool IsDisabledShortcut(const QKeyEvent &key) const
    {
        // The keypad modifier is dropped so a key pressed on the keypad compares equal to the same
        // key shortcut without it.
        const QKeySequence pressed(
            QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        // Only actions on the view are checked, which is where BindShortcutsToView puts the menu's
        // shortcut items.
        for (const QAction *action : m_view.actions()) {
            if (action->isEnabled())
                continue;
            for (const QKeySequence &shortcut : action->shortcuts()) {
                // Only an exact match counts; a key that only starts a longer sequence passes
                // through.
                if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                    return true;
            }
        }
        return false;
    }

    QWidget &m_view;
};

// Items of the menu that belong together, shown after a separator of the given name.
struct TMenuGroup
{
    // Given to the separator as its object name; the first group's is empty because a group
    // starting an empty menu gets no separator.
    const char *separator;
    std::vector<QAction *> items;
};

// A missing submenu gives a null item, which the build loop skips.
QAction *ItemOf(const QMenu *submenu)
{
    return submenu ? submenu->menuAction() : nullptr;
}

} // namespace

// The parent owns the action; its shortcut keeps Qt's default window context unless
// BindShortcutsToView narrows it.
QAction *NewMenuAction(QObject *parent, const char *name, const QString &caption,
                       const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *FindMenuAction(const QMenu &menu, const QString &name)
{
    // Depth first in menu order, so an item comes before anything inside a later submenu of the
    // same name.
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
    // The eater is a direct child of the view, so this lookup finds one installed by an earlier
    // call.
    if (!view.findChild<QObject *>(TDisabledShortcutEater::name, Qt::FindDirectChildrenOnly))
        view.installEventFilter(new TDisabledShortcutEater(view));
    for (QAction *action : menu.actions()) {
        // A submenu's own item gets no shortcut binding; only the items inside it are walked.
        if (QMenu *submenu = action->menu()) {
            BindShortcutsToView(*submenu, view);
        } else if (!action->shortcut().isEmpty()) {
            // The context is set on the shared action itself, so its shortcut acts only while the
            // view has focus, even where the action also sits in the menu bar.
            action->setShortcutContext(Qt::WidgetShortcut);
            view.addAction(action);
        }
    }
}

void BuildPopupMenu1(TForm1 &form)
{
    // Parented to the list view, so it is deleted with it.
    QMenu *menu = new QMenu(form.ListView1);
    menu->setObjectName("PopupMenu1");
    form.PopupMenu1 = menu;
    const TFileListView &fileList = *form.FileListView;
    const TFindCommands &find = *form.FindCommands;

    // Each command unit puts its items into its group here. The special-tools item that
    // would follow "Add FolderList" is not built.
    const TMenuGroup groups[] = {
        {"", {form.FolderListCommands->N_AddList}},
        {"N16", {ItemOf(find.Select1)}},
        {"N25", {find.Find1, find.FindSelect1}},
        {"N17", {form.ToolCommands->Open2, form.ToolCommands->Open1}},
        {"N20", {ItemOf(form.FileCommands->MoveorCopy1)}},
        {"N24", {fileList.Refreash1}},
        {"N1", {ItemOf(fileList.DispFilter1)}},
        {"N3", {form.FileCommands->Delete1}},
        {"N7", {form.RenameCommands->N_Rename, ItemOf(form.RenameCommands->Prefix1)}},
        {"N9", {ItemOf(form.ToolCommands->Tools1)}},
        {"N5", {ItemOf(find.CopyFileList1)}},
    };
    for (const TMenuGroup &group : groups) {
        // True only for an empty menu: if N_AddList is null, the N16 group adds the first item
        // and, the menu being empty, gets no separator.
        bool separated = menu->actions().isEmpty();
        for (QAction *item : group.items) {
            if (!item)
                continue;
            if (!separated)
                menu->addSeparator()->setObjectName(QString::fromLatin1(group.separator));
            // One separator per group, before its first non-null item only.
            separated = true;
            menu->addAction(item);
        }
    }

    // Bound after every item is in place, so each shortcut, submenus' included, reaches the view.
    BindShortcutsToView(*menu, *form.ListView1);
    // The enabling rule runs each time before the menu shows.
    QObject::connect(menu, &QMenu::aboutToShow, form.FindCommands, &TFindCommands::PopupMenu3Popup);
    form.ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form.ListView1, &QWidget::customContextMenuRequested, menu,
                     [&form, menu](const QPoint &at) {
                         // The requested position is in viewport coordinates for a scroll-area
                         // view, so it is mapped from the viewport, not the view.
                         menu->popup(form.ListView1->viewport()->mapToGlobal(at));
                     });
}
