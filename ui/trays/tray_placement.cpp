/*
 * Computes where a tray's top-leading corner goes and which point of the tray its scale grows
 * from. Both placements work out a wanted position and then push it inside the host, sharing one
 * vertical clamp.
 */
#include "ui/trays/tray_placement.hpp"

#include <algorithm>

namespace velmo {
namespace {

// The top edge kept inside the margin; at the margin when the tray is taller than the room.
double keptInside(double y, double trayHeight, double hostHeight) {
    // The margin is applied last so that it wins when both limits cannot hold: a 900 tall tray in
    // an 800 tall host gives min(-108, y), then 8.
    return std::max(TrayPlacement::margin, std::min(hostHeight - trayHeight - TrayPlacement::margin, y));
}

}  // namespace

bool TrayPlacement::opensAbove(const Rect& trigger, double hostHeight) noexcept {
    // Strictly greater, so a trigger centred exactly on the middle opens its tray below.
    return trigger.origin.y + trigger.size.height / 2 > hostHeight / 2;
}

double TrayPlacement::roomBelow(const Rect& trigger, double hostHeight) noexcept {
    return hostHeight - (trigger.origin.y + trigger.size.height) - margin - bottomMargin;
}

TrayPlacement::Placed TrayPlacement::anchored(const Rect& trigger, Size tray, Size host) noexcept {
    const bool above = opensAbove(trigger, host.height);
    const double x = std::min(trigger.origin.x, std::max(0.0, host.width - tray.width - margin));
    const double y = above ? trigger.origin.y - margin - tray.height : trigger.origin.y + trigger.size.height + margin;
    return {{x, keptInside(y, tray.height, host.height)}, above ? UnitPoint{0, 1} : UnitPoint{0, 0}};
}

TrayPlacement::Placed TrayPlacement::todo(const Rect& canvas, Size tray, Size host) noexcept {
    const double midX = canvas.origin.x + canvas.size.width / 2;
    // The left margin wins over the right one when the tray is too wide for both.
    const double x = std::max(margin, std::min(host.width - tray.width - margin, midX - tray.width / 2));
    return {{x, keptInside(canvas.origin.y + todoDrop, tray.height, host.height)}, UnitPoint{0.5, 0}};
}

}  // namespace velmo
