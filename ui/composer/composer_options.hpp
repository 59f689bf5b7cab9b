#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {

class MailComposing;

// What a composer model is made with.
struct ComposerOptions {
    // Suspends until the moment has come; callable from any thread.
    using Wait = std::function<asio::awaitable<void>(std::chrono::system_clock::time_point)>;

    // The timings the application gives its composer.
    static constexpr std::chrono::milliseconds kSentHold{1100};
    static constexpr std::chrono::milliseconds kSendPatience{1500};
    static constexpr std::chrono::seconds kUndoWindow{10};

    // None: nothing stands behind the composer, and it cannot compose.
    std::shared_ptr<MailComposing> composing{};
    Clock clock{};  // the system clock when empty; callable from any thread
    // The monotonic twin of `clock` that the undo window's countdowns run on; the system's when empty.
    Uptime uptime{};
    Duration sentHold = kSentHold;
    Duration sendPatience = kSendPatience;
    Calendar calendar;
    Locale locale;
    Duration undoWindow = kUndoWindow;
    // None: the clock-based wait over `sleep`.
    Wait wait{};
    asio::any_io_executor mainExecutor;  // every task of the model runs there
    // The sleep on the continuous clock behind the clock-based wait and the drop wells' hide;
    // the suspend-counting system sleep when empty.
    Sleep sleep{};
};

}  // namespace velmo
