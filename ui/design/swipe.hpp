#pragma once
#include <chrono>

namespace velmo {

// The two-finger row swipe's thresholds; the one home of these numbers. Distances are points, the
// width is the row's width (at least 1 point).
namespace Swipe {

// A swipe whose resisted travel reaches this share of the width is armed: lifting performs it.
inline constexpr double commitFraction = 0.4;
// Lifting at or above this speed (points per second) in the direction of travel performs it ...
inline constexpr double flingVelocity = 600;
// ... when the row has travelled at least this far.
inline constexpr double flingDistance = 24;
// Travel beyond this share of the width is resisted ...
inline constexpr double resistanceStart = 0.7;
// ... each point of finger travel then moving the row this far; a row never travels past its width.
inline constexpr double resistance = 0.2;
// The release speed is measured over the samples of this last stretch, in seconds.
inline constexpr double velocityWindow = 0.1;
// How long the row controller waits after a swipe before it brings the swiped row back to rest,
// if the row still shows the same thread.
inline constexpr std::chrono::milliseconds settleDelay{700};

}  // namespace Swipe
}  // namespace velmo
