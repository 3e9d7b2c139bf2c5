#include "Main.h"

#include "ClipboardWatch.h"
#include "FileCommands.h"
#include "FileListView.h"
#include "FindCommands.h"
#include "FolderListCommands.h"
#include "PopupMenu1.h"
#include "RenameCommands.h"
#include "SetupCommand.h"
#include "ToolCommands.h"
#include "TreeCommands.h"
#include "dialogs/AboutBox.h"
#include "platform/ConfigLocation.h"
#include "platform/Icons.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QApplication>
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
#include <stdexcept>

namespace {

// The main window as the settings' placement code sees it.
class WindowPlacement : public TPlacementTarget
{
public:
    explicit WindowPlacement(QWidget &window) : m_window(window) {}

    TWindowState State() const override
    {
        if (m_window.windowState() & Qt::WindowMaximized)
            return wsMaximized;
        if (m_window.windowState() & Qt::WindowMinimized)
            return wsMinimized;
        return wsNormal;
    }
    void SetState(TWindowState state) override
    {
        static const Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                                 Qt::WindowMaximized};
        m_window.setWindowState(states[state]);
    }
    TRect Bounds() const override
    {
        const QPoint at = m_window.pos();
        return {at.x(), at.y(), at.x() + m_window.width(), at.y() + m_window.height()};
    }
    void SetBounds(const TRect &rect) override
    {
        m_window.move(rect.Left, rect.Top);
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
        return primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    }
    QWidget &m_window;
};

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
    resize(964, 684);
    BuildToolBars();
    BuildPanes();
    FileListView = new TFileListView(*this);
    FolderListCommands = new TFolderListCommands(*this);
    TreeCommands = new TTreeCommands(*this, *FolderListCommands);
    FileCommands = new TFileCommands(*this);
    RenameCommands = new TRenameCommands(*this);
    ToolCommands = new TToolCommands(*this);
    FindCommands = new TFindCommands(*this);
    ClipboardWatch = new TClipboardWatch(*this);
    SetupCommand = new TSetupCommand(*this);
    BuildPopupMenu1(*this);
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::BuildToolBars()
{
    ToolBar3 = addToolBar("ToolBar3");
    ToolBar3->setObjectName("ToolBar3");
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar3->setMovable(false);
    CloseBtn = addToolAction(ToolBar3, "CloseBtn", "Exit", 0);
    connect(CloseBtn, &QAction::triggered, this, &TForm1::CloseBtnClick);
    ToolBar3->addSeparator();
    PlayerAction = addToolAction(ToolBar3, "PlayerBtn", "Player", 7);
    EditorAction = addToolAction(ToolBar3, "EditorBtn", "Maker", 8);
    RecoverAction = addToolAction(ToolBar3, "RecoverBtn", "Recover", 9);
    EncodeAction = addToolAction(ToolBar3, "ToolButton10", "Encoder", 10);
    ToolButton7 = addToolAction(ToolBar3, "ToolButton7", "Special", 11);
    ToolButton7->setVisible(false);
    ToolBar3->addSeparator();
    SetupBtn = addToolAction(ToolBar3, "SetupBtn", "Setup...", 6);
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
    FindStr->setInsertPolicy(QComboBox::NoInsert);
    FindStr->setMinimumContentsLength(24);
    ToolBar2->addWidget(FindStr);
    FindBtn = addToolAction(ToolBar2, "FindBtn", "Find", 1);
    ToolBar2->addSeparator();
    FindSelectBtn = addToolAction(ToolBar2, "FindSelectBtn", "Find+Select", 2);
}

void TForm1::BuildPanes()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);

    FolderTree1 = new TFolderTree(Splitter1);

    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(1, 1);

    FolderList = new QTreeWidget(Splitter2);
    FolderList->setObjectName("FolderList");
    FolderList->setColumnCount(4);
    FolderList->setHeaderLabels({"Target Folder", "Recursive", "Round Size", "Extention Filter"});
    FolderList->setRootIsDecorated(false);
    FolderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FolderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FolderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderList->setUniformRowHeights(true);
    FolderList->header()->setSectionsClickable(false);
    FolderList->header()->setStretchLastSection(true);
    FolderList->setColumnWidth(0, 200);
    FolderList->setColumnWidth(1, 65);
    FolderList->setColumnWidth(2, 80);
    FolderList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    FolderList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    ListView1 = new QTreeView(Splitter2);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Splitter2->setStretchFactor(1, 1);

    setCentralWidget(Splitter1);

    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(true);
    const int widths[] = {250, 200, 0};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            StatusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], widths[i] > 0 ? 0 : 1);
    }
}

void TForm1::FormCreate()
{
    AboutDialog1 = new TAboutDialog(this);
    setWindowTitle(QApplication::applicationName() + " (v" + AboutDialog1->GetShortVersion() + ")");
    FListFileName = ConfigFilePath(".lst");

    try {
        InitParam.Load(ConfigFilePath(".ini"));
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
    }
    WindowPlacement placement(*this);
    InitParam.ApplyWindowInfo(placement);
    Splitter1->setSizes({InitParam.TreeWidth, qMax(1, width() - InitParam.TreeWidth)});
    Splitter2->setSizes({InitParam.ListHeight, qMax(1, height() - InitParam.ListHeight)});

    FFolderLists = std::make_unique<TFolderLists>();
    try {
        FFolderLists->LoadFromFile(FListFileName);
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
    }
    ShowFolderList();

    FFileLists = std::make_unique<TFileLists>();
    FolderTree1->SetArchEnabled(InitParam.ArchivesEnabled);
    FolderTree1->SelectFolder(InitParam.LastOpen);

    for (const std::string &item : CommaTextDecode(InitParam.FindList))
        FindStr->addItem(ToDisplay(item));
    ToolButton7->setVisible(InitParam.SpecialEnabled);
    ClipboardWatch->ResetButton();
}

void TForm1::FormDestroy()
{
    ClipboardWatch->LeaveClipboardChain();
    // An archive's extraction folder goes with the program; the folder holding the archive
    // is what can be selected again at the next start.
    const std::string selected = FolderTree1->SelectedPath();
    InitParam.LastOpen = FolderTree1->IsArchiveSelected()
                             ? selected.substr(0, selected.rfind('/') + 1)
                             : FolderTree1->CurrentFolder();
    std::vector<std::string> findHistory;
    for (int i = 0; i < FindStr->count(); ++i)
        findHistory.push_back(ToBytes(FindStr->itemText(i)));
    InitParam.FindList = CommaTextEncode(findHistory);
    InitParam.TreeWidth = FolderTree1->width();
    InitParam.ListHeight = FolderList->height();
    WindowPlacement placement(*this);
    InitParam.StoreWindowInfo(placement);
    FileListView->Model()->Clear();
    FFileLists.reset();
}

void TForm1::CloseBtnClick()
{
    try {
        FFolderLists->SaveToFile(FListFileName);
    } catch (const std::exception &error) {
        Prompt::Error(this, QString::fromLocal8Bit(error.what()));
        return;
    }
    close();
}

void TForm1::ShowFolderList()
{
    FolderList->setUpdatesEnabled(false);
    FolderList->clear();
    for (int i = 0; i < FFolderLists->Count(); ++i)
        SetFolderItem(new QTreeWidgetItem(FolderList), FFolderLists->Get(i));
    FolderList->setUpdatesEnabled(true);
}

void TForm1::SetFolderItem(QTreeWidgetItem *item, TFolderRec *rec)
{
    item->setText(0, ToDisplay(rec->Path));
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(rec)));
    item->setText(1, rec->Recursive ? "Yes" : "");
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setText(2, QString::number(rec->RoundSize));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, ToDisplay(rec->ExtFilter));
}

TFolderRec *TForm1::FolderRecOf(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TFolderRec *>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}
