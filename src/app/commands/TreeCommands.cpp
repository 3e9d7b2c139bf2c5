/*
 * Builds the folder tree's context menu and runs its items against the tree's current folder and
 * the folder-list pane. The constructor creates each item through AddItem and wires it to a method
 * of this object or, for "Refresh Files...", to the file-list commands. aboutToShow runs
 * TreePopupPopup, so the enabled states are worked out just before each display. "Add FolderList"
 * and "Cat FolderList" both read CurrentFolder: the first passes it to AddFolderToList, the second
 * appends it to the selected entry's comma-joined path.
 */
#include "app/commands/TreeCommands.h"

#include "app/commands/FileListCommands.h"
#include "app/commands/FolderListCommands.h"
#include "app/panes/FolderListPane.h"
#include "platform/Prompt.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <stdexcept>

TTreeCommands::TTreeCommands(QWidget &window, TFolderTree &tree, TFolderListPane &folders,
                             TFolderListCommands &folderList, TFileListCommands &fileList)
    : QObject(&window), m_window(window), m_tree(tree), m_folders(folders), m_folderList(folderList)
{
    setObjectName("TreeCommands");
    // Parented to the tree widget, so Qt deletes the menu together with the tree.
    TreePopup = new QMenu(&tree);
    TreePopup->setObjectName("TreePopup");

    N8 = AddItem("N8", tr("Add FolderList"));
    connect(N8, &QAction::triggered, this, &TTreeCommands::FolderTree1DblClick);
    CatFolderList = AddItem("CatFolderList", tr("Cat FolderList"));
    connect(CatFolderList, &QAction::triggered, this, &TTreeCommands::CatFolderListClick);
    TreePopup->addSeparator()->setObjectName("N6");
    NewFolder1 = AddItem("NewFolder1", tr("NewFolder"));
    connect(NewFolder1, &QAction::triggered, this, &TTreeCommands::NewFolder1Click);
    Rename1 = AddItem("Rename1", tr("Rename"));
    connect(Rename1, &QAction::triggered, this, &TTreeCommands::Rename1Click);
    // Deleting folders from the tree is not part of this program.
    Delete3 = AddItem("Delete3", tr("Delete..."));
    Delete3->setEnabled(false);
    TreePopup->addSeparator()->setObjectName("N11");
    N15 = AddItem("N15", tr("Refresh Files..."));
    connect(N15, &QAction::triggered, &fileList, &TFileListCommands::N15Click);

    connect(TreePopup, &QMenu::aboutToShow, this, &TTreeCommands::TreePopupPopup);
    // With CustomContextMenu the tree emits customContextMenuRequested instead of showing a
    // default menu. For a scroll area the point is in viewport coordinates, which is why it is
    // mapped through viewport() rather than the tree itself.
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree, &QWidget::customContextMenuRequested, TreePopup,
            [this](QPoint at) { TreePopup->popup(m_tree.viewport()->mapToGlobal(at)); });
}

QAction *TTreeCommands::AddItem(const char *name, const QString &caption)
{
    QAction *action = TreePopup->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void TTreeCommands::TreePopupPopup()
{
    // An archive's extraction folder lives only as long as the program: it must not go into
    // the saved folder list.
    const bool archive = m_tree.IsArchiveSelected();
    N8->setEnabled(!archive);
    // Exactly one selected entry is needed so Cat knows which entry's path to extend; with none or
    // several the item stays disabled.
    CatFolderList->setEnabled(!archive && m_folders.View().selectedItems().size() == 1);
}

void TTreeCommands::FolderTree1DblClick()
{
    m_folderList.AddFolderToList(m_tree.CurrentFolder());
}

void TTreeCommands::CatFolderListClick()
{
    // A null record, meaning no usable selected entry, ends the command without a message.
    TFolderRec *rec = TFolderListPane::FolderRecOf(m_folders.SelectedEntry());
    if (!rec)
        return;
    const std::string folder = m_tree.CurrentFolder();
    // A plain substring test: the parent of a folder already in the entry is refused too.
    if (folder.empty() || rec->Path.find(folder) != std::string::npos)
        return;
    // Entries keep several folders in one comma-separated Path, for example "C:\a" plus "D:\b"
    // gives "C:\a,D:\b"; ShowFolderList then redraws the list from the changed record.
    rec->Path += "," + folder;
    m_folders.ShowFolderList();
}

void TTreeCommands::NewFolder1Click()
{
    // CreateNewFolder reports failure by throwing std::runtime_error, and its text is shown as the
    // message; other exception types are not caught here.
    try {
        m_tree.CreateNewFolder();
    } catch (const std::runtime_error &error) {
        Prompt::Error(&m_window, QString::fromUtf8(error.what()));
    }
}

void TTreeCommands::Rename1Click()
{
    // Only starts in-place editing of the selected node's label; the tree handles the rename
    // itself.
    m_tree.EditSelectedLabel();
}
