#pragma once

// The program's own files (settings, folder list): read whole, written safely, and never
// replaced while their contents are unknown.

#include <string>
#include <string_view>

// Writes contents to a new file in the same folder (named fileName + ".tmp-<pid>-<n>"),
// flushes it to disk and renames it over fileName. On any failure the old file stays whole,
// the new one is removed, and std::runtime_error is thrown with a message naming the file and
// the system's reason. A file whose last ReadWholeFile failed is not replaced either (the
// message says so): its contents were never seen, so writing would lose them.
void WriteFileAtomically(const std::string &fileName, std::string_view contents);

// Reads the whole file. Returns false when it does not exist; throws std::runtime_error
// naming the file and the reason when it exists but cannot be read, and remembers the file
// as not to be replaced until a later read of it succeeds.
bool ReadWholeFile(const std::string &fileName, std::string &contents);

// Removes the temporaries WriteFileAtomically left beside fileName when the program was
// killed while writing: only regular files named exactly as it names them, and only those of
// a process that no longer runs (another instance may be writing this moment). Failures to
// remove are ignored; a leftover then stays for the next time.
void RemoveLeftoverTemporaries(const std::string &fileName);
