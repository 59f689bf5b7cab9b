#pragma once
#include <asio/cancellation_state.hpp>

#include <exception>

namespace velmo {

// Cancellation surfaces as asio's operation_aborted system_error, the same error that
// asio's own timers and sockets throw, so one test covers both.
[[nodiscard]] std::exception_ptr cancellationError();
[[nodiscard]] bool isCancellation(const std::exception_ptr& error) noexcept;
[[nodiscard]] bool isCancellation(const std::exception& error) noexcept;

// Whether a cancellation has reached the coroutine whose state this is. Clean-up awaits (giving
// an admission back) reset the state first, since any await in a cancelled coroutine throws at
// once; they read this before the reset and throw the cancellation after the clean-up.
[[nodiscard]] inline bool cancellationArrived(const asio::cancellation_state& state) noexcept {
    return state.cancelled() != asio::cancellation_type::none;
}

}  // namespace velmo
