#include "app/filelist/FileListPane.h"

#include "app/filelist/FileListColumns.h"
#include "app/filelist/FileListView.h"
#include "app/filelist/MediaFactsFeed.h"
#include "app/filelist/RowSelectionModel.h"
#include "core/Scan.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/Volumes.h"
#include "settings/IniParam.h"
#include "tree/ArchiveNotice.h"
#include "tree/FolderTree.h"
#include "twins/OtherMounts.h"

#include <QAction>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

// Whether a new list under the filter shows a row for every record at first: the content
// filter's groups come from the worker later, the other filters show their twins at once.
bool ShowsEveryRecord(std::uint8_t filter)
{
    return filter == fkNone || filter == fkContent;
}

} // namespace

TFileListPane::TFileListPane(QWidget &listParent, QStatusBar &statusBar, TFolderTree &tree,
                             const TFolderLists &folderOrder)
    : QObject(&listParent), m_tree(tree), m_folderOrder(folderOrder),
      m_model(new TFileListModel(this)), m_view(new TFileListView(*m_model, &listParent)),
      m_files(std::make_shared<TFileLists>()), m_mediaFacts(new TMediaFactsFeed(this)),
      m_work(new TFileListWork(this))
{
    setObjectName("FileListPane");
    m_view->setObjectName("ListView1");
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model->SetMediaFacts(m_mediaFacts);
    m_view->setIconSize(QSize(16, 16));
    m_columns = std::make_unique<TFileListColumns>(*m_view);
    SetTag(srcTreeFolder);
    // Every change of the selection by mouse, keyboard or command refreshes the summary; a
    // rebuild clears the selection silently, and ShowRows refreshes it then.
    connect(&Selection(), &QItemSelectionModel::selectionChanged, this,
            &TFileListPane::RefreshSelectionSummary);
    connect(&Selection(), &TRowSelectionModel::ManyRowsChanged, this,
            &TFileListPane::RefreshSelectionSummary);

    m_status = std::make_unique<TFileListStatus>(statusBar, *listParent.window());
    connect(&m_status->Compare(), &QAction::triggered, this, &TFileListPane::CompareShownByContent);
    connect(&m_status->Stop(), &QAction::triggered, this, &TFileListPane::CancelWork);

    connect(m_work, &TFileListWork::BusyChanged, this,
            [this](bool busy) { m_status->ShowWorking(busy); });
    connect(m_work, &TFileListWork::ProgressChanged, this,
            [this](const QString &text) { m_status->ShowProgress(text); });
    connect(m_work, &TFileListWork::Counted, this, [this](qint64 records) {
        // Made while the worker marks and sorts, when every record will have its row.
        if (ShowsEveryRecord(m_files->FilterKind))
            m_view->MakeRoomForRows(int(std::min<qint64>(records, INT_MAX)));
    });
    connect(m_work, &TFileListWork::ScanDone, this, &TFileListPane::ScanDone);
    connect(m_work, &TFileListWork::ContentChecked, this, &TFileListPane::ContentChecked);
    connect(m_work, &TFileListWork::LengthsChecked, this, &TFileListPane::LengthsChecked);
    connect(m_work, &TFileListWork::LooksChecked, this, &TFileListPane::LooksChecked);
    connect(m_work, &TFileListWork::Grouped, this, &TFileListPane::Grouped);
}

TFileListPane::~TFileListPane()
{
    // The worker stops first (an extraction removes what it extracted); then the view goes,
    // before the model it shows and the records its rows point to.
    delete m_work;
    if (m_view) {
        // The status line may be gone already when the window's widgets go.
        disconnect(&Selection(), nullptr, this, nullptr);
        delete m_view;
    }
}

int TFileListPane::WidthShowingEveryColumn() const
{
    return m_columns->WidthShowingEveryColumn();
}

void TFileListPane::ShowMediaColumns(bool length, bool resolution)
{
    m_columns->ShowMediaColumns(length, resolution);
}

TFileListPane::Source TFileListPane::Tag() const
{
    return Source(m_view->property("Tag").toInt());
}

void TFileListPane::SetTag(Source source)
{
    m_view->setProperty("Tag", int(source));
}

TRowSelectionModel &TFileListPane::Selection() const
{
    return m_view->Selection();
}

std::vector<int> TFileListPane::SelectedRows() const
{
    return m_model->SelectedRows();
}

std::vector<const TFileRec *> TFileListPane::SelectedRecs() const
{
    std::vector<const TFileRec *> recs;
    for (int row : SelectedRows()) {
        if (const TFileRec *rec = m_model->RecAt(row))
            recs.push_back(rec);
    }
    return recs;
}

const TFileRec *TFileListPane::FirstSelectedRec() const
{
    return m_model->RecAt(m_model->FirstSelectedRow());
}

int TFileListPane::SelectedCount() const
{
    return m_model->SelectedCount();
}

void TFileListPane::RefreshSelectionSummary()
{
    emit SelectionSummaryChanged(
        m_status->ShowSelection(m_model->SelectedCount(), m_model->SelectedKB()));
}

QString TFileListPane::StatusText(int panel) const
{
    return m_status->Text(panel);
}

void TFileListPane::ShowFileList(int sortKey)
{
    const TBusyCursor busy;
    // Rows on their way are asked for again in the new order.
    const std::uint8_t filter = TakeRecordsBack().value_or(m_files->FilterKind);
    if (sortKey >= 0)
        m_files->SortBy(sortKey);
    ShowRows(filter);
}

void TFileListPane::SetFilter(std::uint8_t kind, int sortKey, std::string_view partName)
{
    // A check's result would answer another filter: it ends here, unannounced (the menu
    // shows the filter chosen already).
    m_work->CancelCheck();
    TakeRecordsBack();
    if (kind == fkPartName) {
        m_partName = partName;
        m_work->PartNameChanged();
    }
    const TBusyCursor busy;
    if (sortKey >= 0)
        m_files->SortBy(sortKey);
    ShowRows(kind);
}

void TFileListPane::SortRowsByType()
{
    m_model->SortRowsByType();
}

void TFileListPane::MoveRowsToTop(const std::vector<int> &rows)
{
    m_model->MoveRowsToTop(rows);
}

void TFileListPane::ShowRows(std::uint8_t filter)
{
    const bool checked = filter == fkContent || filter == fkLength || filter == fkLook;
    const bool proven = checked && m_work->State().Proven() == filter;
    if (filter == fkNone || (checked && !proven) || m_work->State().Scanning()) {
        // Under a scan the twin groups wait for its rows.
        m_files->FilterKind = filter;
        m_model->ResetFrom(*m_files);
        m_status->ClearGroups();
    } else {
        StartGrouping(filter);
    }
    // The rows are new and none is selected: every panel tells of them.
    ShowTotals();
    RefreshSelectionSummary();
}

void TFileListPane::StartGrouping(std::uint8_t filter)
{
    if (m_work->Group(m_files, filter, m_partName, m_provenGroups))
        HideSizeMarks(true);
}

std::optional<std::uint8_t> TFileListPane::TakeRecordsBack()
{
    const TWorkState::TTakenBack taken = m_work->TakeRecordsBack();
    HideSizeMarks(false);
    if (taken.CheckEnded)
        emit WorkEnded();
    return taken.GroupingFilter;
}

void TFileListPane::ChangeRecords(const std::function<void(TFileLists &)> &change)
{
    const std::optional<std::uint8_t> regroup = TakeRecordsBack();
    change(*m_files);
    m_work->RecordsChanged();
    if (regroup) {
        StartGrouping(*regroup);
        return;
    }
    // What a delete, move or rename changed shows next: the marks are made again, and the
    // groups of a same-file filter without the files gone or renamed out of them. Once for a
    // command that renames many files one by one; a scan or a check running meanwhile brings
    // marks and groups of its own.
    if (std::exchange(m_regroupPosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_regroupPosted = false;
            if (!m_work->State().Busy())
                StartGrouping(m_model->Grouped() ? m_files->FilterKind : fkNone);
        },
        Qt::QueuedConnection);
}

void TFileListPane::HideSizeMarks(bool hidden)
{
    if (m_model->SizeMarksHidden() == hidden)
        return;
    m_model->HideSizeMarks(hidden);
    m_view->viewport()->update();
}

void TFileListPane::Grouped(const std::shared_ptr<TGroupResult> &result,
                            std::optional<std::uint8_t> filter, bool marksReleased)
{
    // The worker has let go of the marks it made.
    if (marksReleased)
        HideSizeMarks(false);
    if (!filter)
        return;
    // Only the marks were made again: the rows stay.
    if (*filter == fkNone) {
        emit WorkEnded();
        return;
    }
    m_files->FilterKind = *filter;
    m_model->ResetGrouped(std::move(result->Rows), std::move(result->Groups),
                          *filter == fkContent ? TGroupProof::Bytes
                          : *filter == fkLook  ? TGroupProof::Look
                                               : TGroupProof::None);
    // Look groups keep the best quality until the user chooses a rule of dates or folders.
    if (*filter == fkLook && !m_keepRuleChosen)
        m_keep.Rule = EKeepRule::BestQuality;
    else if (*filter != fkLook && m_keep.Rule == EKeepRule::BestQuality)
        m_keep.Rule = EKeepRule::Oldest;
    MarkKeptFiles();
    TGroupSummary summary;
    if (*filter == fkContent || *filter == fkLength || *filter == fkLook)
        summary = m_provenSummary;
    summary.Content = *filter == fkContent;
    summary.BytesToGain = result->BytesToGain;
    summary.Groups = result->GroupCount;
    m_status->ShowGroups(summary);
    ShowTotals();
    emit WorkEnded();
    RefreshSelectionSummary();
}

void TFileListPane::MarkKeptFiles()
{
    // Only bytes compared, or what a picture or video shows, prove a copy.
    if (!CopiesProven())
        return;
    // Hard links of a file share its file number: only its first row stands for it.
    std::vector<std::vector<const TFileRec *>> groups;
    for (const TFileRec *rec : m_model->Rows()) {
        const TRowGroup *group = m_model->GroupOf(rec);
        if (!group || group->Link)
            continue;
        if (size_t(group->Group) >= groups.size())
            groups.resize(size_t(group->Group) + 1);
        groups[size_t(group->Group)].push_back(rec);
    }
    std::vector<TKeptFile> kept(groups.size());
    for (size_t group = 0; group < groups.size(); ++group) {
        if (groups[group].empty())
            continue;
        // The look check numbers a group's files best first.
        std::vector<int> quality;
        for (const TFileRec *rec : groups[group])
            quality.push_back(m_model->GroupOf(rec)->File);
        const TKept choice = KeptOf(groups[group], m_keep, m_folderOrder, quality);
        kept[group] = {m_model->GroupOf(groups[group][choice.Index])->File, choice.By};
    }
    m_model->SetKept(std::move(kept), m_keep);
}

void TFileListPane::KeepInFolder(const std::string &folder)
{
    m_keep.ChosenFolder = folder;
    MarkKeptFiles();
}

void TFileListPane::SelectCopies(EKeepRule rule)
{
    // Only bytes compared prove a copy.
    if (!CopiesProven())
        return;
    m_keep.Rule = rule;
    m_keepRuleChosen = rule != EKeepRule::BestQuality;
    MarkKeptFiles();
    std::vector<bool> selected(size_t(m_model->rowCount()), false);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TFileRec *rec = m_model->RecAt(row);
        const TRowGroup *group = m_model->GroupOf(rec);
        selected[size_t(row)] = group && !group->MaybeSameFile && m_model->KeepsAnother(rec);
    }
    Selection().SetRows(selected);
}

TCopyChecks TFileListPane::CopyChecks(const std::vector<const TFileRec *> &recs) const
{
    TCopyChecks checks;
    if (!CopiesProven())
        return checks;
    const std::unordered_set<const TFileRec *> acting(recs.begin(), recs.end());
    const auto keyOf = [this](const TFileRec *rec) {
        const auto found = m_provenKeys.find(rec);
        return found == m_provenKeys.end() ? std::optional<TFileIdentity>() : found->second;
    };
    // The rows of each group that stay.
    std::unordered_map<int, std::vector<const TFileRec *>> staying;
    for (const TFileRec *rec : m_model->Rows()) {
        const TRowGroup *group = m_model->GroupOf(rec);
        if (group && !acting.contains(rec))
            staying[group->Group].push_back(rec);
    }
    for (const TFileRec *rec : recs) {
        const TRowGroup *group = m_model->GroupOf(rec);
        const auto stays = group ? staying.find(group->Group) : staying.end();
        if (stays == staying.end())
            continue;
        // A file that may be this very one seen through another mount keeps nothing of it;
        // one without a key taken at the check proves nothing.
        std::vector<TCheckedFile> kept;
        for (const TFileRec *other : stays->second) {
            const std::optional<TFileIdentity> key = keyOf(other);
            if (key && !(group->MaybeSameFile && m_model->GroupOf(other)->MaybeSameFile))
                kept.push_back({other->FullPath(), *key});
        }
        checks.Add({rec->FullPath(), keyOf(rec).value_or(TFileIdentity{})}, std::move(kept));
    }
    return checks;
}

void TFileListPane::RemoveRecs(const std::vector<const TFileRec *> &recs)
{
    ChangeRecords([&](TFileLists &files) {
        const std::unordered_set<const TFileRec *> doomed(recs.begin(), recs.end());
        std::vector<int> rows;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (doomed.contains(m_model->RecAt(row)))
                rows.push_back(row);
        }
        // The view lets go of the records before they are freed.
        m_model->RemoveRows(rows);
        for (const TFileRec *rec : recs) {
            m_provenGroups->erase(rec);
            m_provenKeys.erase(rec);
        }
        ::RemoveRecs(files, recs);
        m_work->RecordsRemoved();
        m_totalKB = files.TotalKB();
        UpdateTotals();
        RefreshSelectionSummary();
    });
}

void TFileListPane::RemoveGone()
{
    const TBusyCursor busy;
    // Every row is checked as DropIfGone does, but the records go in one pass: removing
    // them one by one would cost a pass over the whole list each.
    std::vector<const TFileRec *> gone;
    for (const TFileRec *rec : m_model->Rows()) {
        if (!StillExists(*rec))
            gone.push_back(rec);
    }
    RemoveRecs(gone);
}

void TFileListPane::SetName(const TFileRec &rec, const std::string &name)
{
    ChangeRecords([&](TFileLists &files) {
        // The record is one of files': commands are given them read-only.
        files.SetName(const_cast<TFileRec *>(&rec), name);
    });
    m_view->viewport()->update();
}

void TFileListPane::RenameFolder(const std::string &oldFolder, const std::string &newFolder)
{
    ChangeRecords([&](TFileLists &files) { files.RenameFolder(oldFolder, newFolder); });
}

void TFileListPane::ShowTotals()
{
    m_status->ShowTotals(m_files->Count(), m_totalKB, m_files->FilterKind, m_model->rowCount(),
                         m_model->Grouped(), m_model->GroupsProven());
}

void TFileListPane::UpdateTotals()
{
    ShowTotals();
    std::string mountPoint = m_tree.CurrentMountPoint();
    QString freeSpace = m_tree.FreeSpaceText();
    // An entry's rows lie on the volume of its first folder, whatever the tree shows.
    if (Tag() == srcFolderList && !m_pendingEntries.empty()) {
        const std::vector<std::string> folders = EntryFolders(m_pendingEntries.front());
        const std::string folder = folders.empty() ? std::string() : folders.front();
        mountPoint = folder.empty() ? std::string() : MountPointOf(folder);
        freeSpace = FreeSpaceText(FreeSpaceKB(folder).value_or(0));
    }
    m_status->ShowDrive(ToDisplay(mountPoint), freeSpace);
}

void TFileListPane::ScanTreeFolder(const std::string &path)
{
    TScanRequest request;
    request.TreeFolder = path;
    request.RoundSize = InitParam.RoundSize;
    request.Archive = &m_tree.Archive();
    // Made here, so the folder the window's thread reads never changes under the worker.
    if (request.Archive->IsArchive(path))
        request.Archive->MakeTempFolder();
    Scan(std::move(request), srcTreeFolder);
}

void TFileListPane::ScanEntries(std::vector<TFolderRec> entries)
{
    TScanRequest request;
    request.FromFolderList = true;
    m_pendingEntries = entries;
    request.Entries = std::move(entries);
    Scan(std::move(request), srcFolderList);
}

void TFileListPane::Scan(TScanRequest request, Source source)
{
    m_pendingSource = source;
    m_archive = request.Archive && request.Archive->IsArchive(request.TreeFolder)
                    ? request.TreeFolder
                    : std::string();
    // The filter whose groups were on their way holds for the new rows.
    if (const TWorkState::TScanStart start = m_work->Scan(std::move(request));
        start.SupersededGrouping)
        m_files->FilterKind = *start.SupersededGrouping;
}

void TFileListPane::CheckContent()
{
    // The rows on their way are another list: the check waits for them (ScanDone).
    if (!m_work->CheckContent(m_files, nullptr))
        ShowRows(fkContent);
}

void TFileListPane::CompareShownByContent()
{
    if (Working())
        return;
    m_work->CheckContent(m_files, std::make_shared<const std::unordered_set<const TFileRec *>>(
                                      m_model->Rows().begin(), m_model->Rows().end()));
}

void TFileListPane::ContentChecked(const std::shared_ptr<TContentResult> &result, bool proven)
{
    if (!proven) {
        emit WorkEnded();
        return;
    }
    const TTwinResult &twins = result->Twins;
    auto groups = std::make_shared<TRowGroups>();
    m_provenKeys.clear();
    for (size_t group = 0; group < twins.Groups.size(); ++group) {
        const std::vector<TTwinFile> &files = twins.Groups[group].Files;
        for (size_t file = 0; file < files.size(); ++file) {
            for (size_t path = 0; path < files[file].Paths.size(); ++path) {
                const size_t input = files[file].Paths[path];
                const TFileRec *rec = result->Recs[input];
                (*groups)[rec] = {int(group), int(file), path > 0, files[file].MaybeSameFile};
                m_provenKeys[rec] = files[file].Identity;
            }
        }
    }
    m_provenGroups = std::move(groups);
    m_provenSummary = {};
    m_provenSummary.Unreadable = std::int64_t(twins.Unreadable.size());
    if (!twins.Unreadable.empty()) {
        const TUnreadable &first = twins.Unreadable.front();
        m_provenSummary.FirstUnreadable =
            result->Recs[first.Input]->FullPath() + " (" + first.Reason + ")";
    }
    // The check's work goes on as the grouping of its rows on the worker.
    ShowRows(fkContent);
}

void TFileListPane::CheckLengths()
{
    if (!m_work->CheckLengths(m_files, InitParam.LengthStep))
        ShowRows(fkLength);
}

void TFileListPane::LengthsChecked(const std::shared_ptr<TLengthResult> &result, bool proven)
{
    if (!proven) {
        emit WorkEnded();
        return;
    }
    m_mediaFacts->Add(result->Paths, result->Facts);
    auto groups = std::make_shared<TRowGroups>();
    for (size_t group = 0; group < result->Groups.size(); ++group) {
        for (size_t file = 0; file < result->Groups[group].size(); ++file)
            (*groups)[result->Recs[result->Groups[group][file]]] = {int(group), int(file), false};
    }
    m_provenGroups = std::move(groups);
    m_provenSummary = {};
    for (size_t i = 0; i < result->Facts.size(); ++i) {
        if (result->Facts[i].Failure.empty())
            continue;
        if (m_provenSummary.Unreadable++ == 0)
            m_provenSummary.FirstUnreadable =
                result->Paths[i] + " (" + result->Facts[i].Failure + ")";
    }
    // The durations that made the groups are worth seeing beside them.
    InitParam.LengthColumn = true;
    ShowMediaColumns(true, InitParam.ResolutionColumn);
    ShowRows(fkLength);
}

void TFileListPane::CheckLooks()
{
    const TSimilarity similarity =
        std::clamp(TSimilarity(InitParam.LookSimilarity), TSimilarity::Strict, TSimilarity::Loose);
    if (!m_work->CheckLooks(m_files, LookRuleOf(similarity, InitParam.LengthStep)))
        ShowRows(fkLook);
}

void TFileListPane::LooksChecked(const std::shared_ptr<TLookResult> &result, bool proven)
{
    if (!proven) {
        emit WorkEnded();
        return;
    }
    auto groups = std::make_shared<TRowGroups>();
    m_provenKeys.clear();
    for (size_t group = 0; group < result->Groups.size(); ++group) {
        // Hard links share their file's number; a file maybe seen through another mount too
        // is shown but never picked as a copy.
        const std::vector<size_t> &members = result->Groups[group];
        std::vector<size_t> fileOf(members.size());
        std::vector<TFileIdentity> files;
        for (size_t m = 0; m < members.size(); ++m) {
            const TFileIdentity identity =
                result->Identities[members[m]].value_or(TFileIdentity{0, members[m]});
            const auto same = std::ranges::find_if(files, [&](const TFileIdentity &file) {
                return file.Device == identity.Device && file.Inode == identity.Inode;
            });
            fileOf[m] = size_t(same - files.begin());
            if (same == files.end())
                files.push_back(identity);
        }
        const std::vector<bool> maybeSame = MaybeSameFiles(files);
        std::vector<bool> seen(files.size(), false);
        for (size_t m = 0; m < members.size(); ++m) {
            const size_t file = fileOf[m];
            const TFileRec *rec = result->Recs[members[m]];
            (*groups)[rec] = {int(group), int(file), bool(seen[file]), bool(maybeSame[file])};
            seen[file] = true;
            if (result->Identities[members[m]])
                m_provenKeys[rec] = *result->Identities[members[m]];
        }
    }
    m_provenGroups = std::move(groups);
    m_provenSummary = {};
    for (size_t i = 0; i < result->Prints.size(); ++i) {
        if (result->Prints[i].Kind != TLookPrint::Unreadable)
            continue;
        if (m_provenSummary.Unreadable++ == 0)
            m_provenSummary.FirstUnreadable =
                result->Paths[i] + " (" + result->Prints[i].Reason + ")";
    }
    ShowRows(fkLook);
}

void TFileListPane::CancelWork()
{
    if (m_work->Cancel())
        emit WorkEnded();
}

TFileListPane::RecordsHold::RecordsHold(TFileListPane &pane) : m_pane(pane)
{
    m_pane.m_work->Hold();
}

TFileListPane::RecordsHold::~RecordsHold()
{
    m_pane.m_work->Release();
}

void TFileListPane::ScanDone(const std::shared_ptr<TScanResult> &result)
{
    SetTag(m_pendingSource);
    if (!result->Files) {
        emit WorkEnded();
        if (!result->Error.empty())
            Prompt::Error(m_view->window(), QString::fromLocal8Bit(result->Error.c_str()));
        return;
    }
    m_status->ShowUnlisted(result->Missing, result->Unreadable, result->AllFilteredOut);
    if (m_pendingSource == srcFolderList)
        emit EntriesScanned(m_pendingEntries, result->Missing);
    // The filter chosen in the menu holds for the new rows too.
    result->Files->FilterKind = m_files->FilterKind;
    std::shared_ptr<TFileLists> old = std::move(m_files);
    m_files = std::move(result->Files);
    m_provenGroups = std::make_shared<TRowGroups>();
    m_provenKeys.clear();
    // The worker is done with the old records and their marks.
    HideSizeMarks(false);
    m_mediaFacts->Forget();
    // The view lets go of the old records before they are freed; the twin groups of the new
    // rows come from the worker in turn. All records in list order are made on the worker.
    if (ShowsEveryRecord(m_files->FilterKind))
        m_model->ResetGrouped(std::move(result->Rows), {});
    else
        m_model->ResetFrom(*m_files);
    m_status->ClearGroups();
    m_work->Discard(std::move(old));
    m_totalKB = result->TotalKB;
    UpdateTotals();
    emit WorkEnded();
    RefreshSelectionSummary();
    if (const QString notice = TArchiveNotice::Text(m_archive, result->Extraction);
        !notice.isEmpty())
        Prompt::Message(m_view->window(), QMessageBox::Warning, notice, QMessageBox::Ok,
                        QMessageBox::Ok, QMessageBox::Ok);
    // The content filter holds for the new rows too: they are checked in turn.
    if (m_files->FilterKind == fkContent)
        CheckContent();
    else if (m_files->FilterKind == fkLength)
        CheckLengths();
    else if (m_files->FilterKind == fkLook)
        CheckLooks();
    else if (m_files->FilterKind != fkNone)
        StartGrouping(m_files->FilterKind);
}
