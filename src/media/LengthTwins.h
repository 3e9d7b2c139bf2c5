#pragma once

// Twins by length: media files whose durations lie within a step of each other, chained like
// near sizes (a, b and c are one group when b is within the step of a and c within it of b).
// Re-encodes and resized copies of one recording keep its length, so they meet here.

#include <functional>
#include <vector>

// The groups of two or more indexes into seconds (durations; 0 or less: no length, in no
// group), each ordered by duration, equal durations by tieLess (such as the name), the groups
// by their first duration. Two neighbours chain when they differ by step or less. O(n log n).
std::vector<std::vector<size_t>>
LengthTwinGroups(const std::vector<double> &seconds, double step,
                 const std::function<bool(size_t, size_t)> &tieLess);
