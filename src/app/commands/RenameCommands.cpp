/*
 * Renames the file-list selection inside its folders through prompts. RenameClick asks once for
 * each selected file, and RenameAsClick asks once for a prefix and applies PrefixedName to every
 * name. Both refuse to run while the pane's records are held or a modal job runs, then hold the
 * records for the whole loop. Each file goes through Rename, which calls
 * FileNames::RenameInFolder, reports a refusal with RenameRefusalReason, and appends each success
 * to done. When done is not empty, the command ends with one status line and one undo record.
 */
#include "app/commands/RenameCommands.h"

#include "app/commands/StatusMessage.h"
#include "app/commands/UndoCommands.h"
#include "app/filelist/FileListPane.h"
#include "app/jobs/BackgroundWork.h"
#include "core/StrLibs.h"
#include "platform/EditedBytes.h"
#include "platform/FileNames.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "settings/IniParam.h"

#include <QAction>
#include <QMenu>
#include <vector>

std::optional<std::string> PrefixedName(const std::string &name, const std::string &prefix,
                                        bool add)
{
    // With prefix "x_": for "x_a", adding gives nothing and removing gives "a"; for "a", adding
    // gives "x_a" and removing gives nothing; removing from "x_" itself gives nothing.
    const bool carried = !prefix.empty() && name.starts_with(prefix);
    if (add)
        return carried ? std::nullopt : std::optional(prefix + name);
    if (!carried || name.size() == prefix.size())
        return std::nullopt;
    return name.substr(prefix.size());
}

QString RenameRefusalReason(const std::error_code &error, const std::string &newName)
{
    // invalid_argument is split by the name itself: empty first, then "." or "..", and any other
    // name is taken to contain "/".
    if (error == std::errc::invalid_argument) {
        if (newName.empty())
            return TRenameCommands::tr("A name cannot be empty.");
        if (newName == "." || newName == "..")
            return TRenameCommands::tr("\".\" and \"..\" name folders, not files.");
        return TRenameCommands::tr("A name cannot hold \"/\".");
    }
    if (error == std::errc::file_exists)
        return TRenameCommands::tr("The name is taken: something in the folder has it already.");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return TRenameCommands::tr("The folder is read-only for you.");
    if (error == std::errc::read_only_file_system)
        return TRenameCommands::tr("The disk is read-only.");
    if (error == std::errc::filename_too_long)
        return TRenameCommands::tr("The name is too long.");
    if (error == std::errc::no_such_file_or_directory)
        return TRenameCommands::tr("The file is no longer there.");
    // Any error not listed falls back to the error category's own message.
    return QString::fromStdString(error.message());
}

TRenameCommands::TRenameCommands(QWidget &window, TFileListPane &files, TUndoCommands &undo)
    : QObject(&window), m_window(window), m_files(files), m_undo(undo)
{
    setObjectName("RenameCommands");
    N_Rename = new QAction(tr("Rename..."), this);
    N_Rename->setObjectName("N_Rename");
    N_Rename->setShortcut(Qt::Key_F2);
    connect(N_Rename, &QAction::triggered, this, &TRenameCommands::RenameClick);

    // The submenu is parented to the window, while its actions belong to this object.
    Prefix1 = new QMenu(tr("Rename Prefix..."), &window);
    Prefix1->setObjectName("Prefix1");
    AddPrefix = new QAction(tr("Add"), this);
    AddPrefix->setObjectName("AddPrefix");
    AddPrefix->setShortcut(Qt::CTRL | Qt::Key_F2);
    RenameAs = new QAction(tr("Delete"), this);
    RenameAs->setObjectName("RenameAs");
    RenameAs->setShortcut(Qt::SHIFT | Qt::Key_F2);
    // The tag is stored as the action's data and also captured by the handler; it indexes
    // PrefixCaptions, so 0 shows "Delete" and 1 shows "Add".
    for (const auto &[item, tag] : {std::pair{AddPrefix, 1}, std::pair{RenameAs, 0}}) {
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { RenameAsClick(tag); });
        Prefix1->addAction(item);
    }
}

void TRenameCommands::RenameClick()
{
    // One command at a time: the other may hold the records this one changes.
    if (m_files.RecordsHeld() || ModalJobRunning())
        return;
    // The records, not the row numbers: a find run by clipboard observation while a question
    // is open may reorder the rows.
    const TFileListPane::RecordsHold hold(m_files);
    // Collects only the renames that succeeded, so one undo record covers all of them.
    std::vector<MovedPath> done;
    for (const TFileRec *rec : m_files.SelectedRecs()) {
        const std::string name = rec->Name;
        // The extension is cut off before the prompt and added back unchanged after it, so only
        // the base name can be edited.
        const TEditedBytes base{std::string(NameWithoutExt(name))};
        if (const std::optional<QString> typed =
                Prompt::InputText(&m_window, tr("Rename File"), ToDisplay(name), base.Text()))
            Rename(*rec, base.BytesOf(*typed) + std::string(ExtOf(name)), done);
    }
    // When every prompt was cancelled or refused, there is no status line and no undo record.
    if (!done.empty()) {
        ShowStatusMessage(m_window, UndoableResult(tr("%1 renamed.").arg(FilesText(done.size()))));
        m_undo.Record(UndoRecord::ForRename(std::move(done), false));
    }
}

void TRenameCommands::RenameAsClick(int tag)
{
    if (m_files.RecordsHeld() || ModalJobRunning())
        return;
    const TFileListPane::RecordsHold hold(m_files);
    const std::vector<const TFileRec *> recs = m_files.SelectedRecs();
    if (recs.empty())
        return;
    // The last prefix is offered as the default; the answer is stored before any rename, so it is
    // remembered even when nothing gets renamed.
    const TEditedBytes lastPrefix(InitParam.LastPrefix);
    const std::optional<QString> prefix =
        Prompt::InputText(&m_window, tr("%1 Prefix").arg(tr(PrefixCaptions[size_t(tag)])),
                          tr("Prefix: "), lastPrefix.Text());
    if (!prefix)
        return;
    InitParam.LastPrefix = lastPrefix.BytesOf(*prefix);
    std::vector<MovedPath> done;
    for (const TFileRec *rec : recs) {
        // Names that PrefixedName leaves unchanged are skipped without a message.
        if (const std::optional<std::string> newName =
                PrefixedName(rec->Name, InitParam.LastPrefix, tag == 1))
            Rename(*rec, *newName, done);
    }
    if (!done.empty()) {
        ShowStatusMessage(m_window, UndoableResult(tr("%1 renamed.").arg(FilesText(done.size()))));
        m_undo.Record(UndoRecord::ForRename(std::move(done), true));
    }
}

void TRenameCommands::Rename(const TFileRec &rec, const std::string &newName,
                             std::vector<MovedPath> &done)
{
    const std::string oldName = rec.Name;
    // The name confirmed unchanged: there is nothing to do, and asking the file system would
    // refuse a file with a second hard link (the name "exists").
    if (newName == oldName)
        return;
    // Refuses a name with "/" or one of "." and ".." as well as an existing name, which
    // would otherwise move the file elsewhere or replace another file.
    if (const std::error_code error = FileNames::RenameInFolder(*rec.Folder, oldName, newName)) {
        Prompt::Error(
            &m_window,
            tr("File: %1 cannot Rename as\r\n%2").arg(ToDisplay(oldName), ToDisplay(newName)) +
                "\r\n" + RenameRefusalReason(error, newName));
        return;
    }
    // Recorded only after the file system accepted the rename, as full old and new paths.
    done.push_back({*rec.Folder + oldName, *rec.Folder + newName});
    // The record and its row take the new name only after the file on disk has it.
    m_files.SetName(rec, newName);
}
