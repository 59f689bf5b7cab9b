#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class InboxSource;
class SpaceEditing;
class ThreadActions;
class ThreadPaneActionPerforming;

// What an inbox model is made with.
struct InboxModelOptions {
    using Date = std::chrono::system_clock::time_point;
    using Wait = std::function<asio::awaitable<void>(Duration)>;
    using WaitForAction = std::function<asio::awaitable<void>(Date)>;

    std::shared_ptr<InboxSource> source;
    // None: the source, when it performs thread actions too.
    std::shared_ptr<ThreadActions> actions{};
    std::shared_ptr<ThreadPaneActionPerforming> paneActions{};
    bool opensFirstThread = false;
    std::optional<int> opensThreadAt{};
    std::set<StackKind> collapsedStacks{};
    Calendar calendar;
    Locale locale;
    Clock clock{};        // the system clock when empty
    Clock actionClock{};  // the system clock when empty
    // None: a sleep until the date by `actionClock`, ending quietly when cancelled.
    WaitForAction waitForAction{};
    // None: the source, when it edits spaces too.
    std::shared_ptr<SpaceEditing> spaceEditing{};
    asio::any_io_executor mainExecutor;  // the main thread's; every task of the model runs there
    Wait streamRestartWait{};  // the wait before a failed stream is asked for again; a timer when empty
    // The waits of the "Up to date" moment and of the progress line's delay; when empty, a
    // monotonic sleep that a cancelled task ends early and quietly.
    Wait upToDateWait{};
    Wait syncLineWait{};
    // The four seconds of an action notice; when empty, a monotonic sleep as above.
    Wait noticeWait{};
};

}  // namespace velmo
