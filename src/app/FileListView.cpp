#include "FileListView.h"

#include "Main.h"
#include "PopupMenu1.h"
#include "core/Scan.h"
#include "core/StrLibs.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>
#include <stdexcept>

TFileListView::TFileListView(TForm1 &form)
    : QObject(&form), m_form(form), m_model(new TFileListModel(this))
{
    QTreeView *view = form.ListView1;
    view->setModel(m_model);
    view->setIconSize(QSize(16, 16));
    for (int column = 0; column < TFileListModel::colFolder; ++column)
        view->header()->resizeSection(column, TFileListModel::ColumnWidths[column]);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsClickable(true);
    view->header()->setSortIndicatorShown(false);
    SetTag(srcTreeFolder);
    BuildActions();

    connect(view->header(), &QHeaderView::sectionClicked, this,
            &TFileListView::ListView1ColumnClick);
    // Every change of the selection by mouse or keyboard refreshes the summary; a rebuild
    // resets the selection silently and so keeps it.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFileListView::ListView1Click);
    connect(form.FolderTree1, &TFolderTree::OnChange, this, &TFileListView::FolderTree1Change);
    connect(form.FolderTree1, &TFolderTree::OnFolderChanged, this,
            &TFileListView::FolderTree1FolderChanged);
    connect(form.FolderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFileListView::FolderListSelectItem);
}

void TFileListView::BuildActions()
{
    Refreash1 = NewMenuAction(this, "Refreash1", "Refreash", Qt::Key_F8);
    connect(Refreash1, &QAction::triggered, this, &TFileListView::Refreash1Click);

    DispFilter1 = new QMenu("Same Filter...", &m_form);
    DispFilter1->setObjectName("DispFilter1");
    N_SzFilter = NewMenuAction(this, "N_SzFilter", "by Size", Qt::Key_F5);
    N_NmFilter = NewMenuAction(this, "N_NmFilter", "by Name", Qt::Key_F6);
    N_DtFilter = NewMenuAction(this, "N_DtFilter", "by Date", Qt::Key_F7);
    N_NSPFilter = NewMenuAction(this, "N_NSPFilter", "by Name(no SP)", Qt::CTRL | Qt::Key_F6);
    NameFilter2 = NewMenuAction(this, "NameFilter2", "PartNameAs..", Qt::Key_F9);
    ClearFilter1 = NewMenuAction(this, "ClearFilter1", "Clear", Qt::Key_F10);

    // The five filters are radio items, any of which may also be switched off again.
    auto *radio = new QActionGroup(this);
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    int tag = 1;
    for (QAction *filter : {N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter}) {
        filter->setData(tag++);
        connect(filter, &QAction::triggered, this, [this, filter] { N_FilterClick(filter); });
    }
    for (QAction *filter : {N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter, NameFilter2}) {
        filter->setCheckable(true);
        radio->addAction(filter);
    }
    connect(NameFilter2, &QAction::triggered, this, &TFileListView::NameFilter2Click);
    connect(ClearFilter1, &QAction::triggered, this, &TFileListView::ClearFilter1Click);

    DispFilter1->addActions({N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter});
    DispFilter1->addSeparator()->setObjectName("N22");
    DispFilter1->addAction(NameFilter2);
    DispFilter1->addSeparator()->setObjectName("N21");
    DispFilter1->addAction(ClearFilter1);
}

int TFileListView::Tag() const
{
    return m_form.ListView1->property("Tag").toInt();
}

void TFileListView::SetTag(Source source)
{
    m_form.ListView1->setProperty("Tag", int(source));
}

void TFileListView::ShowFileList(int sortKey)
{
    const TBusyCursor busy;
    if (sortKey >= 0)
        m_form.FFileLists->SortBy(sortKey);
    m_model->ResetFrom(*m_form.FFileLists);
}

void TFileListView::UpdateTotals()
{
    TFileLists &list = *m_form.FFileLists;
    list.ResetSort();
    list.ComputeMarks({});
    m_form.StatusPanels[0]->setText(ToDisplay("Total : " + IntToCommaStr(list.Count()) +
                                              " files / " + SizeText(list.TotalKB())));
    m_form.StatusPanels[1]->setText("Drive " + ToDisplay(m_form.FolderTree1->CurrentMountPoint()) +
                                    " = " + m_form.FolderTree1->FreeSpaceText() + " Free");
}

void TFileListView::ListView1Click()
{
    std::int64_t count = 0;
    std::uint64_t kb = 0;
    for (const QItemSelectionRange &range : m_form.ListView1->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            ++count;
            if (const TFileRec *rec = m_model->RecAt(row))
                kb += std::uint64_t(rec->Size / 1024);
        }
    }
    m_form.StatusPanels[2]->setText(
        ToDisplay("Select of " + IntToCommaStr(count) + " files (" + SizeText(kb) + ")"));
}

template <typename Fill> void TFileListView::Scan(Source source, Fill fill)
{
    // Before start-up has made the list, and after shut-down has freed it, there is nothing
    // to fill.
    if (!m_form.FFileLists)
        return;
    try {
        const TBusyCursor busy;
        // The view lets go of the records before they are freed.
        m_model->Clear();
        m_form.FFileLists->Clear();
        fill(*m_form.FFileLists);
        UpdateTotals();
        ShowFileList(skName);
    } catch (const std::exception &error) {
        SetTag(source);
        Prompt::Error(&m_form, QString::fromLocal8Bit(error.what()));
        return;
    }
    SetTag(source);
}

void TFileListView::ScanTreeFolder()
{
    Scan(srcTreeFolder, [this](TFileLists &list) {
        list.RoundSize = InitParam.RoundSize;
        ScanFolder(list, nullptr, m_form.FolderTree1->CurrentFolder());
    });
}

void TFileListView::FolderTree1Change()
{
    ScanTreeFolder();
}

void TFileListView::N15Click()
{
    ScanTreeFolder();
}

void TFileListView::Refreash1Click()
{
    if (m_form.FolderList->selectedItems().isEmpty()) {
        ScanTreeFolder();
        return;
    }
    Scan(srcFolderList, [this](TFileLists &list) {
        for (int i = 0; i < m_form.FolderList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_form.FolderList->topLevelItem(i);
            if (const TFolderRec *rec = TForm1::FolderRecOf(item); rec && item->isSelected())
                ScanFolderEntry(list, *rec);
        }
    });
}

void TFileListView::Rescan()
{
    if (Tag() != srcTreeFolder)
        Refreash1Click();
    else
        ScanTreeFolder();
}

void TFileListView::FolderListSelectItem(const QItemSelection &selected)
{
    // Each newly selected entry asks for a scan of all selected entries; as every such scan
    // gives the same list, one scan serves all entries selected in one go (a range selected
    // with Shift, or Select All).
    if (!selected.isEmpty())
        Refreash1Click();
}

void TFileListView::FolderTree1FolderChanged(const std::string &oldFolder,
                                             const std::string &newFolder)
{
    m_form.FFileLists->RenameFolder(oldFolder, newFolder);
}

void TFileListView::ListView1ColumnClick(int column)
{
    if (column == TFileListModel::colType) {
        const TBusyCursor busy;
        m_model->SortRowsByType();
        return;
    }
    ShowFileList(column);
}

void TFileListView::N_FilterClick(QAction *sender)
{
    // The action has toggled itself, and the radio group has unchecked the others.
    NameFilter2->setChecked(false);
    const int tag = sender->data().toInt();
    m_form.FFileLists->FilterKind = sender->isChecked() ? FilterKindOfTag[size_t(tag)] : fkNone;
    ShowFileList(SortKeyOfTag[size_t(tag)]);
}

void TFileListView::NameFilter2Click()
{
    TFileLists &list = *m_form.FFileLists;
    if (!NameFilter2->isChecked()) {
        list.FilterKind = fkNone;
        ShowFileList(-1);
        return;
    }
    std::string proposed;
    const std::vector<int> selected =
        TFileListModel::RowsOf(m_form.ListView1->selectionModel()->selection());
    if (const TFileRec *rec = selected.empty() ? nullptr : m_model->RecAt(selected.front()))
        proposed = NameWithoutExt(rec->Name);
    const std::optional<QString> text =
        Prompt::InputText(&m_form, "Name Filter...", "Name Partial Strings: ", ToDisplay(proposed));
    if (!text) {
        NameFilter2->setChecked(false);
        return;
    }
    const TBusyCursor busy;
    list.FilterKind = fkPartName;
    list.ComputeMarks(ToBytes(*text));
    ShowFileList(-1);
}

void TFileListView::ClearFilter1Click()
{
    m_form.FFileLists->FilterKind = fkNone;
    for (QAction *filter : {N_SzFilter, N_NmFilter, N_DtFilter, N_NSPFilter, NameFilter2})
        filter->setChecked(false);
    ShowFileList(-1);
}
