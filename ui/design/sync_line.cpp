#include "ui/design/sync_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/design/motion.hpp"

namespace velmo {

SyncLineLayers SyncLineLayers::of(std::optional<double> fraction, double width, bool reduced) noexcept {
    const bool isReduced = Motion::isReduced(reduced);
    if (!fraction) {
        if (isReduced) return SyncLineLayers{width, std::nullopt};
        return SyncLineLayers{std::nullopt, width};
    }
    // NaN compares false both ways; it draws like an empty line.
    const double drawn = *fraction > 1 ? 1 : *fraction > 0 ? *fraction : 0;
    const double filled = drawn * width;
    return SyncLineLayers{filled, isReduced ? std::nullopt : std::optional<double>{filled}};
}

std::optional<Animation> SyncLineLayers::change(bool reduced) noexcept {
    if (Motion::isReduced(reduced)) return std::nullopt;
    return Animation::easeOut(0.3);
}

std::string syncLineAccessibleValue(std::optional<double> fraction) {
    // A hundredfold that is not finite or does not fit 64 bits has no whole number to read.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!fraction) return "In progress";
    const double hundredfold = *fraction * 100;
    if (!std::isfinite(hundredfold) || hundredfold >= limit || hundredfold < -limit) return "In progress";
    return std::to_string(static_cast<std::int64_t>(std::trunc(hundredfold))) + " percent";
}

double SyncSweepMotion::offset(double width, double elapsed) noexcept {
    const double t = std::fmod(std::max(elapsed, 0.0), period) / period;
    const double b = highlightWidth(width);
    return (width + b) * t - b;
}

}  // namespace velmo
