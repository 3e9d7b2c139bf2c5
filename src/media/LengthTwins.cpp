#include "media/LengthTwins.h"

#include <algorithm>

std::vector<std::vector<size_t>>
LengthTwinGroups(const std::vector<double> &seconds, double step,
                 const std::function<bool(size_t, size_t)> &tieLess)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < seconds.size(); ++i) {
        if (seconds[i] > 0)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return seconds[a] != seconds[b] ? seconds[a] < seconds[b] : tieLess(a, b);
    });
    std::vector<std::vector<size_t>> groups;
    std::vector<size_t> chain;
    auto close = [&] {
        if (chain.size() >= 2)
            groups.push_back(std::move(chain));
        chain.clear();
    };
    for (const size_t i : order) {
        if (!chain.empty() && seconds[i] - seconds[chain.back()] > step)
            close();
        chain.push_back(i);
    }
    close();
    return groups;
}
