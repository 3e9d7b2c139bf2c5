#pragma once

// The folder-list pane: the one owner of the folder list (the entries a folder-list scan
// reads) and of FolderList, the widget that shows it. Each row of FolderList carries its
// entry; the row of an entry whose folder was missing at its last scan is greyed.

#include "core/FolderLists.h"

#include <QObject>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TFolderListPane : public QObject
{
    Q_OBJECT

  public:
    // Builds FolderList in parent, empty.
    explicit TFolderListPane(QWidget &parent);

    QTreeWidget &View() const { return *m_view; }
    TFolderLists &Folders() { return m_folders; }

    // The folder-list file read and written, as TFolderLists does (and throwing as it does);
    // each remembers the list as it is in the file.
    void Load(const std::string &fileName);
    void Save(const std::string &fileName);
    // Whether the folder list differs from the one last loaded or saved.
    bool Changed() const;

    // Rebuilds FolderList from the folder list, nothing selected.
    void ShowFolderList();
    // Shows rec in item.
    void SetFolderItem(QTreeWidgetItem *item, TFolderRec *rec);
    // The entry an item shows; nullptr for no item.
    static TFolderRec *FolderRecOf(const QTreeWidgetItem *item);
    // The first selected item in list order; nullptr when none is selected.
    QTreeWidgetItem *SelectedEntry() const;
    // Copies of the selected entries in list order, for a scan that runs while the list may
    // change.
    std::vector<TFolderRec> SelectedEntries() const;
    // After a scan of these entries: missing are those of their folders that do not exist.
    // The rows of the entries holding a missing folder are greyed until a scan finds it.
    void MarkMissing(const std::vector<TFolderRec> &entries,
                     const std::vector<std::string> &missing);
    // Whether item's entry holds a folder missing at its last scan.
    bool ShownMissing(const QTreeWidgetItem *item) const;

  private:
    // Greys item when its entry holds a missing folder.
    void ShowMissing(QTreeWidgetItem *item) const;

    QTreeWidget *m_view;
    TFolderLists m_folders;
    std::set<std::string> m_missing;  // folders, each ending in "/"
    std::vector<TFolderRec> m_inFile; // the list as last loaded or saved
};
