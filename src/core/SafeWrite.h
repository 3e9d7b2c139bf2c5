#pragma once

#include <string>
#include <string_view>

// Writes contents to a new file in the same folder, flushes it to disk and renames it over
// fileName. On any failure the old file stays whole, the new one is removed, and
// std::runtime_error is thrown with a message naming the file and the system's reason.
void WriteFileAtomically(const std::string &fileName, std::string_view contents);

// Reads the whole file. Returns false when it does not exist; throws std::runtime_error
// naming the file and the reason when it exists but cannot be read.
bool ReadWholeFile(const std::string &fileName, std::string &contents);
