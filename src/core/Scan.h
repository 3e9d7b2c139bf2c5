#pragma once

// Filling the file list from the file system.

#include "core/FileClass.h"

#include <cstdint>
#include <string>
#include <vector>

// Progress and cancel of a scan run on a worker thread. Stopped is asked before each folder
// and every few thousand entries, from the walking threads too, so it must be thread-safe; a
// stopped scan returns soon, leaving a partial list. Listed is told on the scanning thread
// after each folder's records are added, in depth-first order, with the number of records
// the list holds now.
class TScanWatch
{
  public:
    virtual ~TScanWatch() = default;
    virtual bool Stopped() const = 0;
    virtual void Listed(std::int64_t files) = 0;
    // Told on the scanning thread at the end of each folder given: the files of it and its
    // subfolders that a folder record's extension filter left out.
    virtual void FilteredOut(std::int64_t /*files*/) {}
};

// Adds the entries of one folder (a path ending in "/") in the order the file system gives
// them. Without a folder record every entry is added, folders included, and none is entered.
// With one only files are added, those whose extension (ASCII letters compared in upper
// case) occurs in rec->ExtFilter when it is not empty, and with rec->Recursive each subfolder
// is scanned, the records coming in the order of a depth-first scan (a subfolder's records
// where the subfolder is listed); a link to a folder is never entered, so link loops end. A
// folder the list has met before by another path (a link to it given, the same folder spelt
// two ways, a folder inside another given too) has its records listed under the path met
// first, so each entry is listed once.
// A recursive scan lists folders on as many threads as there are cores (at least two), each
// thread making the records' sort keys as it goes; the list takes the records, with its
// duplicate test, on the calling thread. A folder that cannot be listed adds nothing; the
// folders that could not be listed (this one or subfolders, each ending in "/") are
// returned, in depth-first order. A folder given without its final "/" gets one, so that
// Folder + Name stays the entry's path.
std::vector<std::string> ScanFolder(TFileLists &lists, const TFolderRec *rec,
                                    const std::string &folder, TScanWatch *watch = nullptr);

// Adds the one entry a path names, read as itself (a link is not followed), under the path its
// folder was first met by (see TFileLists::FolderMetAs), as a file given on its own. False,
// with errno set, when it cannot be read.
bool ScanEntry(TFileLists &lists, const std::string &path);

// The folders of an entry's comma-joined Path, in order, the empty parts left out.
std::vector<std::string> EntryFolders(const TFolderRec &rec);

// Scans one folder-list entry: RoundSize becomes the entry's, then each of its EntryFolders
// is scanned in order, unchanged. Returns the folders that could not be listed.
std::vector<std::string> ScanFolderEntry(TFileLists &lists, const TFolderRec &rec,
                                         TScanWatch *watch = nullptr);
