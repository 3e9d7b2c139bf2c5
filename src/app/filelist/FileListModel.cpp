/*
 * Presents the file list's records as a table for a Qt view and keeps per-row selection flags
 * alongside them. m_rows holds record pointers in view order. m_groups, keyed by record pointer,
 * gives grouped rows their group number and file index, and m_kept, indexed by group number, says
 * which file each group keeps. data() derives text, icons, tints, bold and tooltips from these
 * plus m_media's facts. ResetFrom, ResetGrouped and Clear replace everything inside a model reset.
 * Reorder and RemoveRows rearrange rows in place, carrying m_selected and the persistent indexes
 * with them so the view's selection follows its rows.
 */
#include "app/filelist/FileListModel.h"

#include "app/filelist/MediaFactsFeed.h"
#include "core/Collation.h"
#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <unordered_map>

namespace {

bool IsFolder(const TFileRec &rec)
{
    return rec.Attr & faDirectory;
}

// The mark of the ATTR column: 1 with an exact size twin, 2 with a near one, otherwise 0.
int SizeMarkOf(const TFileRec &rec)
{
    // An exact twin wins over a near one when a record carries both marks.
    if (rec.Marks & mkSameSize)
        return 1;
    return (rec.Marks & mkNearSize) ? 2 : 0;
}

// Why a row is the kept file of its group.
QString KeptToolTip(const TKeepChoice &choice, EKeptBy by)
{
    QString rule;
    switch (choice.Rule) {
    case EKeepRule::Oldest:
        rule = TFileListModel::tr("Kept: the oldest of its group");
        break;
    case EKeepRule::Newest:
        rule = TFileListModel::tr("Kept: the newest of its group");
        break;
    case EKeepRule::FirstListed:
        rule = TFileListModel::tr("Kept: the first of its group in the folder list");
        break;
    case EKeepRule::BestQuality:
        rule = TFileListModel::tr("Kept: the best quality of its group (the most pixels, then "
                                  "the higher bit rate, then the larger file)");
        break;
    }
    // The Alone and ChosenFolder cases ignore the rule text; the three tie-break cases append
    // their reason to it.
    switch (by) {
    case EKeptBy::Alone:
        return TFileListModel::tr("Kept: the only file of its group");
    case EKeptBy::ChosenFolder:
        return TFileListModel::tr("Kept: in %1, the folder you chose to keep files in")
            .arg(ToDisplay(choice.ChosenFolder));
    case EKeptBy::Rule:
        return rule;
    case EKeptBy::FolderListOrder:
        return rule + TFileListModel::tr("; of those alike by that, its folder comes first in "
                                         "the folder list");
    case EKeptBy::NotBackup:
        return rule + TFileListModel::tr("; of those alike by that, it is not in a folder "
                                         "named like a backup or a copy");
    case EKeptBy::PathOrder:
        return rule + TFileListModel::tr("; of those alike by that, its path comes first");
    }
    return rule;
}

} // namespace

TFileListModel::TFileListModel(QObject *parent) : QAbstractTableModel(parent) {}

void TFileListModel::SetMediaFacts(TMediaFactsFeed *feed)
{
    m_media = feed;
    connect(feed, &TMediaFactsFeed::Arrived, this, [this] {
        // Every arrival repaints the media columns of all rows, since the rows that gained facts
        // are not known; an empty list emits nothing, because index(-1, …) would be invalid.
        if (!m_rows.empty())
            emit dataChanged(index(0, colLength), index(rowCount() - 1, colResolution),
                             {Qt::DisplayRole});
    });
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row out of range gives a null rec, and every role then returns an
    // empty QVariant.
    const TFileRec *rec = index.isValid() ? RecAt(index.row()) : nullptr;
    if (!rec)
        return {};
    if (role == Qt::DecorationRole && index.column() == colName)
        return m_types.Lookup(rec->Name, IsFolder(*rec)).Icon;
    if (role == Qt::TextAlignmentRole && (index.column() == colSize || index.column() == colLength))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // Whole KB hide the bytes that make sizes near.
    if (role == Qt::ToolTipRole && index.column() == colSize && !IsFolder(*rec))
        return ToDisplay(IntToCommaStr(rec->Size) + " bytes");
    // The checks below run in order, so the first match wins. A kept row's ATTR tooltip beats the
    // link, maybe-same-file and proof tooltips, and the byte-size tooltip beats them all on a
    // file's Size cell.
    const TRowGroup *group = GroupOf(rec);
    const bool kept = IsKept(rec);
    if (role == Qt::FontRole && kept) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::ToolTipRole && kept && index.column() == colAttr)
        return KeptToolTip(m_keepChoice, m_kept[size_t(group->Group)].By);
    // Every other group is tinted, so the eye sees where one group ends.
    if (role == Qt::BackgroundRole && group && group->Group % 2 == 1)
        return QBrush(QColor(0xdd, 0xe8, 0xf6));
    if (role == Qt::ToolTipRole && group && group->Link)
        return tr("Hard link: the same file as another row of its group, so deleting it "
                  "frees no space");
    if (role == Qt::ToolTipRole && group && group->MaybeSameFile)
        return tr("Maybe the same file seen through another mount: never selected as a copy");
    if (role == Qt::ToolTipRole && group && index.column() == colName) {
        QString proof;
        switch (m_groupProof) {
        case TGroupProof::Bytes:
            proof = tr("Proven: the same bytes as the other files of its group");
            break;
        case TGroupProof::Look:
            proof = tr("Proven by look: the same picture or video as the other files of its "
                       "group, not proven the same bytes");
            break;
        // Unproven groups return at once, so a kept row's Name tooltip then omits the kept reason.
        case TGroupProof::None:
            return tr("Only looks alike: its contents were not compared with the "
                      "other files of its group");
        }
        return kept ? proof + "\n" + KeptToolTip(m_keepChoice, m_kept[size_t(group->Group)].By)
                    : proof;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colName:
        return ToDisplay(rec->Name);
    case colAttr:
        // AttrText receives mark 0 while size marks are hidden. " L" flags a hard link and " K"
        // the kept file, for example attributes followed by " L" for a linked row.
        return ToDisplay(AttrText(rec->Attr, m_sizeMarksHidden ? 0 : SizeMarkOf(*rec))) +
               (group && group->Link ? QString(" L") : QString()) +
               (kept ? QString(" K") : QString());
    case colSize:
        return ToDisplay(SizeCellText(rec->Attr, rec->Size));
    case colType:
        return TypeText(*rec);
    case colDate:
        return ToDisplay(DateText(rec->Time));
    case colFolder:
        return ToDisplay(*rec->Folder);
    case colLength:
    case colResolution: {
        // Folders never look up facts. A file without facts, or whose facts say it is not media,
        // shows empty Length and Resolution cells.
        const TMediaFacts *facts =
            m_media && !IsFolder(*rec) ? m_media->Find(rec->FullPath()) : nullptr;
        if (!facts || !facts->Media)
            return {};
        if (index.column() == colResolution)
            return QString::fromStdString(ResolutionText(*facts));
        // A zero or unknown duration shows an empty string rather than 0:00.
        return facts->Seconds > 0 ? QString::fromStdString(DurationText(facts->Seconds))
                                  : QString();
    }
    }
    return {};
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[ColumnCount] = {
        QT_TR_NOOP("File Name"), QT_TR_NOOP("ATTR"),      QT_TR_NOOP("Size"),
        QT_TR_NOOP("Type"),      QT_TR_NOOP("Date"),      QT_TR_NOOP("Folder"),
        QT_TR_NOOP("Length"),    QT_TR_NOOP("Resolution")};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // The captions are marked with QT_TR_NOOP and translated here, at display time, in this
    // model's context.
    if (role == Qt::DisplayRole)
        return tr(captions[section]);
    if (role == Qt::TextAlignmentRole && (section == colSize || section == colLength))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

void TFileListModel::ResetFrom(const TFileLists &list)
{
    beginResetModel();
    // A plain listing drops groups and kept choices, so no tint, K mark or group tooltips remain.
    // ResetSelection inside the reset sizes m_selected to the new rows.
    m_rows = list.ViewRows();
    m_groups.clear();
    m_kept.clear();
    ResetSelection();
    endResetModel();
}

void TFileListModel::ResetGrouped(std::vector<TFileRec *> rows, TRowGroups groups,
                                  TGroupProof proof)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_groups = std::move(groups);
    m_groupProof = proof;
    m_kept.clear();
    ResetSelection();
    endResetModel();
}

void TFileListModel::SetKept(std::vector<TKeptFile> keptOfGroup, TKeepChoice choice)
{
    // keptOfGroup is indexed by group number. The whole table is refreshed for the three roles the
    // kept state touches: the K mark, bold and tooltips.
    m_kept = std::move(keptOfGroup);
    m_keepChoice = std::move(choice);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::DisplayRole, Qt::FontRole, Qt::ToolTipRole});
}

bool TFileListModel::KeepsAnother(const TFileRec *rec) const
{
    const TRowGroup *group = GroupOf(rec);
    // A negative File means the group keeps no file, so a row reports KeepsAnother only when some
    // other file of its group is the kept one.
    return group && size_t(group->Group) < m_kept.size() &&
           m_kept[size_t(group->Group)].File >= 0 &&
           m_kept[size_t(group->Group)].File != group->File;
}

bool TFileListModel::IsKept(const TFileRec *rec) const
{
    const TRowGroup *group = GroupOf(rec);
    // A hard-link row is never counted as kept, even when its file index matches the group's kept
    // file.
    return group && !group->Link && size_t(group->Group) < m_kept.size() &&
           m_kept[size_t(group->Group)].File == group->File;
}

void TFileListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_groups.clear();
    m_kept.clear();
    ResetSelection();
    endResetModel();
}

const TRowGroup *TFileListModel::GroupOf(const TFileRec *rec) const
{
    const auto found = m_groups.find(rec);
    return found == m_groups.end() ? nullptr : &found->second;
}

const TFileRec *TFileListModel::RecAt(int row) const
{
    // Out-of-range rows give nullptr instead of failing, which lets data() treat stale indexes as
    // empty.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : nullptr;
}

std::vector<int> TFileListModel::SelectedRows() const
{
    std::vector<int> rows;
    rows.reserve(size_t(m_selectedCount));
    // The loop relies on m_selectedCount equalling the number of set flags. With flags 0,1,0,1 and
    // count 2, it finds 1, steps to 2, finds 3 and stops.
    for (auto at = m_selected.begin(); rows.size() < size_t(m_selectedCount); ++at) {
        at = std::find(at, m_selected.end(), std::uint8_t(1));
        rows.push_back(int(at - m_selected.begin()));
    }
    return rows;
}

int TFileListModel::FirstSelectedRow() const
{
    if (m_selectedCount == 0)
        return -1;
    return int(std::find(m_selected.begin(), m_selected.end(), std::uint8_t(1)) -
               m_selected.begin());
}

bool TFileListModel::SetSelected(int row, bool selected)
{
    // row must be in range, since it is not checked; a call that changes nothing returns false and
    // leaves the totals alone.
    std::uint8_t &flag = m_selected[size_t(row)];
    if (bool(flag) == selected)
        return false;
    flag = selected;
    // Each row counts its whole KB, as the selection summary says.
    const auto kb = std::uint64_t(m_rows[size_t(row)]->Size / 1024);
    m_selectedCount += selected ? 1 : -1;
    m_selectedKB = selected ? m_selectedKB + kb : m_selectedKB - kb;
    return true;
}

void TFileListModel::ResetSelection()
{
    m_selected.assign(m_rows.size(), 0);
    m_selectedCount = 0;
    m_selectedKB = 0;
}

void TFileListModel::MoveRowsToTop(const std::vector<int> &rows)
{
    // Out-of-range and repeated rows are ignored. Rows keep their relative order in both passes:
    // for rows {5, 2} of six, the order becomes 2, 5, 0, 1, 3, 4.
    std::vector<bool> moved(m_rows.size(), false);
    for (int row : rows) {
        if (row >= 0 && size_t(row) < m_rows.size())
            moved[size_t(row)] = true;
    }
    std::vector<int> order;
    order.reserve(m_rows.size());
    for (bool first : {true, false}) {
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (moved[row] == first)
                order.push_back(int(row));
        }
    }
    Reorder(order);
}

void TFileListModel::SortRowsByType()
{
    // Rows share the few type entries of the cache: number those as they come (rows of one
    // type mostly follow each other), rank them once with the collator, then sort the rows
    // by rank.
    std::vector<const TFileTypes::Info *> types;
    std::unordered_map<const TFileTypes::Info *, std::uint32_t> numberOf;
    std::vector<std::uint32_t> typeOfRow(m_rows.size());
    const TFileTypes::Info *last = nullptr;
    std::uint32_t lastNumber = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        FetchAhead(row);
        const TFileTypes::Info *type = &m_types.Lookup(m_rows[row]->Name, IsFolder(*m_rows[row]));
        // Comparing against the previous row's entry skips the hash lookup for runs of one type; a
        // new entry gets the next number.
        if (type != last) {
            const auto [found, added] = numberOf.try_emplace(type, std::uint32_t(types.size()));
            if (added)
                types.push_back(type);
            last = type;
            lastNumber = found->second;
        }
        typeOfRow[row] = lastNumber;
    }
    std::vector<std::pair<std::string, std::uint32_t>> keyed;
    const TCollator collator;
    for (std::uint32_t number = 0; number < types.size(); ++number)
        keyed.emplace_back(collator.SortKey(types[number]->TypeName.toStdString()), number);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // Texts equal to the collator share a rank, so their rows keep their order.
    std::vector<size_t> rankOf(types.size());
    // Equal sort keys take the rank of the first of them: keys a, b, b, c give ranks 0, 1, 1, 3.
    // This is why the unstable std::sort above does no harm.
    for (size_t i = 0; i < keyed.size(); ++i)
        rankOf[keyed[i].second] =
            (i > 0 && keyed[i].first == keyed[i - 1].first) ? rankOf[keyed[i - 1].second] : i;

    // A counting sort by rank: linear, and stable.
    std::vector<size_t> start(keyed.size() + 1, 0);
    for (std::uint32_t type : typeOfRow)
        ++start[rankOf[type] + 1];
    for (size_t rank = 1; rank < start.size(); ++rank)
        start[rank] += start[rank - 1];
    std::vector<int> order(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        order[start[rankOf[typeOfRow[row]]]++] = int(row);
    Reorder(order);
}

void TFileListModel::HideSizeMarks(bool hidden)
{
    m_sizeMarksHidden = hidden;
}

QString TFileListModel::TypeText(const TFileRec &rec) const
{
    return m_types.Lookup(rec.Name, IsFolder(rec)).TypeName;
}

void TFileListModel::Reorder(const std::vector<int> &order)
{
    // order[newRow] names the old row placed there. newRowOf inverts it, so that persistent
    // indexes, including the view's current and selected ones, move with their records.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(m_rows.size());
    std::vector<TFileRec *> rows(m_rows.size());
    std::vector<std::uint8_t> selected(m_rows.size());
    for (size_t newRow = 0; newRow < order.size(); ++newRow) {
        newRowOf[size_t(order[newRow])] = int(newRow);
        rows[newRow] = m_rows[size_t(order[newRow])];
        selected[newRow] = m_selected[size_t(order[newRow])];
    }
    m_rows = std::move(rows);
    // The selection flags are permuted together with the rows, so the count and KB totals stay
    // valid without being recounted.
    m_selected = std::move(selected);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(this->index(newRowOf[size_t(index.row())], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::RemoveRows(const std::vector<int> &rows)
{
    // One pass as a layout change: a row removal each would move a million rows once per
    // removed row.
    if (rows.empty())
        return;
    emit layoutAboutToBeChanged();
    std::vector<int> newRowOf(m_rows.size(), -1);
    size_t kept = 0;
    auto removed = rows.begin();
    for (size_t row = 0; row < m_rows.size(); ++row) {
        // rows must be ascending and free of duplicates, because the walk advances through them
        // only on an exact match.
        if (removed != rows.end() && size_t(*removed) == row) {
            ++removed;
            // Unselecting first takes the row's count and KB out of the totals; its group entry is
            // dropped by record pointer.
            SetSelected(int(row), false);
            m_groups.erase(m_rows[row]);
            continue;
        }
        newRowOf[row] = int(kept);
        // kept never exceeds row, so compacting in place only overwrites slots the walk has
        // already passed.
        m_selected[kept] = m_selected[row];
        m_rows[kept++] = m_rows[row];
    }
    m_rows.resize(kept);
    m_selected.resize(kept);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const int row = newRowOf[size_t(index.row())];
        // Persistent indexes on removed rows become invalid; the others move to their compacted
        // rows.
        to.append(row < 0 ? QModelIndex() : this->index(row, index.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}
