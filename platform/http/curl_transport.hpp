#pragma once
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/http_transport.hpp"

namespace velmo {

// HTTP over libcurl's multi interface: one network thread per transport carries every exchange
// and shares connections between them. Bodies are handed on piece by piece as they arrive.
// TLS peers are always verified against the system's CA store; gzip is accepted and undone;
// there is no cookie store and no cache, and a request without a route fails at once.
// Redirects are never followed.
class CurlTransport final : public HttpTransport {
public:
    struct Configuration {
        // For requests that name no idle time-out of their own.
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
        // PEM certificates trusted in place of the system's store: a test's loopback server.
        std::optional<std::string> trustedCertificates{};
    };

    CurlTransport();
    explicit CurlTransport(Configuration configuration);
    // Exchanges still under way fail with UrlError cancelled; the network thread is joined.
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress progress) override;

private:
    class Engine;
    std::shared_ptr<Engine> engine_;
};

// How long the network thread sleeps in curl_multi_poll, in milliseconds: until curl's own next
// deadline (`curlWait`, negative for none) or the earliest idle time-out of the transfers under
// way, at most a second while there are any; with no transfer and nothing due in curl,
// kPollUntilWoken (a request or a cancellation wakes the thread at once).
inline constexpr int kPollUntilWoken = INT_MAX;
[[nodiscard]] int curlPollMilliseconds(long curlWait, std::optional<std::chrono::milliseconds> untilIdleDue);

}  // namespace velmo
