#include "FormFixture.h"
#include "QtPrint.h"
#include "app/commands/FileListCommands.h"
#include "app/commands/FindCommands.h"
#include "app/commands/MenuActions.h"
#include "app/commands/StatusMessage.h"
#include "app/filelist/RowSelectionModel.h"
#include "platform/Text.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The main window listing a real temporary folder, driven through the find box, the file
// list view's keys and its popup menu.
class FindCommands : public FormTest
{
  protected:
    // Makes the files (and the folders, written with a final "/") and lists the folder
    // through the tree: the view shows them sorted by name, folders first.
    void List(const Names &names)
    {
        for (const std::string &name : names) {
            if (name.back() == '/')
                dir.folder(name.substr(0, name.size() - 1));
            else
                dir.file(name, "x");
        }
        Tree().SelectFolder(dir.path());
        WaitForScan();
        Named<TFileListCommands>("FileListCommands").N15Click();
        WaitForScan();
        ASSERT_EQ(Shown().size(), names.size());
    }

    QLineEdit &FindEdit() { return *FindBox().lineEdit(); }

    Names Shown()
    {
        Names names;
        for (const TFileRec *rec : Model().Rows())
            names.push_back(rec->Name);
        return names;
    }
    Names Selected()
    {
        Names names;
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (Model().IsSelected(row))
                names.push_back(Model().RecAt(row)->Name);
        }
        return names;
    }
    std::string Current()
    {
        const QModelIndex current = View().currentIndex();
        return current.isValid() ? Model().RecAt(current.row())->Name : "";
    }
    int RowOf(const std::string &name)
    {
        const Names names = Shown();
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
    bool FullyVisible(const std::string &name)
    {
        return View().viewport()->rect().contains(View().visualRect(Model().index(RowOf(name), 0)));
    }
    Names History()
    {
        Names entries;
        for (int i = 0; i < FindBox().count(); ++i)
            entries.push_back(ToBytes(FindBox().itemText(i)));
        return entries;
    }
    QString SelectionSummary() { return StatusText(2); }

    // Clicks the rows as a user does, the first alone, the others with Ctrl.
    void ClickRows(const Names &names)
    {
        Qt::KeyboardModifiers modifiers;
        for (const std::string &name : names) {
            const QModelIndex index = Model().index(RowOf(name), 0);
            View().scrollTo(index);
            QTest::mouseClick(View().viewport(), Qt::LeftButton, modifiers,
                              View().visualRect(index).center());
            modifiers = Qt::ControlModifier;
        }
        ASSERT_EQ(Selected().size(), names.size());
    }
    void PressInList(int key, Qt::KeyboardModifiers modifiers = {})
    {
        View().setFocus();
        ASSERT_TRUE(View().hasFocus());
        QTest::keyClick(&View(), Qt::Key(key), modifiers);
    }
    // Types the text into the find box, replacing what it held.
    void TypeFind(const QString &text)
    {
        FindEdit().setFocus();
        FindEdit().clear();
        QTest::keyClicks(&FindEdit(), text);
        ASSERT_EQ(FindBox().currentText(), text);
    }
};

TEST_F(FindCommands, FindStepsThroughMatchesAndClearsAfterTheLast)
{
    List({"a clip.wmv", "b.qzx", "c clip.wmv", "d.qzx"});
    TypeFind("clip");
    QTest::keyClick(&FindEdit(), Qt::Key_Return);
    EXPECT_EQ(Selected(), Names{"a clip.wmv"});
    EXPECT_EQ(Current(), "a clip.wmv");
    EXPECT_TRUE(View().hasFocus());
    EXPECT_EQ(SelectionSummary(), "Select of 1 files (0 KB)");

    PressInList(Qt::Key_F3);
    EXPECT_EQ(Selected(), Names{"c clip.wmv"});
    EXPECT_EQ(Current(), "c clip.wmv");

    PressInList(Qt::Key_F3);
    EXPECT_EQ(Selected(), Names{});
    EXPECT_EQ(SelectionSummary(), "Select of 0 files (0 KB)");

    PressInList(Qt::Key_F3);
    EXPECT_EQ(Selected(), Names{"a clip.wmv"});
}

TEST_F(FindCommands, FindWithoutMatchSelectsNothingAndLeavesTheFocus)
{
    List({"a.wmv", "b.wmv"});
    ClickRows({"a.wmv"});
    TypeFind("zzz");
    QTest::keyClick(&FindEdit(), Qt::Key_Return);
    EXPECT_EQ(Selected(), Names{});
    EXPECT_TRUE(FindEdit().hasFocus());
    EXPECT_EQ(SelectionSummary(), "Select of 0 files (0 KB)");
}

struct NothingFoundCase
{
    const char *name;
    const char *command; // the action triggered
    const char *clicked; // the row selected first; "" for none
    const char *text;
    const char *message; // the status line's word after it; "" for none
};

void PrintTo(const NothingFoundCase &row, std::ostream *out)
{
    *out << row.name;
}

class FindSaysWhenNothingMatches : public FindCommands,
                                   public ::testing::WithParamInterface<NothingFoundCase>
{
};

// Letter case counts, so "holiday" finds no "Holiday": the status line says so rather than
// nothing, and a later find that succeeds takes the word away.
TEST_P(FindSaysWhenNothingMatches, InTheStatusLine)
{
    List({"Holiday 1.mp4", "b.mp4", "Holiday 2.mp4"});
    if (*GetParam().clicked)
        ClickRows({GetParam().clicked});
    FindBox().setEditText(GetParam().text);
    Action(GetParam().command).trigger();
    EXPECT_EQ(StatusMessage(*form), GetParam().message);
    if (*GetParam().message) {
        EXPECT_EQ(Selected(), Names{});
        FindBox().setEditText("Holiday");
        Action("FindSelectBtn").trigger();
        EXPECT_EQ(StatusMessage(*form), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FindSaysWhenNothingMatches,
    ::testing::Values(
        NothingFoundCase{"FindOtherCase", "FindBtn", "", "holiday",
                         "No file name contains \"holiday\" (letter case counts)"},
        NothingFoundCase{"FindSelectOtherCase", "FindSelectBtn", "", "holiday",
                         "No file name contains \"holiday\" (letter case counts)"},
        NothingFoundCase{"FindPastTheLastMatch", "FindBtn", "Holiday 2.mp4", "Holiday",
                         "No file name below contains \"Holiday\" (letter case counts)"},
        NothingFoundCase{"FindBelowTheSelection", "FindBtn", "Holiday 1.mp4", "Holiday", ""},
        NothingFoundCase{"FindSelectMatches", "FindSelectBtn", "", "Holiday", ""}),
    [](const ::testing::TestParamInfo<NothingFoundCase> &info) { return info.param.name; });

TEST_F(FindCommands, FindStartsAfterTheLowestSelectedRowNotTheFocusedOne)
{
    List({"1 hit.qzx", "2.qzx", "3 hit.qzx", "4.qzx", "5 hit.qzx"});
    ClickRows({"2.qzx", "4.qzx"}); // the focus ends on the lower row
    ASSERT_EQ(Current(), "4.qzx");
    FindBox().setEditText("hit");
    Action("FindBtn").trigger();
    EXPECT_EQ(Selected(), Names{"3 hit.qzx"});
}

TEST_F(FindCommands, FindScrollsTheMatchIntoView)
{
    Names names;
    for (int i = 10; i < 90; ++i)
        names.push_back("file " + std::to_string(i) + ".qzx");
    List(names);
    FindBox().setEditText("file 85");
    Action("FindBtn").trigger();
    EXPECT_EQ(Current(), "file 85.qzx");
    EXPECT_TRUE(FullyVisible("file 85.qzx"));
}

TEST_F(FindCommands, EnterInTheFindBoxRunsFindAndIsUsedUp)
{
    List({"a.wmv", "b.wmv"});
    QSignalSpy returnPressed(&FindEdit(), &QLineEdit::returnPressed);
    TypeFind("b.");
    QTest::keyClick(&FindEdit(), Qt::Key_Enter);
    EXPECT_EQ(Selected(), Names{"b.wmv"});
    EXPECT_EQ(returnPressed.count(), 0);
    EXPECT_EQ(History(), Names{"b."});
}

// Each find command first files its text in the history: newest first, no entry twice
// with letter case ignored, an entry never moved or respelled.
TEST_F(FindCommands, HistoryKeepsNewestFirstAndIgnoresLetterCase)
{
    List({"Abc.wmv", "abc.wmv", "xyz.wmv"});
    FindBox().addItem("abc");
    for (QAction *command : {&Action("FindBtn"), &Action("FindSelectBtn")}) {
        TypeFind("Abc");
        command->trigger();
        EXPECT_EQ(History(), Names{"abc"});
        // The text as typed is what is found: letter case counts.
        EXPECT_EQ(Selected(), Names{"Abc.wmv"});
        EXPECT_EQ(FindBox().currentText(), "Abc");
    }
    TypeFind("xyz");
    Action("FindSelectBtn").trigger();
    EXPECT_EQ(History(), (Names{"xyz", "abc"}));
    TypeFind("ABC");
    Action("FindBtn").trigger();
    EXPECT_EQ(History(), (Names{"xyz", "abc"}));
}

TEST_F(FindCommands, EmptyFindTextDoesNothing)
{
    List({"a.wmv", "b.wmv"});
    ClickRows({"b.wmv"});
    for (QAction *command : {&Action("FindBtn"), &Action("FindSelectBtn")}) {
        FindBox().setEditText("");
        command->trigger();
        EXPECT_EQ(Selected(), Names{"b.wmv"});
        EXPECT_EQ(History(), Names{});
    }
}

TEST_F(FindCommands, FindSelectGathersMatchesAtTheTopInTheirOrder)
{
    Names names;
    for (int i = 1; i <= 20; ++i)
        names.push_back("f" + std::to_string(100 + i) +
                        (i == 5 || i == 9 || i == 12 ? " hit" : "") + ".qzx");
    List(names);
    const Names recordOrder = Shown();
    View().scrollToBottom();
    FindBox().setEditText("hit");
    // Another window is active, as when clipboard observation starts the command.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Action("FindSelectBtn").trigger();

    Names expected = {"f105 hit.qzx", "f109 hit.qzx", "f112 hit.qzx"};
    for (const std::string &name : recordOrder) {
        if (name.find("hit") == std::string::npos)
            expected.push_back(name);
    }
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(Selected(), (Names{"f105 hit.qzx", "f109 hit.qzx", "f112 hit.qzx"}));
    EXPECT_EQ(Current(), "f105 hit.qzx");
    EXPECT_TRUE(FullyVisible("f105 hit.qzx"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(View().hasFocus());
    EXPECT_EQ(SelectionSummary(), "Select of 3 files (0 KB)");
    // Only the view is reordered: the file list keeps its order, and a rebuild shows it.
    for (int i = 0; i < Files().Count(); ++i)
        EXPECT_EQ(Files().GetRec(i)->Name, recordOrder[size_t(i)]);
    Pane().ShowFileList(-1);
    EXPECT_EQ(Shown(), recordOrder);
}

TEST_F(FindCommands, FindSelectWithOneMatchOrNoneKeepsTheOrder)
{
    struct Case
    {
        QString text;
        Names selected;
        std::string current;
    };
    const Case cases[] = {
        {"c.", {"c.qzx"}, "c.qzx"},
        {"zzz", {}, ""},
    };
    List({"a.qzx", "b.qzx", "c.qzx", "d.qzx"});
    const Names order = Shown();
    for (const Case &c : cases) {
        ClickRows({"a.qzx", "b.qzx"});
        FindEdit().setFocus();
        FindBox().setEditText(c.text);
        Action("FindSelectBtn").trigger();
        EXPECT_EQ(Shown(), order) << c.text.toStdString();
        EXPECT_EQ(Selected(), c.selected) << c.text.toStdString();
        EXPECT_EQ(Current(), c.current) << c.text.toStdString();
        EXPECT_TRUE(View().hasFocus()) << c.text.toStdString();
    }
}

// A one-letter find text counts only as a character of its own: not folded to its
// full-width or other-case form, and never a part of a multi-byte character.
TEST_F(FindCommands, OneLetterFindMatchesWholeCharactersExactly)
{
    List({"日A.wmv", "ＡＢＣ.wmv", "アイ.wmv", "abc.wmv"});
    FindBox().setEditText("A");
    Action("FindSelectBtn").trigger();
    EXPECT_EQ(Selected(), Names{"日A.wmv"});
}

// The selection commands through their shortcuts, from a selection of one file and one
// folder: (command key, expected selection).
TEST_F(FindCommands, SelectionCommandsSetEachRowByItsKind)
{
    InitParam.MediaType = ".wmv .mpg";
    struct Case
    {
        QKeyCombination key;
        Names selected;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::ALT | Qt::Key_A,
         {"e.wmv", "sub", "C.MPG", "a.mpg", "b.mp", "clip", "d.wmv"}},
        {Qt::CTRL | Qt::Key_A, {"C.MPG", "a.mpg", "b.mp", "clip", "d.wmv"}},
        {Qt::CTRL | Qt::Key_E, {"a.mpg", "b.mp", "d.wmv"}},
        {Qt::CTRL | Qt::Key_R, {"sub", "C.MPG", "b.mp", "clip", "d.wmv"}},
    };
    List({"a.mpg", "b.mp", "C.MPG", "clip", "d.wmv", "e.wmv/", "sub/"});
    ASSERT_EQ(Shown(), (Names{"e.wmv", "sub", "a.mpg", "b.mp", "C.MPG", "clip", "d.wmv"}));
    for (const Case &c : cases) {
        ClickRows({"sub", "a.mpg"});
        PressInList(c.key.key(), c.key.keyboardModifiers());
        Names expected = c.selected;
        std::sort(expected.begin(), expected.end(),
                  [&](const auto &a, const auto &b) { return RowOf(a) < RowOf(b); });
        EXPECT_EQ(Selected(), expected) << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(SelectionSummary(), QString("Select of %1 files (0 KB)").arg(expected.size()));
    }
}

TEST_F(FindCommands, ShortcutsActOnlyWhileTheListHasTheFocus)
{
    List({"a.wmv", "b.wmv", "sub/"});
    ClickRows({"a.wmv"});
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_R,
                                Qt::Key_F3 | Qt::NoModifier, Qt::CTRL | Qt::Key_E}) {
        FindEdit().setFocus();
        FindBox().setEditText("b");
        QTest::keyClick(&FindEdit(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(Selected(), Names{"a.wmv"}) << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(FindCommands, ListToClipboardTakesEveryRecordWhateverTheFilter)
{
    dir.file("a.qzx", "same");
    dir.file("b.qzx", "same");
    dir.sizedFile("c.qzx", 100'000);
    Tree().SelectFolder(dir.path());
    WaitForScan();
    PressInList(Qt::Key_F5); // "by Size": only the twins a and b stay in view
    WaitForScan();           // the groups are made on the worker
    ASSERT_EQ(Shown(), (Names{"a.qzx", "b.qzx"}));

    PressInList(Qt::Key_Insert);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\r\nb\r\nc\r\n");
    PressInList(Qt::Key_Home);
    const QString folder = QString::fromStdString(dir.path());
    const QString pad(59, ' ');
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "a" + pad + folder + "\r\nb" + pad + folder + "\r\nc" + pad + folder + "\r\n");
}

// The item of the menu with the name; a stand-in added to the menu while the unit that
// owns the item is not part of the window.
QAction *ItemNamed(QMenu &menu, const char *name)
{
    if (QAction *item = FindMenuAction(menu, name))
        return item;
    QAction *standIn = menu.addAction(name);
    standIn->setObjectName(name);
    return standIn;
}

// The popup rule enables the items of other units by name.
TEST_F(FindCommands, PopupRuleFollowsTheUpperSelectedRowAndKeepsStatesWithoutSelection)
{
    InitParam.MediaType = ".wmv .mpg";
    QMenu &menu = Named<QMenu>("PopupMenu1");
    QAction *open2 = ItemNamed(menu, "Open2");
    QAction *open1 = ItemNamed(menu, "Open1");
    QAction *addList = ItemNamed(menu, "N_AddList");
    List({"a.MPG", "b.avi", "clip", "sub/"});

    struct Case
    {
        Names selected;
        bool open2, open1, addList; // the states after the opening
    };
    const Case cases[] = {
        {{"a.MPG"}, true, true, false},  {{"a.MPG", "b.avi"}, false, true, false},
        {{"clip"}, true, false, false},  {{"sub", "clip"}, false, false, true},
        {{}, false, false, true}, // nothing selected: the states stay
        {{"b.avi"}, true, false, false}, {{}, true, false, false},
    };
    for (const Case &c : cases) {
        if (c.selected.empty())
            Pane().Selection().ClearRows();
        else
            ClickRows(c.selected);
        OpenAndCloseContextMenu(View(), menu);
        EXPECT_EQ(open2->isEnabled(), c.open2) << c.selected.size();
        EXPECT_EQ(open1->isEnabled(), c.open1) << c.selected.size();
        EXPECT_EQ(addList->isEnabled(), c.addList) << c.selected.size();
    }
}

// A greyed "Open by Player" says why, in its tooltip, in the status line while pointed at,
// and when its key is pressed in vain; enabled again it shows its own tooltip.
TEST_F(FindCommands, GreyedOpenByPlayerSaysWhy)
{
    InitParam.MediaType = ".wmv .mpg";
    QMenu &menu = Named<QMenu>("PopupMenu1");
    QAction *open1 = ItemNamed(menu, "Open1");
    EXPECT_TRUE(menu.toolTipsVisible());
    List({"a.wmv", "clip.MP4", "noext"});
    const struct
    {
        const char *row;
        QString reason; // empty: enabled
    } cases[] = {
        {"clip.MP4", "mp4 is not in Use File Type: Setup › Media Tools"},
        {"a.wmv", ""},
        {"noext", "A name without extension is not in Use File Type: Setup › Media Tools"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        ClickRows({c.row});
        OpenAndCloseContextMenu(View(), menu);
        EXPECT_EQ(open1->isEnabled(), c.reason.isEmpty());
        EXPECT_EQ(open1->toolTip(), c.reason.isEmpty() ? "Open by Player" : c.reason);
        EXPECT_EQ(open1->statusTip(), c.reason);
    }
    PressInList(Qt::Key_PageUp);
    EXPECT_EQ(StatusMessage(*form),
              "A name without extension is not in Use File Type: Setup › Media Tools");
}

// Items by name, submenus by the submenu's name.
QStringList MenuLayout(const QMenu &menu)
{
    QStringList names;
    for (const QAction *item : menu.actions())
        names << (item->menu() ? item->menu()->objectName() : item->objectName());
    return names;
}

// The menu in order: the items of every unit that is part of the window, each group after
// its separator, no separator at either end or twice in a row.
TEST_F(FindCommands, PopupMenuHoldsTheItemsInOrder)
{
    const QMenu &menu = Named<QMenu>("PopupMenu1");
    const QStringList order = {"Undo1",
                               "N_Undo",
                               "N_AddList",
                               "N16",
                               "Select1",
                               "N25",
                               "Find1",
                               "FindSelect1",
                               "N17",
                               "Open2",
                               "Open1",
                               "N20",
                               "MoveorCopy1",
                               "N24",
                               "Refreash1",
                               "N1",
                               "DispFilter1",
                               "SelectCopies1",
                               "N3",
                               "Delete1",
                               "DeleteForGood1",
                               "N7",
                               "N_Rename",
                               "Prefix1",
                               "N9",
                               "Tools1",
                               "N5",
                               "CopyFileList1",
                               "N_View",
                               "Preview1"};
    const QStringList layout = MenuLayout(menu);
    QStringList expected;
    for (const QString &name : order) {
        if (layout.contains(name))
            expected << name;
    }
    EXPECT_EQ(layout, expected);
    EXPECT_TRUE(layout.contains("Find1") && layout.contains("CopyFileList1"));
    EXPECT_TRUE(layout.contains("Preview1"));
    const auto isSeparator = [&](int i) { return menu.actions()[i]->isSeparator(); };
    EXPECT_FALSE(isSeparator(0));
    EXPECT_FALSE(isSeparator(int(layout.size()) - 1));
    for (int i = 1; i < layout.size(); ++i)
        EXPECT_FALSE(isSeparator(i) && isSeparator(i - 1)) << i;
    const auto *find = &Named<TFindCommands>("FindCommands");
    EXPECT_EQ(MenuLayout(*find->Select1),
              QStringList({"SelectAll1", "SelectFiles1", "MediaFiles1", "N23", "Invert1"}));
    EXPECT_EQ(MenuLayout(*find->CopyFileList1), QStringList({"N4", "N2"}));
    QStringList captions;
    for (const QAction *item : find->Select1->actions() + find->CopyFileList1->actions())
        captions << item->text();
    EXPECT_EQ(captions, QStringList({"All", "Any Files", "Media Files", "", "Reverse", "Filename",
                                     "File+Folder"}));
    EXPECT_FALSE(find->Find1->icon().isNull());
    EXPECT_FALSE(find->FindSelect1->icon().isNull());
}

TEST(FileNameRules, MediaAndPlayerExtensions)
{
    struct Case
    {
        std::string name;
        bool media, player;
    };
    const Case cases[] = {
        {"a.mpg", true, true},  {"b.mp", true, true},        {"C.MPG", false, true},
        {"clip", false, false}, {"clip.", true, true},       {"x.avi", false, false},
        {"v.WMV", false, true}, {"a.mpg.bak", false, false}, {".wmv", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsMediaFileName(c.name, ".wmv .mpg"), c.media) << c.name;
        EXPECT_EQ(IsPlayerFileName(c.name, ".wmv .mpg"), c.player) << c.name;
    }
}

} // namespace
