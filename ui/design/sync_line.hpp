#pragma once
#include <optional>
#include <string>

#include "ui/design/animation.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {

// What the sync progress line draws for a fraction of the work done (none when unknown) across
// `width` points: the filled bar at 0.6 and the travelling sweep, each possibly absent.
struct SyncLineLayers {
    static constexpr double height = 2;
    static constexpr double barOpacity = 0.6;

    std::optional<double> barWidth;
    std::optional<double> sweepWidth;

    [[nodiscard]] static SyncLineLayers of(std::optional<double> fraction, double width, bool reduced) noexcept;
    // How a change of the fraction moves: ease-out over 0.3 s, or at once when motion is reduced.
    [[nodiscard]] static std::optional<Animation> change(bool reduced) noexcept;

    bool operator==(const SyncLineLayers&) const = default;
};

// The line's value for assistive technologies: "In progress" without a usable fraction, else the
// whole hundredfold of the fraction as given (not clamped) in percent.
[[nodiscard]] std::string syncLineAccessibleValue(std::optional<double> fraction);

// The sweep's highlight: 0.4 of the width, crossing it once every 1.4 s at constant speed from
// just outside the leading edge to just past the trailing one.
struct SyncSweepMotion {
    static constexpr double period = 1.4;  // seconds
    static constexpr double highlightShare = 0.4;

    [[nodiscard]] static double highlightWidth(double width) noexcept { return highlightShare * width; }
    // The highlight's leading edge `elapsed` seconds after the sweep appeared.
    [[nodiscard]] static double offset(double width, double elapsed) noexcept;
};

}  // namespace velmo
