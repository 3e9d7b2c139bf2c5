#pragma once

// ListView1: the tree view of the file list's rows, whose selection is the model's flag per
// row (see RowSelectionModel.h). Qt's view asks the base selection model, which holds
// nothing here, whether a row is selected when it paints a row and when a mouse press
// decides what to select; this view answers those questions from the flags, so a click, a
// Ctrl-click on a selected row, a press that starts a drag of the selection and a right-click
// for the popup menu do what they do in any list.
//
// Clear the selection through Selection().ClearRows(), not clearSelection() (which Qt does
// not let a selection model take over).

#include <QTreeView>

class TFileListModel;
class TRowSelectionModel;

class TFileListView : public QTreeView
{
    Q_OBJECT

  public:
    // The view of model, with its selection model.
    TFileListView(TFileListModel &model, QWidget *parent);

    TRowSelectionModel &Selection() const { return *m_selection; }
    // Every cell of the selected rows. O(n).
    QModelIndexList selectedIndexes() const override;

  protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    TFileListModel &m_model;
    TRowSelectionModel *m_selection;
    int m_pressedRow = -1;
    // What a Ctrl-drag does to the rows it passes: the opposite of the pressed row's state.
    mutable QItemSelectionModel::SelectionFlags m_ctrlDragFlag = QItemSelectionModel::NoUpdate;
};
