// A new user's first task, driven with real input on an X11 display (xdotool under Xvfb):
// add two folders to the folder list, scan them, show the content twins, keep the originals
// with Select Copies › Keep the Oldest although the backup's copies share their dates, delete
// the copies, read the status line, and undo. Each step checks what the user would see; with
// PELMORA_WALKTHROUGH_SHOTS naming a folder, a screenshot of the screen is kept at each step
// (tests/walkthrough.sh runs it so under a window manager).

#include "../platform/TrashFixture.h"
#include "FileRowsFixture.h"
#include "UnderXvfb.h"
#include "app/commands/StatusMessage.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr int kWaitMs = 20000;

class Walkthrough : public FileRowsTest
{
  protected:
    static void Xdotool(const QStringList &arguments)
    {
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
    }
    static void Press(const QString &keys) { Xdotool({"key", "--delay", "30", keys}); }
    // A real click at a point of widget; with modifier ("ctrl") held.
    static void Click(QWidget &widget, const QPoint &at, const QString &modifier = {})
    {
        const QPoint global = widget.mapToGlobal(at);
        QStringList steps = {"mousemove", "--sync", QString::number(global.x()),
                             QString::number(global.y())};
        if (!modifier.isEmpty())
            steps << "keydown" << modifier;
        steps << "click"
              << "1";
        if (!modifier.isEmpty())
            steps << "keyup" << modifier;
        Xdotool(steps);
    }
    // Without a window manager a new window does not get the X11 input focus by itself.
    static bool Activate(QWidget &window)
    {
        return QTest::qWaitForWindowExposed(&window) &&
               QProcess::execute("xdotool",
                                 {"windowfocus", "--sync", QString::number(window.winId())}) == 0 &&
               QTest::qWaitForWindowActive(&window);
    }
    // Clicks the item of the open popup menu whose action has this name.
    // (a submenu by its menu's name), once the menu holding it is the one open on top.
    static void ClickMenuItem(const char *action)
    {
        QMenu *menu = nullptr;
        QAction *item = nullptr;
        const auto findItem = [&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *each : menu ? menu->actions() : QList<QAction *>()) {
                if (each->objectName() == action ||
                    (each->menu() && each->menu()->objectName() == action))
                    item = each;
            }
            return item != nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor(findItem, kWaitMs)) << "no open menu holds " << action;
        Click(*menu, menu->actionGeometry(item).center());
    }
    // The next modal dialog gets the X11 focus, first (a click in it), a screenshot, then the
    // key.
    void AnswerNextDialog(const QString &key, const char *shot,
                          const std::function<void(QWidget &)> &first = {})
    {
        auto *poll = new QTimer(form.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, key, shot, first] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            if (Activate(*dialog)) {
                if (first)
                    first(*dialog);
                Shot(shot);
                Press(key);
            }
        });
        poll->start();
    }
    // Keeps a screenshot of the screen when asked for.
    static void Shot(const char *name)
    {
        const QByteArray folder = qgetenv("PELMORA_WALKTHROUGH_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(300); // repaints after the last input
        const QString file = QString::fromLocal8Bit(folder) + "/" + name + ".png";
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(file)) << name;
    }
    QTreeWidgetItem *NodeOf(const std::string &folder)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
            if (Tree().NodePath(*it) == folder)
                return *it;
        }
        return nullptr;
    }
    std::set<std::string> SelectedPaths()
    {
        std::set<std::string> paths;
        for (const TFileRec *rec : Pane().SelectedRecs())
            paths.insert(rec->FullPath().substr(dir.path().size()));
        return paths;
    }
    bool IsKept(const std::string &path)
    {
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (Model().RecAt(row)->FullPath() == dir / path)
                return Model().IsKept(Model().RecAt(row));
        }
        return false;
    }

    ScopedDataHome dataHome; // deleted files go to a trash of the test's own
    TTestCacheHome cacheHome;
};

TEST_F(Walkthrough, AddScanKeepTheOriginalsDeleteTheCopiesAndUndo)
{
    if (QGuiApplication::platformName() != "xcb") {
        RunUnderXvfb({"xdotool"});
        return;
    }
    // The originals in Camera/, copied to Backup/ with their dates (cp -p): the backup's path
    // sorts first. One photo has no copy.
    for (const char *name : {"IMG_1.jpg", "IMG_2.jpg"}) {
        const std::string bytes(4000 + name[4], name[4]);
        for (const std::string folder : {"Camera/", "Backup/"}) {
            dir.file(folder + name, bytes);
            dir.setTime(folder + name, 2021, 7, 3, 18, 30, 0);
        }
    }
    dir.file("Camera/IMG_3.jpg", std::string(6000, '3'));
    form->resize(1200, 800);
    ASSERT_TRUE(Activate(*form));

    // Add a folder: select Camera in the tree, its popup's "Add FolderList", OK; then Backup.
    for (const std::string folder : {"Camera/", "Backup/"}) {
        Tree().SelectFolder(dir.path());
        WaitForScan();
        QTreeWidgetItem *node = NodeOf(dir / folder);
        ASSERT_NE(node, nullptr) << folder;
        Tree().scrollToItem(node);
        Click(*Tree().viewport(), Tree().visualItemRect(node).center());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Tree().CurrentFolder() == dir / folder; }, kWaitMs));
        WaitForScan();
        Press("Menu");
        // A new entry lists .wmv files only: "All media types", then OK.
        AnswerNextDialog("Return", folder == "Camera/" ? "01-add-folder" : "02-add-second",
                         [](QWidget &dialog) {
                             auto *all = dialog.findChild<QWidget *>("AllMediaTypes");
                             Click(*all, all->rect().center());
                         });
        ClickMenuItem("N8");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
            },
            kWaitMs));
        ASSERT_TRUE(Activate(*form));
    }
    ASSERT_EQ(Folders().Count(), 2);
    EXPECT_EQ(Folders().Get(0)->Path, dir / "Camera/");

    // Scan: click the first entry, Ctrl+click the second.
    Click(*List().viewport(), List().visualItemRect(List().topLevelItem(0)).center());
    WaitForScan();
    Click(*List().viewport(), List().visualItemRect(List().topLevelItem(1)).center(), "ctrl");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Model().rowCount() == 5 && !Pane().Working(); }, kWaitMs));
    Shot("03-scanned");

    // by Content: Ctrl+F5 in the file list. The originals are the kept rows before any choice.
    Click(*View().viewport(), View().visualRect(Model().index(0, 0)).center());
    Press("ctrl+F5");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Model().rowCount() == 4 && !Pane().Working(); }, kWaitMs));
    EXPECT_TRUE(IsKept("Camera/IMG_1.jpg"));
    EXPECT_TRUE(IsKept("Camera/IMG_2.jpg"));
    Shot("04-by-content");

    // Select Copies › Keep the Oldest, from the list's popup.
    Press("Menu");
    ClickMenuItem("SelectCopies1");
    ClickMenuItem("KeepOldest1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane().SelectedCount() == 2; }, kWaitMs));
    EXPECT_EQ(SelectedPaths(), (std::set<std::string>{"Backup/IMG_1.jpg", "Backup/IMG_2.jpg"}));
    Shot("05-keep-the-oldest");

    // Del, answered All. (Without a window manager the X11 focus stays where a closed popup
    // left it: the window is given it again.)
    ASSERT_TRUE(Activate(*form));
    View().setFocus();
    AnswerNextDialog("a", "06-delete-question");
    Press("Delete");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !std::filesystem::exists(dir / "Backup/IMG_2.jpg") && !Pane().Working(); },
        kWaitMs));
    EXPECT_FALSE(std::filesystem::exists(dir / "Backup/IMG_1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Camera/IMG_1.jpg"));
    // The status after it: what went and how to undo it; no group is left.
    EXPECT_EQ(StatusMessage(*form), "2 files moved to the trash. Ctrl+Z undoes.");
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(GroupPanel(), "0 groups, 0 KB to free");
    Shot("07-after-delete");

    // Ctrl+Z brings the copies back.
    ASSERT_TRUE(Activate(*form));
    View().setFocus();
    Press("ctrl+z");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::filesystem::exists(dir / "Backup/IMG_2.jpg") && !Pane().Working(); },
        kWaitMs));
    EXPECT_TRUE(std::filesystem::exists(dir / "Backup/IMG_1.jpg"));
    Shot("08-after-undo");
}

} // namespace
