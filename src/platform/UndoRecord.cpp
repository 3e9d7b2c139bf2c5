/*
 * Builds undo records from a finished command's results and takes each command back entry by
 * entry, never overwriting. Undo dispatches on the kind: trashed files go through Trash::Restore.
 * Moves and renames are first tried as a rename that refuses an existing name, and only those
 * failing with a cross-device error are grouped by original folder and moved back by one
 * FileOperation per group. Copies are snapshotted by StatesOf when recorded and compared with a
 * fresh snapshot before removal, so a changed copy is refused, not deleted.
 */
#include "UndoRecord.h"

#include "FileNames.h"
#include "PathParts.h"
#include "core/DirList.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PathParts::BaseName;
using PathParts::ParentFolder;
using PathParts::WithoutTrailingSlashes;

constexpr const char *kChangedSinceCopied = "changed since it was copied";

// Wraps errno in the generic category so its message is the standard text for that errno; call it
// right after the failing call, before anything else can change errno.
std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

// A folder source may carry trailing slashes; stripping them lets BaseName return the folder's own
// name, so "/a/dir/" becomes destFolder + "dir".
std::vector<MovedPath> targetsOf(const FileOpResult &result, const std::string &destFolder)
{
    std::vector<MovedPath> moved;
    for (const std::string &source : result.done) {
        const std::string from = WithoutTrailingSlashes(source);
        moved.push_back({from, destFolder + BaseName(from)});
    }
    return moved;
}

// Names of a folder's entries, "." and ".." left out.
std::error_code namesIn(const std::string &folder, std::vector<std::string> &names)
{
    const int fd = OpenFolder(AT_FDCWD, folder);
    if (fd < 0)
        return lastError();
    // Names read before a listing error stay in names; StatesOf sees the error and stops its walk.
    TDirNames entries(fd);
    while (const dirent *entry = entries.Next())
        names.push_back(entry->d_name);
    // Taken before the close can change errno.
    const std::error_code error = entries.Failed() ? lastError() : std::error_code();
    ::close(fd);
    return error;
}

} // namespace

UndoRecord UndoRecord::ForTrash(std::vector<TrashedFile> files)
{
    UndoRecord record(UndoKind::DeleteToTrash);
    record.m_trashed = std::move(files);
    return record;
}

UndoRecord UndoRecord::ForMove(const FileOpResult &result, const std::string &destFolder)
{
    UndoRecord record(UndoKind::Move);
    record.m_moved = targetsOf(result, destFolder);
    return record;
}

UndoRecord UndoRecord::ForCopy(const FileOpResult &result, const std::string &destFolder)
{
    UndoRecord record(UndoKind::Copy);
    for (const MovedPath &copy : targetsOf(result, destFolder)) {
        std::error_code error;
        // A successful StatesOf always yields at least the copy's own entry, so an emptied list
        // can never equal a later snapshot and UndoCopies reports the copy as changed.
        std::vector<EntryState> entries = StatesOf(copy.to, error);
        // A copy that cannot be listed now can never be proved unchanged: undo refuses it.
        if (error)
            entries.clear();
        record.m_copies.push_back({copy.to, std::move(entries)});
    }
    return record;
}

UndoRecord UndoRecord::ForRename(std::vector<MovedPath> renames, bool prefix)
{
    UndoRecord record(prefix ? UndoKind::PrefixRename : UndoKind::Rename);
    record.m_moved = std::move(renames);
    return record;
}

bool UndoRecord::empty() const
{
    return m_trashed.empty() && m_moved.empty() && m_copies.empty();
}

UndoResult UndoRecord::Undo() const
{
    UndoResult result;
    switch (m_kind) {
    case UndoKind::DeleteToTrash:
        UndoTrash(result);
        break;
    case UndoKind::Move:
    case UndoKind::Rename:
    case UndoKind::PrefixRename:
        UndoMoves(result);
        break;
    case UndoKind::Copy:
        UndoCopies(result);
        break;
    }
    return result;
}

void UndoRecord::UndoTrash(UndoResult &result) const
{
    for (const TrashedFile &file : m_trashed) {
        // A refused restore is named by where the file lies in the trash, where it can still be
        // found; a restored one is both undone and appears again at its original path.
        if (const std::error_code error = Trash::Restore(file)) {
            result.refused.push_back({file.trashedPath, error.message()});
        } else {
            result.undone.push_back(file.originalPath);
            result.appeared.push_back(file.originalPath);
        }
    }
}

void UndoRecord::UndoMoves(UndoResult &result) const
{
    // The reason each entry was refused, empty when it went back; found in two rounds, so that
    // the moves across file systems go together, one file operation per folder.
    std::vector<std::optional<std::string>> reasons(m_moved.size());
    std::map<std::string, std::vector<size_t>> acrossByFolder;
    // The standard "file exists" text, used wherever the original name turns out to be taken, so
    // those refusals read like the one RenameNoReplace gives.
    const std::string nameTaken = std::make_error_code(std::errc::file_exists).message();
    for (size_t index = 0; index < m_moved.size(); ++index) {
        const MovedPath &move = m_moved[index];
        // The current path is renamed back to the original without replacing anything there; the
        // test hook skips the rename so the cross-device route can run on one volume.
        const std::error_code error = m_hooks.forceCrossDevice
                                          ? std::make_error_code(std::errc::cross_device_link)
                                          : FileNames::RenameNoReplace(move.to, move.from);
        if (error != std::errc::cross_device_link)
            reasons[index] = error ? error.message() : std::string();
        // The file operation would merge a folder into one of the same name: refused here.
        else if (struct stat st; ::lstat(move.from.c_str(), &st) == 0)
            reasons[index] = nameTaken;
        else
            acrossByFolder[ParentFolder(move.from)].push_back(index);
    }
    // One FileOperation per original folder, in the map's folder order; each error is recorded for
    // its path and skipped, so one failing entry does not stop the others of the group.
    for (const auto &[folder, indexes] : acrossByFolder) {
        std::vector<std::string> sources;
        for (const size_t index : indexes)
            sources.push_back(m_moved[index].to);
        FileOperation operation(FileOpKind::Move, sources, folder);
        std::map<std::string, std::string> errors;
        operation.setErrorResolver([&errors](const std::string &path, const std::string &reason) {
            errors[path] = reason;
            return ErrorChoice::Skip;
        });
        FileOpTestHooks hooks;
        hooks.forceCrossDevice = m_hooks.forceCrossDevice;
        operation.setTestHooks(hooks);
        const FileOpResult moved = operation.run();
        // Checked in this order: moved back; the whole operation refused, which applies to every
        // entry of the group; skipped, meaning the name was taken meanwhile; else the error
        // recorded for that path, or a generic reason when there was none.
        for (const size_t index : indexes) {
            const std::string &source = m_moved[index].to;
            if (std::ranges::find(moved.done, source) != moved.done.end())
                reasons[index] = std::string();
            else if (!moved.refusal.empty())
                reasons[index] = moved.refusal;
            else if (std::ranges::find(moved.skipped, source) != moved.skipped.end())
                reasons[index] = nameTaken;
            else
                reasons[index] = errors.count(source) ? errors[source] : "not moved back";
        }
    }
    // Every reason is set by now, in the first round or by its group, so the dereference below is
    // valid; results follow the record's order, not the order the groups ran.
    for (size_t index = 0; index < m_moved.size(); ++index) {
        const MovedPath &move = m_moved[index];
        if (!reasons[index]->empty()) {
            result.refused.push_back({move.to, *reasons[index]});
            continue;
        }
        result.undone.push_back(move.from);
        result.appeared.push_back(move.from);
        result.vanished.push_back(move.to);
    }
}

// Walks the tree depth first with a stack of paths relative to path, using lstat so links are
// recorded as links and not followed. The first failure stops the walk and stays in error.
// Example: a copied folder holding "x" gives entries "" and "x".
std::vector<UndoRecord::EntryState> UndoRecord::StatesOf(const std::string &path,
                                                         std::error_code &error)
{
    std::vector<EntryState> states;
    std::vector<std::string> pending{""};
    while (!pending.empty() && !error) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const std::string full = relative.empty() ? path : path + "/" + relative;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) {
            error = lastError();
            break;
        }
        EntryState state{relative, mode_t(st.st_mode & S_IFMT), IdentityOf(st)};
        if (S_ISDIR(st.st_mode)) {
            state.identity = {st.st_dev, st.st_ino};
            std::vector<std::string> names;
            error = namesIn(full, names);
            for (const std::string &name : names)
                pending.push_back(relative.empty() ? name : relative + "/" + name);
        }
        states.push_back(state);
    }
    // Sorted so two snapshots compare equal whatever order the folder listing returned the names
    // in.
    std::ranges::sort(states, {}, &EntryState::relativePath);
    return states;
}

void UndoRecord::UndoCopies(UndoResult &result) const
{
    for (const CopyMade &copy : m_copies) {
        std::error_code error;
        const std::vector<EntryState> now = StatesOf(copy.path, error);
        if (error) {
            result.refused.push_back({copy.path, error.message()});
            continue;
        }
        // An entry added, removed, retyped or touched inside the copy makes the lists differ, and
        // the copy is left whole.
        if (now != copy.entries) {
            result.refused.push_back({copy.path, kChangedSinceCopied});
            continue;
        }
        // Sorted by path, every entry of a folder comes after the folder: removed backwards.
        for (auto entry = now.rbegin(); entry != now.rend() && !error; ++entry) {
            const std::string full =
                entry->relativePath.empty() ? copy.path : copy.path + "/" + entry->relativePath;
            // Children go first, so rmdir finds each folder empty unless something appeared after
            // the check; then it fails and removal stops, with the entries already removed gone.
            const int removed =
                entry->type == S_IFDIR ? ::rmdir(full.c_str()) : ::unlink(full.c_str());
            if (removed != 0)
                error = lastError();
        }
        if (error) {
            result.refused.push_back({copy.path, error.message()});
            continue;
        }
        result.undone.push_back(copy.path);
        result.vanished.push_back(copy.path);
    }
}
