#pragma once

// The twin groups as text, CSV or JSON, paths as their exact bytes.

#include <cstdint>
#include <string>
#include <vector>

struct TTwinsEntry
{
    std::string Path;
    std::int64_t Size = 0;
    std::uint32_t Time = 0; // packed local time
    int File = 0;           // the distinct file within its group: hard links share one
    // Maybe the same file as another of the group, seen through another mount: no copy.
    bool MaybeSameFile = false;
    double Seconds = 0; // the media duration, when the report has durations
    bool Kept = false;  // the group's file to keep (when the report marks one)
};

struct TTwinsReport
{
    std::vector<std::vector<TTwinsEntry>> Groups;
    std::vector<std::pair<std::string, std::string>> Unreadable; // path, reason
    bool HasGain = false;      // content twins: BytesToGain tells something
    bool HasDurations = false; // length twins: every entry's Seconds tells its duration
    bool HasKept = false;      // each group marks the file to keep
    std::uint64_t BytesToGain = 0;
};

enum class TTwinsFormat { Text, Csv, Json };

// Text: one path a line, a blank line between groups; with null every path ends in a zero
// byte instead and groups are parted by one more. CSV: a header, then group, file, size,
// date, maybe_same_file, path, every field quoted, then kept ("yes" or empty) when the report
// marks one. JSON: one object, with kept when the report marks one; bytes that are not UTF-8
// are written as the escapes \udc80..\udcff (as Python's surrogateescape reads them back).
// With durations both give each file its duration in seconds (to the millisecond), in CSV
// before the path.
std::string FormatTwins(const TTwinsReport &report, TTwinsFormat format, bool null);

// "2024-05-01 13:45:08"
std::string IsoDateText(std::uint32_t packedTime);
