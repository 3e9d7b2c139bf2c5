#pragma once

// The folder tree's popup menu TreePopup and its commands, which work on the node that was
// selected before the menu opened (a right click does not select).

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TFileListCommands;
class TFolderListCommands;
class TFolderListPane;
class TFolderTree;

class TTreeCommands : public QObject
{
    Q_OBJECT

  public:
    // Builds TreePopup as FolderTree1's context menu.
    TTreeCommands(QWidget &window, TFolderTree &tree, TFolderListPane &folders,
                  TFolderListCommands &folderList, TFileListCommands &fileList);

    QMenu *TreePopup = nullptr;
    QAction *N8 = nullptr;            // "Add FolderList"
    QAction *CatFolderList = nullptr; // "Cat FolderList"
    QAction *NewFolder1 = nullptr;    // "NewFolder"
    QAction *Rename1 = nullptr;       // "Rename"
    QAction *Delete3 = nullptr;       // "Delete...", never enabled
    QAction *N15 = nullptr;           // "Refresh Files..."

    // Enables "Cat FolderList" exactly when one folder-list entry is selected.
    void TreePopupPopup();
    // "Add FolderList": only the menu item runs it; a double click on the tree opens or
    // closes the node as usual.
    void FolderTree1DblClick();
    // Appends the tree's folder to the selected entry's path, unless the path already
    // contains it.
    void CatFolderListClick();
    void NewFolder1Click();
    void Rename1Click();

  private:
    QAction *AddItem(const char *name, const QString &caption);

    QWidget &m_window;
    TFolderTree &m_tree;
    TFolderListPane &m_folders;
    TFolderListCommands &m_folderList;
};
