#pragma once
#include "ui/design/geometry.hpp"

namespace velmo {

// Where an open tray goes over its host, in the host's coordinates (y downwards). Pure.
struct TrayPlacement {
    // The clearance kept to the host's edges and between a trigger and its tray.
    static constexpr double margin = 8;
    // Kept free under a tray's room below, on top of the margin.
    static constexpr double bottomMargin = 16;
    // How far below its canvas's top the to-do tray stands.
    static constexpr double todoDrop = 96;

    struct Placed {
        Point origin{};                // the tray's top-leading corner
        UnitPoint transitionAnchor{};  // the point of the tray its scale grows from and shrinks to
        bool operator==(const Placed&) const = default;
    };

    // Beside a trigger (or the rows it was opened for) at `trigger`, for a tray of `tray` size in a
    // host of `host` size: below it, or above it when the trigger's middle is in the lower half;
    // aligned with its leading edge and pushed left to keep the margin on the right, never left of
    // 0 (a trigger already left of 0 keeps its x). Kept inside the margin vertically, so a tall
    // tray opened upwards does not run off the top; at the top when taller than the host.
    [[nodiscard]] static Placed anchored(const Rect& trigger, Size tray, Size host) noexcept;
    // Whether the tray opens above its trigger.
    [[nodiscard]] static bool opensAbove(const Rect& trigger, double hostHeight) noexcept;
    // The height a tray beside `trigger` may grow to before it meets the bottom margin, whichever
    // way it opens.
    [[nodiscard]] static double roomBelow(const Rect& trigger, double hostHeight) noexcept;
    // The to-do tray: centred on the canvas, `todoDrop` below its top, kept inside the margin.
    [[nodiscard]] static Placed todo(const Rect& canvas, Size tray, Size host) noexcept;
};

}  // namespace velmo
