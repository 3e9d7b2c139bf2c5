#pragma once

// The file-list popup menu (object name PopupMenu1), laid out in one place from the actions
// the command units provide, and the rule that its shortcuts belong to the file list view.

class QAction;
class QKeySequence;
class QMenu;
class QObject;
class QString;
class QWidget;
class TFileCommands;
class TFileListCommands;
class TFileListPane;
class TFindCommands;
class TFolderListCommands;
class TPreviewPane;
class TRenameCommands;
class TToolCommands;
class TUndoCommands;

// The command units whose items the file-list popup menu shows.
struct TFileListMenuUnits
{
    TFileListCommands &fileList;
    TFindCommands &find;
    TFolderListCommands &folderList;
    TFileCommands &files;
    TRenameCommands &rename;
    TToolCommands &tools;
    TUndoCommands &undo;
    TPreviewPane &preview;
};

// A popup-menu item with its object name, caption and shortcut.
QAction *NewMenuAction(QObject *parent, const char *name, const QString &caption,
                       const QKeySequence &shortcut);

// Enables action, or disables it with the reason as its tooltip and status tip (the status
// line also shows it when its shortcut is pressed in vain); enabled again, its own tooltip
// comes back.
void EnableWithReason(QAction &action, bool enabled, const QString &whyNot);

// The item of menu or of its submenus with the object name; nullptr when there is none.
QAction *FindMenuAction(const QMenu &menu, const QString &name);

// Creates PopupMenu1 as ListView1's context menu with its items in order, binds their
// shortcuts to ListView1 and runs the enabling rule at each opening. Runs once, after the
// command units exist.
QMenu *BuildFileListMenu(TFileListPane &pane, const TFileListMenuUnits &units);

// Makes the shortcuts of every item of menu and its submenus act only while view has the
// keyboard focus. The shortcut of a disabled item then does nothing, and its key press is
// used up rather than passed to the view (where Enter, Del or Ctrl+A would act).
void BindShortcutsToView(QMenu &menu, QWidget &view);
