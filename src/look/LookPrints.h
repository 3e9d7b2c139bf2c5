#pragma once

// The look prints of many files: from the fact cache where it holds them for the file as it
// is now, read otherwise by parser processes (one for each worker, kept for the
// whole batch) and then kept, so a second look at an unchanged collection decodes nothing.

#include "cache/FileFactCache.h"
#include "look/LookParsing.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Counters a caller may poll from another thread while ReadLookPrints runs.
struct TLookProgress
{
    std::atomic<std::uint32_t> FilesDone{0};
    std::atomic<std::uint32_t> FilesToRead{0};
    std::atomic<std::uint32_t> FilesDecoded{0}; // not found in the cache
};

struct TLookReadOptions
{
    // Prints are taken from and kept in it when given and open.
    TFileFactCache *Cache = nullptr;
    TLookLimits Limits;
};

// The print of every path, in the paths' order. A path that cannot be opened is Unreadable
// with the reason, and so is a file the parser crashed on or gave up ("took too long"); those
// two are not kept in the cache. Cancel (checked between files and between a video's frames) leaves
// the files not yet read as None; those read are kept all the same.
std::vector<TLookPrint> ReadLookPrints(const std::vector<std::string> &paths,
                                       const TLookReadOptions &options, TLookProgress &progress,
                                       const std::atomic<bool> &cancel);

// Whether the name ends in an extension of the pictures and videos a look compares (".jpg",
// ".png", ".webp", ".mp4", ".mkv", ...; letter case ignored).
bool IsLookCandidate(const std::string &name);
