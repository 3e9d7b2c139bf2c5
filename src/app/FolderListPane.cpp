/*
 * Owns the folder list's entries and the QTreeWidget that shows them, one top-level row per entry.
 * Each row keeps its entry's address as an integer in column 0's user data, which FolderRecOf
 * turns back into a pointer; a row is therefore only good while its entry lives in m_folders.
 * ShowFolderList rebuilds every row from the entries and SetFolderItem fills one row.
 */
#include "FolderListPane.h"

#include "controls/ColumnWidth.h"
#include "platform/Text.h"

#include <QHeaderView>
#include <QTreeWidget>

TFolderListPane::TFolderListPane(QWidget &parent)
    : QObject(&parent), m_view(new QTreeWidget(&parent))
{
    setObjectName("FolderListPane");
    m_view->setObjectName("FolderList");
    m_view->setColumnCount(4);
    m_view->setHeaderLabels({"Target Folder", "Recursive", "Round Size", "Extention Filter"});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setUniformRowHeights(true);
    m_view->header()->setSectionsClickable(false);
    m_view->header()->setStretchLastSection(true);
    m_view->setColumnWidth(0, ScaledWidth(*m_view, 200));
    m_view->setColumnWidth(1, ScaledWidth(*m_view, 65));
    m_view->setColumnWidth(2, ScaledWidth(*m_view, 80));
    // The header's alignments match the ones SetFolderItem gives the cells of columns 1 and 2.
    m_view->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_view->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void TFolderListPane::ShowFolderList()
{
    // Repainting stops while the rows are rebuilt and resumes once at the end.
    m_view->setUpdatesEnabled(false);
    m_view->clear();
    for (int i = 0; i < m_folders.Count(); ++i)
        SetFolderItem(new QTreeWidgetItem(m_view), m_folders.Get(i));
    m_view->setUpdatesEnabled(true);
}

void TFolderListPane::SetFolderItem(QTreeWidgetItem *item, TFolderRec *rec)
{
    item->setText(0, ToDisplay(rec->Path));
    // Kept as an integer; FolderRecOf casts it back to the entry.
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(rec)));
    // Recursive entries show "Yes"; the others show an empty cell.
    item->setText(1, rec->Recursive ? "Yes" : "");
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setText(2, QString::number(rec->RoundSize));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, ToDisplay(rec->ExtFilter));
}

TFolderRec *TFolderListPane::FolderRecOf(const QTreeWidgetItem *item)
{
    // A row with no user data holds an invalid variant, which converts to 0, so FolderRecOf gives
    // nullptr for it too.
    return item ? reinterpret_cast<TFolderRec *>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

QTreeWidgetItem *TFolderListPane::SelectedEntry() const
{
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) {
        if (m_view->topLevelItem(i)->isSelected())
            return m_view->topLevelItem(i);
    }
    return nullptr;
}

std::vector<TFolderRec> TFolderListPane::SelectedEntries() const
{
    std::vector<TFolderRec> entries;
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_view->topLevelItem(i);
        // Rows that carry no entry are skipped, even when selected.
        if (const TFolderRec *rec = FolderRecOf(item); rec && item->isSelected())
            entries.push_back(*rec);
    }
    return entries;
}
