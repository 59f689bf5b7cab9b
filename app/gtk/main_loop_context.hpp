#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace velmo {

// Cancels the coroutines parked on `io` and runs it until they have ended, as a main loop's context
// does before it goes: a parked coroutine keeps what it waits with (a page load keeps its web
// view), and that thing's late answer would resume it on a context that is gone.
void endParkedCoroutines(asio::io_context& io);

// The interface's coroutines on the GLib main loop. Work posted through `executor()`, from any
// thread, wakes the loop at once and runs at the priority of input events, ahead of the next
// frame: a key's effect then reaches the frame that follows it. Each turn runs the work that is
// ready, as a poll of the context would, for a few milliseconds at most; what is left, or posted
// meanwhile, runs in the next turns, which wait for input, timers and frames. The loop also wakes for the context when Asio's reactor
// has something for it: a timer come due or a descriptor ready. Only where the reactor keeps no
// timer descriptor is the context looked at every `timerInterval` instead. Made and destroyed on
// the main thread.
class MainLoopContext {
public:
    explicit MainLoopContext(std::chrono::milliseconds timerInterval = std::chrono::milliseconds(15));
    ~MainLoopContext();
    MainLoopContext(const MainLoopContext&) = delete;
    MainLoopContext& operator=(const MainLoopContext&) = delete;

    [[nodiscard]] asio::any_io_executor executor();
    [[nodiscard]] asio::io_context& context() noexcept;
    // The turns the main loop has given the context so far: each is one wake-up of the loop for it.
    [[nodiscard]] std::uint64_t turns() const noexcept;

    struct Loop;

private:
    // Declared first, so it goes last: the work still queued is dropped with it, and with that work
    // the executors it holds let go of the loop.
    asio::io_context io_{1};
    std::shared_ptr<Loop> loop_;
};

}  // namespace velmo
