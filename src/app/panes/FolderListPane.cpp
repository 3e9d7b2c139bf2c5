/*
 * Shows the folder records in a four-column QTreeWidget, and each row keeps a pointer to its
 * TFolderRec in column 0's UserRole data. m_inFile copies the records as last loaded or saved, and
 * Changed compares against it. Missing folders are kept in m_missing as paths ending in "/". A row
 * any of whose comma-separated folders is missing is drawn in the palette's disabled text colour.
 */
#include "app/panes/FolderListPane.h"

#include "controls/ColumnWidth.h"
#include "platform/Text.h"

#include <QBrush>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The folders of an entry as a scan lists them: each ending in "/".
std::vector<std::string> FoldersOf(const TFolderRec &rec)
{
    // Splits Path on commas, skips empty pieces and adds a trailing slash: "/a,/b/,," gives "/a/"
    // and "/b/".
    std::vector<std::string> folders;
    // The test uses <= so the piece after the last comma is still read; start passes size only
    // after that piece.
    for (size_t start = 0; start <= rec.Path.size();) {
        size_t comma = rec.Path.find(',', start);
        if (comma == std::string::npos)
            comma = rec.Path.size();
        std::string folder = rec.Path.substr(start, comma - start);
        if (!folder.empty()) {
            if (folder.back() != '/')
                folder += '/';
            folders.push_back(std::move(folder));
        }
        start = comma + 1;
    }
    return folders;
}

} // namespace

TFolderListPane::TFolderListPane(QWidget &parent)
    : QObject(&parent), m_view(new QTreeWidget(&parent))
{
    setObjectName("FolderListPane");
    m_view->setObjectName("FolderList");
    m_view->setColumnCount(4);
    m_view->setHeaderLabels(
        {tr("Target Folder"), tr("Recursive"), tr("Round Size"), tr("Extension Filter")});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setUniformRowHeights(true);
    m_view->header()->setSectionsClickable(false);
    m_view->header()->setStretchLastSection(true);
    // Widths are scaled for the view, and the last column stretches over what remains.
    m_view->setColumnWidth(0, ScaledWidth(*m_view, 200));
    m_view->setColumnWidth(1, ScaledWidth(*m_view, 65));
    m_view->setColumnWidth(2, ScaledWidth(*m_view, 80));
    m_view->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_view->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void TFolderListPane::Load(const std::string &fileName)
{
    m_folders.LoadFromFile(fileName);
    // Snapshot after loading, so Changed reports false until the records are edited.
    m_inFile = m_folders.Records();
}

void TFolderListPane::Save(const std::string &fileName)
{
    m_folders.SaveToFile(fileName);
    m_inFile = m_folders.Records();
}

bool TFolderListPane::Changed() const
{
    return m_folders.Records() != m_inFile;
}

void TFolderListPane::ShowFolderList()
{
    // Updates stay off while every item is rebuilt, so the view repaints once.
    m_view->setUpdatesEnabled(false);
    m_view->clear();
    for (int i = 0; i < m_folders.Count(); ++i)
        SetFolderItem(new QTreeWidgetItem(m_view), m_folders.Get(i));
    m_view->setUpdatesEnabled(true);
}

void TFolderListPane::SetFolderItem(QTreeWidgetItem *item, TFolderRec *rec)
{
    item->setText(0, ToDisplay(rec->Path));
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(rec)));
    item->setText(1, rec->Recursive ? tr("Yes") : QString());
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setText(2, QString::number(rec->RoundSize));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, ToDisplay(rec->ExtFilter));
    // Applied per item, so a rebuilt row takes on the missing state already known.
    ShowMissing(item);
}

void TFolderListPane::MarkMissing(const std::vector<TFolderRec> &entries,
                                  const std::vector<std::string> &missing)
{
    // Every folder of the given entries is cleared first, and then the missing ones are added
    // back; folders of other entries keep their old state.
    for (const TFolderRec &entry : entries) {
        for (const std::string &folder : FoldersOf(entry))
            m_missing.erase(folder);
    }
    m_missing.insert(missing.begin(), missing.end());
    // Every row is recoloured, since one folder can appear in several entries.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        ShowMissing(m_view->topLevelItem(i));
}

bool TFolderListPane::ShownMissing(const QTreeWidgetItem *item) const
{
    const TFolderRec *rec = FolderRecOf(item);
    if (!rec)
        return false;
    const std::vector<std::string> folders = FoldersOf(*rec);
    return std::any_of(folders.begin(), folders.end(),
                       [this](const std::string &folder) { return m_missing.contains(folder); });
}

void TFolderListPane::ShowMissing(QTreeWidgetItem *item) const
{
    const QBrush brush =
        ShownMissing(item) ? m_view->palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int column = 0; column < m_view->columnCount(); ++column)
        item->setForeground(column, brush);
}

TFolderRec *TFolderListPane::FolderRecOf(const QTreeWidgetItem *item)
{
    // Turns the quintptr stored by SetFolderItem back into the pointer; a null item gives null.
    return item ? reinterpret_cast<TFolderRec *>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

QTreeWidgetItem *TFolderListPane::SelectedEntry() const
{
    // The first selected row in view order, or null when none is selected.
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
        // Copies each record, so the returned vector is independent of later edits to the list.
        if (const TFolderRec *rec = FolderRecOf(item); rec && item->isSelected())
            entries.push_back(*rec);
    }
    return entries;
}
