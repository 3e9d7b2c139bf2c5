#pragma once

// The menu bar: every command of the window in six menus (File, Edit, View, Filter, Tools,
// Help), each shown with its shortcut, so the keyboard reaches them all. The items are the
// command units' own actions, so a menu, a popup and a tool button never disagree. Shown
// unless the setting says otherwise; View › Menu Bar (Ctrl+M) switches it, also while hidden.

#include "app/commands/FileListMenu.h"

#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class TAboutDialog;
class TFolderListCommands;
class TTreeCommands;

// The actions and menus the menu bar holds besides the file-list popup's units.
struct TMainMenuItems
{
    TFileListMenuUnits fileList;
    QMenu &fileListPopup; // PopupMenu1, whose rule enables items from the selection
    TFolderListCommands &folderList;
    TTreeCommands &tree;
    QAction &exit;             // CloseBtn
    QAction &setup;            // SetupBtn
    QList<QAction *> tools;    // Player, Maker, Recover, Encoder
    const TAboutDialog &about; // the version Help › About tells
};

// Builds the menu bar of window and gives Exit Ctrl+Q and Setup Ctrl+,. Returns the checkable
// View › Menu Bar action (MenuBar1), which shows or hides the bar and keeps the setting.
QAction *BuildMainMenu(QMainWindow &window, const TMainMenuItems &items);
