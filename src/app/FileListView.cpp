#include "FileListView.h"

#include "FileListModel.h"
#include "RowSelectionModel.h"

#include <QMouseEvent>

TFileListView::TFileListView(TFileListModel &model, QWidget *parent)
    : QTreeView(parent), m_model(model)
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

void TFileListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // The view passes this state on to every cell of the row.
    QStyleOptionViewItem rowOption = option;
    if (m_model.IsSelected(index.row()))
        rowOption.state |= QStyle::State_Selected;
    QTreeView::drawRow(painter, rowOption, index);
}

void TFileListView::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = indexAt(event->position().toPoint()).row();
    QTreeView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TFileListView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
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
