#pragma once
#include "ui/design/geometry.hpp"

namespace velmo {

// Where an open composer tray goes over the window, in the overlay's coordinates (y downwards).
// Pure.
struct ComposerTrayPlacement {
    // The clearance kept to the window's edges and between a control and its tray.
    static constexpr double margin = 8;

    struct Placed {
        Point origin{};                // the panel's top-leading corner
        UnitPoint transitionAnchor{};  // the corner of the overlay's quarter the anchor lies in
        bool operator==(const Placed&) const = default;
    };

    // Below the anchor, or above it when there is no room below (at the top margin when there is
    // none either); on the anchor's side of the window: a panel wider than an anchor in the right
    // half lines up with its trailing edge, any other with its leading edge; kept inside the margin
    // unless the panel is too wide for it, then at 0.
    [[nodiscard]] static Placed place(const Rect& anchor, Size panel, Size overlay) noexcept;
};

}  // namespace velmo
