#pragma once
// The stream a source hands the interface: it keeps only the newest undelivered value, so a slow
// consumer never piles up snapshots, and its iteration never throws the producer's error. A
// producer that cannot go on ends the stream with the cause; the consumer's iteration finishes
// and `endCause()` tells it why, so it can ask for a new stream.
#include <asio/awaitable.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {

template <class T>
class InboxStream {
public:
    // The producer's end: `yield`, `finish`, `fail(cause)` and `onTermination` as AsyncStream's.
    using Continuation = typename AsyncStream<T>::Continuation;

    static std::pair<InboxStream, Continuation> make() {
        auto made = AsyncStream<T>::makeKeepingNewest();
        return {InboxStream(std::move(made.first)), std::move(made.second)};
    }

    // The next value; std::nullopt once the stream has ended, whatever the reason. Only the
    // consumer's own cancellation is thrown (it also stops the stream).
    asio::awaitable<std::optional<T>> next() {
        std::exception_ptr cause;
        try {
            co_return co_await stream_.next();
        } catch (...) {
            cause = std::current_exception();
        }
        if (isCancellation(cause)) std::rethrow_exception(cause);
        cause_ = cause;
        co_return std::nullopt;
    }

    // Why the stream ended, when its producer ended it with a cause; null otherwise. Read it after
    // `next()` gave std::nullopt.
    [[nodiscard]] std::exception_ptr endCause() const noexcept { return cause_; }

private:
    explicit InboxStream(AsyncStream<T> stream) : stream_(std::move(stream)) {}

    AsyncStream<T> stream_;
    std::exception_ptr cause_{};
};

}  // namespace velmo
