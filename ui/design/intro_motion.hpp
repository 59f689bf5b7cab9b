#pragma once
#include <chrono>

#include "ui/design/animation.hpp"

namespace velmo {

// The intro film's timing that other parts of the application read; the film states its own
// times where it uses them.
namespace IntroMotion {

// The guided tour's coach card animates its changes with it, unless motion is reduced.
[[nodiscard]] const Animation& quickEaseOut() noexcept;

// How long the done moment at the end of onboarding holds before it goes on, before the moment
// slowdown.
inline constexpr std::chrono::duration<double> doneHold{1.4};

}  // namespace IntroMotion
}  // namespace velmo
