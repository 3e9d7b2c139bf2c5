#pragma once

// ListView1: the table view of the file list's rows, whose selection is the model's flag per
// row (see RowSelectionModel.h). Qt's view asks the base selection model, which holds
// nothing here, whether a cell is selected when it paints a cell and when a mouse press
// decides what to select; this view answers those questions from the flags, so a click, a
// Ctrl-click on a selected row, a press that starts a drag of the selection and a right-click
// for the popup menu do what they do in any list.
//
// A table view, not a tree view: a tree view lays out every row after each reset of the
// model (a fifth of a second and more for a million rows, with the window frozen), a table
// view of rows of one fixed height does not. It is made to look and act as a list: whole
// rows selected and framed, no grid, Home/End to the first/last row, Left/Right scrolling.
//
// Clear the selection through Selection().ClearRows(), not clearSelection() (which Qt does
// not let a selection model take over).

#include <QTableView>

class QHeaderView;
class TFileListModel;
class TRowSelectionModel;

class TFileListView : public QTableView
{
    Q_OBJECT

  public:
    // The view of model, with its selection model.
    TFileListView(TFileListModel &model, QWidget *parent);

    TRowSelectionModel &Selection() const { return *m_selection; }
    // Makes room for rows rows in the row header before the model is reset to them. Qt's
    // header maps fresh memory for each row the first time it holds that many (a million
    // rows: a thirtieth of a second on the window's thread); made while the worker still marks
    // and sorts the rows, the reset itself is then short.
    void MakeRoomForRows(int rows);
    // Every cell of the selected rows. O(n).
    QModelIndexList selectedIndexes() const override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // A list's row header: hidden, and every row as high as a line of the font or an icon,
    // whichever is higher, with the style's margins: the height a list's row has.
    void SetUpRowHeader(QHeaderView &rows) const;
    // The row across all columns, in viewport coordinates.
    QRect RowRect(int row) const;
    void UpdateRow(int row);

    TFileListModel &m_model;
    TRowSelectionModel *m_selection;
    int m_pressedRow = -1;
    // Rows the row header has had room for.
    int m_rowRoom = 0;
    // What a Ctrl-drag does to the rows it passes: the opposite of the pressed row's state.
    mutable QItemSelectionModel::SelectionFlags m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
};
