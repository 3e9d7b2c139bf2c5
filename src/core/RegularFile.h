#pragma once

// Opening a listed file for reading its contents. Any entry of a listed name may have become a
// pipe, a device or a socket since it was listed; opening one of those for reading can wait
// forever (a FIFO with no writer) or act on hardware. So every reader of file contents opens
// without waiting and goes on only with a regular file.

#include <string>

// The file at path opened read-only (close-on-exec, no waiting on open, links followed) when
// it is a regular file; -1 otherwise, with errno set (EINVAL for an entry that is not a
// regular file). The descriptor blocks on reads again, as a regular file does anyway.
int OpenRegularFile(const std::string &path);
