#pragma once

// The selection model of the file list view, keeping the selection as the model's flag per
// row instead of Qt's list of ranges: Qt answers "is this cell selected" by going through
// every range, so with every other row of a million selected each repaint and each command
// walked half a million ranges. Here every question costs O(1) and a change O(rows changed).
//
// The selection requests of the view (mouse, keyboard, select all) arrive through the virtual
// select() and clear() and are translated into flags with Qt's meaning of Clear, Select,
// Deselect, Toggle, Current and Rows (every selection here is of whole rows). Nothing is
// stored in the base class, so its non-virtual readers (isSelected, selection, selectedRows,
// hasSelection, clearSelection) see nothing: read and clear the selection through the model's
// flags (TFileListModel::IsSelected, SelectedRows) and this class.
//
// A change of a few rows emits selectionChanged with those rows, so the view repaints them;
// a change of many emits ManyRowsChanged once, and the view repaints what it shows.

#include <QItemSelectionModel>
#include <functional>
#include <vector>

class TFileListModel;
struct TFileRec;

class TRowSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

  public:
    explicit TRowSelectionModel(TFileListModel &model, QObject *parent = nullptr);

    void select(const QItemSelection &selection, SelectionFlags command) override;
    using QItemSelectionModel::select;
    void clear() override;
    // The current index is always the row's Name cell, whichever cell was clicked: moves go
    // by rows and type-ahead searches the names.
    void setCurrentIndex(const QModelIndex &index, SelectionFlags command) override;

    // Every row selected where selected says so (one flag per row, in view order), as one
    // change. O(n).
    void SetRows(const std::vector<bool> &selected);
    // Every row selected where keep(its record, selected now) says so, as one change: one
    // pass that reads each record once. O(n).
    void SetRowsWhere(const std::function<bool(const TFileRec &, bool)> &keep);
    // No row selected. O(n) at most.
    void ClearRows();

  signals:
    // Many rows changed at once; nothing tells which.
    void ManyRowsChanged();

  private:
    // The rows changed by one request, as long as they are few.
    struct TChanges
    {
        std::vector<std::pair<int, bool>> Rows; // each row with its state before
        bool Many = false;
    };
    // A run of rows of the newest request.
    struct TRun
    {
        int Top;
        int Count;
    };

    void Set(int row, bool selected, TChanges &changes);
    void ClearAll(TChanges &changes);
    void Announce(TChanges &changes);

    void ForgetCurrent();

    TFileListModel &m_model;
    // The rows of the newest Select, Deselect or Toggle, and their states before it, run after
    // run: a request with Current replaces it (as Shift+arrows and Shift-clicks do), and puts
    // those states back first.
    std::vector<TRun> m_current;
    std::vector<bool> m_before;
};
