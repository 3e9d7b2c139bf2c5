#pragma once

// The file-list pane: the one owner of the file list and of what is shown of it. It holds
// ListView1 with its model, the records (the file list), the scan worker, and the status
// line's texts with the Stop button. Commands reach the rows, the records and the selection
// through this pane only.
//
// Scans (an archive's extraction first), marks, the first sort and the rows of the view run on
// the worker into a new list, which replaces the shown one only when complete and still the
// newest request; the shown rows stay usable meanwhile. So do the content check and the twin
// groups of a same-file filter. Escape or Stop cancels (the previous rows stay), a newer scan
// cancels and supersedes.

#include "app/filelist/FileListModel.h"
#include "app/filelist/FileListView.h"
#include "app/filelist/ScanWorker.h"
#include "app/jobs/CopyChecks.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class QLabel;
class QStatusBar;
class QToolButton;
class QWidget;
class TFolderTree;
class TRowSelectionModel;
class TMediaFactsFeed;

// The status line while a scan runs: folders and files counted, seconds elapsed.
QString ScanProgressText(qint64 folders, qint64 files, qint64 elapsedMs);
// The status line's word on folders a scan could not list: how many do not exist and how many
// could not be read, with the first of each; empty when every folder was listed.
QString UnlistedFoldersText(const std::vector<std::string> &missing,
                            const std::vector<std::string> &unreadable);
// The status line while an archive is extracted: bytes of the archive read, of its size.
QString ExtractProgressText(const std::string &archiveName, qint64 done, qint64 total);
// The status line while the content check runs: bytes read of bytes to read, files, time left.
QString ContentProgressText(const TTwinProgress &progress);
// The status line while the length check runs: files read of files to read.
QString LengthProgressText(const TMediaProgress &progress);

class TFileListPane : public QObject
{
    Q_OBJECT

  public:
    // What the rows show, ListView1's "Tag".
    enum Source { srcTreeFolder = 0, srcFolderList = 1 };

    // Builds ListView1 in listParent, the three status panels and the Stop button in
    // statusBar. The tree tells the drive shown in the status line.
    // An archive selected in the tree is extracted on the worker with the tree's reader.
    TFileListPane(QWidget &listParent, QStatusBar &statusBar, TFolderTree &tree);
    // Cancels a running scan and waits for the worker, which stops within a fraction of a
    // second.
    ~TFileListPane() override;

    TFileListView &View() const { return *m_view; }
    // The view's width that shows every column of its default layout, the Folder column
    // with room for a good part of a path, in the font in use.
    int WidthShowingEveryColumn() const;
    TFileListModel &Model() const { return *m_model; }
    TFileLists &Files() const { return *m_files; }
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
    std::vector<TFileRec *> SelectedRecs() const;
    // The lowest selected row's record; nullptr without a selection.
    TFileRec *FirstSelectedRec() const;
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
    // Takes these records' rows out of the view and the records out of the file list.
    void RemoveRecs(const std::vector<const TFileRec *> &recs);
    // The same for every record whose file is gone from the disk. O(n) checks of the disk.
    void RemoveGone();
    // Gives a record a new name (its file is renamed already) and repaints its row.
    void SetName(TFileRec &rec, const std::string &name);
    // Records of a renamed folder follow it.
    void RenameFolder(const std::string &oldFolder, const std::string &newFolder);

    // --- scans --------------------------------------------------------------------------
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
    // Cancels the running scan or content or length check; the rows shown stay.
    void CancelScan();
    bool Scanning() const { return m_scanning; }

    // --- columns ------------------------------------------------------------------------
    // Shows or hides the Length and Resolution columns (also from the header's popup menu,
    // which keeps the choice in the settings).
    void ShowMediaColumns(bool length, bool resolution);

    // --- twin groups --------------------------------------------------------------------
    // Whether the groups shown are proven equal by content: only then may rows be picked as
    // copies.
    bool CopiesProven() const { return m_model->GroupsProven(); }
    // Selects every row of each shown proven group but those of one file: the file whose
    // first row comes first by keepBefore. A file that may be another member seen through
    // another mount may be kept but is never selected. Nothing unless CopiesProven.
    void SelectCopies(const std::function<bool(const TFileRec &, const TFileRec &)> &keepBefore);
    // What a command removing these records must confirm at the moment it acts: each record
    // in a proven group of which a file stays (is not among recs) is a copy, checked against
    // the keys recorded by the content check; where copy and kept file may be one file seen
    // through two mounts, the kept one confirms nothing. O(n) over the rows.
    TCopyChecks CopyChecks(const std::vector<TFileRec *> &recs) const;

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
    bool RecordsHeld() const { return m_holds > 0; }

  signals:
    void SelectionSummaryChanged(const QString &text);
    // The rows of the newest scan are shown, or it failed or was cancelled.
    void ScanEnded();
    // A scan of these folder-list entries is shown; missing are the folders of them that do
    // not exist.
    void EntriesScanned(const std::vector<TFolderRec> &entries,
                        const std::vector<std::string> &missing);

  private:
    void Start(TScanRequest request, Source source);
    void ScanProgress(quint64 generation, qint64 folders, qint64 files);
    void ExtractProgress(quint64 generation, qint64 done, qint64 total);
    void ScanCounted(quint64 generation, qint64 records);
    void ScanFinished(const std::shared_ptr<TScanResult> &result);
    void StartContentCheck(std::shared_ptr<const std::unordered_set<const TFileRec *>> only);
    void ContentChecked(quint64 generation, const std::shared_ptr<TContentResult> &result);
    // A scan runs (no check, no grouping): its rows are on their way.
    bool ScanRunning() const;
    // The group panel's offer to compare the rows shown by content: while groups that only
    // look alike are shown and no work runs.
    void ShowCompareOffer();
    void LengthsChecked(quint64 generation, const std::shared_ptr<TLengthResult> &result);
    void BuildHeaderMenu();
    // Starts showing progress and enables Stop, unless work runs already.
    void BeginWork();
    // The rows of the file list in its present order under this filter, grouped under a
    // same-file filter (but during a scan, whose rows are grouped when they come).
    void ShowRows(std::uint8_t filter);
    // The rows under a same-file filter, grouped on the worker; the part-name filter's marks
    // are made there first when not made yet, a check's twins (content, length) sorted there.
    void StartGrouping(std::uint8_t filter);
    void Grouped(const std::shared_ptr<TGroupResult> &result);
    // The ATTR cells' size marks, hidden while the worker makes the marks, and repainted.
    void HideSizeMarks(bool hidden);
    // A content or length check of the list on the worker, which reads the records first.
    template <typename Request>
    void StartCheck(Request request, void (TScanWorker::*check)(const Request &));
    // Before the window changes records: ends a grouping (true when one ran) or a check that
    // has not read the list yet, and waits until the worker has let go of the records.
    bool ReleaseRecords();
    void ShowProgress();
    void EndScan();
    // EndScan without announcing it.
    void StopWork();
    void SetTag(Source source);
    // The default widths in the view's font; Size, ATTR and Date fit their widest values.
    void SetColumnWidths();
    // Panel 0 (while no work shows its progress there) and the filter panel from the list.
    void ShowTotals();
    // The totals and the drive's free space.
    void UpdateTotals();
    // Frees a list on the worker's thread: a million records take long to free.
    void Discard(std::shared_ptr<TFileLists> files);

    TFolderTree &m_tree;
    TFileListModel *m_model;
    TFileListView *m_view;
    std::shared_ptr<TFileLists> m_files;
    QLabel *m_panels[3] = {};
    QLabel *m_noticePanel; // the folders the newest scan could not list
    QLabel *m_filterPanel; // the same-file filter and the rows it shows
    QLabel *m_groupPanel;  // the twin groups shown
    QAction *m_compare;    // "Compare by Content" of the rows shown, beside the group panel
    QToolButton *m_compareButton;
    QToolButton *m_stopButton;
    QAction *m_stop; // Escape and the Stop button

    QThread m_thread;
    TScanWorker *m_worker;
    std::uint64_t m_generation = 0;              // of the newest request
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the newest request
    Source m_pendingSource = srcTreeFolder;
    std::vector<TFolderRec> m_pendingEntries; // of the newest folder-list scan
    bool m_scanning = false;
    QElapsedTimer m_elapsed;
    QTimer m_progressTimer;
    qint64 m_folders = 0;
    qint64 m_filesFound = 0;
    bool m_grouping = false;             // the running work is a grouping
    std::uint8_t m_groupFilter = fkNone; // the filter of the newest grouping
    std::shared_ptr<std::mutex> m_listInUse = std::make_shared<std::mutex>(); // see TGroupRequest
    std::shared_ptr<std::atomic<bool>> m_listRead; // of the running check (see TListCheck)
    std::string m_partName;                        // of the part-name filter
    bool m_partNameMarked = false;                 // the records' marks are made for m_partName
    std::uint64_t m_marksGeneration = 0;           // of the newest grouping that makes the marks
    std::string m_archive;     // the archive the newest tree request extracts, "" for a folder
    bool m_extracting = false; // until the scan of the extracted files reports
    qint64 m_extractDone = 0, m_extractTotal = 0;
    std::uint64_t m_totalKB = 0;         // of every listed record, not only the rows shown
    QString m_totalText;                 // panel 0 whenever no work shows its progress there
    int m_holds = 0;                     // RecordsHold objects alive
    std::shared_ptr<TScanResult> m_held; // the newest result, waiting for the holds to end

    // The running content check, and what must be unchanged for its result to hold.
    std::shared_ptr<TTwinProgress> m_contentProgress; // null while a scan runs
    std::shared_ptr<TMediaProgress> m_lengthProgress; // null unless a length check runs
    std::uint64_t m_listVersion = 0; // counts changes of which records the list holds
    std::uint64_t m_checkedVersion = 0;
    // The content (or length) twins of the list, valid while FilterKind is fkContent (or
    // fkLength). A grouping on the worker reads them under m_listInUse.
    std::shared_ptr<TRowGroups> m_contentGroups = std::make_shared<TRowGroups>();
    // The keys of the content twins, taken by the check before it read them.
    std::unordered_map<const TFileRec *, TFileIdentity> m_contentKeys;
    bool m_contentKnown = false;
    std::uint8_t m_provenFilter = fkNone; // which of the two the groups are
    std::uint64_t m_contentGain = 0;
    // Files the check could not read: never twins, but the status line names them.
    qint64 m_unreadableCount = 0;
    std::string m_firstUnreadable; // its path and the reason
    TMediaFactsFeed *m_mediaFacts;
    QAction *m_lengthColumn; // the header's popup items
    QAction *m_resolutionColumn;
};
