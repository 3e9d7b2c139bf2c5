/*
 * The main window. The constructor builds the tool bars, the panes and the command objects in that
 * order, links the tab chain, then FormCreate loads the settings and the folder list and applies
 * them. The command objects are children of the window that take references to the panes and to
 * each other, so each is built after the ones it is given. On close, closeEvent asks whether to
 * save a changed folder list, and the destructor stores the window's state once through StoreState
 * before it deletes the file list pane. WindowPlacement lets the settings read and set the
 * window's state and bounds.
 */
#include "app/Main.h"

#include "app/MainMenu.h"
#include "app/commands/ClipboardWatch.h"
#include "app/commands/FileCommands.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FileListMenu.h"
#include "app/commands/FindCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/commands/RenameCommands.h"
#include "app/commands/SetupCommand.h"
#include "app/commands/ToolCommands.h"
#include "app/commands/TreeCommands.h"
#include "app/commands/UndoCommands.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/FocusFrame.h"
#include "app/panes/FolderListPane.h"
#include "app/panes/PreviewPane.h"
#include "controls/CustmVCL.h"
#include "dialogs/AboutBox.h"
#include "platform/ConfigLocation.h"
#include "platform/Icons.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <stdexcept>

namespace {

// The main window as the settings' placement code sees it.
class WindowPlacement : public TPlacementTarget
{
  public:
    explicit WindowPlacement(QWidget &window) : m_window(window) {}

    TWindowState State() const override
    {
        // Maximized is tested first, so a window whose state has both flags is reported as
        // maximized.
        if (m_window.windowState() & Qt::WindowMaximized)
            return wsMaximized;
        if (m_window.windowState() & Qt::WindowMinimized)
            return wsMinimized;
        return wsNormal;
    }
    void SetState(TWindowState state) override
    {
        // Indexed by state: entry 0 is no state, 1 minimized, 2 maximized.
        static const Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                                 Qt::WindowMaximized};
        m_window.setWindowState(states[state]);
    }
    TRect Bounds() const override
    {
        const QPoint at = m_window.pos();
        // Right and bottom are left plus width and top plus height: at (10, 20) with size 800×600
        // the rect is {10, 20, 810, 620}.
        return {at.x(), at.y(), at.x() + m_window.width(), at.y() + m_window.height()};
    }
    void SetBounds(const TRect &rect) override
    {
        m_window.move(rect.Left, rect.Top);
        // The inverse of Bounds: {10, 20, 810, 620} gives a width of 800 and a height of 600.
        m_window.resize(rect.Right - rect.Left, rect.Bottom - rect.Top);
    }
    void SetPosition(std::int32_t left, std::int32_t top) override { m_window.move(left, top); }
    bool Sizeable() const override { return true; }
    std::int32_t ScreenWidth() const override { return screen().width(); }
    std::int32_t ScreenHeight() const override { return screen().height(); }

  private:
    static QRect screen()
    {
        const QScreen *primary = QGuiApplication::primaryScreen();
        // With no primary screen the size falls back to 1024×768.
        return primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    }
    QWidget &m_window;
};

// The icon comes from the image list by image; the action and its tool button both get name, so
// either one can be found by object name.
QAction *addToolAction(QToolBar *bar, const char *name, const QString &caption, int image)
{
    QAction *action = bar->addAction(ImageListIcon(image), caption);
    action->setObjectName(QString::fromLatin1(name));
    if (QWidget *button = bar->widgetForAction(action))
        button->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    // A starting size only: FormCreate may widen it and then applies the stored placement.
    resize(964, 684);
    // The panes must exist before the commands that take them, and FormCreate comes last because
    // it uses AboutDialog1, MenuBar1 and ClipboardWatch, which BuildCommands makes.
    BuildToolBars();
    BuildPanes();
    BuildCommands();
    ChainTabOrder();
    ShowFocusFrames(*this);
    FormCreate();
}

void TForm1::ChainTabOrder()
{
    // Tab walks the panes left to right and top to bottom, the status line's buttons while
    // shown, then the find row and the buttons that do not act on the list's selection (the
    // tool buttons pass the selection only while the list has the focus: they are reached
    // through the menu bar's Tools).
    QWidget *const chain[] = {FolderTree1,
                              &FolderListPane->View(),
                              &FileListPane->View(),
                              statusBar()->findChild<QWidget *>("CompareShownBtn"),
                              statusBar()->findChild<QWidget *>("StopBtn"),
                              ClipCheckBtn,
                              FindStr,
                              ToolBar2->widgetForAction(FindBtn),
                              ToolBar2->widgetForAction(FindSelectBtn),
                              ToolBar3->widgetForAction(SetupBtn),
                              ToolBar3->widgetForAction(CloseBtn)};
    // Each widget is linked after the one before it; every widget but the first also takes Tab
    // focus.
    for (size_t i = 1; i < std::size(chain); ++i) {
        // ORed in, so a widget keeps any click or wheel focus it already had.
        chain[i]->setFocusPolicy(Qt::FocusPolicy(chain[i]->focusPolicy() | Qt::TabFocus));
        setTabOrder(chain[i - 1], chain[i]);
    }
}

void TForm1::BuildCommands()
{
    TFileListPane &files = *FileListPane;
    // Each command object gets only ones built before it, e.g. TreeCommands needs
    // FolderListCommands and FileListCommands, and SetupCommand needs ClipboardWatch.
    FileListCommands = new TFileListCommands(*this, files, *FolderTree1, *FolderListPane);
    FolderListCommands = new TFolderListCommands(*this, *FolderListPane, files, *FolderTree1);
    TreeCommands = new TTreeCommands(*this, *FolderTree1, *FolderListPane, *FolderListCommands,
                                     *FileListCommands);
    UndoCommands = new TUndoCommands(*this, *FileListCommands);
    FileCommands = new TFileCommands(*this, files, *FileListCommands, *FolderTree1, *UndoCommands);
    RenameCommands = new TRenameCommands(*this, files, *UndoCommands);
    MActionList1 = new TMActionList(this);
    MActionList1->setObjectName("MActionList1");
    ToolCommands =
        new TToolCommands(*this, files, *FolderTree1, *ToolBar3,
                          {PlayerAction, EditorAction, RecoverAction, EncodeAction}, *MActionList1);
    FindCommands = new TFindCommands(*this, files, *FindStr, *FindBtn, *FindSelectBtn);
    ClipboardWatch = new TClipboardWatch(*this, *ClipCheckBtn, *FindStr, *FindSelectBtn);
    SetupCommand =
        new TSetupCommand(*this, *SetupBtn, *ClipboardWatch, *FolderTree1, *FileListCommands);
    // The command units shared by the file list's popup menu and the main menu.
    const TFileListMenuUnits units{*FileListCommands, *FindCommands,   *FolderListCommands,
                                   *FileCommands,     *RenameCommands, *ToolCommands,
                                   *UndoCommands,     *PreviewPane};
    QMenu *popupMenu1 = BuildFileListMenu(files, units);
    AboutDialog1 = new TAboutDialog(this);
    MenuBar1 = BuildMainMenu(*this, {units, *popupMenu1, *FolderListCommands, *TreeCommands,
                                     *CloseBtn, *SetupBtn, MActionList1->Actions(), *AboutDialog1});
}

TForm1::~TForm1()
{
    // Runs before any pane goes, as FormDestroy reads the tree, the folder list and the preview;
    // it does nothing when the state was already stored.
    StoreState();
    // The file list's worker may be extracting with the tree's archive reader: it stops (and
    // removes what it extracted) before the tree goes.
    delete FileListPane;
    // Anything that reaches the pointer during the rest of the window's destruction finds nullptr,
    // not a freed pane.
    FileListPane = nullptr;
}

void TForm1::BuildToolBars()
{
    ToolBar3 = addToolBar("ToolBar3");
    ToolBar3->setObjectName("ToolBar3");
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar3->setMovable(false);
    CloseBtn = addToolAction(ToolBar3, "CloseBtn", tr("Exit"), 0);
    connect(CloseBtn, &QAction::triggered, this, &TForm1::CloseBtnClick);
    ToolBar3->addSeparator();
    PlayerAction = addToolAction(ToolBar3, "PlayerBtn", tr("Player"), 7);
    EditorAction = addToolAction(ToolBar3, "EditorBtn", tr("Maker"), 8);
    RecoverAction = addToolAction(ToolBar3, "RecoverBtn", tr("Recover"), 9);
    EncodeAction = addToolAction(ToolBar3, "ToolButton10", tr("Encoder"), 10);
    ToolButton7 = addToolAction(ToolBar3, "ToolButton7", tr("Special"), 11);
    // Hidden until FormCreate shows it when the settings enable it.
    ToolButton7->setVisible(false);
    ToolBar3->addSeparator();
    SetupBtn = addToolAction(ToolBar3, "SetupBtn", tr("Setup..."), 6);
    ToolBar3->addSeparator();

    addToolBarBreak(); // the find box needs the room of a row of its own
    ToolBar2 = addToolBar("ToolBar2");
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar2->setMovable(false);
    ClipCheckBtn = new QToolButton(ToolBar2);
    ClipCheckBtn->setObjectName("ClipCheckBtn");
    ClipCheckBtn->setCheckable(true);
    ClipCheckBtn->setIcon(ImageListIcon(14));
    ClipCheckBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar2->addWidget(ClipCheckBtn);
    FindStr = new QComboBox(ToolBar2);
    FindStr->setObjectName("FindStr");
    FindStr->setEditable(true);
    // Text typed in the box is not added to its list; the list is filled from the settings in
    // FormCreate and written back in FormDestroy.
    FindStr->setInsertPolicy(QComboBox::NoInsert);
    FindStr->setMinimumContentsLength(24);
    ToolBar2->addWidget(FindStr);
    FindBtn = addToolAction(ToolBar2, "FindBtn", tr("Find"), 1);
    ToolBar2->addSeparator();
    FindSelectBtn = addToolAction(ToolBar2, "FindSelectBtn", tr("Find+Select"), 2);
}

void TForm1::BuildPanes()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);

    Splitter3 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setChildrenCollapsible(false);
    FolderTree1 = new TFolderTree(Splitter3);

    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setChildrenCollapsible(false);
    // Index 1 is Splitter2, so added width on a resize goes to the lists and the tree keeps its
    // width.
    Splitter1->setStretchFactor(1, 1);

    FolderListPane = new TFolderListPane(*Splitter2);
    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(true);
    // The file list reads the folder list's entries, so the folder-list pane is built first.
    FileListPane =
        new TFileListPane(*Splitter2, *statusBar(), *FolderTree1, FolderListPane->Folders());
    // Index 1 is the file list; the folder list keeps its height.
    Splitter2->setStretchFactor(1, 1);
    PreviewPane = new TPreviewPane(*Splitter3, *FileListPane);
    Splitter3->addWidget(PreviewPane);
    // Index 0 is the tree; the preview keeps its height.
    Splitter3->setStretchFactor(0, 1);

    setCentralWidget(Splitter1);
}

void TForm1::FormCreate()
{
    // The whole version, as the package, the metainfo and --version give it.
    setWindowTitle(QApplication::applicationName() + " (v" + AboutDialog1->FileVersion + ")");
    FListFileName = ConfigFilePath(".lst");

    try {
        // A failed load is reported and start-up goes on with whatever InitParam holds.
        InitParam.Load(ConfigFilePath(".ini"));
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
    }
    // The default width shows the tree and every column of the file list in the font in use,
    // where the screen has the room.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // E.g. tree 250, handle 5 and columns 900 want 1155; on a screen with 1024 available this
        // becomes 1024, and the max keeps it from dropping below the current 964.
        const int wanted = InitParam.TreeWidth + Splitter1->handleWidth() +
                           FileListPane->WidthShowingEveryColumn();
        resize(std::max(width(), std::min(wanted, screen->availableGeometry().width())), height());
    }
    WindowPlacement placement(*this);
    // Applied after the default width, so a stored placement wins over it.
    InitParam.ApplyWindowInfo(placement);
    // qMax keeps the second pane at least 1 wide: a window 1000 wide with a stored tree width of
    // 1200 gets {1200, 1}.
    Splitter1->setSizes({InitParam.TreeWidth, qMax(1, width() - InitParam.TreeWidth)});
    Splitter2->setSizes({InitParam.ListHeight, qMax(1, height() - InitParam.ListHeight)});
    FileListPane->ShowMediaColumns(InitParam.LengthColumn, InitParam.ResolutionColumn);
    // A stored height of zero or less falls back to 240.
    const int previewHeight = InitParam.PreviewHeight > 0 ? InitParam.PreviewHeight : 240;
    Splitter3->setSizes({qMax(1, height() - previewHeight), previewHeight});
    PreviewPane->Preview1->setChecked(InitParam.PreviewShown);
    MenuBar1->setChecked(InitParam.MenuBarShown);

    try {
        FolderListPane->Load(FListFileName);
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
    }
    FolderListPane->ShowFolderList();

    // Megabytes to bytes: the value is widened to 64 bits before the shift by 20, so 4096 gives
    // 4294967296 with no overflow.
    FolderTree1->SetArchiveLimit(std::int64_t(InitParam.ArchiveLimitMB) << 20);
    FolderTree1->SetArchEnabled(InitParam.ArchivesEnabled);
    FolderTree1->SelectFolder(InitParam.LastOpen);

    for (const std::string &item : CommaTextDecode(InitParam.FindList))
        FindStr->addItem(ToDisplay(item));
    ToolButton7->setVisible(InitParam.SpecialEnabled);
    // Unchecks the clipboard button and stops watching; the button is enabled only when
    // ClipboardMode is above 0.
    ClipboardWatch->ResetButton();
}

void TForm1::StoreState()
{
    // exchange returns the old flag, so only the first call runs FormDestroy.
    if (!std::exchange(m_stateStored, true))
        FormDestroy();
}

void TForm1::FormDestroy()
{
    // Stops the clipboard watch so no clipboard change reaches the form while it shuts down.
    ClipboardWatch->LeaveClipboardChain();
    // An archive's extraction folder goes with the program; the folder holding the archive
    // is what can be selected again at the next start.
    const std::string selected = FolderTree1->SelectedPath();
    // For an archive "/media/a/b.zip" this keeps "/media/a/"; a path with no slash gives npos + 1,
    // which is 0, and so an empty string.
    InitParam.LastOpen = FolderTree1->IsArchiveSelected()
                             ? selected.substr(0, selected.rfind('/') + 1)
                             : FolderTree1->CurrentFolder();
    std::vector<std::string> findHistory;
    for (int i = 0; i < FindStr->count(); ++i)
        findHistory.push_back(ToBytes(FindStr->itemText(i)));
    InitParam.FindList = CommaTextEncode(findHistory);
    InitParam.TreeWidth = FolderTree1->width();
    InitParam.ListHeight = FolderListPane->View().height();
    InitParam.PreviewShown = !PreviewPane->isHidden();
    // The height is stored only while the preview shows, so a hidden preview keeps the height
    // stored before.
    if (InitParam.PreviewShown)
        InitParam.PreviewHeight = PreviewPane->height();
    WindowPlacement placement(*this);
    InitParam.StoreWindowInfo(placement);
}

void TForm1::CloseBtnClick()
{
    // The window closes only after a successful save; on failure the error is shown and the window
    // stays.
    if (SaveFolderList())
        close();
}

bool TForm1::SaveFolderList()
{
    try {
        FolderListPane->Save(FListFileName);
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Only the window system's close (the close box, the window menu) asks: Exit has saved,
    // and a termination signal closes as it always has.
    if (!event->spontaneous() || !FolderListPane->Changed())
        return QMainWindow::closeEvent(event);
    enum { Save, Discard, Cancel };
    const int answer = Prompt::Choose(this, QMessageBox::Question, tr("Save the folder list?"),
                                      {tr("Save"), tr("Discard"), tr("Cancel")}, Save, Cancel);
    // Cancel, or Save followed by a failed save, keeps the window open.
    if (answer == Cancel || (answer == Save && !SaveFolderList()))
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}
