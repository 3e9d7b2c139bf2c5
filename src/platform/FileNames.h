#pragma once

// Renaming and deleting single entries by the exact bytes of their paths. A rename never
// replaces an entry that is already there: a user's file is never lost to a mistyped name.

#include <string>
#include <system_error>

namespace FileNames {

// Whether a name typed for an entry can be used inside a folder: not empty, not "." or "..",
// no "/" and no NUL byte.
bool IsValidName(const std::string &name);

// Renames or moves `from` to `to` within one file system and fails with EEXIST when `to`
// exists. Renaming an entry to its own name (or to another spelling of it on a file system
// that ignores letter case) succeeds. Fails with EXDEV across file systems.
std::error_code RenameNoReplace(const std::string &from, const std::string &to);

// Renames folder + oldName to folder + newName (folder ends with "/"); a newName that
// IsValidName refuses fails with EINVAL before the disk is touched.
std::error_code RenameInFolder(const std::string &folder, const std::string &oldName,
                               const std::string &newName);

// Deletes one file (unlink, not the trash). A folder is not deleted and gives EISDIR.
std::error_code DeleteFile(const std::string &path);

} // namespace FileNames
