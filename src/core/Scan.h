#pragma once

// Filling the file list from the file system.

#include "core/FileClass.h"

#include <string>
#include <vector>

// Adds the entries of one folder (a path ending in "/") in the order the file system gives
// them. Without a folder record every entry is added, folders included, and none is entered.
// With one only files are added, those whose extension (ASCII letters compared in upper
// case) occurs in rec->ExtFilter when it is not empty, and with rec->Recursive each subfolder
// is scanned at once, depth first; a link to a folder is never entered, so link loops end.
// A folder that cannot be listed adds nothing; the folders that could not be listed (this
// one or subfolders, each ending in "/") are returned. A folder given without its final "/"
// gets one, so that Folder + Name stays the entry's path.
std::vector<std::string> ScanFolder(TFileLists &lists, const TFolderRec *rec,
                                    const std::string &folder);

// Scans one folder-list entry: RoundSize becomes the entry's, then each non-empty folder of
// its comma-joined Path is scanned in order, unchanged. Returns the folders that could not be
// listed.
std::vector<std::string> ScanFolderEntry(TFileLists &lists, const TFolderRec &rec);
