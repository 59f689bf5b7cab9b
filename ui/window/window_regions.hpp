#pragma once
#include <optional>
#include <vector>

namespace velmo {

// The parts of the main window F6 and Shift+F6 move the keyboard between, in the window's order.
enum class WindowRegion { sidebar, list, pane, titleBar };

// The regions F6 (forward) or Shift+F6 tries in turn from `current`: every other region once, in
// the window's order going round, so the first of them that can take the keyboard gets it. From
// none, forward starts at the sidebar and backward at the title bar, each of the four once.
[[nodiscard]] std::vector<WindowRegion> regionsAfter(std::optional<WindowRegion> current, bool forward);

}  // namespace velmo
