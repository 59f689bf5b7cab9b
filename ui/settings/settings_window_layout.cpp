/*
 * Places a tray on its anchor's trailing edge, below or above it.
 */
#include "ui/settings/settings_window_layout.hpp"

#include <algorithm>

namespace velmo {

SettingsWindowLayout::TrayPlace SettingsWindowLayout::trayPlacement(const Rect& anchor, Size tray, Size host) noexcept {
    const double maxX = anchor.origin.x + anchor.size.width;
    const double maxY = anchor.origin.y + anchor.size.height;
    // The leading margin is applied last, so it wins: a tray 320 wide, in a window 300 wide with
    // the anchor ending at 30, gives min(-290, -28), then 8.
    const double x = std::max(trayMargin, std::min(maxX - tray.width, host.width - tray.width - trayMargin));
    const bool fitsBelow = host.height >= maxY + trayMargin + tray.height + trayMargin;
    const double y = fitsBelow ? maxY + trayMargin : anchor.origin.y - trayMargin - tray.height;
    // Depends on the anchor's bottom edge, not on `fitsBelow`: an anchor ending at 564 of 700 has
    // its tray below and still gets {1, 1}.
    const bool upperHalf = maxY < host.height * 0.5;
    return {{x, y}, upperHalf ? UnitPoint{1, 0} : UnitPoint{1, 1}};
}

}  // namespace velmo
