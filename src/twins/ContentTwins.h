#pragma once

// Twins proven by their bytes: which of a list of files hold exactly the same contents.
//
// Files are compared in stages, each reading only the files still alike: the size (a file of
// a size no other has is never read), an XXH3-128 hash of the first 64 KiB, of the last
// 64 KiB, then of the whole file. Reading runs in parallel, each worker taking a run of one
// folder's files and naming them relative to the folder, so that no path is walked a file;
// a file is opened without following a link put in its place, and confirmed once by the
// status of the open file. With a cache, the hashes kept for the folders are read first in
// one go: a check of unchanged files opens none of them. Hard links to one file are one file:
// they appear in its group as its other names and never count as space to gain. A symbolic
// link is nobody's twin, not even its target's: it is left out. A file that cannot be read is
// reported as such and is nobody's twin. Empty files are twins of each other by content
// (nothing is read for them). Holes of sparse files read as the zeros they stand for.

#include "cache/FileFactCache.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A file to compare: its path as exact bytes and its size from the scan. A caller that has
// the scan's identity of the entry itself (never that of a link's target) gives it too, and
// the file is then not looked up again before it is read: whatever is found at the path when
// it is opened must be that very file.
struct TTwinInput
{
    std::string Path;
    std::int64_t Size = 0;
    std::optional<TFileIdentity> Identity;
};

// Counters the caller may poll from another thread while the search runs. Bytes to read
// starts as the most the search could read and shrinks as files prove unique early.
struct TTwinProgress
{
    std::atomic<std::uint64_t> BytesRead{0};
    std::atomic<std::uint64_t> BytesToRead{0};
    std::atomic<std::uint32_t> FilesDone{0};
    std::atomic<std::uint32_t> FilesToCheck{0};
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();

    // Seconds left at the reading rate so far; negative while there is no rate yet.
    double SecondsLeft() const;
};

// One file of a group: input indexes of its paths, the first being the file's own and the
// others hard links to that same file.
struct TTwinFile
{
    std::vector<size_t> Paths;
    // Who the file was when it was compared (the status it was opened with, or the one the
    // cache answered for): a remover confirms it at the moment it acts.
    TFileIdentity Identity;
    // Another file of the group lies on another device with the same inode number, size and
    // modification time: maybe this very file seen through another mount (bindfs, a FUSE
    // mirror), so not a copy to remove, and no space to gain.
    bool MaybeSameFile = false;
};

struct TTwinGroup
{
    std::int64_t Size = 0;
    std::vector<TTwinFile> Files; // two or more distinct files of equal contents
};

struct TUnreadable
{
    size_t Input = 0;   // index into the inputs
    std::string Reason; // such as "Permission denied"
};

struct TTwinResult
{
    // Ordered by size, then by the group's first path, each group's files by their paths.
    std::vector<TTwinGroup> Groups;
    std::vector<TUnreadable> Unreadable; // in input order
    // What deleting all but one file of each group would free (links and maybe the same
    // file free nothing).
    std::uint64_t BytesToGain = 0;
    bool Cancelled = false; // then Groups is empty: nothing was proven
};

struct TTwinOptions
{
    // Hashes are taken from and kept in it when given and open.
    TFileFactCache *Cache = nullptr;
};

// Blocks until done or cancel turns true (checked between reads). Inputs may hold one
// directory entry once only (under one path).
TTwinResult FindContentTwins(const std::vector<TTwinInput> &inputs, const TTwinOptions &options,
                             TTwinProgress &progress, const std::atomic<bool> &cancel);
