#pragma once
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/async/async_runtime.hpp"
#include "platform/async/main_executor.hpp"

namespace velmo {

// A main executor that runs only when the test says so, on the test's own thread.
class ManualMainExecutor final : public MainExecutor {
public:
    asio::any_io_executor executor() override { return context_.get_executor(); }
    asio::io_context& context() noexcept { return context_; }

    // Runs every handler that is ready, including those that become ready meanwhile; never waits.
    std::size_t runUntilIdle() {
        context_.restart();
        return context_.poll();
    }

    // Runs until no work is outstanding, waiting for what other threads still owe the context (a
    // store read handing its answer back holds it until it is done). Tests call it in their
    // teardown, before the context goes; never for a fixed time.
    void runUntilNoWork() {
        context_.restart();
        context_.run();
    }

    // Runs handlers until `reached` holds, waiting for what other threads post. `reached` may run
    // the context itself (a store read through run()), leaving nothing to wait for, so the wait is
    // in short slices. False once `stallAfter` passes without any handler: a hang, for the caller
    // to report.
    [[nodiscard]] bool runUntil(const std::function<bool()>& reached, std::chrono::milliseconds stallAfter);

    // Runs the loop until `work` finishes; waits for handlers posted from other threads (the
    // blocking pool, for instance). Throws what the work throws. The spawning and the loop are
    // compiled once, in the .cpp.
    void run(asio::awaitable<void> work);

    // As above, giving the work's result; a result type costs only the small coroutine that
    // keeps the value.
    template <class T>
    T run(asio::awaitable<T> work) {
        auto result = std::make_shared<std::optional<T>>();
        run(detail::keepSharedResult(std::move(work), result));
        return std::move(**result);
    }

private:
    asio::io_context context_;
};

}  // namespace velmo
