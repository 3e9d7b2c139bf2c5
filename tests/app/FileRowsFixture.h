#pragma once

// The main window with a real temporary folder as the tree's root, and helpers that scan a
// folder into the file list view and pick its rows by name.

#include "FormFixture.h"
#include "app/RowSelectionModel.h"

#include <set>
#include <string>
#include <vector>

class FileRowsTest : public FormTest
{
  protected:
    // Selecting the folder in the tree scans it into the view.
    void ShowTreeFolder(const std::string &folder)
    {
        Tree().SelectFolder(folder);
        ASSERT_EQ(Tree().CurrentFolder(), folder);
        WaitForScan();
    }

    std::vector<std::string> ShownNames()
    {
        std::vector<std::string> names;
        for (const TFileRec *rec : Model().Rows())
            names.push_back(rec->Name);
        return names;
    }
    std::set<std::string> ListNames()
    {
        std::set<std::string> names;
        for (int i = 0; i < Files().Count(); ++i)
            names.insert(Files().GetRec(i)->Name);
        return names;
    }
    std::vector<std::string> SelectedNames()
    {
        std::vector<std::string> names;
        for (int row : Pane().SelectedRows())
            names.push_back(Model().RecAt(row)->Name);
        return names;
    }
    int RowOf(const std::string &name)
    {
        const auto &rows = Model().Rows();
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->Name == name)
                return int(row);
        }
        return -1;
    }
    // Selects exactly the rows of these names.
    void SelectRows(const std::vector<std::string> &names)
    {
        TRowSelectionModel &selection = Pane().Selection();
        selection.ClearRows();
        for (const std::string &name : names) {
            const int row = RowOf(name);
            ASSERT_GE(row, 0) << name;
            selection.select(Model().index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A key pressed while the file list has the focus, as the popup's shortcuts want it.
    void PressInList(int key, Qt::KeyboardModifiers modifiers = {})
    {
        View().setFocus();
        ASSERT_TRUE(View().hasFocus());
        QTest::keyClick(&View(), Qt::Key(key), modifiers);
    }
};
