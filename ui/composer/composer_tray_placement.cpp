/*
 * Works out the tray's corner one axis at a time from the anchor's edges, then reports which half
 * of the overlay the anchor's middle lies in on each axis.
 */
#include "ui/composer/composer_tray_placement.hpp"

#include <algorithm>

namespace velmo {

ComposerTrayPlacement::Placed ComposerTrayPlacement::place(const Rect& anchor, Size panel, Size overlay) noexcept {
    const double minX = anchor.origin.x;
    const double maxX = anchor.origin.x + anchor.size.width;
    const double minY = anchor.origin.y;
    const double maxY = anchor.origin.y + anchor.size.height;
    const double midX = minX + anchor.size.width / 2;
    const double midY = minY + anchor.size.height / 2;
    const bool rightHalf = midX > overlay.width / 2;
    const bool lowerHalf = midY > overlay.height / 2;

    const double leading = rightHalf && panel.width > anchor.size.width ? maxX - panel.width : minX;
    // With a 1000 wide overlay and a 988 wide panel limit is 4, so the min applied last lets the
    // trailing clearance win over the leading one.
    const double limit = overlay.width - panel.width - margin;
    const double x = limit <= 0 ? 0 : std::min(std::max(margin, leading), limit);

    double y = maxY + margin;
    if (y + panel.height > overlay.height - margin) {
        y = minY - margin - panel.height;
        if (y <= margin) y = margin;
    }
    return Placed{.origin = {x, y}, .transitionAnchor = {rightHalf ? 1.0 : 0.0, lowerHalf ? 1.0 : 0.0}};
}

}  // namespace velmo
