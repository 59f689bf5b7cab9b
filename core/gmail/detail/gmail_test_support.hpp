#pragma once
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_request_scheduler.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo::detail {

// For tests whose scheduler admits one request at a time: whether it admits one at once, which
// it does only while no admission is held anywhere. The wait guards against a hang; it is no
// timing.
inline bool admitsAtOnce(GmailRequestScheduler& scheduler) {
    auto acquired = asio::co_spawn(AsyncRuntime::shared().workers(),
                                   scheduler.acquire(1, GmailPriority::userInitiated), asio::use_future);
    if (acquired.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return false;
    acquired.get();
    blockOn(AsyncRuntime::shared().workers(), scheduler.release());
    return true;
}

// The GmailError the body throws; none when it returns. Any other error passes through.
inline std::optional<GmailError> gmailFailure(const std::function<void()>& body) {
    try {
        body();
    } catch (const GmailError& error) {
        return error;
    }
    return std::nullopt;
}

}  // namespace velmo::detail
