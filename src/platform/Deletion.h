#pragma once

// Deleting the entries of one delete command one at a time, to the trash or for good, keeping
// what became of each: an entry that could not be deleted stays where it is and is named with
// the system's reason, so the caller can keep its row and say so in one message at the end.

#include "Trash.h"

#include <string>
#include <system_error>
#include <vector>

enum class DeleteWay { ToTrash, ForGood };

struct DeleteFailure
{
    std::string path;
    std::string reason; // the system's, as "Permission denied"
    bool operator==(const DeleteFailure &) const = default;
};

class Deletion
{
  public:
    explicit Deletion(const Trash &trash) : m_trash(trash) {}
    explicit Deletion(Trash &&) = delete; // it keeps the trash by reference

    // Deletes one entry. To the trash it can be a file, link or folder; for good it is unlinked
    // by its exact bytes, and a folder is refused (EISDIR). There is no silent fallback from the
    // trash to deleting for good: ask Trash::CanTrash first and choose the way with the user.
    std::error_code Delete(const std::string &path, DeleteWay way);
    // Leaves the entry where it is, named among the failures with the reason.
    void Refuse(const std::string &path, const std::string &reason);

    // Paths deleted, in the order given.
    const std::vector<std::string> &deleted() const { return m_deleted; }
    // Paths that stay, in the order given, with the reasons.
    const std::vector<DeleteFailure> &failures() const { return m_failures; }
    // What went to the trash, to take it back (UndoRecord::ForTrash).
    const std::vector<TrashedFile> &trashed() const { return m_trashed; }

  private:
    const Trash &m_trash;
    std::vector<std::string> m_deleted;
    std::vector<DeleteFailure> m_failures;
    std::vector<TrashedFile> m_trashed;
};
