/*
 * Keeps each process-wide value in a function-local static, made on first use, and hands out a
 * mutable reference, so writers and readers share one object.
 */
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {

std::optional<TourVeilRegion>& tourVeilRegion() noexcept {
    static std::optional<TourVeilRegion> region;
    return region;
}

std::vector<Rect>& filmControlFrames() noexcept {
    static std::vector<Rect> frames;
    return frames;
}

std::optional<std::size_t>& tourFirstFrameRows() noexcept {
    static std::optional<std::size_t> rows;
    return rows;
}

std::string tourFirstFrameRowsLine() {
    const auto& rows = tourFirstFrameRows();
    // Tests for presence, not for zero: an empty list prints "0".
    return "tour first frame rows: " + (rows ? std::to_string(*rows) : std::string("none"));
}

}  // namespace velmo
