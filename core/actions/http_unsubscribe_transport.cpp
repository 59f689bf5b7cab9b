/*
 * Sends a one-click unsubscribe as a single POST and turns whatever happens into a plain return or
 * an exception the queue can act on. unsubscribe checks the scheme and host, resolves the host,
 * holds the addresses against the configured policy and then posts to the first one. Loading
 * errors pass through unsubscribeFailureOf and statuses through judge. The order matters: the
 * address check has to finish before the request is built, since connectAddress ties the
 * connection to an address that passed.
 */
#include "core/actions/http_unsubscribe_transport.hpp"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/net/ip_address.hpp"
#include "platform/net/url_error.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo {
namespace {

constexpr std::chrono::seconds kDataWait{20};
constexpr std::chrono::seconds kRequestTime{60};
constexpr std::string_view kBody = "List-Unsubscribe=One-Click";  // RFC 8058 section 3.1

// What a failed exchange means for the queue: offline for a missing network, a cancellation
// for a cancelled exchange, otherwise worth another try.
std::exception_ptr unsubscribeFailureOf(const UrlError& error) {
    switch (error.code()) {
        case UrlError::Code::notConnectedToInternet:
        case UrlError::Code::networkConnectionLost:
        case UrlError::Code::dataNotAllowed:
        case UrlError::Code::internationalRoamingOff: return std::make_exception_ptr(ActionFailure::offline());
        case UrlError::Code::cancelled: return cancellationError();
        default: return std::make_exception_ptr(ActionFailure::retryable());
    }
}

// RFC 8058 section 3.2 leaves the answer's meaning to HTTP; waits the server asks for are not read.
void judge(int status) {
    if (status < 100 || status > 599) throw ActionFailure::retryable();  // no HTTP answer
    if (status >= 200 && status <= 299) return;
    // 408, 425 and 429 are the client errors a later attempt can cure. A 404, or a 301 that was
    // not followed, gets past this test and ends as permanent.
    if (status == 408 || status == 425 || status == 429 || (status >= 500 && status <= 599)) {
        throw ActionFailure::retryable();
    }
    throw ActionFailure::permanent();
}

}  // namespace

HttpUnsubscribeTransport::HttpUnsubscribeTransport() : HttpUnsubscribeTransport(Configuration{}) {}

HttpUnsubscribeTransport::HttpUnsubscribeTransport(Configuration configuration)
    : configuration_(std::move(configuration)) {
    // Filling the gaps here lets unsubscribe use all three members without testing them; calling
    // an empty std::function would throw std::bad_function_call.
    if (!configuration_.transport) {
        configuration_.transport = std::make_shared<CurlTransport>(CurlTransport::Configuration{.idleTimeout = kDataWait});
    }
    if (!configuration_.resolver) configuration_.resolver = systemHostResolver();
    if (!configuration_.allowsAddress) configuration_.allowsAddress = &isPublicAddress;
}

asio::awaitable<void> HttpUnsubscribeTransport::unsubscribe(Url url) {
    // Lowercasing lets "HTTPS" pass too. A URL without a scheme is refused before the optional is
    // dereferenced.
    if (!url.scheme() || asciiLowercased(*url.scheme()) != "https") throw ActionFailure::permanent();
    const std::optional<std::string> host = url.host();
    if (!host || host->empty()) throw ActionFailure::permanent();

    std::vector<std::string> addresses;
    std::exception_ptr failure;
    try {
        addresses = co_await configuration_.resolver(*host);
    } catch (const UrlError& error) {
        failure = unsubscribeFailureOf(error);
    }
    if (failure) std::rethrow_exception(failure);
    // addresses.front() below needs at least one entry. An empty answer counts as worth another
    // try, not as a refusal.
    if (addresses.empty()) throw ActionFailure::retryable();
    for (const std::string& address : addresses) {
        if (!configuration_.allowsAddress(address)) throw ActionFailure::permanent();
    }

    HttpRequest request{.method = "POST",
                        .url = url.text(),
                        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                        .body = std::string(kBody),
                        .idleTimeout = std::chrono::milliseconds(kDataWait),
                        .totalTimeout = std::chrono::milliseconds(kRequestTime),
                        .connectAddress = addresses.front()};
    // Declared outside the try block so that judge runs after the response is destroyed.
    int status = 0;
    try {
        // Only the status counts: the body is dropped unread, which ends the exchange.
        HttpProgress noProgress;
        HttpStreamedResponse response = co_await configuration_.transport->stream(std::move(request), std::move(noProgress));
        status = response.head.status;
    } catch (const UrlError& error) {
        failure = unsubscribeFailureOf(error);
    }
    if (failure) std::rethrow_exception(failure);
    judge(status);
}

}  // namespace velmo
