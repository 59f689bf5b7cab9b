#include "core/actions/action_clock.hpp"

#include "platform/async/uptime_clock.hpp"

namespace velmo {

ActionClock ActionClock::system() { return {.now = &Timestamp::now, .sleep = systemUptimeSleep()}; }

}  // namespace velmo
