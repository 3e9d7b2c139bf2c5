#pragma once

// The file list view and its status line: the two scans (a folder of the tree, the selected
// folder-list entries), rebuilding the view, totals and selection summary, column sorting
// and the same-file filter commands.

#include "FileListModel.h"

#include <QObject>
#include <string>

class QAction;
class QItemSelection;
class QMenu;
class TForm1;

class TFileListView : public QObject
{
    Q_OBJECT

  public:
    // Sets the model on the form's ListView1 and connects the tree, the folder list and the
    // view. The form's FFileLists must exist before the first scan is started.
    explicit TFileListView(TForm1 &form);

    TFileListModel *Model() const { return m_model; }

    // Source indicator, ListView1's "Tag": what the view shows.
    enum Source { srcTreeFolder = 0, srcFolderList = 1 };
    int Tag() const;

    // --- file-list popup items ----------------------------------------------------------
    QAction *Refreash1 = nullptr;
    QMenu *DispFilter1 = nullptr; // "Same Filter..."
    QAction *N_SzFilter = nullptr;
    QAction *N_NmFilter = nullptr;
    QAction *N_DtFilter = nullptr;
    QAction *N_NSPFilter = nullptr;
    QAction *NameFilter2 = nullptr;
    QAction *ClearFilter1 = nullptr;

    // Rebuilds the view from the file list, sorted first by sortKey when it is 0 or more.
    void ShowFileList(int sortKey);
    // After a scan: forgets the sort key, computes the marks, writes status panels 0 and 1.
    void UpdateTotals();
    // Status panel 2: the number and size of the selected rows.
    void ListView1Click();

    // Tree-folder scan of the tree's selected folder.
    void FolderTree1Change();
    void N15Click();
    // Folder-list scan of the selected entries, or the tree-folder scan without any.
    void Refreash1Click();
    // Scans again whatever the view shows.
    void Rescan();
    // A newly selected folder-list entry scans the selected entries.
    void FolderListSelectItem(const QItemSelection &selected);
    // Records of a renamed folder follow it.
    void FolderTree1FolderChanged(const std::string &oldFolder, const std::string &newFolder);
    // The Type column sorts the view only; the others sort the file list and rebuild.
    void ListView1ColumnClick(int column);

    void N_FilterClick(QAction *sender);
    void NameFilter2Click();
    void ClearFilter1Click();

  private:
    void BuildActions();
    // Clears the list, lets fill add records, shows the result and sets the indicator, the
    // latter also when fill fails.
    template <typename Fill> void Scan(Source source, Fill fill);
    void ScanTreeFolder();
    void SetTag(Source source);

    TForm1 &m_form;
    TFileListModel *m_model;
};
