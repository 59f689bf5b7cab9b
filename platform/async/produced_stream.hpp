#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <exception>
#include <utility>

#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"

namespace velmo {

// A stream fed by a producer coroutine, `producer(continuation)`, run as a task on `executor`.
// The producer's return ends the stream, its error fails it; when the consumer stops or is
// cancelled the producer task is cancelled.
template <class T, class Producer>
AsyncStream<T> produceStream(const asio::any_io_executor& executor, Producer producer) {
    auto [stream, continuation] = AsyncStream<T>::make();
    auto task = Task::spawn(executor, [producer = std::move(producer), continuation = continuation]() -> asio::awaitable<void> {
        std::exception_ptr error;
        try {
            co_await producer(continuation);
        } catch (...) {
            error = std::current_exception();
        }
        if (error && !isCancellation(error)) continuation.fail(error);
        else continuation.finish();
    });
    continuation.onTermination([task] { task.cancel(); });
    return std::move(stream);
}

}  // namespace velmo
