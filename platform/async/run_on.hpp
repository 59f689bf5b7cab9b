#pragma once
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <type_traits>
#include <utility>

namespace velmo {

// Runs `body()` (a callable returning asio::awaitable<R>) on `executor` and gives its result to
// the caller on the caller's executor. Cancelling the caller cancels the body: the signal is
// re-emitted on `executor`, where the body's operations live. co_spawn's own forwarding would
// emit it on the caller's thread, racing the body's reads of its cancellation state; so
// `executor` is a strand (or one thread) whenever the body may be cancelled.
template <class Executor, class Body>
auto runOn(Executor executor, Body body) -> std::invoke_result_t<Body> {
    auto callerState = co_await asio::this_coro::cancellation_state;
    auto signal = std::make_shared<asio::cancellation_signal>();
    auto slot = callerState.slot();
    if (slot.is_connected()) {
        slot.assign([signal, executor](asio::cancellation_type type) {
            asio::post(executor, [signal, type] { signal->emit(type); });
        });
    }
    struct ClearSlot {
        asio::cancellation_slot slot;
        ~ClearSlot() {
            if (slot.is_connected()) slot.clear();
        }
    } clearOnExit{slot};
    co_return co_await asio::co_spawn(executor, std::move(body),
                                      asio::bind_cancellation_slot(signal->slot(), asio::use_awaitable));
}

}  // namespace velmo
