#pragma once

// Moving files to the desktop's trash and back, laid out as the freedesktop.org Trash
// standard describes, so the desktop's own trash view lists and restores what Pelmora deleted.
//
// A file on the file system of the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) goes there. A file on another volume goes to $topdir/.Trash/$uid where
// the administrator made $topdir/.Trash as a real folder with the sticky bit, else to
// $topdir/.Trash-$uid (made with mode 0700). Each trash holds files/ and info/; for
// files/NAME, info/NAME.trashinfo holds the original path, percent-encoded from its exact
// bytes (absolute in the home trash, relative to the top folder in a volume's trash), and the
// local time of deletion. A file is never copied into the trash of another file system.
//
// Our own code rather than QFile::moveToTrash: that takes the path as text, so a name whose
// bytes are not valid UTF-8 could not be trashed or would be recorded under another name.

#include "core/FileIdentity.h"

#include <functional>
#include <string>
#include <system_error>

// A file in the trash, with what it takes to put it back.
struct TrashedFile
{
    std::string originalPath; // where it was, as the caller named it
    std::string trashedPath;  // <trash>/files/NAME
    std::string infoPath;     // <trash>/info/NAME.trashinfo
    // The entry as it lay in the trash once moved there: the trash may be emptied and the
    // name given to another file since.
    TFileIdentity identity;
    bool operator==(const TrashedFile &) const = default;
};

// Restore's refusal when the trash holds another entry, or a changed one, under the name.
std::error_code NotTheEntryTrashed();

struct TrashTestHooks
{
    // Every file counts as lying on another file system than the home trash.
    bool homeOnOtherDevice = false;
    // The top folder (ending with "/") of the volume that holds a folder (given resolved, ending
    // with "/"), instead of the mount point from the mount table.
    std::function<std::string(const std::string &folder)> topFolderOf;
};

// "a b%.mp4" -> "a%20b%25.mp4": every byte but ASCII letters, digits, "/" and "-_.~" as %XX.
std::string PercentEncodePath(const std::string &bytes);

class Trash
{
  public:
    // Takes the home trash's place from the environment as it is now.
    Trash();

    void setTestHooks(TrashTestHooks hooks);

    // The home trash folder, ending with "/".
    const std::string &homeTrash() const { return m_homeTrash; }

    // Why the entry at an absolute path cannot go to a trash: no permission, a read-only
    // volume, no trash folder that can be made; no error when it can. Changes nothing on disk,
    // so a question can say beforehand that the file would be deleted for good.
    std::error_code CanTrash(const std::string &path) const;

    struct Outcome
    {
        TrashedFile file;
        std::error_code error; // when set, nothing has changed
    };
    // Moves a file, link or folder into its trash, making the trash folders it needs. The
    // .trashinfo is written first under a name no other entry of the trash has, then the entry
    // is renamed into files/; when that fails, the .trashinfo is removed again.
    Outcome MoveToTrash(const std::string &path) const;

    // Moves a trashed file back to its original path, never replacing an entry there (the
    // name taken again gives EEXIST, and the file stays in the trash), then removes its
    // .trashinfo. Only the entry trashed goes back: when the trash holds another one under
    // its name now (emptied and filled again), or the entry has changed there, nothing is
    // touched (NotTheEntryTrashed). A folder's times change with its contents: of a folder,
    // the device and inode are compared.
    static std::error_code Restore(const TrashedFile &file);

  private:
    struct Place;
    std::error_code locate(const std::string &path, bool create, Place &place) const;
    std::error_code locateOnVolume(const std::string &topFolder, bool create,
                                   std::string &trashFolder) const;

    std::string m_homeTrash;
    TrashTestHooks m_hooks;
};
