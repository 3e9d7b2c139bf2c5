/*
 * Keeps the file list's selection as one flag per row in the model and turns each request of the
 * view into changes of those flags. Every change goes through Set, which writes a flag and gathers
 * up to FewRows changed rows with their former states. Announce then reports those rows in one
 * selectionChanged, or emits one ManyRowsChanged when there were more. Select, Deselect and Toggle
 * requests remember their clamped rows and former states in m_current and m_before, so that a
 * later request with Current can put them back before applying its own. Any change to the model's
 * rows, and every other setter, forgets them.
 */
#include "app/filelist/RowSelectionModel.h"

#include "app/filelist/FileListModel.h"

#include <algorithm>

namespace {

// Up to this many rows changed are told row by row; beyond, the view repaints what it shows.
constexpr size_t FewRows = 64;

} // namespace

TRowSelectionModel::TRowSelectionModel(TFileListModel &model, QObject *parent)
    : QItemSelectionModel(&model, parent), m_model(model)
{
    // The rows of the newest request are no longer where they were.
    const auto forget = [this] { ForgetCurrent(); };
    connect(&model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(&model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(&model, &QAbstractItemModel::modelReset, this, forget);
}

void TRowSelectionModel::select(const QItemSelection &selection, SelectionFlags command)
{
    // NoUpdate keeps the remembered request, so a later request with Current still restores it.
    if (command == NoUpdate)
        return;
    TChanges changes;
    // Clear takes precedence over Current: every row is cleared anyway, so restoring the
    // remembered rows first would change nothing.
    if (command & Clear) {
        ClearAll(changes);
    } else if (command & Current) {
        size_t before = 0;
        // m_before holds one state per row of m_current, run after run, so one running index walks
        // both.
        for (const TRun &run : m_current) {
            for (int row = run.Top; row < run.Top + run.Count; ++row)
                Set(row, m_before[before++], changes);
        }
    }
    ForgetCurrent();
    if (command & (Select | Deselect | Toggle)) {
        const int rowCount = m_model.rowCount();
        for (const QItemSelectionRange &range : selection) {
            if (!range.isValid() || range.model() != &m_model)
                continue;
            // Ranges are clamped to the existing rows: rows -3..2 in a list of 2 rows become 0..1,
            // and a range lying wholly outside is dropped.
            const int top = std::max(range.top(), 0);
            const int bottom = std::min(range.bottom(), rowCount - 1);
            if (top > bottom)
                continue;
            m_current.push_back({top, bottom - top + 1});
            for (int row = top; row <= bottom; ++row) {
                const bool was = m_model.IsSelected(row);
                m_before.push_back(was);
                // When several flags are set, Deselect wins over Toggle, and Toggle wins over
                // Select.
                Set(row, (command & Deselect) ? false : (command & Toggle) ? !was : true, changes);
            }
        }
    }
    Announce(changes);
}

void TRowSelectionModel::clear()
{
    ClearRows();
    clearCurrentIndex();
}

void TRowSelectionModel::setCurrentIndex(const QModelIndex &index, SelectionFlags command)
{
    QItemSelectionModel::setCurrentIndex(index.siblingAtColumn(TFileListModel::colName), command);
}

void TRowSelectionModel::SetRows(const std::vector<bool> &selected)
{
    TChanges changes;
    ForgetCurrent();
    // Flags beyond either length are left as they are: a vector of 3 flags for 5 rows leaves rows
    // 3 and 4 untouched.
    const size_t count = std::min(selected.size(), m_model.Rows().size());
    for (size_t row = 0; row < count; ++row)
        Set(int(row), selected[row], changes);
    Announce(changes);
}

void TRowSelectionModel::SetRowsWhere(const std::function<bool(const TFileRec &, bool)> &keep)
{
    TChanges changes;
    ForgetCurrent();
    const std::span<const TFileRec *const> rows = m_model.Rows();
    for (size_t row = 0; row < rows.size(); ++row) {
        m_model.FetchAhead(row);
        Set(int(row), keep(*rows[row], m_model.IsSelected(int(row))), changes);
    }
    Announce(changes);
}

void TRowSelectionModel::ClearRows()
{
    select(QItemSelection(), Clear);
}

void TRowSelectionModel::ForgetCurrent()
{
    m_current.clear();
    m_before.clear();
}

void TRowSelectionModel::Set(int row, bool selected, TChanges &changes)
{
    // A row whose flag did not change is not recorded, and once Many is set no row is kept.
    if (!m_model.SetSelected(row, selected) || changes.Many)
        return;
    // The 65th change turns the request into a many-rows one: the 64 gathered rows are dropped,
    // because the view will repaint everything it shows.
    if (changes.Rows.size() == FewRows) {
        changes.Many = true;
        changes.Rows.clear();
        return;
    }
    changes.Rows.emplace_back(row, !selected);
}

void TRowSelectionModel::ClearAll(TChanges &changes)
{
    for (int row : m_model.SelectedRows())
        Set(row, false, changes);
}

void TRowSelectionModel::Announce(TChanges &changes)
{
    if (changes.Many) {
        emit ManyRowsChanged();
        return;
    }
    // A row changed twice by one request (undone and done again) counts by its first state.
    std::stable_sort(changes.Rows.begin(), changes.Rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QItemSelection selected, deselected;
    const int lastColumn = m_model.columnCount() - 1;
    for (size_t i = 0; i < changes.Rows.size(); ++i) {
        const auto [row, before] = changes.Rows[i];
        if (i > 0 && changes.Rows[i - 1].first == row)
            continue;
        // A row that ends in the state it had before the request is not reported.
        if (m_model.IsSelected(row) == before)
            continue;
        // A row that was selected before is reported as deselected, and the reverse.
        QItemSelection &side = before ? deselected : selected;
        side.append(QItemSelectionRange(m_model.index(row, 0), m_model.index(row, lastColumn)));
    }
    if (!selected.isEmpty() || !deselected.isEmpty())
        emit selectionChanged(selected, deselected);
}
