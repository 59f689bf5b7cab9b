#pragma once
#include <optional>

#include "ui/design/geometry.hpp"

namespace velmo {

// Whether the pointer has moved over a tray since it was shown, so a tray that opens under a
// resting pointer keeps its highlight: the first reported place is only recorded, and hovering
// moves the highlight once a later report names another place. Lives as long as the tray's view.
struct TrayPointer {
    std::optional<Point> last{};
    bool hasMoved = false;

    // A report over the tray, in window coordinates; none when the pointer left, which changes
    // nothing.
    void report(const std::optional<Point>& at) noexcept {
        if (!at) return;
        if (last && last->x == at->x && last->y == at->y) return;
        if (last) hasMoved = true;
        last = at;
    }
};

}  // namespace velmo
