#pragma once

// The rows of the file list view: pointers to the file list's records in view order, with
// the columns' texts computed when a row is shown, and one selection flag per row. No
// per-row objects, so a view of a million records stays fast. The records belong to the file
// list; reset or clear the model before records are freed.
//
// The flags are the selection of the view: the view's selection model (TRowSelectionModel)
// is their one writer, and they move with their records when rows are reordered or removed.
// A rebuild of the rows clears them.

#include "core/FileClass.h"
#include "core/KeptFile.h"
#include "platform/FileTypes.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class TMediaFactsFeed;

// Where a row stands among the twin groups shown: its group (numbered from 0 in view order),
// its file within the group, and whether it is a further hard link to that file. A file that
// may be another member seen through another mount is shown but never picked as a copy.
struct TRowGroup
{
    int Group = 0;
    int File = 0;
    bool Link = false;
    bool MaybeSameFile = false;
};
using TRowGroups = std::unordered_map<const TFileRec *, TRowGroup>;

// The file a proven group keeps when its copies are selected (its TRowGroup::File; -1 for
// none), and what decided it.
struct TKeptFile
{
    int File = -1;
    EKeptBy By = EKeptBy::Alone;
};

// What the twin groups shown are proven by: nothing (they only look alike by size, name, date
// or length), their bytes (the content check), or what they show (the look check: the same
// picture or video, not the same bytes).
enum class TGroupProof { None, Bytes, Look };

class TRowSelectionModel;

class TFileListModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    // Length and Resolution, at the right end, come from the media facts feed as they arrive.
    enum Column {
        colName,
        colAttr,
        colSize,
        colType,
        colDate,
        colFolder,
        colLength,
        colResolution,
        ColumnCount
    };
    // Widths of the columns up to Folder, which takes the rest, in an 8-point font.
    static constexpr int ColumnWidths[colFolder] = {280, 45, 80, 120, 110};

    explicit TFileListModel(QObject *parent = nullptr);
    // The media columns' facts come from feed (asked for as rows are painted); without one
    // they stay empty.
    void SetMediaFacts(TMediaFactsFeed *feed);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The records that pass the list's filter, in the list's order. Clears the selection.
    void ResetFrom(const TFileLists &list);
    // These rows, in this order, each with its twin group: the row backgrounds alternate
    // per group and hard links say so; each row's tooltip says what its group is proven by.
    // Clears the selection.
    void ResetGrouped(std::vector<TFileRec *> rows, TRowGroups groups,
                      TGroupProof proof = TGroupProof::None);
    void Clear();
    // The record's twin group; nullptr outside a grouped view.
    const TRowGroup *GroupOf(const TFileRec *rec) const;
    // Whether twin groups are shown: at least one row stands in a group.
    bool Grouped() const { return !m_groups.empty(); }
    // What the groups shown are proven by; None without groups.
    TGroupProof GroupProof() const { return Grouped() ? m_groupProof : TGroupProof::None; }
    // Whether the groups shown hold files proven equal by content or alike by look.
    bool GroupsProven() const { return GroupProof() != TGroupProof::None; }
    // The kept file of each proven group, by group number, and the choice that kept them:
    // their rows show "K" in ATTR, in bold, with a tooltip saying why. Cleared by a reset.
    void SetKept(std::vector<TKeptFile> keptOfGroup, TKeepChoice choice);
    bool IsKept(const TFileRec *rec) const;
    // Whether the record's group keeps another file (not a hard link of this one).
    bool KeepsAnother(const TFileRec *rec) const;

    // Nothing for a row out of range. The records are read-only here: they change only
    // through the pane that owns them.
    const TFileRec *RecAt(int row) const;
    std::span<const TFileRec *const> Rows() const { return {m_rows.data(), m_rows.size()}; }
    // In a pass over every row, at each row: asks the memory for the record of a row further
    // on, and for the name of a nearer one (whose record has come by then). The records and
    // names lie scattered in memory; a pass over a million that waits for each in turn takes
    // several times as long.
    void FetchAhead(size_t row) const
    {
        if (row + RecordsAhead < m_rows.size()) {
            const char *rec = reinterpret_cast<const char *>(m_rows[row + RecordsAhead]);
            Prefetch(rec);
            Prefetch(rec + sizeof(TFileRec) - 1);
        }
        if (row + NamesAhead < m_rows.size())
            Prefetch(m_rows[row + NamesAhead]->Name.data());
    }

    // --- the selection flags --------------------------------------------------------------
    // False for a row out of range. O(1).
    bool IsSelected(int row) const
    {
        return row >= 0 && size_t(row) < m_selected.size() && m_selected[size_t(row)];
    }
    // How many rows are selected, and the sum of their sizes in whole KB each. O(1).
    int SelectedCount() const { return m_selectedCount; }
    std::uint64_t SelectedKB() const { return m_selectedKB; }
    // The selected rows, ascending. O(n).
    std::vector<int> SelectedRows() const;
    // The lowest selected row, or -1. O(n).
    int FirstSelectedRow() const;
    // Takes the rows (ascending, each once) out of the view; the others keep their order and
    // selection. O(n).
    void RemoveRows(const std::vector<int> &rows);

    // Moves the given rows to the top in their present order, the others following in
    // theirs; rows keep their selection. O(n).
    void MoveRowsToTop(const std::vector<int> &rows);
    // Orders the rows by their Type text, ascending in the user's locale with letter case
    // ignored, stably; the file list keeps its order. O(n) after one collation of each
    // distinct type text.
    void SortRowsByType();

    // The Type cell of a record.
    QString TypeText(const TFileRec &rec) const;

    // While the worker makes the marks anew, the ATTR cells show no size mark: the records'
    // marks are the worker's to write then. The view is not told (a change of every row
    // costs a tree view a pass over them all): the caller repaints it.
    void HideSizeMarks(bool hidden);
    bool SizeMarksHidden() const { return m_sizeMarksHidden; }

  private:
    static constexpr size_t RecordsAhead = 32, NamesAhead = 16;
    // GCC 12 drops __builtin_prefetch from these passes (none is left in the object code), so
    // on x86-64 the instruction is asked for itself.
    static void Prefetch(const char *address)
    {
#if defined(__x86_64__)
        asm volatile("prefetcht0 %0" : : "m"(*address));
#else
        __builtin_prefetch(address);
#endif
    }

    friend class TRowSelectionModel;
    // Sets one row's flag; whether it changed. O(1).
    bool SetSelected(int row, bool selected);
    // Every row unselected, the flags sized to the rows.
    void ResetSelection();

    // Puts the rows into the order given as old row numbers, keeping selection and current
    // row with their records.
    void Reorder(const std::vector<int> &order);

    std::vector<TFileRec *> m_rows;
    std::vector<std::uint8_t> m_selected; // a flag per row: bytes scan fast for the next set one
    int m_selectedCount = 0;
    std::uint64_t m_selectedKB = 0;
    TMediaFactsFeed *m_media = nullptr;
    TRowGroups m_groups; // empty unless the rows are grouped
    TGroupProof m_groupProof = TGroupProof::None;
    std::vector<TKeptFile> m_kept; // by group number
    TKeepChoice m_keepChoice;      // that chose m_kept
    bool m_sizeMarksHidden = false;
    mutable TFileTypes m_types;
};
