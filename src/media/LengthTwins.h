#pragma once

// Twins by length: media files of one kind (video with video, audio with audio) whose
// durations lie within a step of the shortest of their group. Re-encodes and resized copies
// of one recording keep its length, so they meet here. Groups never chain: in a library of
// songs a few seconds apart each, the shortest song does not pull the longest into its group.
// Still pictures never form a group (a picture's "duration" tells nothing of a recording).

#include "media/MediaFacts.h"

#include <functional>
#include <vector>

// One file's length and kind; 0 seconds or less: no length, in no group.
struct TLengthEntry
{
    double Seconds = 0;
    TMediaKind Kind = TMediaKind::None;
};

// The groups of two or more indexes into entries, each ordered by duration, equal durations
// by tieLess (such as the name), the groups by their first duration. A group starts at its
// shortest file and holds the files of its kind that last at most step longer. O(n log n).
std::vector<std::vector<size_t>>
LengthTwinGroups(const std::vector<TLengthEntry> &entries, double step,
                 const std::function<bool(size_t, size_t)> &tieLess);
