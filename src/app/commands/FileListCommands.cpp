/*
 * Wires the file-list pane to the folder tree, the folder list and its own popup items, so that
 * tree and folder-list selections, header clicks and the filter and Select Copies items each end
 * in a scan, a sort or a filter call on the pane. The constructor builds the actions before it
 * connects any signal, because the slots and the first SyncSelectCopies call dereference the
 * action pointers, which start null. Two members hold shared state: the folder-list viewport
 * pointer, and m_selectedByPress. The event filter clears that flag on each mouse press and the
 * selection slot sets it, so the click handler can tell a click that changed the selection from
 * one on an entry that was already selected. The user's click sets a filter's check mark first,
 * and the marks are corrected from the pane's filter kind whenever the pane's work ends.
 */
#include "app/commands/FileListCommands.h"

#include "app/commands/MenuActions.h"
#include "app/commands/StatusMessage.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/FolderListPane.h"
#include "core/StrLibs.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

TFileListCommands::TFileListCommands(QWidget &window, TFileListPane &files, TFolderTree &tree,
                                     TFolderListPane &folders)
    : QObject(&window), m_window(window), m_files(files), m_tree(tree), m_folders(folders)
{
    setObjectName("FileListCommands");
    BuildActions();
    connect(files.View().horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFileListCommands::ListView1ColumnClick);
    connect(&tree, &TFolderTree::OnChange, this, &TFileListCommands::FolderTree1Change);
    connect(&tree, &TFolderTree::OnFolderChanged, this,
            &TFileListCommands::FolderTree1FolderChanged);
    connect(&files, &TFileListPane::WorkEnded, this, &TFileListCommands::SyncFilterChecks);
    // Either a reset or a layout change sends the pane's proof state to be read again, so the
    // Select Copies items never keep a state taken from the rows before the change.
    connect(&files.Model(), &QAbstractItemModel::modelReset, this,
            &TFileListCommands::SyncSelectCopies);
    connect(&files.Model(), &QAbstractItemModel::layoutChanged, this,
            &TFileListCommands::SyncSelectCopies);
    // Called once here so the Select Copies items start in the right enabled state before any
    // model signal arrives.
    SyncSelectCopies();
    // Scanned entries are forwarded pane to pane, without passing through this object.
    connect(&files, &TFileListPane::EntriesScanned, &folders, &TFolderListPane::MarkMissing);
    connect(folders.View().selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFileListCommands::FolderListSelectItem);
    // Mouse presses arrive at the viewport, not at the view, so the filter is installed there; the
    // pointer is kept for the comparison in eventFilter.
    m_folderListViewport = folders.View().viewport();
    m_folderListViewport->installEventFilter(this);
    // Order of events for one click: the press clears the flag, a selection change sets it, then
    // itemClicked reads it. On an unselected entry the selection slot has already scanned and the
    // flag is true, so nothing more happens; on an entry already selected no selection change
    // comes, the flag stays false, and Refresh runs.
    connect(&folders.View(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The click selected nothing new (a Ctrl+click on it deselects): the user asks for the
        // entries again.
        if (!m_selectedByPress && item->isSelected())
            Refreash1Click();
    });
}

bool TFileListCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: events also come while the window is being destroyed.
    if (watched == m_folderListViewport && event->type() == QEvent::MouseButtonPress)
        m_selectedByPress = false;
    // Always false, so the press still reaches the viewport and can change the selection.
    return false;
}

void TFileListCommands::BuildActions()
{
    Refreash1 = NewMenuAction(this, "Refreash1", tr("Refresh"), Qt::Key_F8);
    connect(Refreash1, &QAction::triggered, this, &TFileListCommands::Refreash1Click);

    DispFilter1 = new QMenu(tr("Same Filter..."), &m_window);
    DispFilter1->setObjectName("DispFilter1");
    N_SzFilter = NewMenuAction(this, "N_SzFilter", tr("by Size"), Qt::Key_F5);
    N_CtFilter = NewMenuAction(this, "N_CtFilter", tr("by Content"), Qt::CTRL | Qt::Key_F5);
    N_NmFilter = NewMenuAction(this, "N_NmFilter", tr("by Name"), Qt::Key_F6);
    N_DtFilter = NewMenuAction(this, "N_DtFilter", tr("by Date"), Qt::Key_F7);
    N_LnFilter = NewMenuAction(this, "N_LnFilter", tr("by Length"), Qt::CTRL | Qt::Key_F7);
    N_NSPFilter = NewMenuAction(this, "N_NSPFilter", tr("by Name(no SP)"), Qt::CTRL | Qt::Key_F6);
    N_LkFilter = NewMenuAction(this, "N_LkFilter", tr("by Look"), Qt::CTRL | Qt::Key_F9);
    NameFilter2 = NewMenuAction(this, "NameFilter2", tr("PartNameAs.."), Qt::Key_F9);
    ClearFilter1 = NewMenuAction(this, "ClearFilter1", tr("Clear"), Qt::Key_F10);

    // The filters are radio items, any of which may also be switched off again.
    auto *radio = new QActionGroup(this);
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Tags start at 1 and index FilterKindOfTag and SortKeyOfTag: N_SzFilter gets 1, N_NmFilter 2,
    // N_DtFilter 3 and N_NSPFilter 4. Only these four carry a tag; the other filters have their
    // own handlers.
    int tag = 1;
    for (QAction *filter : {N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter}) {
        filter->setData(tag++);
        connect(filter, &QAction::triggered, this, [this, filter] { N_FilterClick(filter); });
    }
    // All eight filter items, the name filter included, share one group, so checking any of them
    // unchecks the rest; ClearFilter1 stays outside the group as a plain command.
    for (QAction *filter : {N_SzFilter, N_CtFilter, N_NmFilter, N_DtFilter, N_LnFilter, N_LkFilter,
                            N_NSPFilter, NameFilter2}) {
        filter->setCheckable(true);
        radio->addAction(filter);
    }
    // The content, length and look filters start a check on the pane rather than setting a filter
    // here; the member pointer picks which check runs.
    connect(N_CtFilter, &QAction::triggered, this,
            [this] { CheckFilterClick(N_CtFilter, &TFileListPane::CheckContent); });
    connect(N_LnFilter, &QAction::triggered, this,
            [this] { CheckFilterClick(N_LnFilter, &TFileListPane::CheckLengths); });
    connect(N_LkFilter, &QAction::triggered, this,
            [this] { CheckFilterClick(N_LkFilter, &TFileListPane::CheckLooks); });
    connect(NameFilter2, &QAction::triggered, this, &TFileListCommands::NameFilter2Click);
    connect(ClearFilter1, &QAction::triggered, this, &TFileListCommands::ClearFilter1Click);

    DispFilter1->addActions(
        {N_SzFilter, N_CtFilter, N_NmFilter, N_DtFilter, N_LnFilter, N_LkFilter, N_NSPFilter});
    DispFilter1->addSeparator()->setObjectName("N22");
    DispFilter1->addAction(NameFilter2);
    DispFilter1->addSeparator()->setObjectName("N21");
    DispFilter1->addAction(ClearFilter1);

    SelectCopies1 = new QMenu(tr("Select Copies"), &m_window);
    SelectCopies1->setObjectName("SelectCopies1");
    KeepOldest1 = NewMenuAction(this, "KeepOldest1", tr("Keep the Oldest"), {});
    KeepNewest1 = NewMenuAction(this, "KeepNewest1", tr("Keep the Newest"), {});
    KeepFirstListed1 =
        NewMenuAction(this, "KeepFirstListed1", tr("Keep the First in the Folder List"), {});
    KeepInFolder1 = NewMenuAction(this, "KeepInFolder1", tr("Keep in This Folder"), {});
    KeepInFolder1->setStatusTip(tr("Files in the folder of the current row are kept first, for "
                                   "the rest of the session"));
    KeepBest1 = NewMenuAction(this, "KeepBest1", tr("Keep the Best Quality"), {});
    SelectCopies1->addActions({KeepOldest1, KeepNewest1, KeepFirstListed1, KeepBest1});
    SelectCopies1->addSeparator();
    SelectCopies1->addAction(KeepInFolder1);
    // Each rule is captured by value in its lambda. KeepInFolder1 is handled apart because it
    // needs the current row's record.
    const std::pair<QAction *, EKeepRule> rules[] = {{KeepOldest1, EKeepRule::Oldest},
                                                     {KeepNewest1, EKeepRule::Newest},
                                                     {KeepFirstListed1, EKeepRule::FirstListed},
                                                     {KeepBest1, EKeepRule::BestQuality}};
    for (const auto &[action, rule] : rules)
        connect(action, &QAction::triggered, this, [this, rule] { m_files.SelectCopies(rule); });
    connect(KeepInFolder1, &QAction::triggered, this, [this] {
        // With no record at the current row the command ends without a message.
        const TFileRec *rec = m_files.Model().RecAt(m_files.View().currentIndex().row());
        if (!rec)
            return;
        m_files.KeepInFolder(*rec->Folder);
        ShowStatusMessage(m_window,
                          tr("Files in %1 are now kept first.").arg(ToDisplay(*rec->Folder)));
    });
}

void TFileListCommands::ScanTreeFolder()
{
    // The tree-change and explicit commands all end here: the pane scans whatever folder the tree
    // has selected at the moment of the call.
    m_files.ScanTreeFolder(m_tree.SelectedPath());
}

void TFileListCommands::FolderTree1Change()
{
    ScanTreeFolder();
}

void TFileListCommands::N15Click()
{
    ScanTreeFolder();
}

void TFileListCommands::Refreash1Click()
{
    // The entries are copied out of the folder list and moved into the pane. An empty selection
    // falls back to the tree folder, so Refresh always scans something.
    std::vector<TFolderRec> entries = m_folders.SelectedEntries();
    if (entries.empty()) {
        ScanTreeFolder();
        return;
    }
    m_files.ScanEntries(std::move(entries));
}

bool TFileListCommands::ShowsTreeFolder() const
{
    // Any Tag value other than srcTreeFolder counts as rows of folder-list entries.
    return m_files.Tag() == TFileListPane::srcTreeFolder;
}

void TFileListCommands::Rescan()
{
    // Repeats the last kind of scan. Rows from folder-list entries are refreshed from the entries
    // selected now, or from the tree folder if none are selected now.
    if (!ShowsTreeFolder())
        Refreash1Click();
    else
        ScanTreeFolder();
}

void TFileListCommands::FolderListSelectItem(const QItemSelection &selected)
{
    // Each newly selected entry asks for a scan of all selected entries; as every such scan
    // gives the same list, one scan serves all entries selected in one go (a range selected
    // with Shift, or Select All).
    m_selectedByPress = true;
    // A change that only deselects has an empty selected range and scans nothing. The flag is
    // still set, so the click that follows does not scan either.
    if (!selected.isEmpty())
        Refreash1Click();
}

void TFileListCommands::FolderTree1FolderChanged(const std::string &oldFolder,
                                                 const std::string &newFolder)
{
    // This object only forwards the two paths; the pane renames its records.
    m_files.RenameFolder(oldFolder, newFolder);
}

void TFileListCommands::ListView1ColumnClick(int column)
{
    // The busy cursor lasts until the early return. Every other column index goes to ShowFileList
    // unchanged.
    if (column == TFileListModel::colType) {
        const TBusyCursor busy;
        m_files.SortRowsByType();
        return;
    }
    m_files.ShowFileList(column);
}

void TFileListCommands::N_FilterClick(QAction *sender)
{
    // The action has toggled itself, and the radio group has unchecked the others.
    NameFilter2->setChecked(false);
    const int tag = sender->data().toInt();
    // Unchecking keeps the tag's sort key and drops only the filter. For example, unchecking by
    // Name (tag 2) calls SetFilter(fkNone, SortKeyOfTag[2]).
    m_files.SetFilter(sender->isChecked() ? FilterKindOfTag[size_t(tag)] : fkNone,
                      SortKeyOfTag[size_t(tag)]);
}

void TFileListCommands::CheckFilterClick(QAction *filter, void (TFileListPane::*check)())
{
    NameFilter2->setChecked(false);
    // When checked, no filter is set here; the check runs. When unchecked, the filter is dropped
    // with no sort key (-1).
    if (filter->isChecked()) {
        (m_files.*check)();
        return;
    }
    m_files.SetFilter(fkNone, -1);
}

void TFileListCommands::SyncFilterChecks()
{
    // Each item ends up checked exactly when its kind equals the pane's FilterKind. A check that
    // ended with another filter, or with none, overwrites the mark the user's click set.
    const std::uint8_t kind = m_files.Files().FilterKind;
    for (QAction *filter : {N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter})
        filter->setChecked(FilterKindOfTag[size_t(filter->data().toInt())] == kind);
    N_CtFilter->setChecked(kind == fkContent);
    N_LnFilter->setChecked(kind == fkLength);
    N_LkFilter->setChecked(kind == fkLook);
    NameFilter2->setChecked(kind == fkPartName);
}

void TFileListCommands::SyncSelectCopies()
{
    // The submenu and four of its items follow CopiesProven alone. KeepBest1 follows the model's
    // group proof being Look, and EnableWithReason gives it the reason text.
    const bool proven = m_files.CopiesProven();
    SelectCopies1->setEnabled(proven);
    for (QAction *keep : {KeepOldest1, KeepNewest1, KeepFirstListed1, KeepInFolder1})
        keep->setEnabled(proven);
    EnableWithReason(*KeepBest1, m_files.Model().GroupProof() == TGroupProof::Look,
                     tr("Only for groups by Look: copies by content are of one quality."));
    // Why it is greyed out, where groups are shown that only look alike.
    const QString reason =
        proven || !m_files.Model().Grouped()
            ? QString()
            : tr("Only for groups proven by content or by look: these only look alike. Use "
                 "Compare by Content first.");
    SelectCopies1->menuAction()->setToolTip(reason);
    SelectCopies1->menuAction()->setStatusTip(reason);
}

void TFileListCommands::NameFilter2Click()
{
    // The hold is a scoped object over the pane that lasts for the whole command, including while
    // the prompt is open.
    const TFileListPane::RecordsHold hold(m_files);
    if (!NameFilter2->isChecked()) {
        m_files.SetFilter(fkNone, -1);
        return;
    }
    std::string proposed;
    // With nothing selected the prompt opens with an empty text.
    if (const TFileRec *rec = m_files.FirstSelectedRec())
        proposed = NameWithoutExt(rec->Name);
    const std::optional<QString> text = Prompt::InputText(
        &m_window, tr("Name Filter..."), tr("Name Partial Strings: "), ToDisplay(proposed));
    // The item has already checked itself when triggered, so a cancelled prompt unchecks it again;
    // the pane's filter is left as it was.
    if (!text) {
        NameFilter2->setChecked(false);
        return;
    }
    const TBusyCursor busy;
    // The typed text goes to the pane as bytes, with kind fkPartName and no sort key.
    m_files.SetFilter(fkPartName, -1, ToBytes(*text));
}

void TFileListCommands::ClearFilter1Click()
{
    // All eight are unchecked by hand, because the exclusive group only unchecks the others when
    // one of them is checked.
    for (QAction *filter : {N_SzFilter, N_CtFilter, N_NmFilter, N_DtFilter, N_LnFilter, N_LkFilter,
                            N_NSPFilter, NameFilter2})
        filter->setChecked(false);
    m_files.SetFilter(fkNone, -1);
}
