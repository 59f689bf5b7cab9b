#pragma once
#include "ui/design/spring_curve.hpp"
#include "ui/design/timing_curve.hpp"

// The intro film's four curves and its spring, shared by the timeline and the miniature inbox.
// Every progress may be any number: the curves clamp it.
namespace velmo::detail {

inline double introEase(double progress) noexcept { return TimingCurve::ease.value(progress); }
inline double introOutExpo(double progress) noexcept { return TimingCurve::expoOut.value(progress); }
inline double introInOutCubic(double progress) noexcept { return TimingCurve::cubicInOut.value(progress); }
inline double introQuickOut(double progress) noexcept { return TimingCurve::snappy.value(progress); }
inline double introSpring(double time) noexcept { return SpringCurve::gentle.value(time); }

// A key cap pressed `since` seconds ago: it brightens by 0.6 in 0.12 s, holds 0.5 s and falls
// back over 0.4 s; 0 before the press.
inline double introKeyPress(double since) noexcept {
    return 0.6 * introEase(since / 0.12) * (1 - introEase((since - 0.12 - 0.5) / 0.4));
}

}  // namespace velmo::detail
