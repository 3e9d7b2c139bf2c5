/*
 * Tests the file-list model against folders scanned from disk. Each test builds files in a
 * temporary folder, then show() scans the folder, marks the records and sorts them by name, and
 * loads the model. The tests then read cells, roles and headers, or reorder, filter and remove
 * rows and check that the model's rows and selection flags follow. The model tester watches every
 * change the model signals and fails at once on a broken one.
 */
#include "QtPrint.h"
#include "TestDir.h"
#include "app/filelist/FileListModel.h"
#include "app/filelist/RowSelectionModel.h"
#include "core/Scan.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace {

// A file list scanned from a real folder, shown through the model under the model tester.
class FileListModel : public ::testing::Test
{
  protected:
    void show()
    {
        // Sizes within 4096 bytes of another count as near. The "*" mark in the first test rests
        // on this: 1023 is within 4096 of 1536 and of the folder's 0.
        list.RoundSize = 4096;
        ScanFolder(list, nullptr, dir.path());
        // The marks must be made before ResetFrom, or the ATTR column would show no "=" or "*".
        list.ComputeMarks({});
        list.SortBy(skName);
        model.ResetFrom(list);
    }

    // Walks the shown rows in view order and returns -1 when the name is not shown, which the
    // callers' ASSERT_GE catches.
    int rowOf(const std::string &name) const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.RecAt(row)->Name == name)
                return row;
        }
        return -1;
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (const TFileRec *rec : model.Rows())
            shown.push_back(rec->Name);
        return shown;
    }

    TestDir dir;
    TFileLists list;
    TFileListModel model;
    // Declared after the model, so it is destroyed before the model it watches.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FileListModel, CellsShowNameAttrSizeTypeDateAndFolder)
{
    dir.sizedFile("movie.qzx", 1'500'000);
    dir.setTime("movie.qzx", 2001, 2, 3, 4, 5, 59);
    dir.sizedFile(".hidden.qzy", 100'000);
    dir.sizedFile("twin1.qzz", 1536);
    dir.sizedFile("twin2.qzz", 1536);
    dir.sizedFile("small.qzz", 1023);
    dir.folder("sub");
    show();

    struct Row
    {
        const char *name, *attr, *size, *type, *exactSize;
    };
    // The expected whole KB are rounded down. For example, 1,500,000 / 1024 = 1464.8 shows "1,464
    // KB", and 1536 / 1024 = 1.5 shows "1 KB". Below 1024 bytes the size is given in bytes.
    const Row rows[] = {
        {"movie.qzx", "   ", "1,464 KB", "QZX File", "1,500,000 bytes"},
        {".hidden.qzy", "H  ", "97 KB", "QZY File", "100,000 bytes"},
        {"twin1.qzz", "  =", "1 KB", "QZZ File", "1,536 bytes"},
        {"twin2.qzz", "  =", "1 KB", "QZZ File", "1,536 bytes"},
        // Within RoundSize of the twins, and of the folder's size 0.
        {"small.qzz", "  *", "1,023 B", "QZZ File", "1,023 bytes"},
        {"sub", "   ", "", "", ""},
    };
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.columnCount(), 8);
    for (const Row &expected : rows) {
        SCOPED_TRACE(expected.name);
        const int row = rowOf(expected.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(cell(row, TFileListModel::colName), expected.name);
        EXPECT_EQ(cell(row, TFileListModel::colAttr), expected.attr);
        EXPECT_EQ(cell(row, TFileListModel::colSize), expected.size);
        // Whole KB hide what makes sizes near: the tooltip has the bytes.
        EXPECT_EQ(model.index(row, TFileListModel::colSize).data(Qt::ToolTipRole).toString(),
                  expected.exactSize);
        // The folder's Type is left empty in the table and is checked against a file's Type below.
        if (*expected.type) {
            EXPECT_EQ(cell(row, TFileListModel::colType), expected.type);
        }
        EXPECT_EQ(cell(row, TFileListModel::colFolder), QString::fromStdString(dir.path()));
        EXPECT_FALSE(model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    EXPECT_EQ(cell(rowOf("movie.qzx"), TFileListModel::colDate), "2001/02/03 04:05");
    // Row 0 is the folder "sub", whose Size cell is empty, yet it still carries the right
    // alignment.
    EXPECT_EQ(model.index(0, TFileListModel::colSize).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // Folders come first and have a type of their own.
    EXPECT_EQ(rowOf("sub"), 0);
    EXPECT_NE(cell(0, TFileListModel::colType), cell(rowOf("movie.qzx"), TFileListModel::colType));

    // Only the first six of the eight columns' captions are checked.
    const QStringList captions = {"File Name", "ATTR", "Size", "Type", "Date", "Folder"};
    for (int column = 0; column < captions.size(); ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::DisplayRole), captions[column]);
}

TEST_F(FileListModel, NameThatIsNotUtf8ShowsTheReplacementCharacterAndKeepsItsBytes)
{
    const std::string name = "bad\xff\xfe name.avi";
    dir.file(name, "x");
    show();
    ASSERT_EQ(model.rowCount(), 1);
    // Each byte that is not valid UTF-8 becomes one U+FFFD, so the two bad bytes show as two.
    EXPECT_EQ(cell(0, TFileListModel::colName), QString::fromUtf8("bad\uFFFD\uFFFD name.avi"));
    EXPECT_EQ(model.RecAt(0)->Name, name);
    EXPECT_EQ(model.RecAt(0)->FullPath(), dir / name);
}

TEST_F(FileListModel, ResetShowsOnlyTheRecordsThatPassTheFilter)
{
    dir.sizedFile("a.avi", 10'000);
    dir.sizedFile("b.avi", 10'000);
    dir.sizedFile("c.avi", 90'000);
    show();
    EXPECT_EQ(model.rowCount(), 3);
    // a.avi and b.avi share a size and pass the filter; c.avi has no size twin and drops out.
    list.FilterKind = fkSize;
    model.ResetFrom(list);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.avi", "b.avi"}));
    // Row 2 is past the two rows left, and -1 is before the first; both return nullptr rather than
    // a record.
    EXPECT_EQ(model.RecAt(2), nullptr);
    EXPECT_EQ(model.RecAt(-1), nullptr);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FileListModel, MovingRowsToTopIsStableAndKeepsTheSelectionWithItsRecords)
{
    for (char c = 'a'; c <= 'h'; ++c)
        dir.file(std::string(1, c) + ".avi");
    show();
    TRowSelectionModel selection(model);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(6, 0), QItemSelectionModel::NoUpdate);

    // The moved rows keep their current order (c, e, g), not the order given. The selected rows 2
    // and 6 follow their records to rows 0 and 2.
    model.MoveRowsToTop({6, 2, 4});
    EXPECT_EQ(names(), (std::vector<std::string>{"c.avi", "e.avi", "g.avi", "a.avi", "b.avi",
                                                 "d.avi", "f.avi", "h.avi"}));
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(selection.currentIndex().row(), 2);
    // The file list keeps its order.
    EXPECT_EQ(list.GetRec(0)->Name, "a.avi");
}

TEST_F(FileListModel, SortingByTypeOrdersOnlyTheRowsAndKeepsEqualTypesInOrder)
{
    dir.file("a.qqc");
    dir.file("b.QQA");
    dir.file("c.qqb");
    dir.file("d.qqa");
    show();
    model.SortRowsByType();
    // ".QQA" and ".qqa" fall in one type, and within it b stays before d as the name sort left
    // them.
    EXPECT_EQ(names(), (std::vector<std::string>{"b.QQA", "d.qqa", "c.qqb", "a.qqc"}));
    EXPECT_EQ(list.GetRec(0)->Name, "a.qqc");
}

// Removing rows must take their flags along, or the rows after them would show the
// selection of the rows removed.
TEST_F(FileListModel, RemovingRowsKeepsTheOthersSelectionAndItsCountAndSize)
{
    for (char c = 'a'; c <= 'e'; ++c)
        dir.sizedFile(std::string(1, c) + ".avi", (c - 'a' + 1) * 2048);
    show();
    TRowSelectionModel selection(model);
    for (int row : {1, 2, 4})
        selection.select(model.index(row, 0), QItemSelectionModel::Select);
    EXPECT_EQ(model.SelectedCount(), 3);
    // The sizes are 2, 4, 6, 8 and 10 KB for a to e, so the selected b, c and e make 4 + 6 + 10.
    EXPECT_EQ(model.SelectedKB(), 4u + 6u + 10u);

    // This removes a and c. The selected c goes, and b and e move up to rows 0 and 2 with their
    // flags.
    model.RemoveRows({0, 2});
    EXPECT_EQ(names(), (std::vector<std::string>{"b.avi", "d.avi", "e.avi"}));
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(model.SelectedCount(), 2);
    EXPECT_EQ(model.SelectedKB(), 4u + 10u);
    EXPECT_EQ(model.FirstSelectedRow(), 0);

    model.ResetFrom(list);
    EXPECT_TRUE(model.SelectedRows().empty());
    EXPECT_EQ(model.SelectedKB(), 0u);
    EXPECT_EQ(model.FirstSelectedRow(), -1);
}

} // namespace
