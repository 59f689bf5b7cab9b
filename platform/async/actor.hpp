#pragma once
// An actor owns a strand; its public coroutines run their bodies on it through isolated(), so
// at most one of its methods executes at a time, whichever executors its callers are on.
// Callers co_await the method and resume on their own executor. Like any actor, its methods
// may interleave at their own co_await points.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/strand.hpp>

#include <type_traits>
#include <utility>

#include "platform/async/run_on.hpp"

namespace velmo {

class Actor {
public:
    [[nodiscard]] const asio::strand<asio::any_io_executor>& strand() const noexcept { return strand_; }

protected:
    explicit Actor(const asio::any_io_executor& executor) : strand_(asio::make_strand(executor)) {}
    ~Actor() = default;

    // Runs `body()` (a callable returning asio::awaitable<R>) on the actor's strand through runOn.
    template <class Body>
    auto isolated(Body body) -> std::invoke_result_t<Body> {
        return runOn(strand_, std::move(body));
    }

private:
    asio::strand<asio::any_io_executor> strand_;
};

}  // namespace velmo
