#pragma once

// The file list's worker: scans, computes the marks and sorts by name on a thread of its own,
// into a new list handed to the window's thread when complete. Each request carries a cancel
// flag of its own and a generation number, so the window can drop the result of any request
// that is no longer the newest. Progress is reported a few times a second.

#include "app/filelist/FileListModel.h"
#include "core/FileClass.h"
#include "core/FileIdentity.h"
#include "core/FolderLists.h"
#include "look/LookGroups.h"
#include "look/LookPrints.h"
#include "media/MediaFacts.h"
#include "tree/Archive.h"
#include "twins/ContentTwins.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// What to scan: one folder of the tree (all its entries) or folder-list entries.
struct TScanRequest
{
    std::uint64_t Generation = 0;
    std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
    bool FromFolderList = false;
    std::string TreeFolder;        // without FromFolderList: a folder or an archive
    std::int32_t RoundSize = 1024; // without FromFolderList
    // Without FromFolderList: the tree's archive reader, which makes TreeFolder current first
    // (an archive is extracted, the files of an earlier one removed) and is the worker's alone
    // while the request runs.
    TArchiveFile *Archive = nullptr;
    std::vector<TFolderRec> Entries; // with FromFolderList, in list order
};

// A finished request: the new list (marked and sorted by name), or nothing when cancelled;
// Error when the scan failed. The folders asked for or met that could not be listed, each
// ending in "/", in scan order: those that do not exist (or are no folder) and the others.
// What the window needs of a million records is made here too, so showing them costs the
// window's thread no pass over them.
struct TScanResult
{
    std::uint64_t Generation = 0;
    std::shared_ptr<TFileLists> Files;
    std::vector<TFileRec *> Rows; // all records in list order: the rows without a filter
    std::uint64_t TotalKB = 0;
    std::string Error;
    std::vector<std::string> Missing;
    std::vector<std::string> Unreadable;
    // Entries whose extension filter left out every file they hold: the filter, and how many.
    std::vector<std::pair<std::string, std::int64_t>> AllFilteredOut;
    TExtractResult Extraction; // of the archive made current, when one was
};

// A check over the list's files (folders left out) that runs long. The worker reads the
// records only at its start, under ListInUse, and sets ListRead once it has let go of them;
// until then the window must not change them: it sets Cancel and locks ListInUse to wait.
struct TListCheck
{
    std::uint64_t Generation = 0;
    std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::mutex> ListInUse;
    std::shared_ptr<TFileLists> Files;
    std::shared_ptr<std::atomic<bool>> ListRead = std::make_shared<std::atomic<bool>>(false);
};

// A content check of the list's files, or of these records of it only.
struct TContentRequest : TListCheck
{
    std::shared_ptr<TTwinProgress> Progress = std::make_shared<TTwinProgress>();
    std::shared_ptr<const std::unordered_set<const TFileRec *>> Only;
};

// The content twins among Recs, the files checked (Twins' inputs index them); Twins.Cancelled
// when cancelled. Each twin's identity is the one it was compared as: a remover confirms it
// at the moment it acts.
struct TContentResult
{
    std::vector<TFileRec *> Recs;
    TTwinResult Twins;
};

// The rows of a same-file filter, group by group. The worker reads the list's records (never
// its FilterKind), so the window must not change them meanwhile: it sets Cancel and locks
// ListInUse to wait until the worker has let go of them.
struct TGroupRequest
{
    std::uint64_t Generation = 0;
    std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::mutex> ListInUse;
    std::shared_ptr<TFileLists> Files;
    std::uint8_t FilterKind = fkNone; // of the rows asked for; fkNone: only the marks
    // When set, the list's marks are made first, for this part name.
    std::optional<std::string> MarksFor;
    // Under fkContent, fkLength or fkLook: the twins the check found, which the rows are.
    std::shared_ptr<const TRowGroups> Proven;
};

// The rows of the list under its filter, group by group (each group where its first record
// stands; the twins of a check by size, then name, or lengths and looks by their order), each
// with its group; nothing when cancelled.
struct TGroupResult
{
    std::uint64_t Generation = 0;
    bool Cancelled = false;
    std::vector<TFileRec *> Rows;
    TRowGroups Groups;
    int GroupCount = 0;
    std::uint64_t BytesToGain = 0; // of proven content twins: all but one file of each group
};

// A check of the media lengths of the list's media files.
struct TLengthRequest : TListCheck
{
    std::shared_ptr<TMediaProgress> Progress = std::make_shared<TMediaProgress>();
    double Step = 2; // seconds
};

// The facts of each media file checked (Recs, at Paths) and the groups of its length twins
// (indexes into Recs, each group ordered by duration, then name, then path); nothing when
// cancelled.
struct TLengthResult
{
    std::vector<TFileRec *> Recs;
    std::vector<std::string> Paths;
    std::vector<TMediaFacts> Facts;
    std::vector<std::vector<size_t>> Groups;
    bool Cancelled = false;
};

// A look check of the list's pictures and videos.
struct TLookRequest : TListCheck
{
    std::shared_ptr<TLookProgress> Progress = std::make_shared<TLookProgress>();
    TLookRule Rule = LookRuleOf(TSimilarity::Normal, 2);
};

// The prints of each picture and video checked (Recs, at Paths) with the identity each had
// before it was read, and the groups of its twins by look (indexes into Recs, the best quality
// first, then in list order; a group of hard links to one file only is none); nothing when
// cancelled.
struct TLookResult
{
    std::vector<TFileRec *> Recs;
    std::vector<std::string> Paths;
    std::vector<std::optional<TFileIdentity>> Identities;
    std::vector<TLookPrint> Prints;
    std::vector<std::vector<size_t>> Groups;
    bool Cancelled = false;
};

// A test hook: while a gate is set and closed, the worker waits after each folder it lists and
// each member it extracts, having reported its progress so far, before a content check, a
// length or look check or a grouping, and after each file a long delete handles, until the gate
// opens or the work is cancelled.
class TWorkerGate
{
  public:
    TWorkerGate();  // installs itself, closed; one at a time
    ~TWorkerGate(); // opens and uninstalls itself
    TWorkerGate(const TWorkerGate &) = delete;
    TWorkerGate &operator=(const TWorkerGate &) = delete;

    void Open();
    // How many times the worker has come to wait here so far.
    int Arrivals() const;

    // The worker's side: waits while closed; returns at once once cancel is set.
    static void Pass(const std::atomic<bool> &cancel);

    // The worker's side: whether a gate is set (progress is then reported at each folder).
    static bool Installed();
};

class TScanWorker : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

    // Runs on the worker's thread. A request cancelled before or during its run ends with a
    // result without files.
    void Run(const TScanRequest &request);
    // Runs on the worker's thread, with the user's hash cache when it can be opened.
    void CheckContent(const TContentRequest &request);
    // Runs on the worker's thread.
    void Group(const TGroupRequest &request);
    // Runs on the worker's thread, with the user's fact cache when it can be opened.
    void CheckLengths(const TLengthRequest &request);
    // Runs on the worker's thread, the prints read in parser processes, with the user's fact
    // cache when it can be opened.
    void CheckLooks(const TLookRequest &request);

  signals:
    // Folders listed and records found so far.
    void Progress(quint64 generation, qint64 folders, qint64 files);
    // Bytes of the archive read so far, of its size.
    void Extracting(quint64 generation, qint64 done, qint64 total);
    // Every folder is listed, with records in all; their marks and order follow.
    void Counted(quint64 generation, qint64 records);
    void Finished(std::shared_ptr<TScanResult> result);
    void ContentChecked(quint64 generation, std::shared_ptr<TContentResult> result);
    void Grouped(std::shared_ptr<TGroupResult> result);
    void LengthsChecked(quint64 generation, std::shared_ptr<TLengthResult> result);
    void LooksChecked(quint64 generation, std::shared_ptr<TLookResult> result);
};
