#pragma once

// Helpers for the actions of the popup menus, which every command unit uses to make its items:
// an item with its name and shortcut, its enabling with a reason, finding an item by name, and
// the rule that a menu's shortcuts belong to its view.

class QAction;
class QKeySequence;
class QMenu;
class QObject;
class QString;
class QWidget;

// A popup-menu item with its object name, caption and shortcut.
QAction *NewMenuAction(QObject *parent, const char *name, const QString &caption,
                       const QKeySequence &shortcut);

// Enables action, or disables it with the reason as its tooltip and status tip (the status
// line also shows it when its shortcut is pressed in vain); enabled again, its own tooltip
// comes back.
void EnableWithReason(QAction &action, bool enabled, const QString &whyNot);

// The item of menu or of its submenus with the object name; nullptr when there is none.
QAction *FindMenuAction(const QMenu &menu, const QString &name);

// Makes the shortcuts of every item of menu and its submenus act only while view has the
// keyboard focus. The shortcut of a disabled item then does nothing, and its key press is
// used up rather than passed to the view (where Enter, Del or Ctrl+A would act).
void BindShortcutsToView(QMenu &menu, QWidget &view);
