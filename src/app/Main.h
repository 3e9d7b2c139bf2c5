#pragma once

// The main window: layout, start-up and shut-down. Its state has owners of its own: the
// folder-list pane, the file-list pane and the folder tree; each group of commands lives in a
// unit of its own that works on those. Tests reach widgets and actions by object name.

#include <QMainWindow>
#include <string>

class QAction;
class QComboBox;
class QSplitter;
class QToolBar;
class QToolButton;
class TAboutDialog;
class TClipboardWatch;
class TFileCommands;
class TFileListCommands;
class TFileListPane;
class TFindCommands;
class TFolderListCommands;
class TFolderListPane;
class TFolderTree;
class TMActionList;
class TPreviewPane;
class TRenameCommands;
class TSetupCommand;
class TToolCommands;
class TTreeCommands;
class TUndoCommands;

class TForm1 : public QMainWindow
{
    Q_OBJECT
  public:
    // Runs the start-up steps: settings, placement, folder list, tree, find history.
    explicit TForm1(QWidget *parent = nullptr);
    // Runs the shut-down steps (StoreState unless done); a scan still running is cancelled.
    ~TForm1() override;
    // Puts the window's state into the settings, once; nothing changes them after it.
    void StoreState();

    // The folder-list file Exit writes.
    std::string FListFileName;

  public slots:
    // Exit: writes the folder-list file, then closes the window.
    void CloseBtnClick();

  protected:
    // The close box asks whether to save a changed folder list.
    void closeEvent(QCloseEvent *event) override;

  private:
    // Writes the folder-list file; false (the error shown) when it cannot.
    bool SaveFolderList();
    void BuildToolBars();
    void BuildPanes();
    void BuildCommands();
    void ChainTabOrder();
    void FormCreate();
    void FormDestroy();
    bool m_stateStored = false;

    // --- layout (object names as the window's design names them) ------------------------
    QToolBar *ToolBar3 = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QAction *CloseBtn = nullptr;
    QAction *PlayerAction = nullptr;
    QAction *EditorAction = nullptr;
    QAction *RecoverAction = nullptr;
    QAction *EncodeAction = nullptr;
    TMActionList *MActionList1 = nullptr; // the four tool actions above
    QAction *ToolButton7 = nullptr;       // the special-tools button, hidden unless switched on
    QAction *SetupBtn = nullptr;
    QToolButton *ClipCheckBtn = nullptr;
    QComboBox *FindStr = nullptr;
    QAction *FindBtn = nullptr;
    QAction *FindSelectBtn = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QSplitter *Splitter3 = nullptr; // the folder tree above the preview
    TFolderTree *FolderTree1 = nullptr;
    TFolderListPane *FolderListPane = nullptr; // FolderList and the folder list
    TFileListPane *FileListPane = nullptr;     // ListView1, the file list and the status line
    TPreviewPane *PreviewPane = nullptr;       // below the folder tree, hidden by default
    TAboutDialog *AboutDialog1 = nullptr;
    QAction *MenuBar1 = nullptr; // View › Menu Bar: shows or hides the menu bar

    // --- command units ------------------------------------------------------------------
    TFileListCommands *FileListCommands = nullptr;
    TFolderListCommands *FolderListCommands = nullptr;
    TTreeCommands *TreeCommands = nullptr;
    TFindCommands *FindCommands = nullptr;
    TUndoCommands *UndoCommands = nullptr;
    TFileCommands *FileCommands = nullptr;
    TRenameCommands *RenameCommands = nullptr;
    TToolCommands *ToolCommands = nullptr;
    TClipboardWatch *ClipboardWatch = nullptr;
    TSetupCommand *SetupCommand = nullptr;
};
