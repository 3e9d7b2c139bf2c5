#include "QtPrint.h"
#include "app/filelist/FileListModel.h"
#include "app/filelist/RowSelectionModel.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

// The rows of a selection model's signal, ascending.
std::vector<int> RowsOf(const QItemSelection &selection)
{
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
        list.AddFile({"f" + std::to_string(i), 0, 0, 0}, "/x/");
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
    std::mt19937 random(15);
    for (int step = 0; step < 2000; ++step) {
        // One to three ranges of rows that do not overlap, as views make them.
        QItemSelection selection;
        int row = int(random() % 6);
        for (int ranges = 1 + int(random() % 3); ranges > 0 && row < rowCount; --ranges) {
            const int bottom = std::min(row + int(random() % 5), rowCount - 1);
            selection.append(QItemSelectionRange(model.index(row, 0),
                                                 model.index(bottom, model.columnCount() - 1)));
            row = bottom + 2 + int(random() % 6);
        }
        const Flags command = commands[random() % std::size(commands)] | QItemSelectionModel::Rows;
        flagsSelected = flagsDeselected = referenceSelected = referenceDeselected = {};
        flags.select(selection, command);
        reference.select(selection, command);

        std::vector<int> expected;
        for (int r = 0; r < rowCount; ++r) {
            if (reference.isRowSelected(r))
                expected.push_back(r);
        }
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
        list.AddFile({"f" + std::to_string(i), 0, 0, 0}, "/x/");
    TFileListModel model;
    model.ResetFrom(list);
    TRowSelectionModel selection(model);
    int many = 0, few = 0;
    QObject::connect(&selection, &TRowSelectionModel::ManyRowsChanged, [&] { ++many; });
    QObject::connect(&selection, &QItemSelectionModel::selectionChanged, [&] { ++few; });

    std::vector<bool> everyOther(1000);
    for (size_t row = 0; row < everyOther.size(); row += 2)
        everyOther[row] = true;
    selection.SetRows(everyOther);
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(1, 0));
    EXPECT_EQ(model.SelectedCount(), 500);
    EXPECT_TRUE(model.IsSelected(998));
    EXPECT_FALSE(model.IsSelected(999));

    selection.select(model.index(998, 0), QItemSelectionModel::Deselect);
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(1, 1));
    selection.ClearRows();
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(2, 1));
    EXPECT_EQ(model.SelectedCount(), 0);
    selection.ClearRows();
    EXPECT_EQ(std::make_pair(many, few), std::make_pair(2, 1)) << "nothing changed, nothing told";
}

// Guards against a pass that decides a row from another row's record or its flag before the
// pass (the records are read ahead), leaves out the last rows, or miscounts the KB selected.
TEST(RowSelectionModel, SetRowsWhereDecidesEachRowFromItsOwnRecordAndFlag)
{
    TFileLists list;
    const int rowCount = 40;
    for (int i = 0; i < rowCount; ++i)
        list.AddFile({"f" + std::to_string(i), std::int64_t(i) * 1024, 0, 0}, "/x/");
    TFileListModel model;
    model.ResetFrom(list);
    TRowSelectionModel selection(model);
    const auto number = [](const TFileRec &rec) { return std::stoi(rec.Name.substr(1)); };
    const auto expectRows = [&](const auto &selected) {
        std::vector<int> expected;
        std::uint64_t kb = 0;
        for (int row = 0; row < rowCount; ++row) {
            const int n = number(*model.RecAt(row));
            if (selected(n)) {
                expected.push_back(row);
                kb += std::uint64_t(n);
            }
        }
        EXPECT_EQ(model.SelectedRows(), expected);
        EXPECT_EQ(model.SelectedKB(), kb);
    };
    selection.SetRowsWhere([&](const TFileRec &rec, bool) { return number(rec) % 3 == 0; });
    expectRows([](int n) { return n % 3 == 0; });
    // The flag handed on is the row's own before this pass.
    selection.SetRowsWhere([](const TFileRec &, bool selected) { return !selected; });
    expectRows([](int n) { return n % 3 != 0; });
    selection.SetRowsWhere([&](const TFileRec &rec, bool selected) {
        return selected && number(rec) >= rowCount - 2;
    });
    expectRows([](int n) { return n == rowCount - 2; });
}

} // namespace
