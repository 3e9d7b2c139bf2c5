/*
 * Tests TFileListModel, the item model over a TFileLists, and TRowSelectionModel, which keeps its
 * selection as per-row flags read back through the model. The fixture scans a temporary folder
 * into the list, computes marks, sorts by name and resets the model from it, while
 * QAbstractItemModelTester checks every change and ends the test at once on a broken contract.
 * Later tests filter, reorder or remove rows in the model only, then check that the list keeps its
 * own order and that flags move with their records. The selection tests compare against Qt's
 * QItemSelectionModel and count the signals sent.
 */
#include "QtPrint.h"
#include "TestDir.h"
#include "app/FileListModel.h"
#include "app/RowSelectionModel.h"
#include "core/Scan.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

// A file list scanned from a real folder, shown through the model under the model tester.
class FileListModel : public ::testing::Test
{
  protected:
    // Order matters: scan, marks, sort, then reset, so the model shows the sorted, marked list.
    // RoundSize 4096 is the nearness the marks use.
    void show()
    {
        list.RoundSize = 4096;
        ScanFolder(list, nullptr, dir.path());
        list.ComputeMarks({});
        list.SortBy(skName);
        model.ResetFrom(list);
    }

    int rowOf(const std::string &name) const
    {
        // Linear search by name; -1 if no row has it.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.RecAt(row)->Name == name)
                return row;
        }
        return -1;
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }

    // Names in the model's row order, which may differ from the list's.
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
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FileListModel, CellsShowNameAttrSizeTypeDateAndFolder)
{
    // Sizes show as whole KB rounded down: 1,500,000 / 1024 = 1464.8 gives "1,464 KB", 100,000
    // gives 97 and 1023 gives 0.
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
    // ATTR: "H" for the dot name, "=" for the two equal sizes, "*" for a size near others.
    const Row rows[] = {
        {"movie.qzx", "   ", "1,464 KB", "QZX File", "1,500,000 bytes"},
        {".hidden.qzy", "H  ", "97 KB", "QZY File", "100,000 bytes"},
        {"twin1.qzz", "  =", "1 KB", "QZZ File", "1,536 bytes"},
        {"twin2.qzz", "  =", "1 KB", "QZZ File", "1,536 bytes"},
        // Within RoundSize of the twins, and of the folder's size 0.
        {"small.qzz", "  *", "0 KB", "QZZ File", "1,023 bytes"},
        {"sub", "   ", "", "", ""},
    };
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.columnCount(), 6);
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
        // The folder's type is only compared further down.
        if (*expected.type) {
            EXPECT_EQ(cell(row, TFileListModel::colType), expected.type);
        }
        EXPECT_EQ(cell(row, TFileListModel::colFolder), QString::fromStdString(dir.path()));
        EXPECT_FALSE(model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    // The seconds (59) are dropped, not rounded.
    EXPECT_EQ(cell(rowOf("movie.qzx"), TFileListModel::colDate), "2001/02/03 04:05");
    // Row 0 is the folder, which comes first.
    EXPECT_EQ(model.index(0, TFileListModel::colSize).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // Folders come first and have a type of their own.
    EXPECT_EQ(rowOf("sub"), 0);
    EXPECT_NE(cell(0, TFileListModel::colType), cell(rowOf("movie.qzx"), TFileListModel::colType));

    const QStringList captions = {"File Name", "ATTR", "Size", "Type", "Date", "Folder"};
    for (int column = 0; column < captions.size(); ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::DisplayRole), captions[column]);
}

TEST_F(FileListModel, NameThatIsNotUtf8ShowsTheReplacementCharacterAndKeepsItsBytes)
{
    // 0xFF and 0xFE can never appear in UTF-8.
    const std::string name = "bad\xff\xfe name.avi";
    dir.file(name, "x");
    show();
    ASSERT_EQ(model.rowCount(), 1);
    // Each invalid byte shows as one U+FFFD, while Name and FullPath keep the raw bytes.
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
    // Only a.avi and b.avi pass under fkSize.
    list.FilterKind = fkSize;
    model.ResetFrom(list);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.avi", "b.avi"}));
    // Two rows left, so rows 2 and -1 are out of range and give null.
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
    // Selects c.avi (row 2) and g.avi (row 6), with g.avi current.
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(6, 0), QItemSelectionModel::NoUpdate);

    // Rows 6, 2 and 4 move up in their old order (c, e, g), and the rest keep theirs. c.avi lands
    // at 0 and g.avi at 2, and the current index follows g.avi.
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
    // Types order without regard to case, and equal types keep name order: b.QQA before d.qqa.
    dir.file("a.qqc");
    dir.file("b.QQA");
    dir.file("c.qqb");
    dir.file("d.qqa");
    show();
    model.SortRowsByType();
    EXPECT_EQ(names(), (std::vector<std::string>{"b.QQA", "d.qqa", "c.qqb", "a.qqc"}));
    EXPECT_EQ(list.GetRec(0)->Name, "a.qqc");
}

// Removing rows must take their flags along, or the rows after them would show the
// selection of the rows removed.
TEST_F(FileListModel, RemovingRowsKeepsTheOthersSelectionAndItsCountAndSize)
{
    // Sizes 2048 to 10240 in steps of 2048, that is 2, 4, 6, 8 and 10 KB.
    for (char c = 'a'; c <= 'e'; ++c)
        dir.sizedFile(std::string(1, c) + ".avi", (c - 'a' + 1) * 2048);
    show();
    TRowSelectionModel selection(model);
    // b, c and e are selected: 4 + 6 + 10 KB.
    for (int row : {1, 2, 4})
        selection.select(model.index(row, 0), QItemSelectionModel::Select);
    EXPECT_EQ(model.SelectedCount(), 3);
    EXPECT_EQ(model.SelectedKB(), 4u + 6u + 10u);

    // Removes a (row 0) and c (row 2); b and e stay selected and move to rows 0 and 2.
    model.RemoveRows({0, 2});
    EXPECT_EQ(names(), (std::vector<std::string>{"b.avi", "d.avi", "e.avi"}));
    EXPECT_EQ(model.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(model.SelectedCount(), 2);
    EXPECT_EQ(model.SelectedKB(), 4u + 10u);
    EXPECT_EQ(model.FirstSelectedRow(), 0);

    // A reset starts with no selection at all.
    model.ResetFrom(list);
    EXPECT_TRUE(model.SelectedRows().empty());
    EXPECT_EQ(model.SelectedKB(), 0u);
    EXPECT_EQ(model.FirstSelectedRow(), -1);
}

// The rows of a selection model's signal, ascending.
std::vector<int> RowsOf(const QItemSelection &selection)
{
    // A row selection yields one index per column; the set keeps each row once.
    std::set<int> rows;
    for (const QModelIndex &index : selection.indexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

// Every request the view makes (clicks, Ctrl- and Shift-clicks, Shift+arrows, select all,
// Ctrl-drags) must leave the flags as Qt's own selection model leaves its ranges, and tell
// the same rows as changed: random requests of every kind, applied to both.
TEST(RowSelectionModel, FlagsFollowQtsSelectionModelForEveryKindOfRequest)
{
    using Flags = QItemSelectionModel::SelectionFlags;
    TFileLists list;
    const int rowCount = 24;
    for (int i = 0; i < rowCount; ++i)
        list.AddFile({"f" + std::to_string(i), 0, 0, 0, false}, "/x/");
    TFileListModel model;
    model.ResetFrom(list);
    TRowSelectionModel flags(model);
    QItemSelectionModel reference(&model);
    QItemSelection flagsSelected, flagsDeselected, referenceSelected, referenceDeselected;
    QObject::connect(&flags, &QItemSelectionModel::selectionChanged,
                     [&](const QItemSelection &selected, const QItemSelection &deselected) {
                         flagsSelected = selected;
                         flagsDeselected = deselected;
                     });
    QObject::connect(&reference, &QItemSelectionModel::selectionChanged,
                     [&](const QItemSelection &selected, const QItemSelection &deselected) {
                         referenceSelected = selected;
                         referenceDeselected = deselected;
                     });

    const Flags commands[] = {
        QItemSelectionModel::ClearAndSelect,
        QItemSelectionModel::Select,
        QItemSelectionModel::Deselect,
        QItemSelectionModel::Toggle,
        QItemSelectionModel::SelectCurrent,
        QItemSelectionModel::ToggleCurrent,
        QItemSelectionModel::Deselect | QItemSelectionModel::Current,
        QItemSelectionModel::Clear | QItemSelectionModel::SelectCurrent,
        QItemSelectionModel::Clear,
        QItemSelectionModel::NoUpdate,
    };
    // A fixed seed, so a failing step repeats on every run.
    std::mt19937 random(15);
    for (int step = 0; step < 2000; ++step) {
        // One to three ranges of rows that do not overlap, as views make them.
        QItemSelection selection;
        // The first range starts in rows 0 to 5 and each range spans 1 to 5 rows. The next starts
        // at least two rows past its bottom: 3..5 is followed by a start in 7..12.
        int row = int(random() % 6);
        for (int ranges = 1 + int(random() % 3); ranges > 0 && row < rowCount; --ranges) {
            const int bottom = std::min(row + int(random() % 5), rowCount - 1);
            selection.append(QItemSelectionRange(model.index(row, 0),
                                                 model.index(bottom, model.columnCount() - 1)));
            row = bottom + 2 + int(random() % 6);
        }
        // Rows is always added, as a view adds it.
        const Flags command = commands[random() % std::size(commands)] | QItemSelectionModel::Rows;
        // Cleared first, so a step that sends no signal compares empty with empty.
        flagsSelected = flagsDeselected = referenceSelected = referenceDeselected = {};
        flags.select(selection, command);
        reference.select(selection, command);

        std::vector<int> expected;
        for (int r = 0; r < rowCount; ++r) {
            if (reference.isRowSelected(r))
                expected.push_back(r);
        }
        // Stops at the first step where the two models differ, naming the step and the command.
        ASSERT_EQ(model.SelectedRows(), expected) << "step " << step << ", command " << command;
        ASSERT_EQ(RowsOf(flagsSelected), RowsOf(referenceSelected)) << "step " << step;
        ASSERT_EQ(RowsOf(flagsDeselected), RowsOf(referenceDeselected)) << "step " << step;
    }
}

// A change of many rows is told once, without a list of rows that would cost as much as the
// change itself.
TEST(RowSelectionModel, ManyRowsChangedAreToldOnceAndFewRowByRow)
{
    TFileLists list;
    for (int i = 0; i < 1000; ++i)
        list.AddFile({"f" + std::to_string(i), 0, 0, 0, false}, "/x/");
    TFileListModel model;
    model.ResetFrom(list);
    TRowSelectionModel selection(model);
    int many = 0, few = 0;
    QObject::connect(&selection, &TRowSelectionModel::ManyRowsChanged, [&] { ++many; });
    QObject::connect(&selection, &QItemSelectionModel::selectionChanged, [&] { ++few; });

    // Rows 0, 2, ..., 998: 500 of 1000.
    std::vector<bool> everyOther(1000);
    for (size_t row = 0; row < everyOther.size(); row += 2)
        everyOther[row] = true;
    selection.SetRows(everyOther);
    // One ManyRowsChanged and no selectionChanged.
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(1, 0));
    EXPECT_EQ(model.SelectedCount(), 500);
    EXPECT_TRUE(model.IsSelected(998));
    EXPECT_FALSE(model.IsSelected(999));

    // A single row goes through selectionChanged.
    selection.select(model.index(998, 0), QItemSelectionModel::Deselect);
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(1, 1));
    // Clearing 499 rows counts as many.
    selection.ClearRows();
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(2, 1));
    EXPECT_EQ(model.SelectedCount(), 0);
    selection.ClearRows();
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(2, 1)) << "nothing changed, nothing told";
}

} // namespace
