#pragma once

// The main window started as the program starts it, in a fresh configuration folder, with
// a temporary folder as the folder tree's only root; and the property dialog answered by
// the test while it is open.

#include "NamedChild.h"
#include "TestDir.h"
#include "app/Main.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/FolderListPane.h"
#include "controls/BevLabel.h"
#include "dialogs/FolderProp.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// What the property dialog showed when it opened.
struct ShownDialog
{
    QString path;
    QString filter;
    QPoint topLeft;
};

inline void CancelDialog(TPropForm &form)
{
    QTest::mouseClick(form.findChild<QPushButton *>("Button2"), Qt::LeftButton);
}

// Runs command. When it opens the property dialog, answer works the dialog and must close
// it; the result is what the dialog showed, or nothing when no dialog opened.
inline std::optional<ShownDialog>
WithPropertyDialog(const std::function<void()> &command,
                   const std::function<void(TPropForm &)> &answer = CancelDialog)
{
    std::optional<ShownDialog> shown;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        looked = true;
        auto *form = qobject_cast<TPropForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        shown = ShownDialog{form->findChild<TBevelLabel *>("FolderName")->text(),
                            form->findChild<QComboBox *>("ExtList")->currentText(), form->pos()};
        answer(*form);
    });
    command();
    while (!looked)
        QCoreApplication::processEvents();
    return shown;
}

class FormTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
        Prompt::ResetSeams();
        Prompt::TakeShownMessages();
        InitParam = TInitParam();
        form = std::make_unique<TForm1>();
        WaitForScan();
        Tree().SetRoots({{dir.path(), "Test", RootKind::Volume}});
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        Prompt::ResetSeams();
    }

    // A widget, action or command unit of the window by its object name.
    template <typename T> T &Named(const char *name) const { return NamedChild<T>(*form, name); }
    TFolderTree &Tree() const { return Named<TFolderTree>("FolderTree1"); }
    TFileListPane &Pane() const { return Named<TFileListPane>("FileListPane"); }
    TFolderListPane &FolderPane() const { return Named<TFolderListPane>("FolderListPane"); }
    TFileListView &View() const { return Pane().View(); }
    const TFileListModel &Model() const { return Pane().Model(); }
    const TFileLists &Files() const { return Pane().Files(); }
    QComboBox &FindBox() const { return Named<QComboBox>("FindStr"); }
    QAction &Action(const char *name) const { return Named<QAction>(name); }
    QString StatusText(int panel) const { return Pane().StatusText(panel); }
    // Scans run on the worker: waits until the newest one has shown its rows.
    void WaitForScan() const
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Pane().Working(); }, 20000));
    }

    QTreeWidget &List() { return FolderPane().View(); }
    TFolderLists &Folders() { return FolderPane().Folders(); }

    // Puts the records into the folder list and shows them, nothing selected.
    void SetEntries(const std::vector<TFolderRec> &records)
    {
        Folders().Clear();
        for (const TFolderRec &rec : records)
            Folders().AddFolder(rec.Path, rec.Recursive, rec.RoundSize, rec.ExtFilter);
        FolderPane().ShowFolderList();
    }
    std::vector<std::string> EntryPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < Folders().Count(); ++i)
            paths.push_back(Folders().Get(i)->Path);
        return paths;
    }
    // Clicks an entry of FolderList as the user does; Ctrl adds it to the selection.
    void ClickEntry(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidgetItem *item = List().topLevelItem(row);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, modifiers,
                          List().visualItemRect(item).center());
        WaitForScan();
    }
    // Opens a context menu as a right click does and closes it again.
    static void OpenAndCloseContextMenu(QAbstractScrollArea &view, QMenu &menu)
    {
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        EXPECT_TRUE(menu.isVisible());
        menu.close();
    }

    TestDir config;
    TestDir dir;
    std::unique_ptr<TForm1> form;
};
