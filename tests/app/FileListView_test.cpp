#include "QtPrint.h"
#include "app/FileListModel.h"
#include "app/FileListView.h"
#include "app/RowSelectionModel.h"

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
            list.AddFile({"f" + std::to_string(i) + ".avi", 0, 2048, 0, false}, "/x/");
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

// A selected row must look selected: its state comes from its flag, not from Qt's ranges.
TEST_F(FileListView, SelectedRowsArePaintedSelected)
{
    const auto pixelOf = [&](int row) {
        const QRect rect = view.visualRect(model.index(row, TFileListModel::colDate));
        return view.viewport()->grab().toImage().pixel(rect.right() - 2, rect.center().y());
    };
    const QRgb plain = pixelOf(3);
    EXPECT_EQ(pixelOf(4), plain);
    std::vector<bool> selected(10);
    selected[4] = true;
    view.Selection().SetRows(selected);
    EXPECT_NE(pixelOf(4), plain);
    EXPECT_EQ(pixelOf(3), plain);
    view.Selection().ClearRows();
    EXPECT_EQ(pixelOf(4), plain);
}

} // namespace
