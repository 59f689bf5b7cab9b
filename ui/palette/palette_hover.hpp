#pragma once
#include <optional>

#include "ui/design/geometry.hpp"

namespace velmo {

// Tells real pointer movement over the palette's rows from a pointer at rest: the first report
// after the panel shows only records where the pointer is, and a report of the same window
// location (rows scrolled by the keyboard under a resting pointer), to 1/256 px, moves nothing.
// One per shown panel, shared by all its rows. Main thread only.
class PaletteHover {
public:
    // The pointer is at `location` (window coordinates) over a row: whether that row should take
    // the highlight. An end of hover is not reported.
    [[nodiscard]] bool pointerAt(Point location) noexcept;
    // Where the pointer rests as the panel shows, for a toolkit that reports no hover until the
    // pointer moves: the first real movement then counts.
    void restsAt(Point location) noexcept;

private:
    std::optional<Point> pointer_;
};

}  // namespace velmo
