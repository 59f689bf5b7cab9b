#pragma once
#include <asio/awaitable.hpp>

namespace velmo {

class Url;

// Makes the one-click unsubscribe request (RFC 8058). Fails with ActionFailure values, the
// cancellation error, or passes other errors through.
class UnsubscribeTransport {
public:
    virtual ~UnsubscribeTransport() = default;

    [[nodiscard]] virtual asio::awaitable<void> unsubscribe(Url url) = 0;

protected:
    UnsubscribeTransport() = default;
    UnsubscribeTransport(const UnsubscribeTransport&) = default;
    UnsubscribeTransport& operator=(const UnsubscribeTransport&) = default;
};

}  // namespace velmo
