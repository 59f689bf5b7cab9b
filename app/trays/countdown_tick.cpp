/*
 * Arms a one-shot timeout, so a countdown that should keep running has to schedule again after
 * each tick.
 */
#include "app/trays/countdown_tick.hpp"

#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "ui/trays/undo_countdown.hpp"

namespace velmo {

sigc::connection scheduleCountdownTick(WallTime startedAt, WallTime deadline, WallTime now, std::function<void()> tick) {
    if (UndoCountdown::tick(startedAt, now) >= deadline) return {};
    // Rounded up: a wait of 0.2 ms becomes 1 ms, where rounding down could fire before the entry.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(UndoCountdown::nextTick(startedAt, now) - now);
    return Glib::signal_timeout().connect(
        [tick = std::move(tick)] {
            tick();
            return false;
        },
        static_cast<unsigned>(std::max<std::int64_t>(1, wait.count())));
}

}  // namespace velmo
