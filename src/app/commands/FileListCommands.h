#pragma once

// The commands that decide what the file-list pane shows: the tree-folder scan (a folder
// selected in the tree, "Refresh Files..."), the folder-list scan (entries selected, F8),
// column sorting and the same-file filters of the file-list popup menu.

#include <QObject>
#include <string>

class QAction;
class QItemSelection;
class QMenu;
class QWidget;
class TFileListPane;
class TFolderListPane;
class TFolderTree;

class TFileListCommands : public QObject
{
    Q_OBJECT

  public:
    // Builds the popup items and connects the tree, the folder list and the pane's header.
    TFileListCommands(QWidget &window, TFileListPane &files, TFolderTree &tree,
                      TFolderListPane &folders);

    // --- file-list popup items ----------------------------------------------------------
    QAction *Refreash1 = nullptr;
    QMenu *DispFilter1 = nullptr; // "Same Filter..."
    QAction *N_SzFilter = nullptr;
    QAction *N_CtFilter = nullptr; // "by Content"
    QAction *N_NmFilter = nullptr;
    QAction *N_DtFilter = nullptr;
    QAction *N_LnFilter = nullptr; // "by Length"
    QAction *N_LkFilter = nullptr; // "by Look"
    QAction *N_NSPFilter = nullptr;
    QAction *NameFilter2 = nullptr;
    QAction *ClearFilter1 = nullptr;
    QMenu *SelectCopies1 = nullptr; // "Select Copies": which file of each group to keep
    QAction *KeepOldest1 = nullptr;
    QAction *KeepNewest1 = nullptr;
    QAction *KeepFirstListed1 = nullptr;
    QAction *KeepBest1 = nullptr; // for look groups: the best quality file
    // The current row's folder is kept first from now on.
    QAction *KeepInFolder1 = nullptr;

    // Tree-folder scan of the tree's selected folder.
    void FolderTree1Change();
    void N15Click();
    // Folder-list scan of the selected entries, or the tree-folder scan without any.
    void Refreash1Click();
    // Scans again whatever the view shows.
    void Rescan();
    // Whether the rows are of the tree's folder, not of folder-list entries.
    bool ShowsTreeFolder() const;
    // A newly selected folder-list entry scans the selected entries; so does a click on an
    // entry already selected.
    void FolderListSelectItem(const QItemSelection &selected);
    // Records of a renamed folder follow it.
    void FolderTree1FolderChanged(const std::string &oldFolder, const std::string &newFolder);
    // The Type column sorts the view only; the others sort the file list and rebuild.
    void ListView1ColumnClick(int column);

    void N_FilterClick(QAction *sender);
    // A check's filter (by Content, by Length, by Look), checked: the check of the list
    // starts; unchecked: no filter.
    void CheckFilterClick(QAction *filter, void (TFileListPane::*check)());
    // The check marks follow the filter the rows show (a cancelled content check keeps the
    // previous one).
    void SyncFilterChecks();
    void NameFilter2Click();
    void ClearFilter1Click();
    // Select Copies is enabled only while the rows show groups proven by content or look, and
    // Keep the Best Quality only for look groups.
    void SyncSelectCopies();

  protected:
    // Tells a click that selects a folder-list entry from one on the entry already selected.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildActions();
    void ScanTreeFolder();

    QWidget &m_window;
    TFileListPane &m_files;
    TFolderTree &m_tree;
    TFolderListPane &m_folders;
    QObject *m_folderListViewport = nullptr;
    bool m_selectedByPress = false; // the folder list's selection changed since the last press
};
