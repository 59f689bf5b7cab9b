#pragma once
// For this room's tests: runs a coroutine to its end, and catches the AuthError a call throws.
#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <utility>

#include "core/auth/auth_error.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo::detail {

template <class T>
T run(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// Nothing when the call returns or throws anything else.
inline std::optional<AuthError> thrownAuthError(const std::function<void()>& call) {
    try {
        call();
    } catch (const AuthError& error) {
        return error;
    }
    return std::nullopt;
}

}  // namespace velmo::detail
