#pragma once

#include <string>

// Renames a file or folder, never replacing an entry that already has the new name.
// Returns false with errno set when the rename did not happen (EEXIST when the name is taken).
bool RenameNoReplace(const std::string &from, const std::string &to);
