#include "app/gtk/after_first_row.hpp"

#include <glibmm/main.h>

#include <memory>
#include <utility>

#include "ui/debug/cold_start_timing.hpp"

namespace velmo {

void afterFirstRowOr(std::chrono::milliseconds fallback, std::function<void()> registration) {
    auto pending = std::make_shared<std::function<void()>>(std::move(registration));
    const auto once = [pending] {
        if (*pending) std::exchange(*pending, nullptr)();
    };
    // The row is drawn inside a snapshot: the work waits for the loop's idle, after the frame.
    afterFirstRowDrawn([once] { Glib::signal_idle().connect_once(once); });
    Glib::signal_timeout().connect_once(once, static_cast<unsigned>(fallback.count()));
}

}  // namespace velmo
