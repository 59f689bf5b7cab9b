#pragma once
#include <sigc++/connection.h>

#include <functional>

#include "platform/async/clock.hpp"

namespace velmo {

// Runs `tick` once on the main loop at the next entry of the one-second timeline from
// `startedAt`, while the entry now is still before `deadline` (after it, nothing is scheduled and
// the connection is empty). Disconnecting the connection drops the tick.
[[nodiscard]] sigc::connection scheduleCountdownTick(WallTime startedAt, WallTime deadline, WallTime now,
                                                     std::function<void()> tick);

}  // namespace velmo
