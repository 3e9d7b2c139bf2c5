#pragma once

// The main window: layout, the state it owns (folder list, file list), start-up and
// shut-down. Each group of commands lives in a unit of its own that works on this window.

#include "core/FileClass.h"
#include "core/FolderLists.h"

#include <QMainWindow>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TAboutDialog;
class TClipboardWatch;
class TFileCommands;
class TFileListView;
class TFindCommands;
class TFolderListCommands;
class TFolderTree;
class TRenameCommands;
class TSetupCommand;
class TTreeCommands;
class TMActionList;
class TToolCommands;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the start-up steps: settings, placement, folder list, tree, find history.
    explicit TForm1(QWidget *parent = nullptr);
    // Runs the shut-down steps, which put the window's state into the settings.
    ~TForm1() override;

    // --- state --------------------------------------------------------------------------
    std::unique_ptr<TFolderLists> FFolderLists;
    std::unique_ptr<TFileLists> FFileLists;
    std::string FListFileName;

    // --- layout (object names as the window's design names them) ------------------------
    QToolBar *ToolBar3 = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QAction *CloseBtn = nullptr;
    QAction *PlayerAction = nullptr;
    QAction *EditorAction = nullptr;
    QAction *RecoverAction = nullptr;
    QAction *EncodeAction = nullptr;
    TMActionList *MActionList1 = nullptr; // the four tool actions above
    QAction *ToolButton7 = nullptr; // the special-tools button, hidden unless switched on
    QAction *SetupBtn = nullptr;
    QToolButton *ClipCheckBtn = nullptr;
    QComboBox *FindStr = nullptr;
    QAction *FindBtn = nullptr;
    QAction *FindSelectBtn = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    TFolderTree *FolderTree1 = nullptr;
    QTreeWidget *FolderList = nullptr;
    QTreeView *ListView1 = nullptr;
    QLabel *StatusPanels[3] = {};
    TAboutDialog *AboutDialog1 = nullptr;
    QMenu *PopupMenu1 = nullptr; // ListView1's context menu

    // --- command units ------------------------------------------------------------------
    TFileListView *FileListView = nullptr;
    TFolderListCommands *FolderListCommands = nullptr;
    TTreeCommands *TreeCommands = nullptr;
    TFindCommands *FindCommands = nullptr;
    TFileCommands *FileCommands = nullptr;
    TRenameCommands *RenameCommands = nullptr;
    TToolCommands *ToolCommands = nullptr;
    TClipboardWatch *ClipboardWatch = nullptr;
    TSetupCommand *SetupCommand = nullptr;

    // --- folder-list view ---------------------------------------------------------------
    void ShowFolderList();
    void SetFolderItem(QTreeWidgetItem *item, TFolderRec *rec);
    static TFolderRec *FolderRecOf(const QTreeWidgetItem *item);

public slots:
    // Exit: writes the folder-list file, then closes the window.
    void CloseBtnClick();

private:
    void BuildToolBars();
    void BuildPanes();
    void FormCreate();
    void FormDestroy();
};
