/*
 * Runs the Setup command on a real main window. It checks that the dialog's choices reach the
 * clipboard button and its watch, the folder tree's archive switch, the file list and the settings
 * file. Each test writes a settings file into a private config folder, starts the form with Start
 * and answers the modal dialog through RunSetup. Finish destroys the window and then saves the
 * settings, the way shut-down does. The cases close with Button1 to confirm and Button2 to cancel.
 */
#include "NamedChild.h"
#include "QtPrint.h"
#include "TestDir.h"
#include "app/Main.h"
#include "app/commands/ClipboardWatch.h"
#include "app/commands/SetupCommand.h"
#include "app/filelist/FileListPane.h"
#include "app/panes/FolderListPane.h"
#include "dialogs/Setup.h"
#include "platform/ConfigLocation.h"
#include "platform/Prompt.h"
#include "settings/IniParam.h"
#include "tree/FolderTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Clicks 8 pixels in from the left edge at mid-height, where the indicator sits, whatever the
// length of the text.
void ClickBox(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// What the user does in the dialog before closing it.
using DialogWork = std::function<void(TSetupForm &)>;

// Clicks every radio button whose text equals item; an unknown item clicks none and fails nothing
// here.
void ChooseMode(TSetupForm &form, const QString &item)
{
    for (QRadioButton *radio : form.findChildren<QRadioButton *>())
        if (radio->text() == item)
            ClickBox(radio);
}

class SetupCommandTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The config folder is named before any form starts, so each test reads and writes only
        // its own settings file.
        qputenv("PELMORA_CONFIG_DIR", QByteArray::fromStdString(config.path()));
        Prompt::ResetSeams();
    }
    void TearDown() override
    {
        // The form goes in TearDown, before the TestDir members are destroyed.
        form.reset();
        Prompt::ResetSeams();
    }

    // Start-up as the program does it, with the given settings file.
    void Start(const std::string &ini)
    {
        std::ofstream(ConfigFilePath(".ini")) << ini;
        // Fresh settings, so a second Start within one test reads only what the file holds.
        InitParam = TInitParam();
        form = std::make_unique<TForm1>();
        // The tree's only root is the test's tree folder.
        NamedChild<TFolderTree>(*form, "FolderTree1")
            .SetRoots({{tree.path(), "Test", RootKind::Volume}});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Shut-down as the program does it: the window goes, then the settings are written.
    std::string Finish()
    {
        form.reset();
        InitParam.Save();
        return ReadFile(ConfigFilePath(".ini"));
    }

    // Clicks "Setup..."; work fills in the dialog, which is then closed with the button.
    void RunSetup(const DialogWork &work, const char *closeWith)
    {
        bool opened = false;
        // The dialog is modal, so trigger blocks. This zero-delay timer runs inside the dialog's
        // event loop, does the work and ends the dialog with the button.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TSetupForm *>(QApplication::activeModalWidget());
            // Any other modal widget, or none, leaves opened false.
            if (!dialog)
                return;
            opened = true;
            work(*dialog);
            QTest::mouseClick(dialog->findChild<QPushButton *>(closeWith), Qt::LeftButton);
        });
        NamedChild<QAction>(*form, "SetupBtn").trigger();
        EXPECT_TRUE(opened) << "the setup dialog did not open";
    }

    QToolButton &ClipButton() { return NamedChild<QToolButton>(*form, "ClipCheckBtn"); }

    TestDir config;
    TestDir tree;
    std::unique_ptr<TForm1> form;
};

struct ClipboardCase
{
    const char *name;
    int mode;           // at start-up
    bool watching;      // the button pressed before the dialog opens
    const char *choice; // the mode chosen in the dialog
    const char *closeWith;
    bool enabledAfter;
    bool watchingAfter;
};

// With the watch on, choosing None and confirming disables the button and stops the watch.
// Confirming another mode while watching keeps the button enabled but stops the watch. Button2
// leaves both as they were.
const ClipboardCase kClipboardCases[] = {
    {"NoneWhileWatchingStopsAndDisables", 1, true, "None", "Button1", false, false},
    {"RunFindWhileOffEnablesTheButtonUp", 0, false, "Copy and Run Find", "Button1", true, false},
    {"ConfirmedWhileWatchingStopsTheWatch", 2, true, "Copy Find Text", "Button1", true, false},
    {"CancelKeepsWatching", 1, true, "None", "Button2", true, true},
};

class SetupCommandClipboard : public SetupCommandTest,
                              public ::testing::WithParamInterface<ClipboardCase>
{
};

TEST_P(SetupCommandClipboard, ButtonAndWatchFollowTheDialog)
{
    const ClipboardCase &c = GetParam();
    // A settings file holding only the clipboard mode, its line ended with CR LF as the program
    // writes them.
    Start("CLIPBOARD=" + std::to_string(c.mode) + "\r\n");
    if (c.watching)
        QTest::mouseClick(&ClipButton(), Qt::LeftButton);
    ASSERT_EQ(NamedChild<TClipboardWatch>(*form, "ClipboardWatch").Joined(), c.watching);

    RunSetup([&c](TSetupForm &dialog) { ChooseMode(dialog, c.choice); }, c.closeWith);
    EXPECT_EQ(ClipButton().isEnabled(), c.enabledAfter);
    EXPECT_EQ(ClipButton().isChecked(), c.watchingAfter);
    EXPECT_EQ(NamedChild<TClipboardWatch>(*form, "ClipboardWatch").Joined(), c.watchingAfter);

    // Copied text reaches the find box only while the watch runs.
    QGuiApplication::clipboard()->setText("copied after the dialog");
    EXPECT_EQ(NamedChild<QComboBox>(*form, "FindStr").currentText() == "copied after the dialog",
              c.watchingAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupCommandClipboard, ::testing::ValuesIn(kClipboardCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupCommandTest, ArchiveSwitchAppliesAtOnceAndAtTheNextStart)
{
    Start("");
    EXPECT_FALSE(NamedChild<TFolderTree>(*form, "FolderTree1").ArchEnabled());
    RunSetup([](TSetupForm &dialog) { ClickBox(dialog.findChild<QCheckBox *>("ArchCheck")); },
             "Button1");
    EXPECT_TRUE(NamedChild<TFolderTree>(*form, "FolderTree1").ArchEnabled());
    // Finish writes the switch, and the next Start reads it back from the same file.
    EXPECT_NE(Finish().find("ARCHIVES=1\r\n"), std::string::npos);

    Start(ReadFile(ConfigFilePath(".ini")));
    EXPECT_TRUE(NamedChild<TFolderTree>(*form, "FolderTree1").ArchEnabled());
}

// Regression: OK in Setup threw away the scan: after ticking "Show archives" the rows of the
// folder-list entry gave way to the tree folder's. The tree is built again with the same
// folder selected, which is no change: the entry's rows stay.
TEST_F(SetupCommandTest, OkKeepsTheRowsShown)
{
    Start("");
    // The files are made after Start; sub holds the two .wmv files that the entry's scan shows.
    tree.file("sub/a.wmv", "a");
    tree.file("sub/b.wmv", "b");
    tree.file("c.txt", "c");
    auto &pane = NamedChild<TFileListPane>(*form, "FileListPane");
    // Waits up to 20 seconds for the pane to finish its work.
    const auto idle = [&] { return QTest::qWaitFor([&] { return !pane.Working(); }, 20000); };
    NamedChild<TFolderTree>(*form, "FolderTree1").SelectFolder(tree.path());
    ASSERT_TRUE(idle());
    auto &folders = NamedChild<TFolderListPane>(*form, "FolderListPane");
    // A non-recursive entry for sub, so its scan shows sub's two files and not c.txt.
    folders.Folders().AddFolder(tree / "sub/", false, 0, "");
    folders.ShowFolderList();
    folders.View().topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(idle());
    // The rows come from the folder-list entry, not from the tree folder.
    ASSERT_EQ(pane.Tag(), TFileListPane::srcFolderList);
    ASSERT_EQ(pane.Model().rowCount(), 2);

    RunSetup([](TSetupForm &dialog) { ClickBox(dialog.findChild<QCheckBox *>("ArchCheck")); },
             "Button1");
    // The rebuilt tree's work must end before the source and the rows are checked again.
    ASSERT_TRUE(idle());
    EXPECT_EQ(pane.Tag(), TFileListPane::srcFolderList);
    EXPECT_EQ(pane.Model().rowCount(), 2);
}

TEST_F(SetupCommandTest, ConfirmedChangesReachTheSettingsFileAtTheEnd)
{
    Start("");
    RunSetup(
        [](TSetupForm &dialog) {
            ClickBox(dialog.findChild<QCheckBox *>("TrashCheck"));
            dialog.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
            QLineEdit *types = dialog.findChild<QLineEdit *>("MediaType");
            types->selectAll();
            // Mixed case typed here is stored in lower case.
            QTest::keyClicks(types, ".AVI .Mkv");
            ChooseMode(dialog, "Copy Find Text");
        },
        "Button1");
    const std::string ini = Finish();
    EXPECT_NE(ini.find("MEDIATYPE=.avi .mkv\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CLIPBOARD=1\r\n"), std::string::npos) << ini;
    // EXTHIST appears after a confirmed dialog though nobody edited it; after a cancel it is
    // absent.
    EXPECT_NE(ini.find("EXTHIST=.wmv\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TRASH=0\r\n"), std::string::npos) << ini;
}

TEST_F(SetupCommandTest, CancelledChangesNeverReachTheSettingsFile)
{
    Start("");
    RunSetup(
        [](TSetupForm &dialog) {
            ChooseMode(dialog, "Copy Find Text");
            ClickBox(dialog.findChild<QCheckBox *>("ArchCheck"));
            ClickBox(dialog.findChild<QCheckBox *>("TrashCheck"));
        },
        "Button2");
    // Cancel also leaves the live archive switch off.
    EXPECT_FALSE(NamedChild<TFolderTree>(*form, "FolderTree1").ArchEnabled());
    const std::string ini = Finish();
    // The file keeps the defaults for every control touched in the dialog.
    EXPECT_NE(ini.find("CLIPBOARD=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ARCHIVES=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TRASH=1\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("EXTHIST="), std::string::npos) << ini;
}

} // namespace
