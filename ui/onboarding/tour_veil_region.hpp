#pragma once
// The process-wide values the first run's event handling reads: the regions its clicks are tested
// against and what the tour found when it began. One of each per process; main thread only.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// The tour coach's veil: the hole round the highlighted part of the window and the coach's card,
// in window coordinates (origin at the top left, points).
struct TourVeilRegion {
    Rect hole{};
    Rect card{};

    bool operator==(const TourVeilRegion&) const = default;
};

// Written by the tour coach whenever its region changes, none once it is gone.
[[nodiscard]] std::optional<TourVeilRegion>& tourVeilRegion() noexcept;

// Where the intro film's controls are, in window coordinates: the film's click rule leaves clicks
// inside them to the buttons. The controls write it while they are shown; the host empties it
// when the film ends.
[[nodiscard]] std::vector<Rect>& filmControlFrames() noexcept;

// The thread list's thread count when the tour began; none before any tour. The state dump shows it.
[[nodiscard]] std::optional<std::size_t>& tourFirstFrameRows() noexcept;
// Its line in the state dump: "tour first frame rows: 42", or "... none" before any tour.
[[nodiscard]] std::string tourFirstFrameRowsLine();

}  // namespace velmo
