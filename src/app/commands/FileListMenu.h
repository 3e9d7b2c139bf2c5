#pragma once

// The file-list popup menu (object name PopupMenu1), laid out in one place from the actions
// the command units provide (made with MenuActions.h, which the units include instead of this
// header, so that the includes point one way: this menu to the units).

class QMenu;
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

// Creates PopupMenu1 as ListView1's context menu with its items in order, binds their
// shortcuts to ListView1 and runs the enabling rule at each opening. Runs once, after the
// command units exist.
QMenu *BuildFileListMenu(TFileListPane &pane, const TFileListMenuUnits &units);
