#pragma once

// Waiting on a change stream in a watch loop that ends alike when the stream ends and when it is
// cancelled.

#include <asio/awaitable.hpp>

#include <exception>
#include <optional>

#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {

// The stream's next value; std::nullopt at its end and also when the waiting coroutine is
// cancelled. Any other error is the caller's.
template <class T>
asio::awaitable<std::optional<T>> nextUntilCancelled(AsyncStream<T>& stream) {
    try {
        co_return co_await stream.next();
    } catch (...) {
        if (!isCancellation(std::current_exception())) throw;
    }
    co_return std::nullopt;
}

}  // namespace velmo
