/*
 * Ties the timing instruments to a window: paint hooks in every run, and on request a periodic
 * tick that measures main loop stalls. `stalls_` doubles as the flag for that request, which
 * `logReports` relies on.
 */
#include "app/debug/debug_timing.hpp"

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/debug/timing_hooks.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/process_times.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/debug/main_loop_stall_watch.hpp"
#include "ui/reading/thread_open_timer.hpp"

namespace velmo {
namespace {

// Unset, empty and "0" mean no; other values mean yes, even "false".
bool debugTimingAsked() {
    const char* value = std::getenv("VELMO_DEBUG_TIMING");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace

DebugTiming::DebugTiming(Gtk::Window& window)
    : hooks_(std::make_unique<TimingHooks>(window, JumpTimer::shared(), ThreadOpenTimer::shared())) {
    if (!debugTimingAsked()) return;
    // The watch takes seconds: 20 ms becomes 0.02.
    stalls_ = std::make_unique<MainLoopStallWatch>(kTickMilliseconds / 1000.0);
    // At the default priority, as input is: a stall is time the loop spent elsewhere.
    source_ = g_timeout_add(kTickMilliseconds, [](gpointer watch) -> gboolean {
        const auto waited = threadRunQueueWait();
        static_cast<MainLoopStallWatch*>(watch)->tick(
            monotonicSeconds(), waited ? std::optional(std::chrono::duration<double>(*waited).count()) : std::nullopt);
        return G_SOURCE_CONTINUE;
    }, stalls_.get());
}

DebugTiming::~DebugTiming() {
    // The callback holds a bare pointer to the watch, so the source has to go before the members
    // are destroyed.
    if (source_ != 0) g_source_remove(source_);
}

void DebugTiming::logReports() const {
    if (!stalls_) return;
    static const Logger log("velmo", "Budgets");
    for (const std::string& report : {JumpTimer::shared().report(), ThreadOpenTimer::shared().report()}) {
        std::string_view rest = report;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            // Each line becomes its own log entry. On the last one `end` is `npos`, and `substr`
            // takes the remainder.
            log.notice("%{public}s", rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    // Kept in seconds, logged in milliseconds: 0.25 prints as 250 ms.
    log.notice("main loop longest stall at quit: %.0f ms", stalls_->longest() * 1000.0);
}

}  // namespace velmo
