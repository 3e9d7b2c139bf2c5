#include "app/filelist/FileListPane.h"

#include "app/filelist/FileListView.h"
#include "app/filelist/MediaFactsFeed.h"
#include "app/filelist/RowSelectionModel.h"
#include "controls/ColumnWidth.h"
#include "core/Scan.h"
#include "core/StrLibs.h"
#include "platform/BusyCursor.h"
#include "platform/FileTypes.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/Volumes.h"
#include "settings/IniParam.h"
#include "tree/ArchiveNotice.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

// "one" for a count of 1, else "many" with the count (as %1) in thousands; the rest of
// the text, as %2 in both, is left to the caller.
QString CountedText(std::int64_t count, const QString &one, const QString &many)
{
    return count == 1 ? one : many.arg(ToDisplay(IntToCommaStr(count)));
}

QString GroupCountText(std::int64_t groups)
{
    return CountedText(groups, TFileListPane::tr("1 group"), TFileListPane::tr("%1 groups"));
}

} // namespace

QString ScanProgressText(qint64 folders, qint64 files, qint64 elapsedMs)
{
    return TFileListPane::tr("Scanning: %1 folders / %2 files (%3 s)")
        .arg(ToDisplay(IntToCommaStr(folders)), ToDisplay(IntToCommaStr(files)))
        .arg(double(elapsedMs) / 1000.0, 0, 'f', 1);
}

QString ExtractProgressText(const std::string &archiveName, qint64 done, qint64 total)
{
    const auto megabytes = [](qint64 bytes) { return ToDisplay(IntToCommaStr(bytes >> 20)); };
    return TFileListPane::tr("Extracting %1: %2 MB of %3 MB")
        .arg(ToDisplay(archiveName), megabytes(done), megabytes(total));
}

QString ContentProgressText(const TTwinProgress &progress)
{
    const double left = progress.SecondsLeft();
    return TFileListPane::tr("Checking content: %1 of %2, %3 of %4 files")
               .arg(ToDisplay(SizeText(progress.BytesRead / 1024)),
                    ToDisplay(SizeText(progress.BytesToRead / 1024)),
                    ToDisplay(IntToCommaStr(progress.FilesDone)),
                    ToDisplay(IntToCommaStr(progress.FilesToCheck))) +
           (left < 0 ? QString()
                     : TFileListPane::tr(", %1 s left").arg(std::ceil(left), 0, 'f', 0));
}

QString UnlistedFoldersText(const std::vector<std::string> &missing,
                            const std::vector<std::string> &unreadable)
{
    QStringList parts;
    const auto part = [&parts](const std::vector<std::string> &folders, const QString &one,
                               const QString &many) {
        if (!folders.empty())
            parts << CountedText(std::int64_t(folders.size()), one, many)
                         .arg(ToDisplay(folders.front()));
    };
    part(missing, TFileListPane::tr("1 folder not found: %2"),
         TFileListPane::tr("%1 folders not found, the first: %2"));
    part(unreadable, TFileListPane::tr("1 folder could not be read: %2"),
         TFileListPane::tr("%1 folders could not be read, the first: %2"));
    return parts.join("; ");
}

QString LengthProgressText(const TMediaProgress &progress)
{
    return TFileListPane::tr("Reading media lengths: %1 of %2 files")
        .arg(ToDisplay(IntToCommaStr(progress.FilesDone)),
             ToDisplay(IntToCommaStr(progress.FilesToRead)));
}

namespace {

// A flat button for the action at the status line's end, shown only while it applies.
QToolButton *AddHiddenButton(QStatusBar &statusBar, QAction &action, const char *name)
{
    auto *button = new QToolButton(&statusBar);
    button->setObjectName(name);
    button->setDefaultAction(&action);
    button->setAutoRaise(true);
    button->setVisible(false);
    statusBar.addPermanentWidget(button);
    return button;
}

// The filter panel's name of a filter, as the popup menu names it.
QString FilterName(std::uint8_t filter)
{
    switch (filter) {
    case fkSize:
        return TFileListPane::tr("by Size");
    case fkName:
        return TFileListPane::tr("by Name");
    case fkPartName:
        return TFileListPane::tr("by Part of Name");
    case fkSpaceName:
        return TFileListPane::tr("by Name(no SP)");
    case fkDate:
        return TFileListPane::tr("by Date");
    case fkContent:
        return TFileListPane::tr("by Content");
    case fkLength:
        return TFileListPane::tr("by Length");
    default:
        return {};
    }
}

// Whether a new list under the filter shows a row for every record at first: the content
// filter's groups come from the worker later, the other filters show their twins at once.
bool ShowsEveryRecord(std::uint8_t filter)
{
    return filter == fkNone || filter == fkContent;
}

} // namespace

TFileListPane::TFileListPane(QWidget &listParent, QStatusBar &statusBar, TFolderTree &tree)
    : QObject(&listParent), m_tree(tree), m_model(new TFileListModel(this)),
      m_view(new TFileListView(*m_model, &listParent)), m_files(std::make_shared<TFileLists>()),
      m_worker(new TScanWorker), m_mediaFacts(new TMediaFactsFeed(this))
{
    setObjectName("FileListPane");
    m_view->setObjectName("ListView1");
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model->SetMediaFacts(m_mediaFacts);
    m_view->setIconSize(QSize(16, 16));
    SetColumnWidths();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    BuildHeaderMenu();
    SetTag(srcTreeFolder);
    // Every change of the selection by mouse, keyboard or command refreshes the summary; a
    // rebuild clears the selection silently, and ShowRows refreshes it then.
    connect(&Selection(), &QItemSelectionModel::selectionChanged, this,
            &TFileListPane::RefreshSelectionSummary);
    connect(&Selection(), &TRowSelectionModel::ManyRowsChanged, this,
            &TFileListPane::RefreshSelectionSummary);

    const int widths[] = {250, 200, 0};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(&statusBar);
        m_panels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        statusBar.addWidget(m_panels[i], widths[i] > 0 ? 0 : 1);
    }
    m_noticePanel = new QLabel(&statusBar);
    m_noticePanel->setObjectName("NoticePanel");
    statusBar.addPermanentWidget(m_noticePanel);
    m_filterPanel = new QLabel(&statusBar);
    m_filterPanel->setObjectName("FilterPanel");
    m_filterPanel->setVisible(false);
    statusBar.addPermanentWidget(m_filterPanel);
    m_groupPanel = new QLabel(&statusBar);
    m_groupPanel->setObjectName("GroupPanel");
    statusBar.addPermanentWidget(m_groupPanel);
    m_compare = new QAction(tr("Compare by Content"), this);
    m_compare->setObjectName("CompareShown1");
    m_compare->setToolTip(tr("These groups only look alike: compare the files shown by their "
                             "bytes, to keep the groups proven the same"));
    connect(m_compare, &QAction::triggered, this, &TFileListPane::CompareShownByContent);
    m_compareButton = AddHiddenButton(statusBar, *m_compare, "CompareShownBtn");
    m_stop = new QAction(tr("Stop"), this);
    m_stop->setObjectName("StopScan");
    m_stop->setShortcut(Qt::Key_Escape);
    m_stop->setShortcutContext(Qt::WindowShortcut);
    m_stop->setEnabled(false);
    listParent.window()->addAction(m_stop);
    connect(m_stop, &QAction::triggered, this, &TFileListPane::CancelScan);
    m_stopButton = AddHiddenButton(statusBar, *m_stop, "StopBtn");

    m_progressTimer.setInterval(250);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFileListPane::ShowProgress);

    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TScanWorker::Progress, this, &TFileListPane::ScanProgress);
    connect(m_worker, &TScanWorker::Extracting, this, &TFileListPane::ExtractProgress);
    connect(m_worker, &TScanWorker::Counted, this, &TFileListPane::ScanCounted);
    connect(m_worker, &TScanWorker::Finished, this, &TFileListPane::ScanFinished);
    connect(m_worker, &TScanWorker::ContentChecked, this, &TFileListPane::ContentChecked);
    connect(m_worker, &TScanWorker::LengthsChecked, this, &TFileListPane::LengthsChecked);
    connect(m_worker, &TScanWorker::Grouped, this, &TFileListPane::Grouped);
    m_thread.setObjectName("FileListWorker");
    m_thread.start();
}

void TFileListPane::SetColumnWidths()
{
    // The widest values of the columns read whole; for Type, the names of the media types
    // the list is mostly for.
    static const char *const widest[TFileListModel::colFolder] = {"", "H =", "9,999,999,999 KB", "",
                                                                  "2026/12/16 14:05"};
    static const char *const mediaFiles[] = {
        "x.wmv", "x.asf", "x.avi", "x.mpg", "x.mp4", "x.m4v", "x.mkv", "x.mov", "x.webm",
        "x.flv", "x.3gp", "x.ts",  "x.mp3", "x.wma", "x.wav", "x.m4a", "x.ogg", "x.flac"};
    int wanted[TFileListModel::colFolder] = {};
    for (int column = 0; column < TFileListModel::colFolder; ++column)
        wanted[column] = WidthForText(*m_view, QString::fromLatin1(widest[column]));
    TFileTypes types;
    for (const char *file : mediaFiles)
        wanted[TFileListModel::colType] =
            std::max(wanted[TFileListModel::colType],
                     WidthForText(*m_view, types.Lookup(file, false).TypeName));
    for (int column = 0; column < TFileListModel::colFolder; ++column) {
        const int scaled = ScaledWidth(*m_view, TFileListModel::ColumnWidths[column]);
        m_view->horizontalHeader()->resizeSection(column, std::max(scaled, wanted[column]));
    }
}

int TFileListPane::WidthShowingEveryColumn() const
{
    // The room of the Folder column, in the 8-point font the default widths assume.
    const int folderRoom = 200;
    int width = ScaledWidth(*m_view, folderRoom) + 2 * m_view->frameWidth() +
                m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    for (int column = 0; column < TFileListModel::colFolder; ++column)
        width += m_view->horizontalHeader()->sectionSize(column);
    return width;
}

void TFileListPane::BuildHeaderMenu()
{
    QHeaderView &header = *m_view->horizontalHeader();
    auto *menu = new QMenu(&header);
    menu->setObjectName("ColumnMenu");
    m_lengthColumn = menu->addAction(tr("Length"));
    m_lengthColumn->setObjectName("LengthColumn1");
    m_resolutionColumn = menu->addAction(tr("Resolution"));
    m_resolutionColumn->setObjectName("ResolutionColumn1");
    for (QAction *column : {m_lengthColumn, m_resolutionColumn}) {
        column->setCheckable(true);
        connect(column, &QAction::triggered, this, [this] {
            InitParam.LengthColumn = m_lengthColumn->isChecked();
            InitParam.ResolutionColumn = m_resolutionColumn->isChecked();
            ShowMediaColumns(InitParam.LengthColumn, InitParam.ResolutionColumn);
        });
    }
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&header, &QWidget::customContextMenuRequested, menu,
            [&header, menu](const QPoint &at) { menu->popup(header.mapToGlobal(at)); });
    const int widths[] = {WidthForText(*m_view, "99:59:59"), WidthForText(*m_view, "3840x2160")};
    header.resizeSection(TFileListModel::colLength, widths[0]);
    header.resizeSection(TFileListModel::colResolution, widths[1]);
    // Shown before the Folder column, which stays the last and keeps the room that is left.
    for (const int column : {TFileListModel::colLength, TFileListModel::colResolution})
        header.moveSection(header.visualIndex(column),
                           header.visualIndex(TFileListModel::colFolder));
    ShowMediaColumns(false, false);
}

void TFileListPane::ShowMediaColumns(bool length, bool resolution)
{
    m_lengthColumn->setChecked(length);
    m_resolutionColumn->setChecked(resolution);
    m_view->horizontalHeader()->setSectionHidden(TFileListModel::colLength, !length);
    m_view->horizontalHeader()->setSectionHidden(TFileListModel::colResolution, !resolution);
}

TFileListPane::~TFileListPane()
{
    if (m_cancel)
        *m_cancel = true;
    m_thread.quit();
    m_thread.wait();
    // The view lets go of the records before they are freed.
    m_model->Clear();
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

std::vector<TFileRec *> TFileListPane::SelectedRecs() const
{
    std::vector<TFileRec *> recs;
    for (int row : SelectedRows()) {
        if (TFileRec *rec = m_model->RecAt(row))
            recs.push_back(rec);
    }
    return recs;
}

TFileRec *TFileListPane::FirstSelectedRec() const
{
    return m_model->RecAt(m_model->FirstSelectedRow());
}

int TFileListPane::SelectedCount() const
{
    return m_model->SelectedCount();
}

void TFileListPane::RefreshSelectionSummary()
{
    const QString text = tr("Select of %1 files (%2)")
                             .arg(ToDisplay(IntToCommaStr(m_model->SelectedCount())),
                                  ToDisplay(SizeText(m_model->SelectedKB())));
    m_panels[2]->setText(text);
    emit SelectionSummaryChanged(text);
}

QString TFileListPane::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TFileListPane::ShowFileList(int sortKey)
{
    const TBusyCursor busy;
    // Rows on their way are asked for again in the new order.
    const std::uint8_t filter = ReleaseRecords() ? m_groupFilter : m_files->FilterKind;
    if (sortKey >= 0)
        m_files->SortBy(sortKey);
    ShowRows(filter);
}

void TFileListPane::SetFilter(std::uint8_t kind, int sortKey, std::string_view partName)
{
    // A content check's result would answer another filter: it ends here, unannounced (the
    // menu shows the filter chosen already).
    if (m_scanning && (m_contentProgress || m_lengthProgress)) {
        *m_cancel = true;
        ++m_generation;
        m_panels[0]->setText(m_totalText);
        StopWork();
    }
    ReleaseRecords();
    if (kind == fkPartName) {
        m_partName = partName;
        m_partNameMarked = false;
    }
    const TBusyCursor busy;
    if (sortKey >= 0)
        m_files->SortBy(sortKey);
    ShowRows(kind);
}

void TFileListPane::ShowRows(std::uint8_t filter)
{
    const bool scanRunning = ScanRunning();
    const bool checked = filter == fkContent || filter == fkLength;
    const bool proven = checked && m_contentKnown && m_provenFilter == filter;
    if (filter == fkNone || (checked && !proven) || scanRunning) {
        // Under a scan the twin groups wait for its rows.
        m_files->FilterKind = filter;
        m_model->ResetFrom(*m_files);
        m_groupPanel->clear();
    } else {
        StartGrouping(filter);
    }
    // The rows are new and none is selected: every panel tells of them.
    ShowTotals();
    RefreshSelectionSummary();
}

bool TFileListPane::ScanRunning() const
{
    return m_scanning && !m_contentProgress && !m_lengthProgress && !m_grouping;
}

void TFileListPane::StartGrouping(std::uint8_t filter)
{
    if (m_cancel)
        *m_cancel = true;
    TGroupRequest request;
    request.Generation = ++m_generation;
    m_cancel = request.Cancel;
    request.ListInUse = m_listInUse;
    request.Files = m_files;
    request.FilterKind = filter;
    if (filter == fkPartName && !m_partNameMarked) {
        request.MarksFor = m_partName;
        m_marksGeneration = request.Generation;
        HideSizeMarks(true);
    }
    if (filter == fkContent || filter == fkLength)
        request.Proven = m_contentGroups;
    m_groupFilter = filter;
    m_contentProgress.reset();
    m_lengthProgress.reset();
    m_listRead.reset();
    BeginWork();
    m_grouping = true;
    ShowProgress();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request = std::move(request)] { worker->Group(request); },
        Qt::QueuedConnection);
}

bool TFileListPane::ReleaseRecords()
{
    const bool grouping = m_grouping;
    const bool checkReading = m_listRead && !*m_listRead;
    if (grouping || checkReading) {
        *m_cancel = true;
        ++m_generation;
        m_panels[0]->setText(m_totalText);
        StopWork();
    }
    // Work cancelled (also by Escape or a newer request) may still be reading the records:
    // the worker lets go of them at its next look at the cancel flag.
    {
        const std::lock_guard waitForWorker(*m_listInUse);
    }
    HideSizeMarks(false);
    if (checkReading)
        emit ScanEnded();
    return grouping;
}

void TFileListPane::HideSizeMarks(bool hidden)
{
    if (m_model->SizeMarksHidden() == hidden)
        return;
    m_model->HideSizeMarks(hidden);
    m_view->viewport()->update();
}

void TFileListPane::Grouped(const std::shared_ptr<TGroupResult> &result)
{
    // The worker has let go of the marks it made.
    if (result->Generation == m_marksGeneration)
        HideSizeMarks(false);
    if (result->Generation != m_generation || !m_grouping)
        return;
    m_panels[0]->setText(m_totalText);
    m_files->FilterKind = m_groupFilter;
    if (m_groupFilter == fkPartName)
        m_partNameMarked = true;
    m_model->ResetGrouped(std::move(result->Rows), std::move(result->Groups),
                          m_groupFilter == fkContent);
    QString text = GroupCountText(result->GroupCount);
    if (m_groupFilter == fkContent)
        text += tr(", %1 to free").arg(ToDisplay(SizeText(m_contentGain / 1024)));
    if (m_groupFilter == fkContent || m_groupFilter == fkLength) {
        if (m_unreadableCount > 0)
            text += ", " + CountedText(m_unreadableCount, tr("1 file could not be read: %2"),
                                       tr("%1 files could not be read, the first: %2"))
                               .arg(ToDisplay(m_firstUnreadable));
    }
    m_groupPanel->setText(text);
    ShowTotals();
    EndScan();
    RefreshSelectionSummary();
}

void TFileListPane::SelectCopies(
    const std::function<bool(const TFileRec &, const TFileRec &)> &keepBefore)
{
    // Only bytes compared prove a copy.
    if (!CopiesProven())
        return;
    // The kept file of each group: its first row (hard links of it share its file number).
    std::unordered_map<int, const TFileRec *> kept;
    for (const TFileRec *rec : m_model->Rows()) {
        const TRowGroup *group = m_model->GroupOf(rec);
        if (!group || group->Link)
            continue;
        const auto [keeper, added] = kept.try_emplace(group->Group, rec);
        if (!added && keepBefore(*rec, *keeper->second))
            keeper->second = rec;
    }
    std::vector<bool> selected(size_t(m_model->rowCount()), false);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TRowGroup *group = m_model->GroupOf(m_model->RecAt(row));
        if (!group || group->MaybeSameFile || !kept.contains(group->Group))
            continue;
        const TRowGroup &keeper = *m_model->GroupOf(kept[group->Group]);
        selected[size_t(row)] = group->File != keeper.File;
    }
    Selection().SetRows(selected);
}

TCopyChecks TFileListPane::CopyChecks(const std::vector<TFileRec *> &recs) const
{
    TCopyChecks checks;
    if (!CopiesProven())
        return checks;
    const std::unordered_set<const TFileRec *> acting(recs.begin(), recs.end());
    const auto keyOf = [this](const TFileRec *rec) {
        const auto found = m_contentKeys.find(rec);
        return found == m_contentKeys.end() ? std::optional<TFileIdentity>() : found->second;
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
    const bool regroup = ReleaseRecords();
    const std::unordered_set<const TFileRec *> doomed(recs.begin(), recs.end());
    std::vector<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (doomed.contains(m_model->RecAt(row)))
            rows.push_back(row);
    }
    // The view lets go of the records before they are freed.
    m_model->RemoveRows(rows);
    for (const TFileRec *rec : recs) {
        m_contentGroups->erase(rec);
        m_contentKeys.erase(rec);
    }
    ::RemoveRecs(*m_files, recs);
    ++m_listVersion;
    m_totalKB = m_files->TotalKB();
    UpdateTotals();
    RefreshSelectionSummary();
    if (regroup)
        StartGrouping(m_groupFilter);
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

void TFileListPane::SetName(TFileRec &rec, const std::string &name)
{
    const bool regroup = ReleaseRecords();
    m_files->SetName(&rec, name);
    m_view->viewport()->update();
    if (regroup)
        StartGrouping(m_groupFilter);
}

void TFileListPane::RenameFolder(const std::string &oldFolder, const std::string &newFolder)
{
    const bool regroup = ReleaseRecords();
    m_files->RenameFolder(oldFolder, newFolder);
    if (regroup)
        StartGrouping(m_groupFilter);
}

void TFileListPane::ShowTotals()
{
    m_totalText =
        tr("Total : %1 files / %2")
            .arg(ToDisplay(IntToCommaStr(m_files->Count())), ToDisplay(SizeText(m_totalKB)));
    if (!m_scanning)
        m_panels[0]->setText(m_totalText);
    const std::uint8_t filter = m_files->FilterKind;
    m_filterPanel->setVisible(filter != fkNone);
    // Said plainly beside the counts: whether the groups shown are proven or only alike.
    const QString kind = !m_model->Grouped()       ? QString()
                         : m_model->GroupsProven() ? tr(", proven the same")
                                                   : tr(", only alike");
    m_filterPanel->setText(filter == fkNone
                               ? QString()
                               : tr("%1: %2 of %3")
                                         .arg(FilterName(filter),
                                              ToDisplay(IntToCommaStr(m_model->rowCount())),
                                              ToDisplay(IntToCommaStr(m_files->Count()))) +
                                     kind);
    ShowCompareOffer();
}

void TFileListPane::ShowCompareOffer()
{
    m_compareButton->setVisible(m_model->Grouped() && !m_model->GroupsProven() && !m_scanning);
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
    m_panels[1]->setText(tr("Drive %1 = %2 Free").arg(ToDisplay(mountPoint), freeSpace));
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
    Start(std::move(request), srcTreeFolder);
}

void TFileListPane::ScanEntries(std::vector<TFolderRec> entries)
{
    TScanRequest request;
    request.FromFolderList = true;
    m_pendingEntries = entries;
    request.Entries = std::move(entries);
    Start(std::move(request), srcFolderList);
}

void TFileListPane::Start(TScanRequest request, Source source)
{
    if (m_cancel)
        *m_cancel = true;
    request.Generation = ++m_generation;
    m_cancel = request.Cancel;
    m_pendingSource = source;
    // The filter whose groups were on their way holds for the new rows.
    if (m_grouping)
        m_files->FilterKind = m_groupFilter;
    m_grouping = false;
    m_contentProgress.reset();
    m_lengthProgress.reset();
    m_listRead.reset();
    BeginWork();
    m_folders = 0;
    m_filesFound = 0;
    m_archive = request.Archive && request.Archive->IsArchive(request.TreeFolder)
                    ? request.TreeFolder
                    : std::string();
    m_extracting = !m_archive.empty();
    m_extractDone = 0;
    m_extractTotal = 0;
    ShowProgress();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request = std::move(request)] { worker->Run(request); },
        Qt::QueuedConnection);
}

void TFileListPane::BeginWork()
{
    if (m_scanning)
        return;
    m_scanning = true;
    m_elapsed.start();
    m_progressTimer.start();
    m_stop->setEnabled(true);
    m_stopButton->setVisible(true);
    ShowCompareOffer();
}

template <typename Request>
void TFileListPane::StartCheck(Request request, void (TScanWorker::*check)(const Request &))
{
    if (m_cancel)
        *m_cancel = true;
    request.Generation = ++m_generation;
    m_cancel = request.Cancel;
    request.ListInUse = m_listInUse;
    request.Files = m_files;
    m_listRead = request.ListRead;
    m_grouping = false;
    m_checkedVersion = m_listVersion;
    BeginWork();
    ShowProgress();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, check, request = std::move(request)] { (worker->*check)(request); },
        Qt::QueuedConnection);
}

void TFileListPane::CheckContent()
{
    // The rows on their way are another list: the check waits for them (ScanFinished).
    if (ScanRunning()) {
        ShowRows(fkContent);
        return;
    }
    StartContentCheck(nullptr);
}

void TFileListPane::CompareShownByContent()
{
    if (m_scanning)
        return;
    StartContentCheck(std::make_shared<const std::unordered_set<const TFileRec *>>(
        m_model->Rows().begin(), m_model->Rows().end()));
}

void TFileListPane::StartContentCheck(
    std::shared_ptr<const std::unordered_set<const TFileRec *>> only)
{
    TContentRequest request;
    request.Only = std::move(only);
    m_contentProgress = request.Progress;
    m_lengthProgress.reset();
    StartCheck(std::move(request), &TScanWorker::CheckContent);
}

void TFileListPane::ContentChecked(quint64 generation,
                                   const std::shared_ptr<TContentResult> &result)
{
    if (generation != m_generation || !m_scanning)
        return;
    // Records removed meanwhile: the result no longer answers the list. (A filter chosen
    // meanwhile has cancelled the check.)
    const TTwinResult &twins = result->Twins;
    if (twins.Cancelled || m_listVersion != m_checkedVersion) {
        EndScan();
        return;
    }
    auto groups = std::make_shared<TRowGroups>();
    m_contentKeys.clear();
    for (size_t group = 0; group < twins.Groups.size(); ++group) {
        const std::vector<TTwinFile> &files = twins.Groups[group].Files;
        for (size_t file = 0; file < files.size(); ++file) {
            for (size_t path = 0; path < files[file].Paths.size(); ++path) {
                const size_t input = files[file].Paths[path];
                const TFileRec *rec = result->Recs[input];
                (*groups)[rec] = {int(group), int(file), path > 0, files[file].MaybeSameFile};
                m_contentKeys[rec] = files[file].Identity;
            }
        }
    }
    m_contentGroups = std::move(groups);
    m_contentKnown = true;
    m_provenFilter = fkContent;
    m_contentGain = twins.BytesToGain;
    m_unreadableCount = qint64(twins.Unreadable.size());
    m_firstUnreadable.clear();
    if (!twins.Unreadable.empty()) {
        const TUnreadable &first = twins.Unreadable.front();
        m_firstUnreadable = result->Recs[first.Input]->FullPath() + " (" + first.Reason + ")";
    }
    // The check's work goes on as the grouping of its rows on the worker.
    StopWork();
    ShowRows(fkContent);
}

void TFileListPane::CheckLengths()
{
    if (ScanRunning()) {
        ShowRows(fkLength);
        return;
    }
    TLengthRequest request;
    request.Step = InitParam.LengthStep;
    m_contentProgress.reset();
    m_lengthProgress = request.Progress;
    StartCheck(std::move(request), &TScanWorker::CheckLengths);
}

void TFileListPane::LengthsChecked(quint64 generation, const std::shared_ptr<TLengthResult> &result)
{
    if (generation != m_generation || !m_scanning)
        return;
    // Records removed meanwhile: the result no longer answers the list. (A filter chosen
    // meanwhile has cancelled the check.)
    if (result->Cancelled || m_listVersion != m_checkedVersion) {
        EndScan();
        return;
    }
    m_mediaFacts->Add(result->Paths, result->Facts);
    auto groups = std::make_shared<TRowGroups>();
    for (size_t group = 0; group < result->Groups.size(); ++group) {
        for (size_t file = 0; file < result->Groups[group].size(); ++file)
            (*groups)[result->Recs[result->Groups[group][file]]] = {int(group), int(file), false};
    }
    m_contentGroups = std::move(groups);
    m_contentKnown = true;
    m_provenFilter = fkLength;
    m_unreadableCount = 0;
    m_firstUnreadable.clear();
    for (size_t i = 0; i < result->Facts.size(); ++i) {
        if (result->Facts[i].Failure.empty())
            continue;
        if (m_unreadableCount++ == 0)
            m_firstUnreadable = result->Paths[i] + " (" + result->Facts[i].Failure + ")";
    }
    StopWork();
    // The durations that made the groups are worth seeing beside them.
    InitParam.LengthColumn = true;
    ShowMediaColumns(true, InitParam.ResolutionColumn);
    ShowRows(fkLength);
}

void TFileListPane::CancelScan()
{
    if (!m_scanning)
        return;
    *m_cancel = true;
    // A result still on its way belongs to an older generation now and is dropped.
    ++m_generation;
    EndScan();
}

void TFileListPane::ScanProgress(quint64 generation, qint64 folders, qint64 files)
{
    if (generation != m_generation)
        return;
    m_folders = folders;
    m_filesFound = files;
    m_extracting = false;
    ShowProgress();
}

void TFileListPane::ExtractProgress(quint64 generation, qint64 done, qint64 total)
{
    if (generation != m_generation)
        return;
    m_extractDone = done;
    m_extractTotal = total;
    ShowProgress();
}

void TFileListPane::ScanCounted(quint64 generation, qint64 records)
{
    // Made while the worker marks and sorts, when every record will have its row.
    if (generation == m_generation && m_scanning && ShowsEveryRecord(m_files->FilterKind))
        m_view->MakeRoomForRows(int(std::min<qint64>(records, INT_MAX)));
}

void TFileListPane::ShowProgress()
{
    if (m_grouping)
        m_panels[0]->setText(
            tr("Grouping twins (%1 s)").arg(double(m_elapsed.elapsed()) / 1000.0, 0, 'f', 1));
    else if (m_contentProgress)
        m_panels[0]->setText(ContentProgressText(*m_contentProgress));
    else if (m_lengthProgress)
        m_panels[0]->setText(LengthProgressText(*m_lengthProgress));
    else if (m_extracting)
        m_panels[0]->setText(ExtractProgressText(m_archive.substr(m_archive.rfind('/') + 1),
                                                 m_extractDone, m_extractTotal));
    else
        m_panels[0]->setText(ScanProgressText(m_folders, m_filesFound, m_elapsed.elapsed()));
}

TFileListPane::RecordsHold::RecordsHold(TFileListPane &pane) : m_pane(pane)
{
    ++m_pane.m_holds;
}

TFileListPane::RecordsHold::~RecordsHold()
{
    if (--m_pane.m_holds == 0 && m_pane.m_held)
        m_pane.ScanFinished(std::exchange(m_pane.m_held, nullptr));
}

void TFileListPane::ScanFinished(const std::shared_ptr<TScanResult> &result)
{
    if (result->Generation != m_generation || !m_scanning) {
        Discard(std::move(result->Files));
        return;
    }
    if (m_holds > 0) {
        m_held = result;
        return;
    }
    SetTag(m_pendingSource);
    if (!result->Files) {
        EndScan();
        if (!result->Error.empty())
            Prompt::Error(m_view->window(), QString::fromLocal8Bit(result->Error.c_str()));
        return;
    }
    m_noticePanel->setText(UnlistedFoldersText(result->Missing, result->Unreadable));
    if (m_pendingSource == srcFolderList)
        emit EntriesScanned(m_pendingEntries, result->Missing);
    // The filter chosen in the menu holds for the new rows too.
    result->Files->FilterKind = m_files->FilterKind;
    std::shared_ptr<TFileLists> old = std::move(m_files);
    m_files = std::move(result->Files);
    ++m_listVersion;
    m_contentGroups = std::make_shared<TRowGroups>();
    m_contentKeys.clear();
    m_contentKnown = false;
    m_partNameMarked = false;
    // The worker is done with the old records and their marks.
    HideSizeMarks(false);
    m_mediaFacts->Forget();
    // The view lets go of the old records before they are freed; the twin groups of the new
    // rows come from the worker in turn. All records in list order are made on the worker.
    if (ShowsEveryRecord(m_files->FilterKind))
        m_model->ResetGrouped(std::move(result->Rows), {});
    else
        m_model->ResetFrom(*m_files);
    m_groupPanel->clear();
    Discard(std::move(old));
    m_totalKB = result->TotalKB;
    UpdateTotals();
    EndScan();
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
    else if (m_files->FilterKind != fkNone)
        StartGrouping(m_files->FilterKind);
}

void TFileListPane::EndScan()
{
    StopWork();
    emit ScanEnded();
}

void TFileListPane::StopWork()
{
    m_scanning = false;
    m_grouping = false;
    m_contentProgress.reset();
    m_panels[0]->setText(m_totalText);
    m_lengthProgress.reset();
    m_listRead.reset();
    m_progressTimer.stop();
    m_stop->setEnabled(false);
    m_stopButton->setVisible(false);
    ShowCompareOffer();
}

void TFileListPane::Discard(std::shared_ptr<TFileLists> files)
{
    if (!files)
        return;
    QMetaObject::invokeMethod(
        m_worker, [files = std::move(files)]() mutable { files.reset(); }, Qt::QueuedConnection);
}
