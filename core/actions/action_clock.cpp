/*
 * Ties the action code's three time sources to the platform's real ones.
 */
#include "core/actions/action_clock.hpp"

namespace velmo {

ActionClock ActionClock::system() {
    return {.now = &Timestamp::now, .sleep = systemUptimeSleep(), .uptime = systemUptime()};
}

}  // namespace velmo
