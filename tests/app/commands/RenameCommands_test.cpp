/*
 * Checks renaming of selected file-list rows, either one name at a time through a text prompt or
 * with a prefix added to or removed from every selected name. Each test makes files whose contents
 * are "data of " plus their first name and shows that folder in the tree. It queues the answers
 * the prompts will take through Prompt's seams, then presses F2 (with Ctrl or Shift for prefixes)
 * or triggers an action. ExpectRows checks the disk, the rows' shown names and the list against
 * one another, so a rename that reached only one of them fails. Names that are not UTF-8 must keep
 * their bytes although the prompt shows them with U+FFFD.
 */
#include "FileRowsFixture.h"
#include "app/commands/RenameCommands.h"
#include "app/commands/StatusMessage.h"
#include "core/StrLibs.h"
#include "platform/Text.h"

#include <QAction>
#include <QInputDialog>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Reads the file as raw bytes. A missing file yields an empty string, which then fails the
// comparison with the expected contents.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a folder, sorted by bytes.
std::set<std::string> NamesIn(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class RenameTest : public FileRowsTest
{
  protected:
    TRenameCommands &Commands() { return Named<TRenameCommands>("RenameCommands"); }

    // Files holding their own names, shown as the tree's folder "files/".
    void ShowFiles(const std::vector<std::string> &names)
    {
        // Names are appended to folder directly, so its value ends with the separator.
        folder = dir.folder("files");
        for (const std::string &name : names)
            dir.file("files/" + name, "data of " + name);
        ShowTreeFolder(folder);
    }
    // Each row's file holds the contents it was made with under its old name.
    void ExpectRows(const std::vector<std::pair<std::string, std::string>> &oldAndNewNames)
    {
        std::set<std::string> onDisk;
        for (const auto &[oldName, newName] : oldAndNewNames) {
            // onDisk collects only the new names, so a leftover old name or a stray file makes the
            // folder listing or the list differ from it.
            onDisk.insert(newName);
            EXPECT_EQ(Contents(folder + newName), "data of " + oldName) << newName;
            const int row = RowOf(newName);
            ASSERT_GE(row, 0) << newName;
            // The row must show the display form of the new name's bytes.
            EXPECT_EQ(Model().index(row, TFileListModel::colName).data(), ToDisplay(newName));
        }
        EXPECT_EQ(NamesIn(folder), onDisk);
        EXPECT_EQ(ListNames(), onDisk);
    }

    // Set by ShowFiles, which has to run before ExpectRows.
    std::string folder;
};

// U+FFFD as the dialog shows a byte that is not UTF-8.
#define kShownFFFD "\xEF\xBF\xBD"
// Two replacement characters, one for each of the two bytes that the bad names below carry.
#define kShownBad kShownFFFD kShownFFFD

struct RenameCase
{
    const char *title;
    std::string name;
    std::optional<QString> typed; // nothing: cancelled
    std::string expected;
};

class RenameOne : public RenameTest, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(RenameOne, TypedBaseGetsTheOldExtension)
{
    const RenameCase &test = GetParam();
    ShowFiles({test.name});
    SelectRows({test.name});
    // The queued input answers the next prompt; nullopt cancels it.
    Prompt::SetNextInput(test.typed);
    PressInList(Qt::Key_F2);

    ExpectRows({{test.name, test.expected}});
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
    // An unchanged name, a cancel included, leaves the status line empty.
    EXPECT_EQ(StatusMessage(*form),
              test.name == test.expected ? "" : "1 file renamed. Ctrl+Z undoes.");
}

// Worked cases: typing x on a.b.wmv splits at the last full stop and gives x.wmv, and typing
// clip.avi on clip.wmv keeps .wmv and gives clip.avi.wmv. When the shown base of the bad name,
// with its two U+FFFD, gets " 2" added, each U+FFFD maps back to its original byte. Typing bad!
// over them drops those bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameOne,
    ::testing::Values(
        RenameCase{"KeepsTheExtension", "movie.wmv", "clip", "clip.wmv"},
        RenameCase{"NothingTypedLeavesTheExtension", "movie.wmv", "", ".wmv"},
        RenameCase{"NoExtension", "readme", "notes", "notes"},
        RenameCase{"TypedExtensionBecomesPartOfTheBase", "clip.wmv", "clip.avi", "clip.avi.wmv"},
        RenameCase{"LastFullStopStartsTheExtension", "a.b.wmv", "x", "x.wmv"},
        RenameCase{"UnchangedKeepsItsName", "movie.wmv", "movie", "movie.wmv"},
        RenameCase{"Cancelled", "movie.wmv", std::nullopt, "movie.wmv"},
        RenameCase{"BytesOfABadName", "bad\xff\xfe.wmv", "good", "good.wmv"},
        RenameCase{"Quotes", "plain.wmv", "it's \"ok\"", "it's \"ok\".wmv"},
        RenameCase{"LineBreakAndBlanks", "a b.wmv", "two\n lines ", "two\n lines .wmv"},
        // Regression: the bytes that are not UTF-8 came back as U+FFFD, also when the user
        // edited another part of the name or nothing at all.
        RenameCase{"BadNameConfirmedUnchanged", "bad\xff\xfe.wmv", "bad" kShownBad,
                   "bad\xff\xfe.wmv"},
        RenameCase{"BadNameWithANewBeginning", "bad\xff\xfe.wmv", "new bad" kShownBad,
                   "new bad\xff\xfe.wmv"},
        RenameCase{"BadNameWithANewEnd", "bad\xff\xfe.wmv", "bad" kShownBad " 2",
                   "bad\xff\xfe 2.wmv"},
        RenameCase{"BadNameWithATypedExtension", "bad\xff\xfe.wmv", "bad" kShownBad ".avi",
                   "bad\xff\xfe.avi.wmv"},
        RenameCase{"BadNameEditedInTheMiddle", "\xff-old-\xfe.wmv", kShownFFFD "-new-" kShownFFFD,
                   "\xff-new-\xfe.wmv"},
        RenameCase{"BadBytesTypedOver", "bad\xff\xfe.wmv", "bad!", "bad!.wmv"},
        RenameCase{"BadExtensionKept", "clip.w\xffv", "movie", "movie.w\xffv"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(RenameTest, DialogShowsTheNameAsPromptAndTheBaseAsText)
{
    ShowFiles({"movie.wmv"});
    SelectRows({"movie.wmv"});
    QString caption, prompt, text;
    // The dialog is modal, so trigger blocks. This zero-delay timer runs inside the dialog's event
    // loop to read the dialog and answer it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        prompt = dialog->labelText();
        text = dialog->textValue();
        dialog->setTextValue("clip");
        dialog->accept();
    });
    Commands().N_Rename->trigger();

    EXPECT_EQ(caption, "Rename File");
    EXPECT_EQ(prompt, "movie.wmv");
    EXPECT_EQ(text, "movie");
    ExpectRows({{"movie.wmv", "clip.wmv"}});
}

TEST_F(RenameTest, EachSelectedRowIsAskedInOrderAndACancelGoesOn)
{
    ShowFiles({"a.wmv", "b.wmv", "c.wmv"});
    // The rows are selected c first, yet asked in row order: a takes the cancel queued first, and
    // c gets z.
    SelectRows({"c.wmv", "a.wmv"});
    Prompt::SetNextInput(std::nullopt);
    Prompt::SetNextInput("z");
    Commands().N_Rename->trigger();

    ExpectRows({{"a.wmv", "a.wmv"}, {"b.wmv", "b.wmv"}, {"c.wmv", "z.wmv"}});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"a.wmv", "b.wmv", "z.wmv"}))
        << "the rows are not sorted again";
}

TEST_F(RenameTest, RefusedNamesLeaveTheFileAndItsRowAlone)
{
    struct Refusal
    {
        std::string name;
        QString typed;
        std::string refused;
        std::string reason;
    };
    const std::string slash = "A name cannot hold \"/\".";
    const std::string folders = "\".\" and \"..\" name folders, not files.";
    const std::vector<Refusal> refusals = {
        // another file's name: never replaced
        {"a.wmv", "b", "b.wmv", "The name is taken: something in the folder has it already."},
        {"a.wmv", "sub/a", "sub/a.wmv", slash}, // would move it into a folder
        {"readme", "..", "..", folders},        // the parent folder
        {"readme", ".", ".", folders},          // the folder itself
        {"readme", "../readme", "../readme", slash}};
    // The files are made once; each refusal leaves them as they were, so every pass sees the same
    // names.
    ShowFiles({"a.wmv", "b.wmv", "readme"});
    for (const Refusal &refusal : refusals) {
        SelectRows({refusal.name});
        Prompt::SetNextInput(refusal.typed);
        // Ok dismisses the message box, and the queue of shown messages is emptied first so each
        // pass sees only its own.
        Prompt::SetNextAnswer(QMessageBox::Ok);
        Prompt::TakeShownMessages();
        Commands().N_Rename->trigger();
        // The message joins the name, the refused target and the reason with CR LF breaks.
        EXPECT_EQ(Prompt::TakeShownMessages(),
                  QStringList{ToDisplay("File: " + refusal.name + " cannot Rename as\r\n" +
                                        refusal.refused + "\r\n" + refusal.reason)});
    }
    ExpectRows({{"a.wmv", "a.wmv"}, {"b.wmv", "b.wmv"}, {"readme", "readme"}});
}

// Guards against a rename reported as done, or a row renamed, when the folder refuses it.
TEST_F(RenameTest, UnprivilegedInAReadOnlyFolderIsRefusedWithTheMessage)
{
    // Once the files exist, the folder loses its write bits (0555), so a user without privileges
    // can neither create nor remove names in it.
    ShowFiles({"a.wmv", "b.wmv"});
    ::chmod(folder.c_str(), 0555);
    SelectRows({"a.wmv"});
    Prompt::SetNextInput("clip");
    Prompt::SetNextAnswer(QMessageBox::Ok);
    Prompt::TakeShownMessages();
    PressInList(Qt::Key_F2);

    EXPECT_EQ(Prompt::TakeShownMessages(),
              QStringList{ToDisplay("File: a.wmv cannot Rename as\r\nclip.wmv\r\n"
                                    "The folder is read-only for you.")});
    ExpectRows({{"a.wmv", "a.wmv"}, {"b.wmv", "b.wmv"}});
}

// Regression: a name confirmed unchanged gave "cannot Rename as" for a file with a second
// hard link (and renamed a name that is not UTF-8 to its U+FFFD form).
TEST_F(RenameTest, NameConfirmedUnchangedRenamesNothingAndSaysNothing)
{
    for (const std::string name : {"movie.wmv", "bad\xff\xfe.wmv"}) {
        SCOPED_TRACE(name);
        // A fresh folder on each pass holds the second link, giving that pass's file a link count
        // of two.
        TestDir other;
        ShowFiles({name});
        std::filesystem::create_hard_link(folder + name, other / "second link");
        SelectRows({name});
        // The typed base is the display form of the name, so the bad name is confirmed in its
        // U+FFFD form.
        Prompt::SetNextInput(ToDisplay(std::string(NameWithoutExt(name))));
        Prompt::SetNextAnswer(QMessageBox::Ok); // an error message would take it
        PressInList(Qt::Key_F2);

        EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
        ExpectRows({{name, name}});
        // The file is removed so the next pass's folder holds only its own name when NamesIn lists
        // it.
        std::filesystem::remove(folder + name);
    }
}

struct PrefixCase
{
    const char *title;
    std::vector<std::string> names; // all selected
    bool add;
    QString prefix;
    std::vector<std::string> expected; // in the same order
    std::vector<std::string> refused;  // the new names that failed
};

class PrefixRename : public RenameTest, public ::testing::WithParamInterface<PrefixCase>
{
};

TEST_P(PrefixRename, AddsOrRemovesThePrefixOfEachSelectedName)
{
    const PrefixCase &test = GetParam();
    ShowFiles(test.names);
    SelectRows(test.names);
    Prompt::SetNextInput(test.prefix);
    // One Ok answer is queued for each message box that a refused name raises.
    for (size_t i = 0; i < test.refused.size(); ++i)
        Prompt::SetNextAnswer(QMessageBox::Ok);
    // Ctrl with F2 adds the prefix; Shift with F2 removes it.
    PressInList(Qt::Key_F2, test.add ? Qt::ControlModifier : Qt::ShiftModifier);

    std::vector<std::pair<std::string, std::string>> renamed;
    for (size_t i = 0; i < test.names.size(); ++i)
        renamed.emplace_back(test.names[i], test.expected[i]);
    ExpectRows(renamed);
    QStringList messages;
    for (size_t i = 0; i < test.names.size(); ++i) {
        // A name counts as refused when it appears in refused, compared as the old selected name.
        // For a removal the expected target text is empty.
        if (std::ranges::count(test.refused, test.names[i]))
            messages << ToDisplay("File: " + test.names[i] + " cannot Rename as\r\n" +
                                  (test.add ? ToBytes(test.prefix) + test.names[i] : "") +
                                  "\r\nThe name is taken: something in the folder has it "
                                  "already.");
    }
    EXPECT_EQ(Prompt::TakeShownMessages(), messages);
    // The confirmed prefix is stored as its bytes, an empty one included.
    EXPECT_EQ(InitParam.LastPrefix, ToBytes(test.prefix));
}

// Worked cases: adding x_ turns a.wmv into x_a.wmv, which exists, so that rename is refused with
// the taken message. x_a.wmv already starts with x_ and is skipped. Removing old_ turns old_b into
// b but leaves old_, which would become empty.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, PrefixRename,
    ::testing::Values(
        PrefixCase{"AddSkipsNamesThatHaveIt",
                   {"old_a.wmv", "b.wmv"},
                   true,
                   "old_",
                   {"old_a.wmv", "old_b.wmv"},
                   {}},
        PrefixCase{"RemoveOnlyAtTheStart",
                   {"a_old_.wmv", "old_a.wmv"},
                   false,
                   "old_",
                   {"a_old_.wmv", "a.wmv"},
                   {}},
        PrefixCase{"RemoveIsCaseSensitive", {"old_a.wmv"}, false, "OLD_", {"old_a.wmv"}, {}},
        PrefixCase{
            "RemovingAWholeNameSkipsIt", {"old_", "old_b"}, false, "old_", {"old_", "b"}, {}},
        PrefixCase{
            "EmptyRemoveChangesNothing", {"a.wmv", "b.wmv"}, false, "", {"a.wmv", "b.wmv"}, {}},
        PrefixCase{"EmptyAddKeepsTheNames", {"a.wmv", "b.wmv"}, true, "", {"a.wmv", "b.wmv"}, {}},
        PrefixCase{"AddOntoAnExistingNameIsRefused",
                   {"a.wmv", "x_a.wmv"},
                   true,
                   "x_",
                   {"a.wmv", "x_a.wmv"},
                   {"a.wmv"}},
        PrefixCase{"RemoveKeepsTheBytesOfABadName",
                   {"new\nbad\xff\xfe.wmv", "with \"quotes\".wmv"},
                   false,
                   "new\n",
                   {"bad\xff\xfe.wmv", "with \"quotes\".wmv"},
                   {}}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(RenameTest, PrefixDialogRemembersTheConfirmedPrefixOnly)
{
    ShowFiles({"a.wmv"});
    SelectRows({"a.wmv"});
    // The add dialog must offer this value, and a cancel must leave it.
    InitParam.LastPrefix = "pre_";
    struct Shown
    {
        QString caption, prompt, text;
    };
    // Opens the real dialog through the item, notes what it shows and answers it.
    auto run = [&](QAction *item, std::optional<QString> answer) {
        Shown shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before answering, since the dialog is gone once it closes.
            shown = {dialog->windowTitle(), dialog->labelText(), dialog->textValue()};
            if (answer) {
                dialog->setTextValue(*answer);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        item->trigger();
        return shown;
    };

    Shown shown = run(Commands().AddPrefix, std::nullopt);
    EXPECT_EQ(shown.caption, "Add Prefix");
    EXPECT_EQ(shown.prompt, "Prefix: ");
    EXPECT_EQ(shown.text, "pre_");
    EXPECT_EQ(InitParam.LastPrefix, "pre_") << "a cancel keeps it";

    // RenameAs opens the removal dialog. Confirming it empty clears the remembered prefix, which
    // the next add dialog then offers.
    shown = run(Commands().RenameAs, "");
    EXPECT_EQ(shown.caption, "Delete Prefix");
    EXPECT_EQ(InitParam.LastPrefix, "");

    shown = run(Commands().AddPrefix, std::nullopt);
    EXPECT_EQ(shown.text, "");
    // Neither the cancelled add nor the empty removal touches the file.
    ExpectRows({{"a.wmv", "a.wmv"}});
}

// Regression: a remembered prefix that is not UTF-8 was confirmed as its U+FFFD form.
TEST_F(RenameTest, RememberedPrefixConfirmedUnchangedKeepsItsBytes)
{
    // The second file already begins with the remembered prefix, so adding it renames only a.wmv.
    ShowFiles({"a.wmv", "\xff-b.wmv"});
    SelectRows({"a.wmv", "\xff-b.wmv"});
    InitParam.LastPrefix = "\xff-";
    // The prompt shows the prefix with U+FFFD for its first byte, and confirming that form
    // unchanged must reuse the stored bytes.
    Prompt::SetNextInput(kShownFFFD "-");
    PressInList(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(InitParam.LastPrefix, "\xff-");
    ExpectRows({{"a.wmv", "\xff-a.wmv"}, {"\xff-b.wmv", "\xff-b.wmv"}});

    Prompt::SetNextInput(kShownFFFD "-");
    // Removing the same prefix brings both names back to their forms without it.
    PressInList(Qt::Key_F2, Qt::ShiftModifier);
    ExpectRows({{"a.wmv", "a.wmv"}, {"\xff-b.wmv", "b.wmv"}});
    EXPECT_TRUE(Prompt::TakeShownMessages().isEmpty());
}

TEST_F(RenameTest, NothingSelectedAsksNothing)
{
    ShowFiles({"a.wmv"});
    SelectRows({});
    InitParam.LastPrefix = "keep";
    for (QAction *item : {Commands().N_Rename, Commands().AddPrefix, Commands().RenameAs}) {
        // Each item gets a queued input that an unwanted prompt would take. LastPrefix staying
        // "keep" shows that no prefix prompt was confirmed.
        Prompt::SetNextInput("x"); // a question would take it
        item->trigger();
    }
    EXPECT_EQ(InitParam.LastPrefix, "keep");
    ExpectRows({{"a.wmv", "a.wmv"}});
}

} // namespace
