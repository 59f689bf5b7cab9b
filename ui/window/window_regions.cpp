#include "ui/window/window_regions.hpp"

#include <array>

namespace velmo {

std::vector<WindowRegion> regionsAfter(std::optional<WindowRegion> current, bool forward) {
    static constexpr std::array order{WindowRegion::sidebar, WindowRegion::list, WindowRegion::pane, WindowRegion::titleBar};
    constexpr int count = static_cast<int>(order.size());
    // From none the walk starts one step outside the order, so its first step is the first region.
    const int at = current ? static_cast<int>(*current) : (forward ? -1 : count);
    const int steps = current ? count - 1 : count;
    std::vector<WindowRegion> tried;
    for (int step = 1; step <= steps; ++step) {
        const int next = ((at + (forward ? step : -step)) % count + count) % count;
        tried.push_back(order[static_cast<std::size_t>(next)]);
    }
    return tried;
}

}  // namespace velmo
