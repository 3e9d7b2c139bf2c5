#pragma once

// The file-list pane: the one owner of the file list and of what is shown of it. It holds
// the records (the file list) and the rows of ListView1 (model, view, selection, filters), and
// gathers the units that serve them: the work on the records (TFileListWork), the columns
// (TFileListColumns) and its part of the status line (TFileListStatus). Commands reach the
// rows, the records and the selection through this pane only, and see the records read-only:
// every change of them goes through ChangeRecords, which takes them back from the worker first.
//
// Scans (an archive's extraction first), marks, the first sort and the rows of the view run on
// the worker into a new list, which replaces the shown one only when complete and still the
// newest request; the shown rows stay usable meanwhile. So do the content check and the twin
// groups of a same-file filter. Escape or Stop cancels (the previous rows stay), a newer scan
// cancels and supersedes.

#include "app/filelist/FileListModel.h"
#include "app/filelist/FileListStatus.h"
#include "app/filelist/FileListView.h"
#include "app/filelist/FileListWork.h"
#include "app/jobs/CopyChecks.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QStatusBar;
class QWidget;
class TFileListColumns;
class TFolderTree;
class TRowSelectionModel;
class TMediaFactsFeed;

class TFileListPane : public QObject
{
    Q_OBJECT

  public:
    // What the rows show, ListView1's "Tag".
    enum Source { srcTreeFolder = 0, srcFolderList = 1 };

    // Builds ListView1 in listParent, the three status panels and the Stop button in
    // statusBar. The tree tells the drive shown in the status line.
    // An archive selected in the tree is extracted on the worker with the tree's reader.
    // The folder list's order breaks ties of kept files.
    TFileListPane(QWidget &listParent, QStatusBar &statusBar, TFolderTree &tree,
                  const TFolderLists &folderOrder);
    // Cancels the work running and waits for the worker, which stops within a fraction of a
    // second; the view goes before its model and the records.
    ~TFileListPane() override;

    TFileListView &View() const { return *m_view; }
    // The view's width that shows every column of its default layout, the Folder column
    // with room for a good part of a path, in the font in use.
    int WidthShowingEveryColumn() const;
    const TFileListModel &Model() const { return *m_model; }
    const TFileLists &Files() const { return *m_files; }
    // The media facts of the files shown, read as they are asked for.
    TMediaFactsFeed &MediaFacts() const { return *m_mediaFacts; }
    Source Tag() const;

    // --- the selection ------------------------------------------------------------------
    // Changes the selection; its flags are the model's (TFileListModel::IsSelected).
    TRowSelectionModel &Selection() const;
    // The selected rows, ascending, each once. O(n).
    std::vector<int> SelectedRows() const;
    // O(1).
    int SelectedCount() const;
    // The records of the selected rows, top to bottom.
    std::vector<const TFileRec *> SelectedRecs() const;
    // The lowest selected row's record; nullptr without a selection.
    const TFileRec *FirstSelectedRec() const;
    // Status panel 2 from the selection: "Select of N files (size)"; emits
    // SelectionSummaryChanged.
    void RefreshSelectionSummary();
    // The text of status panel 0, 1 or 2.
    QString StatusText(int panel) const;

    // --- the rows -----------------------------------------------------------------------
    // Rebuilds the rows from the file list, sorted first by sortKey when it is 0 or more.
    // Under a same-file filter the rows come group by group (each group where its first
    // record stands; content twins by size), backgrounds alternating per group, and the
    // group panel tells the groups (content twins: also the files that could not be read).
    void ShowFileList(int sortKey);
    // Shows the rows under this filter, sorted first by sortKey when it is 0 or more; the
    // part-name filter's marks are made for partName first, on the worker. A content check
    // still running is cancelled: its result would answer another filter. The twin groups of
    // a same-file filter are made on the worker: the filter holds once they are shown;
    // cancelled (Escape, Stop, a newer scan) the rows and the filter stay as they were.
    void SetFilter(std::uint8_t kind, int sortKey, std::string_view partName = {});
    // Orders the rows by their Type text (TFileListModel::SortRowsByType).
    void SortRowsByType();
    // Moves these rows to the top (TFileListModel::MoveRowsToTop).
    void MoveRowsToTop(const std::vector<int> &rows);

    // --- changes of the records ---------------------------------------------------------
    // The one way records change: takes them back from the worker (a grouping running ends
    // and is started again after), then lets change edit them.
    void ChangeRecords(const std::function<void(TFileLists &)> &change);
    // Takes these records' rows out of the view and the records out of the file list.
    void RemoveRecs(const std::vector<const TFileRec *> &recs);
    // The same for every record whose file is gone from the disk. O(n) checks of the disk.
    void RemoveGone();
    // Gives a record a new name (its file is renamed already) and repaints its row.
    void SetName(const TFileRec &rec, const std::string &name);
    // Records of a renamed folder follow it.
    void RenameFolder(const std::string &oldFolder, const std::string &newFolder);

    // --- work ---------------------------------------------------------------------------
    // All entries of one folder of the tree, or of an archive (path as TFolderTree::NodePath):
    // extracted on the worker first, its bytes counted in the status line. Cancelled, the
    // extraction leaves none of its files behind.
    void ScanTreeFolder(const std::string &path);
    // The folder-list entries given, in order.
    void ScanEntries(std::vector<TFolderRec> entries);
    // Reads the listed files on the worker to find those of equal contents. When the check
    // ends with the list and its filter as they were, the filter becomes fkContent and the
    // rows show the content twins; cancelled (Escape, Stop, a newer scan) the rows stay.
    // Chosen while a scan runs, the filter is set and the scan's list is checked once it is
    // shown (as CheckLengths).
    void CheckContent();
    // The same check of the rows shown only ("Compare by Content" of the group panel): the
    // groups that only look alike are proven or not.
    void CompareShownByContent();
    // Reads the media facts of the listed media files on the worker to find those whose
    // durations lie within InitParam.LengthStep seconds of each other. As CheckContent, the
    // filter then becomes fkLength and the rows show the groups, ordered by duration, then
    // name; the facts found fill the media columns too.
    void CheckLengths();
    // Reads what the listed pictures and videos look like (in parser processes, on the
    // worker; the fact cache answers for unchanged files) to find those that show the same
    // picture or video, under InitParam.LookSimilarity and LengthStep. As CheckContent, the
    // filter then becomes fkLook and the rows show the groups, each with its best quality file
    // first; the group panel names the files that could not be read.
    void CheckLooks();
    // Cancels the work running (a scan, a check, a grouping); the rows shown stay.
    void CancelWork();
    // Also while the marks and groups wait to be made again after records changed.
    bool Working() const { return m_work->State().Busy() || m_regroupPosted; }
    // Which work runs.
    EWork Work() const { return m_work->State().Work(); }

    // --- columns ------------------------------------------------------------------------
    // Shows or hides the Length and Resolution columns (also from the header's popup menu,
    // which keeps the choice in the settings).
    void ShowMediaColumns(bool length, bool resolution);

    // --- twin groups --------------------------------------------------------------------
    // Whether the groups shown are proven equal by content or alike by look: only then may
    // rows be picked as copies.
    bool CopiesProven() const { return m_model->GroupsProven(); }
    // Which file each proven group keeps: by the rule last chosen (the oldest at first; the
    // best quality for look groups until another is chosen), ties
    // broken as KeptOf says, a chosen folder first. The kept rows are marked while proven
    // groups are shown.
    const TKeepChoice &KeepChoice() const { return m_keep; }
    // Files in this folder (a record's folder) are kept first from now on, for the session.
    void KeepInFolder(const std::string &folder);
    // Makes rule the keep rule, then selects every row of each shown proven group but those of
    // its kept file. A file that may be another member seen through another mount may be kept
    // but is never selected. Nothing unless CopiesProven.
    void SelectCopies(EKeepRule rule);
    // What a command removing these records must confirm at the moment it acts: each record
    // in a proven group of which a file stays (is not among recs) is a copy, checked against
    // the keys recorded by the content check; where copy and kept file may be one file seen
    // through two mounts, the kept one confirms nothing. O(n) over the rows.
    TCopyChecks CopyChecks(const std::vector<const TFileRec *> &recs) const;

    // While a command keeps records across a question or a progress window, a scan that
    // ends meanwhile waits to be shown: its rows would free the records kept.
    class RecordsHold
    {
      public:
        explicit RecordsHold(TFileListPane &pane);
        ~RecordsHold();
        RecordsHold(const RecordsHold &) = delete;
        RecordsHold &operator=(const RecordsHold &) = delete;

      private:
        TFileListPane &m_pane;
    };

    // Whether a command keeps records now: another must not start.
    bool RecordsHeld() const { return m_work->State().Held(); }

  signals:
    void SelectionSummaryChanged(const QString &text);
    // The work asked for has ended: the rows of the newest scan or check are shown, or it
    // failed or was cancelled.
    void WorkEnded();
    // A scan of these folder-list entries is shown; missing are the folders of them that do
    // not exist.
    void EntriesScanned(const std::vector<TFolderRec> &entries,
                        const std::vector<std::string> &missing);

  private:
    void Scan(TScanRequest request, Source source);
    void ScanDone(const std::shared_ptr<TScanResult> &result);
    void ContentChecked(const std::shared_ptr<TContentResult> &result, bool proven);
    void LengthsChecked(const std::shared_ptr<TLengthResult> &result, bool proven);
    void LooksChecked(const std::shared_ptr<TLookResult> &result, bool proven);
    void Grouped(const std::shared_ptr<TGroupResult> &result, std::optional<std::uint8_t> filter,
                 bool marksReleased);
    // The rows of the file list in its present order under this filter, grouped under a
    // same-file filter (but during a scan, whose rows are grouped when they come).
    void ShowRows(std::uint8_t filter);
    // The rows under a same-file filter, grouped on the worker; the part-name filter's marks
    // are made there first when not made yet, a check's twins (content, length) sorted there.
    void StartGrouping(std::uint8_t filter);
    // Before the window changes records: ends a grouping (its filter then) or a check that
    // has not read the list yet, and waits until the worker has let go of the records.
    std::optional<std::uint8_t> TakeRecordsBack();
    // The ATTR cells' size marks, hidden while the worker makes the marks, and repainted.
    void HideSizeMarks(bool hidden);
    void SetTag(Source source);
    // Panel 0 (while no work shows its progress there) and the filter panel from the list.
    void ShowTotals();
    // The totals and the drive's free space.
    void UpdateTotals();
    // Marks the kept file of each shown proven group by m_keep.
    void MarkKeptFiles();

    TFolderTree &m_tree;
    const TFolderLists &m_folderOrder;
    TKeepChoice m_keep;
    bool m_keepRuleChosen = false; // a rule of dates or folders, which look groups follow too
    bool m_regroupPosted = false;  // records changed: the marks and groups are made next
    TFileListModel *m_model;
    QPointer<TFileListView> m_view;
    std::unique_ptr<TFileListColumns> m_columns;
    std::unique_ptr<TFileListStatus> m_status;
    std::shared_ptr<TFileLists> m_files;
    TMediaFactsFeed *m_mediaFacts;
    TFileListWork *m_work;
    Source m_pendingSource = srcTreeFolder;
    std::vector<TFolderRec> m_pendingEntries; // of the newest folder-list scan
    std::string m_archive;       // the archive the newest tree request extracts, "" for a folder
    std::string m_partName;      // of the part-name filter
    std::uint64_t m_totalKB = 0; // of every listed record, not only the rows shown
    // The twins a check found (content, length or look, as TWorkState::Proven tells), valid
    // while FilterKind is that filter. A grouping on the worker reads them.
    std::shared_ptr<TRowGroups> m_provenGroups = std::make_shared<TRowGroups>();
    // The keys of the content or look twins, taken by the check before it read them.
    std::unordered_map<const TFileRec *, TFileIdentity> m_provenKeys;
    // What the group panel tells of the proven twins.
    TGroupSummary m_provenSummary;
};
