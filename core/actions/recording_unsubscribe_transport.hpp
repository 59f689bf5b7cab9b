#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "core/actions/unsubscribe_transport.hpp"

namespace velmo {

// Records each one-click unsubscribe request instead of sending it: fake accounts and practice
// runs must never reach a real sender's address. Any thread.
class RecordingUnsubscribeTransport final : public UnsubscribeTransport {
public:
    [[nodiscard]] asio::awaitable<void> unsubscribe(Url url) override;
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace velmo
