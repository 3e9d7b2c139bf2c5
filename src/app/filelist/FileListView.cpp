#include "app/filelist/FileListView.h"

#include "app/filelist/FileListModel.h"
#include "app/filelist/RowSelectionModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Paints each cell as part of its row: selected by the row's flag (the view would ask the
// base selection model, which holds nothing), and without a focus frame of its own, as the
// view frames the current row whole.
class TRowCellDelegate : public QStyledItemDelegate
{
  public:
    TRowCellDelegate(const TFileListModel &model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state.setFlag(QStyle::State_Selected, m_model.IsSelected(index.row()));
        option->state &= ~QStyle::State_HasFocus;
        // The end of a long path tells folders apart.
        if (index.column() == TFileListModel::colFolder)
            option->textElideMode = Qt::ElideMiddle;
    }

  private:
    const TFileListModel &m_model;
};

// Rows with nothing in them, as many as asked: what a header needs to make room for them.
class TEmptyRows : public QAbstractTableModel
{
  public:
    explicit TEmptyRows(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

  private:
    int m_rows;
};

} // namespace

TFileListView::TFileListView(TFileListModel &model, QWidget *parent)
    : QTableView(parent), m_model(model)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setModel(&model);
    // The view's own selection model goes; it held nothing.
    QItemSelectionModel *own = selectionModel();
    m_selection = new TRowSelectionModel(model, this);
    setSelectionModel(m_selection);
    delete own;
    connect(m_selection, &TRowSelectionModel::ManyRowsChanged, viewport(),
            qOverload<>(&QWidget::update));
    setItemDelegate(new TRowCellDelegate(model, this));

    // A list, not a grid of cells: Tab leaves the view, text stays on one line, the columns
    // scroll by pixels, and the header is a list's (left-aligned, movable but for the name,
    // no section lit up by the selection).
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView &columns = *horizontalHeader();
    columns.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns.setHighlightSections(false);
    columns.setSectionsMovable(true);
    columns.setFirstSectionMovable(false);
    SetUpRowHeader(*verticalHeader());
    connect(this, &QAbstractItemView::iconSizeChanged, this,
            [this] { SetUpRowHeader(*verticalHeader()); });
}

void TFileListView::MakeRoomForRows(int rows)
{
    if (rows <= std::max(m_rowRoom, verticalHeader()->count()))
        return;
    // A header keeps the room of the most sections it held when its model changes, so a new
    // one is shown the empty rows and then handed to the view, which gives it the model.
    auto *header = new QHeaderView(Qt::Vertical, this);
    SetUpRowHeader(*header);
    TEmptyRows emptyRows(rows);
    header->setModel(&emptyRows);
    header->setModel(nullptr);
    setVerticalHeader(header);
    m_rowRoom = rows;
}

void TFileListView::SetUpRowHeader(QHeaderView &rows) const
{
    rows.hide();
    rows.setSectionResizeMode(QHeaderView::Fixed);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("Xg");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    rows.setMinimumSectionSize(height);
    rows.setDefaultSectionSize(height);
}

void TFileListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        SetUpRowHeader(*verticalHeader());
}

QModelIndexList TFileListView::selectedIndexes() const
{
    QModelIndexList indexes;
    for (int row : m_model.SelectedRows()) {
        for (int column = 0; column < m_model.columnCount(); ++column) {
            if (!isColumnHidden(column))
                indexes.append(m_model.index(row, column));
        }
    }
    return indexes;
}

void TFileListView::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = indexAt(event->position().toPoint()).row();
    QTableView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TFileListView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!event || !index.isValid())
        return command;
    // Where Qt's view decides by the base selection model, decide by the row's flag instead.
    const bool selected = m_model.IsSelected(index.row());
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    const Qt::KeyboardModifiers modifiers =
        mouse ? mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) : Qt::NoModifier;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press on a selected row keeps the selection: it may start a drag of it, or open
        // the popup menu for it; a release without a drag selects the row alone.
        if (selected && modifiers == Qt::NoModifier)
            return QItemSelectionModel::NoUpdate;
        // Ctrl-press toggles the row, and a Ctrl-drag from it does the same to the rows
        // passed.
        if (command & QItemSelectionModel::Toggle) {
            m_ctrlDragFlag = selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
            return (command & ~QItemSelectionModel::Toggle) | m_ctrlDragFlag;
        }
        m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
        return command;
    case QEvent::MouseMove:
        if ((command & QItemSelectionModel::Toggle) &&
            m_ctrlDragFlag != QItemSelectionModel::NoUpdate)
            return (command & ~QItemSelectionModel::Toggle) | m_ctrlDragFlag;
        return command;
    case QEvent::MouseButtonRelease:
        m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
        if (selected && index.row() == m_pressedRow && modifiers == Qt::NoModifier &&
            mouse->button() == Qt::LeftButton && state() != DragSelectingState)
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return command;
    default:
        return command;
    }
}

QModelIndex TFileListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_model.rowCount();
    switch (cursorAction) {
    // A table's Home and End go to the row's first and last cell; a list's to its first
    // and last row.
    case MoveHome:
        return m_model.index(0, TFileListModel::colName);
    case MoveEnd:
        return m_model.index(rows - 1, TFileListModel::colName);
    // There is no cell cursor: Left and Right show the columns further left or right.
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction(cursorAction == MoveLeft
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

QRect TFileListView::RowRect(int row) const
{
    return {-horizontalOffset(), rowViewportPosition(row), horizontalHeader()->length(),
            rowHeight(row)};
}

void TFileListView::UpdateRow(int row)
{
    if (row >= 0)
        viewport()->update(RowRect(row));
}

void TFileListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // One focus frame around the current row, as a list has, where a table frames one cell.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(hasFocus() || viewport()->hasFocus()))
        return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = RowRect(current.row());
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    frame.backgroundColor =
        palette().color(m_model.IsSelected(current.row()) ? QPalette::Highlight : QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

// The view repaints the current cell on these; the frame is the row's.
void TFileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    UpdateRow(previous.row());
    UpdateRow(current.row());
}

void TFileListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    UpdateRow(currentIndex().row());
}

void TFileListView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    UpdateRow(currentIndex().row());
}
