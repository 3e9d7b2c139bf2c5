#include "QtPrint.h"
#include "app/filelist/FileListModel.h"
#include "app/filelist/FileListView.h"
#include "app/filelist/RowSelectionModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ten rows in a shown view; clicks go through the view's mouse handling as a user's do.
class FileListView : public ::testing::Test
{
  protected:
    FileListView()
    {
        for (int i = 0; i < 10; ++i)
            list.AddFile({"f" + std::to_string(i) + ".avi", 0, 2048, 0}, "/x/");
        model.ResetFrom(list);
        view.resize(600, 400);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QPoint centerOf(int row) const { return view.visualRect(model.index(row, 0)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view.viewport(), button, modifiers, centerOf(row));
    }

    // The colour of the row's Date cell, away from its edges.
    QRgb pixelOf(int row) const
    {
        const QRect rect = view.visualRect(model.index(row, TFileListModel::colDate));
        return view.viewport()->grab().toImage().pixel(rect.right() - 4, rect.center().y());
    }
    std::vector<bool> only(int row) const
    {
        std::vector<bool> selected(10);
        selected[size_t(row)] = true;
        return selected;
    }

    TFileLists list;
    TFileListModel model;
    TFileListView view{model, nullptr};
};

// Qt's view decides a press by its own selection model, which holds nothing here: a Ctrl-click
// on a selected row must still deselect it, and a click on a row of a multi-selection select
// it alone, but only on the release, so that the press may start a drag of all of them.
TEST_F(FileListView, MousePressesDecideByTheRowsFlags)
{
    struct Step
    {
        int row;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {2, {}, Qt::LeftButton, {2}},
        {4, Qt::ControlModifier, Qt::LeftButton, {2, 4}},
        {6, Qt::ShiftModifier, Qt::LeftButton, {2, 4, 5, 6}},
        {4, Qt::ControlModifier, Qt::LeftButton, {2, 5, 6}},
        // The popup menu opens for the selection as it stands.
        {5, {}, Qt::RightButton, {2, 5, 6}},
        {9, {}, Qt::RightButton, {9}},
        {1, Qt::ControlModifier, Qt::LeftButton, {1, 9}},
        {9, {}, Qt::LeftButton, {9}},
    };
    for (const Step &step : steps) {
        click(step.row, step.modifiers, step.button);
        EXPECT_EQ(model.SelectedRows(), step.selected) << "row " << step.row;
    }

    // The press alone keeps the selection; the release without a drag selects the row alone.
    click(3, Qt::ControlModifier);
    ASSERT_EQ(model.SelectedRows(), (std::vector<int>{3, 9}));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centerOf(3));
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{3, 9}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centerOf(3));
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{3}));
    EXPECT_EQ(view.selectedIndexes().size(), TFileListModel::ColumnCount);
}

// A selected row must look selected in every column: its state comes from its flag, not
// from Qt's ranges, which a table view asks for each cell.
TEST_F(FileListView, SelectedRowsArePaintedSelected)
{
    const QRgb plain = pixelOf(3);
    EXPECT_EQ(pixelOf(4), plain);
    view.Selection().SetRows(only(4));
    EXPECT_NE(pixelOf(4), plain);
    EXPECT_EQ(pixelOf(3), plain);
    const auto image = view.viewport()->grab().toImage();
    const int y = view.visualRect(model.index(4, 0)).center().y();
    for (int column = 0; column < TFileListModel::ColumnCount; ++column) {
        const QRect cell = view.visualRect(model.index(4, column));
        if (cell.right() < view.viewport()->width()) {
            EXPECT_EQ(image.pixel(cell.right() - 1, y), pixelOf(4)) << "column " << column;
        }
    }
    view.Selection().ClearRows();
    EXPECT_EQ(pixelOf(4), plain);
}

// Guards against the tint of every other twin group lost, or painted over a selected row.
TEST_F(FileListView, GroupsAreTintedAndSelectedRowsLookAlikeInEveryGroup)
{
    std::vector<TFileRec *> rows;
    TRowGroups groups;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(list.GetRec(i));
        groups[list.GetRec(i)] = {i / 5, i % 5, false};
    }
    model.ResetGrouped(rows, groups);
    EXPECT_EQ(pixelOf(1), pixelOf(3));
    EXPECT_NE(pixelOf(6), pixelOf(3));
    EXPECT_EQ(pixelOf(6), pixelOf(8));
    std::vector<bool> selected(10);
    selected[3] = selected[6] = true;
    view.Selection().SetRows(selected);
    EXPECT_EQ(pixelOf(6), pixelOf(3));
    EXPECT_NE(pixelOf(6), pixelOf(8));
}

// Guards against rows cut short (the name's icon or letters clipped) or not following the
// font: a table view's rows have a height of their own, not the items'.
TEST_F(FileListView, RowsFitTheFontAndTheIconAndFollowTheFont)
{
    view.setIconSize(QSize(16, 16));
    int last = 0;
    for (int points : {6, 24}) {
        QFont font = view.font();
        font.setPointSize(points);
        view.setFont(font);
        const int height = view.rowHeight(0);
        EXPECT_GE(height, 16) << points << " points";
        EXPECT_GE(height, view.fontMetrics().height()) << points << " points";
        EXPECT_GT(height, last) << points << " points";
        EXPECT_EQ(view.rowHeight(9), height) << points << " points";
        EXPECT_EQ(view.visualRect(model.index(9, 0)).top(), 9 * height) << points << " points";
        last = height;
    }
}

// Guards against the row header made ahead for a larger list acting unlike the view's own:
// shown, rows of another height, rows resizable, clicks or a later font change lost.
TEST_F(FileListView, RoomMadeForMoreRowsKeepsTheRowsAsTheyWere)
{
    const QHeaderView *own = view.verticalHeader();
    const int height = view.rowHeight(0);
    view.MakeRoomForRows(5);
    EXPECT_EQ(view.verticalHeader(), own) << "room enough already";

    view.MakeRoomForRows(200);
    const QHeaderView &rows = *view.verticalHeader();
    ASSERT_NE(&rows, own);
    EXPECT_TRUE(rows.isHidden());
    EXPECT_EQ(rows.count(), 10);
    EXPECT_EQ(rows.sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(view.rowHeight(9), height);
    click(4);
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{4}));

    for (int i = 10; i < 200; ++i)
        list.AddFile({"f" + std::to_string(i) + ".avi", 0, 2048, 0}, "/x/");
    model.ResetFrom(list);
    EXPECT_EQ(rows.count(), 200);
    EXPECT_EQ(rows.sectionPosition(199), 199 * height);
    QFont font = view.font();
    font.setPointSize(24);
    view.setFont(font);
    EXPECT_GT(view.rowHeight(199), height);
    EXPECT_EQ(rows.sectionPosition(199), 199 * view.rowHeight(0));
}

// A list's keys, where a table's would move a cell cursor: Home/End go to the first/last
// row (not cell), Left/Right scroll the columns, and the current cell stays the Name, so
// type-ahead finds names even after a click on another column.
TEST_F(FileListView, KeysMoveByRowsAndLeftRightScroll)
{
    view.resize(250, 300);
    view.setFocus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(4, TFileListModel::colAttr)).center());
    ASSERT_EQ(model.SelectedRows(), (std::vector<int>{4}));
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {Qt::Key_End, {}, 9, {9}},
        {Qt::Key_Home, {}, 0, {0}},
        {Qt::Key_Down, Qt::ShiftModifier, 1, {0, 1}},
        {Qt::Key_End, Qt::ShiftModifier, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {Qt::Key_Up, {}, 8, {8}},
        {Qt::Key_Home, Qt::ShiftModifier, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {Qt::Key_Right, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {Qt::Key_Left, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {Qt::Key_PageDown, {}, -1, {}},
    };
    for (const Step &step : steps) {
        QTest::keyClick(&view, step.key, step.modifiers);
        const QModelIndex current = view.currentIndex();
        EXPECT_EQ(current.column(), TFileListModel::colName) << step.key;
        if (step.current >= 0) {
            EXPECT_EQ(current.row(), step.current) << step.key;
            EXPECT_EQ(model.SelectedRows(), step.selected) << step.key;
        } else {
            EXPECT_GT(current.row(), 0) << step.key;
            EXPECT_EQ(model.SelectedRows(), std::vector<int>{current.row()}) << step.key;
        }
    }

    QScrollBar &columns = *view.horizontalScrollBar();
    ASSERT_GT(columns.maximum(), 0);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(columns.value(), 0);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(columns.value(), 0);

    // Type-ahead after a click on the Attr cell of a row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(2, TFileListModel::colAttr)).center());
    QTest::keyClicks(&view, "f7");
    EXPECT_EQ(view.currentIndex().row(), 7);
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{7}));
}

// Guards against a table's Tab, which moves a cell cursor along the row, where a list's
// Tab goes on to the next control.
TEST_F(FileListView, TabLeavesTheList)
{
    QWidget window;
    TFileListView list(model, &window);
    QLineEdit next(&window);
    next.move(0, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list.setFocus();
    list.setCurrentIndex(model.index(3, TFileListModel::colName));
    QTest::keyClick(&list, Qt::Key_Tab);
    EXPECT_TRUE(next.hasFocus());
    EXPECT_EQ(list.currentIndex(), model.index(3, TFileListModel::colName));
}

// One focus frame around the whole current row, not around its Name cell alone.
TEST_F(FileListView, TheFocusFrameIsTheCurrentRows)
{
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    view.setCurrentIndex(model.index(4, 0));
    view.Selection().ClearRows();
    const auto topEdge = [&](int row, int column) {
        const QRect cell = view.visualRect(model.index(row, column));
        return view.viewport()->grab().toImage().pixel(cell.center().x(), cell.top());
    };
    const QRgb plain = topEdge(6, TFileListModel::colDate);
    EXPECT_NE(topEdge(4, TFileListModel::colName), plain);
    EXPECT_NE(topEdge(4, TFileListModel::colDate), plain);
    view.setCurrentIndex(model.index(6, 0));
    view.Selection().ClearRows();
    EXPECT_EQ(topEdge(4, TFileListModel::colDate), topEdge(3, TFileListModel::colDate))
        << "the old frame is gone";
    EXPECT_NE(topEdge(6, TFileListModel::colDate), plain);
}

} // namespace
