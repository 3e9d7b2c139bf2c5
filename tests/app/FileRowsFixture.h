#pragma once

// The main window with a real temporary folder as the tree's root, and helpers that scan a
// folder into the file list view and pick its rows by name.

#include "FormFixture.h"
#include "app/filelist/RowSelectionModel.h"

#include <QLabel>
#include <optional>
#include <set>
#include <string>
#include <vector>

// XDG_CACHE_HOME is a folder of the test's own while this lives, so the fact cache is never
// the user's; the old value (or its absence) comes back after.
class TTestCacheHome
{
  public:
    TTestCacheHome()
    {
        const QByteArray old = qgetenv("XDG_CACHE_HOME");
        if (!old.isNull())
            m_old = old;
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(Dir.path()));
    }
    ~TTestCacheHome()
    {
        if (m_old)
            qputenv("XDG_CACHE_HOME", *m_old);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    TTestCacheHome(const TTestCacheHome &) = delete;
    TTestCacheHome &operator=(const TTestCacheHome &) = delete;

    TestDir Dir;

  private:
    std::optional<QByteArray> m_old;
};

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

    // The status line's panel of the twin groups shown.
    QString GroupPanel() { return Named<QLabel>("GroupPanel").text(); }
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
