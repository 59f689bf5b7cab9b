#pragma once
#include <asio/awaitable.hpp>

#include <vector>

#include "core/store/thread_ref.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// Gives the threads a notification pass is about to announce a short while to get their
// one-line summaries written to the store, so that the next snapshot read sees them.
class NotificationSummaryAwaiting {
public:
    virtual ~NotificationSummaryAwaiting() = default;

    // Returns within `allowance`, at once when it is not above zero or `refs` is empty. Never throws.
    virtual asio::awaitable<void> awaitSummaries(std::vector<ThreadRef> refs, Duration allowance) = 0;
};

}  // namespace velmo
