#pragma once

// The folder-list pane: the one owner of the folder list (the entries a folder-list scan
// reads) and of FolderList, the widget that shows it. Each row of FolderList carries its
// entry.

#include "core/FolderLists.h"

#include <QObject>
#include <memory>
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

  private:
    QTreeWidget *m_view;
    TFolderLists m_folders;
};
