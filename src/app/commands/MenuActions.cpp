/*
 * Shared helpers for popup-menu actions: making an item, enabling it with a reason, finding it by
 * name, and limiting a menu's shortcuts to one view. BindShortcutsToView adds each item that has a
 * shortcut to the view with widget scope, and installs a single TDisabledShortcutEater per view,
 * found again by its object name. The eater catches ShortcutOverride and KeyPress events on the
 * view and compares them with the shortcuts of the view's disabled actions. On a key press it
 * shows the status tip that EnableWithReason set as the reason.
 */
#include "app/commands/MenuActions.h"

#include "app/commands/StatusMessage.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Swallows the key presses of the view that are shortcuts of its disabled actions.
class TDisabledShortcutEater : public QObject
{
  public:
    static constexpr const char *name = "DisabledShortcutEater";

    // Parented to the view, so it lives and dies with it; the object name is what
    // BindShortcutsToView searches for.
    explicit TDisabledShortcutEater(QWidget &view) : QObject(&view), m_view(view)
    {
        setObjectName(name);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isKey =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        // The cast happens only after the type check has proved the event is a key event, and only
        // for events on the watched view.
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
        // The keypad flag is dropped so that keypad Enter, which arrives as Key_Enter with
        // KeypadModifier, matches a plain Key_Enter shortcut.
        const QKeySequence pressed(
            QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        // Searches only the actions added to the view, and only the disabled ones; the first exact
        // match wins.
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
    // The original tooltip is saved once, on the first call, so later calls that put a reason in
    // its place still restore the original.
    if (!action.property(ownToolTip).isValid())
        action.setProperty(ownToolTip, action.toolTip());
    action.setEnabled(enabled);
    action.setToolTip(enabled ? action.property(ownToolTip).toString() : whyNot);
    // The status tip is cleared on enabling, so the eater's status message for a pressed shortcut
    // appears only while the action is disabled.
    action.setStatusTip(enabled ? QString() : whyNot);
}

QAction *FindMenuAction(const QMenu &menu, const QString &name)
{
    for (QAction *action : menu.actions()) {
        if (action->objectName() == name)
            return action;
        // Depth first: an item is checked before its submenu, and the submenu before the items
        // that follow it.
        if (const QMenu *submenu = action->menu()) {
            if (QAction *found = FindMenuAction(*submenu, name))
                return found;
        }
    }
    return nullptr;
}

void BindShortcutsToView(QMenu &menu, QWidget &view)
{
    // Only direct children are searched, so binding several menus to one view installs a single
    // eater.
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
