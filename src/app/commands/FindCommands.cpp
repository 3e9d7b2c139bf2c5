/*
 * Runs the find box and the selection commands of the file list. Enter in the box and the Find
 * buttons search record names with ContainsAtCharBoundary, and SelectRange and FocusRow turn the
 * hits into the selection and the focused row. Find walks forward from below the first selected
 * row and stops at the first hit. Find+Select collects every hit and, when there is more than one,
 * moves them to the top before selecting them as one range. Bulk selection commands go through
 * SelectRows under TBulkUpdate, which stops repainting until the command returns, and
 * PopupMenu3Popup looks up other units' items by object name to enable them before the menu opens.
 */
#include "app/commands/FindCommands.h"

#include "app/commands/MenuActions.h"
#include "app/commands/StatusMessage.h"
#include "app/filelist/FileListPane.h"
#include "app/filelist/RowSelectionModel.h"
#include "core/StrLibs.h"
#include "core/Utf8Text.h"
#include "platform/Icons.h"
#include "platform/Text.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <string>

namespace {

bool IsFolder(const TFileRec &rec)
{
    // Attr is a bit set; only the faDirectory bit decides.
    return rec.Attr & faDirectory;
}

// Stops the view's repainting until the end of a command that changes many rows.
class TBulkUpdate
{
  public:
    // The earlier update state is kept and restored, so nested bulk updates leave repainting off
    // until the outermost one ends.
    explicit TBulkUpdate(QWidget &widget) : m_widget(widget), m_wasEnabled(widget.updatesEnabled())
    {
        widget.setUpdatesEnabled(false);
    }
    ~TBulkUpdate() { m_widget.setUpdatesEnabled(m_wasEnabled); }
    // Not copyable, since a copy would restore the state a second time.
    TBulkUpdate(const TBulkUpdate &) = delete;
    TBulkUpdate &operator=(const TBulkUpdate &) = delete;

  private:
    QWidget &m_widget;
    bool m_wasEnabled;
};

} // namespace

bool IsMediaFileName(std::string_view name, std::string_view mediaType)
{
    const std::string_view ext = ExtOf(name);
    return !ext.empty() && ContainsAtCharBoundary(mediaType, ext);
}

bool IsPlayerFileName(std::string_view name, std::string_view mediaType)
{
    const std::string ext = AsciiLower(ExtOf(name));
    return !ext.empty() && mediaType.find(ext) != std::string_view::npos;
}

TFindCommands::TFindCommands(QWidget &window, TFileListPane &files, QComboBox &findStr,
                             QAction &findBtn, QAction &findSelectBtn)
    : QObject(&window), m_window(window), m_files(files), m_model(files.Model()),
      m_findStr(findStr), m_findBtn(findBtn)
{
    setObjectName("FindCommands");
    BuildActions();
    connect(&findBtn, &QAction::triggered, this, &TFindCommands::FindBtnClick);
    connect(&findSelectBtn, &QAction::triggered, this, &TFindCommands::FindSelectBtnClick);
    // The box's text is the find text as typed: completing it from the history would make
    // Enter find a longer text than the one typed.
    findStr.setCompleter(nullptr);
    // A real key press goes to the box, which is its line edit's focus proxy and hands the
    // key on to the line edit directly, past any filter of the line edit; keys sent to the
    // line edit itself come there.
    m_findBox = findStr.lineEdit();
    m_findBox->installEventFilter(this);
    findStr.installEventFilter(this);
}

void TFindCommands::BuildActions()
{
    Select1 = new QMenu(tr("Select..."), &m_window);
    Select1->setObjectName("Select1");
    SelectAll1 = NewMenuAction(this, "SelectAll1", tr("All"), Qt::CTRL | Qt::ALT | Qt::Key_A);
    SelectFiles1 = NewMenuAction(this, "SelectFiles1", tr("Any Files"), Qt::CTRL | Qt::Key_A);
    MediaFiles1 = NewMenuAction(this, "MediaFiles1", tr("Media Files"), Qt::CTRL | Qt::Key_E);
    Invert1 = NewMenuAction(this, "Invert1", tr("Reverse"), Qt::CTRL | Qt::Key_R);
    Select1->addActions({SelectAll1, SelectFiles1, MediaFiles1});
    Select1->addSeparator()->setObjectName("N23");
    Select1->addAction(Invert1);
    connect(SelectAll1, &QAction::triggered, this, &TFindCommands::SelectAll1Click);
    connect(SelectFiles1, &QAction::triggered, this, &TFindCommands::SelectFiles1Click);
    connect(MediaFiles1, &QAction::triggered, this, &TFindCommands::MediaFiles1Click);
    connect(Invert1, &QAction::triggered, this, &TFindCommands::Invert1Click);

    Find1 = NewMenuAction(this, "Find1", tr("Find"), Qt::Key_F3);
    Find1->setIcon(ImageListIcon(1));
    FindSelect1 = NewMenuAction(this, "FindSelect1", tr("Find+Select"), Qt::CTRL | Qt::Key_F3);
    FindSelect1->setIcon(ImageListIcon(2));
    connect(Find1, &QAction::triggered, this, &TFindCommands::FindBtnClick);
    connect(FindSelect1, &QAction::triggered, this, &TFindCommands::FindSelectBtnClick);

    CopyFileList1 = new QMenu(tr("List to Clipboard..."), &m_window);
    CopyFileList1->setObjectName("CopyFileList1");
    N4 = NewMenuAction(this, "N4", tr("Filename"), Qt::Key_Insert);
    // N2Click reads these values back: 0 means names with their folders.
    N4->setData(1);
    N2 = NewMenuAction(this, "N2", tr("File+Folder"), Qt::Key_Home);
    N2->setData(0);
    CopyFileList1->addActions({N4, N2});
    for (QAction *item : {N4, N2})
        connect(item, &QAction::triggered, this, [this, item] { N2Click(*item); });
}

bool TFindCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: events also come while the window is being destroyed.
    if ((watched == m_findBox || watched == &m_findStr) && event->type() == QEvent::KeyPress)
        return FindStrKeyPress(*static_cast<QKeyEvent *>(event));
    return false;
}

bool TFindCommands::FindStrKeyPress(const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // The tool bar action is triggered rather than FindBtnClick called, so everything connected to
    // that action runs too.
    m_findBtn.trigger();
    return true;
}

bool TFindCommands::AddFindHistory()
{
    QComboBox &box = m_findStr;
    const QString text = box.currentText();
    if (text.isEmpty())
        return false;
    // Without MatchCaseSensitive the fixed-string search ignores letter case.
    if (box.findText(text, Qt::MatchFixedString) < 0)
        box.insertItem(0, text);
    return true;
}

void TFindCommands::FindBtnClick()
{
    if (!AddFindHistory())
        return;
    const std::string text = ToBytes(m_findStr.currentText());
    const std::span<const TFileRec *const> rows = m_model.Rows();
    // With nothing selected (-1) the search starts at row 0; with row 3 selected it starts at row
    // 4.
    const size_t start = size_t(m_model.FirstSelectedRow() + 1);
    int found = -1;
    for (size_t row = start; row < rows.size(); ++row) {
        m_model.FetchAhead(row);
        if (ContainsAtCharBoundary(rows[row]->Name, text)) {
            found = int(row);
            break;
        }
    }
    // With no match, SelectRange(-1, -1) only clears the selection.
    SelectRange(found, found);
    if (found >= 0) {
        FocusRow(found);
        m_files.View().setFocus();
        ShowStatusMessage(m_window, {}); // a word of an earlier find no longer holds
    } else {
        SayNothingMatches(text, start);
    }
    m_files.RefreshSelectionSummary();
}

void TFindCommands::SayNothingMatches(const std::string &text, size_t searchedFrom)
{
    // Matching counts letter case, the first thing to doubt when nothing is found.
    const std::span<const TFileRec *const> rows = m_model.Rows();
    // searchedFrom is capped at the row count. With 10 rows and row 9 selected, the start is 10,
    // so all ten rows are tested for a match above.
    const auto unsearched = rows.begin() + std::ptrdiff_t(std::min(searchedFrom, rows.size()));
    const bool above = std::any_of(rows.begin(), unsearched, [&](const TFileRec *rec) {
        return ContainsAtCharBoundary(rec->Name, text);
    });
    const QString shown = ToDisplay(text);
    ShowStatusMessage(
        m_window, above ? tr("No file name below contains \"%1\" (letter case counts)").arg(shown)
                        : tr("No file name contains \"%1\" (letter case counts)").arg(shown));
}

void TFindCommands::FindSelectBtnClick()
{
    if (!AddFindHistory())
        return;
    const std::string text = ToBytes(m_findStr.currentText());
    TFileListView &view = m_files.View();
    const TBulkUpdate bulk(view);
    // Cleared before the rows move, so the reordering has no selected rows to carry along.
    m_files.Selection().ClearRows();

    const std::span<const TFileRec *const> rows = m_model.Rows();
    std::vector<int> matches;
    for (size_t row = 0; row < rows.size(); ++row) {
        m_model.FetchAhead(row);
        if (ContainsAtCharBoundary(rows[row]->Name, text))
            matches.push_back(int(row));
    }
    // Several matches move to rows 0 to n-1 and are selected as one range; matches in rows 2, 5
    // and 9, for example, become rows 0 to 2. A single match stays where it is.
    if (matches.size() > 1) {
        m_files.MoveRowsToTop(matches);
        SelectRange(0, int(matches.size()) - 1);
    } else if (matches.size() == 1) {
        SelectRange(matches.front(), matches.front());
    }

    // The selection is read back from the model, not taken from matches, so the focus and the
    // message follow what was actually selected.
    const int first = m_model.FirstSelectedRow();
    if (first >= 0) {
        FocusRow(first);
        ShowStatusMessage(m_window, {});
    } else {
        SayNothingMatches(text, 0);
    }
    m_window.raise();
    m_window.activateWindow();
    view.setFocus();
    // Taking the focus makes the first row current when none is; with no match there is
    // no focused row.
    if (first < 0)
        view.selectionModel()->clearCurrentIndex();
    m_files.RefreshSelectionSummary();
}

void TFindCommands::SelectAll1Click()
{
    SelectRows([](const TFileRec &, bool) { return true; });
}

void TFindCommands::SelectFiles1Click()
{
    SelectRows([](const TFileRec &rec, bool) { return !IsFolder(rec); });
}

void TFindCommands::MediaFiles1Click()
{
    const std::string &mediaType = InitParam.MediaType;
    SelectRows([&mediaType](const TFileRec &rec, bool) {
        return !IsFolder(rec) && IsMediaFileName(rec.Name, mediaType);
    });
}

void TFindCommands::Invert1Click()
{
    // Folders keep their selection state; only files flip.
    SelectRows(
        [](const TFileRec &rec, bool selected) { return IsFolder(rec) ? selected : !selected; });
}

void TFindCommands::N2Click(const QAction &sender)
{
    // 0 gives names with folders; any other value, including N4's 1, gives names only.
    const bool withFolder = sender.data().toInt() == 0;
    QGuiApplication::clipboard()->setText(ToDisplay(m_files.Files().ListText(withFolder)));
}

void TFindCommands::PopupMenu3Popup(const QMenu &menu)
{
    const TFileRec *rec = m_files.FirstSelectedRec();
    if (!rec)
        return;
    // Items of other units are taken by name, so each works here from when it is in the menu.
    const auto enable = [&menu](const char *name, bool enabled) {
        if (QAction *item = FindMenuAction(menu, name))
            item->setEnabled(enabled);
    };
    // Open2 needs exactly one selected row, and N_AddList needs the first selected record to be a
    // folder.
    enable("Open2", m_files.SelectedCount() == 1);
    enable("N_AddList", IsFolder(*rec));
    if (QAction *open1 = FindMenuAction(menu, "Open1")) {
        const std::string ext = AsciiLower(ExtOf(rec->Name));
        // The reason shows the lowered extension without its first character.
        EnableWithReason(
            *open1, IsPlayerFileName(rec->Name, InitParam.MediaType),
            ext.empty()
                ? tr("A name without extension is not in Use File Type: Setup › Media Tools")
                : tr("%1 is not in Use File Type: Setup › Media Tools")
                      .arg(ToDisplay(ext.substr(1))));
    }
}

void TFindCommands::SelectRows(const std::function<bool(const TFileRec &, bool)> &keep)
{
    const TBulkUpdate bulk(m_files.View());
    // Repainting stays off while the selection changes, and bulk restores it when it goes out of
    // scope at return.
    m_files.Selection().SetRowsWhere(keep);
    m_files.RefreshSelectionSummary();
}

void TFindCommands::SelectRange(int top, int bottom)
{
    m_files.Selection().ClearRows();
    // The selection is cleared first, so a top of -1 still leaves nothing selected.
    if (top < 0)
        return;
    // The range spans every column, so whole rows are selected. SelectRange(0, 2), for example,
    // covers rows 0 to 2 across columns 0 to ColumnCount - 1.
    m_files.Selection().select(
        QItemSelection(m_model.index(top, 0),
                       m_model.index(bottom, TFileListModel::ColumnCount - 1)),
        QItemSelectionModel::Select);
}

void TFindCommands::FocusRow(int row)
{
    const QModelIndex index = m_model.index(row, 0);
    // NoUpdate moves the current index without touching the selection just made.
    m_files.View().selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_files.View().scrollTo(index, QAbstractItemView::EnsureVisible);
}
