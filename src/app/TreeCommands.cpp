/*
 * Builds the folder tree's context menu and handles its items. The menu is created on the tree and
 * shown at the right-clicked point. Before each show, TreePopupPopup enables the folder-list items
 * from the tree's selection and the list's selection. Adding and joining folders act on the folder
 * list through TFolderListCommands, creating and renaming folders go to the tree, and Refresh goes
 * to the file list view.
 */
#include "TreeCommands.h"

#include "FileListView.h"
#include "FolderListCommands.h"
#include "Main.h"
#include "platform/Prompt.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <stdexcept>

TTreeCommands::TTreeCommands(TForm1 &form, TFolderListCommands &folderList)
    : QObject(&form), m_form(form), m_folderList(folderList)
{
    TFolderTree *tree = form.FolderTree1;
    TreePopup = new QMenu(tree);
    TreePopup->setObjectName("TreePopup");

    // The item runs the double-click handler, which adds the tree's current folder to the folder
    // list.
    N8 = AddItem("N8", "Add FolderList");
    connect(N8, &QAction::triggered, this, &TTreeCommands::FolderTree1DblClick);
    CatFolderList = AddItem("CatFolderList", "Cat FolderList");
    connect(CatFolderList, &QAction::triggered, this, &TTreeCommands::CatFolderListClick);
    TreePopup->addSeparator()->setObjectName("N6");
    NewFolder1 = AddItem("NewFolder1", "NewFolder");
    connect(NewFolder1, &QAction::triggered, this, &TTreeCommands::NewFolder1Click);
    Rename1 = AddItem("Rename1", "Rename");
    connect(Rename1, &QAction::triggered, this, &TTreeCommands::Rename1Click);
    // Deleting folders from the tree is not part of this program.
    Delete3 = AddItem("Delete3", "Delete...");
    // The item is disabled and has no handler, so it shows but never acts.
    Delete3->setEnabled(false);
    TreePopup->addSeparator()->setObjectName("N11");
    N15 = AddItem("N15", "Refresh Files...");
    connect(N15, &QAction::triggered, form.FileListView, &TFileListView::N15Click);

    connect(TreePopup, &QMenu::aboutToShow, this, &TTreeCommands::TreePopupPopup);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, TreePopup,
            [this, tree](QPoint at) { TreePopup->popup(tree->viewport()->mapToGlobal(at)); });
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
    const bool archive = m_form.FolderTree1->IsArchiveSelected();
    N8->setEnabled(!archive);
    // Joining needs exactly one selected folder-list entry to receive the folder.
    CatFolderList->setEnabled(!archive && m_form.FolderList->selectedItems().size() == 1);
}

void TTreeCommands::FolderTree1DblClick()
{
    m_folderList.AddFolderToList(m_form.FolderTree1->CurrentFolder());
}

void TTreeCommands::CatFolderListClick()
{
    TFolderRec *rec = TForm1::FolderRecOf(m_folderList.SelectedEntry());
    // With no selected entry, or no record behind it, nothing changes.
    if (!rec)
        return;
    const std::string folder = m_form.FolderTree1->CurrentFolder();
    // A plain substring test: the parent of a folder already in the entry is refused too.
    if (folder.empty() || rec->Path.find(folder) != std::string::npos)
        return;
    // An entry holds its folders as a comma-separated list: "/a" joined with "/b" becomes "/a,/b",
    // and ShowFolderList then redraws the list.
    rec->Path += "," + folder;
    m_form.ShowFolderList();
}

void TTreeCommands::NewFolder1Click()
{
    try {
        m_form.FolderTree1->CreateNewFolder();
    } catch (const std::runtime_error &error) {
        // The error text is converted from UTF-8 for the prompt.
        Prompt::Error(&m_form, QString::fromUtf8(error.what()));
    }
}

void TTreeCommands::Rename1Click()
{
    // Only starts in-place editing of the selected label; the tree handles the rename itself.
    m_form.FolderTree1->EditSelectedLabel();
}
