/*
 * Groups audio and video entries by near duration. Entries with a positive length are sorted by
 * kind, then seconds, then tieLess. A single pass then starts a new group whenever the kind
 * changes or a file lasts more than step beyond its group's first file, and groups of one are
 * dropped. Example with step 2: lengths 10, 11 and 12.5 give {10, 11}, because 12.5 - 10 = 2.5
 * starts a group that stays alone.
 */
#include "media/LengthTwins.h"

#include <algorithm>
#include <tuple>

std::vector<std::vector<size_t>>
LengthTwinGroups(const std::vector<TLengthEntry> &entries, double step,
                 const std::function<bool(size_t, size_t)> &tieLess)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TMediaKind kind = entries[i].Kind;
        if (entries[i].Seconds > 0 && (kind == TMediaKind::Audio || kind == TMediaKind::Video))
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (entries[a].Kind != entries[b].Kind)
            return entries[a].Kind < entries[b].Kind;
        return entries[a].Seconds != entries[b].Seconds ? entries[a].Seconds < entries[b].Seconds
                                                        : tieLess(a, b);
    });
    std::vector<std::vector<size_t>> groups;
    std::vector<size_t> group;
    // close keeps only groups of two or more and always clears group, so a moved-from vector is
    // reset before it is filled again.
    auto close = [&] {
        if (group.size() >= 2)
            groups.push_back(std::move(group));
        group.clear();
    };
    for (const size_t i : order) {
        if (!group.empty() && (entries[i].Kind != entries[group.front()].Kind ||
                               entries[i].Seconds - entries[group.front()].Seconds > step))
            close();
        group.push_back(i);
    }
    close();
    // The kinds were apart for the grouping; the groups come by their first duration.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        return entries[a.front()].Seconds < entries[b.front()].Seconds;
    });
    return groups;
}
