/*
 * Tests the unsubscribe transport in two ways: through real curl against a TLS server on this
 * computer, and through a scripted transport with resolvers that give fixed answers.
 * unsubscribeOutcome runs the coroutine to its end and turns the result into an optional
 * ActionFailure, so a test compares it with nullopt for success or with the failure it expects.
 * Tests that reach the local server need the looser rule allowsLoopbackForTest, because the
 * default rule refuses that server's address. The last test leaves the unsubscribe transport out
 * and checks curl's address pinning by itself.
 */
#include "core/actions/http_unsubscribe_transport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/net/ip_address.hpp"
#include "platform/net/url_error.hpp"
#include "platform/url/url.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

// The loopback server is this computer: only a test may allow posting to it.
bool allowsLoopbackForTest(std::string_view address) { return address == "127.0.0.1" || isPublicAddress(address); }

// The resolver ignores the host name and gives the same list each time. Its coroutine reads the
// list through the lambda object, so that object must live until the await ends; the transport's
// configuration holds it that long.
HostResolver resolvingTo(std::vector<std::string> addresses) {
    return [addresses](std::string) -> asio::awaitable<std::vector<std::string>> { co_return addresses; };
}

HostResolver failingResolver(UrlError::Code code) {
    return [code](std::string) -> asio::awaitable<std::vector<std::string>> {
        throw UrlError(code);
        // Never reached, but it makes the lambda a coroutine. The error is therefore raised when
        // the result is awaited, as in a real lookup, and not at the call.
        co_return std::vector<std::string>{};
    };
}

// The transport's outcome: none on success, else its ActionFailure.
std::optional<ActionFailure> unsubscribeOutcome(HttpUnsubscribeTransport& transport, std::string_view url) {
    try {
        // The URL must parse, since the result is dereferenced at once. Only ActionFailure is
        // caught below; another exception, such as a cancellation, leaves this function and fails
        // the test.
        blockOn(AsyncRuntime::shared().workers(), transport.unsubscribe(*Url::parse(url)));
    } catch (const ActionFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// Pairs a server that has a self-signed certificate with transports whose curl trusts that
// certificate. Tests declare it before the transport, so the server is still there whenever a
// request is made.
struct LoopbackUnsubscribeServer {
    FakeGmailServer server{FakeGmailServer::Security::selfSignedTls};

    HttpUnsubscribeTransport transport(std::function<bool(std::string_view)> allows = allowsLoopbackForTest) const {
        auto curl = std::make_shared<CurlTransport>(CurlTransport::Configuration{.trustedCertificates = server.certificatePem()});
        return HttpUnsubscribeTransport({.transport = curl, .resolver = systemHostResolver(), .allowsAddress = std::move(allows)});
    }
};

TEST(HttpUnsubscribeTransport, PostsExactlyTheOneClickBody) {
    LoopbackUnsubscribeServer loopback;
    loopback.server.enqueue({.method = "POST", .path = "/unsubscribe", .status = 204, .body = ""});
    HttpUnsubscribeTransport transport = loopback.transport();

    // The query holds an escaped plus sign, %2B, and the target compared below shows that it
    // arrives neither decoded nor escaped twice.
    EXPECT_EQ(unsubscribeOutcome(transport, loopback.server.baseUrl() + "/unsubscribe?list=7&u=a%2Bb"), std::nullopt);

    const std::vector<FakeRequest> requests = loopback.server.requests();
    // ASSERT stops the test on a wrong count, so requests[0] is not read from an empty vector.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/unsubscribe?list=7&u=a%2Bb");
    EXPECT_EQ(requests[0].body, "List-Unsubscribe=One-Click");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
}

TEST(HttpUnsubscribeTransport, JudgesTheAnswersStatus) {
    // The table covers success, lasting refusals, the three client errors worth another try and a
    // server error.
    const struct {
        int status;
        std::optional<ActionFailure> expected;
    } cases[] = {
        {200, std::nullopt},
        {204, std::nullopt},
        {301, ActionFailure::permanent()},  // never followed
        {400, ActionFailure::permanent()},
        {403, ActionFailure::permanent()},
        {404, ActionFailure::permanent()},
        {408, ActionFailure::retryable()},
        {425, ActionFailure::retryable()},
        {429, ActionFailure::retryable()},
        {503, ActionFailure::retryable()},
    };
    LoopbackUnsubscribeServer loopback;
    HttpUnsubscribeTransport transport = loopback.transport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Each answer carries Location and Retry-After, so the cases also show that neither header
        // changes the outcome.
        loopback.server.enqueue({.method = "POST",
                                 .status = c.status,
                                 .headers = {{"Location", loopback.server.baseUrl() + "/elsewhere"}, {"Retry-After", "1"}},
                                 .body = c.status == 204 ? "" : "answer"});  // 204 carries no body
        EXPECT_EQ(unsubscribeOutcome(transport, loopback.server.baseUrl() + "/u"), c.expected);
    }
    // One request per case, ten in all. Following the 301 to /elsewhere, or trying again inside
    // the transport, would raise the count.
    EXPECT_EQ(loopback.server.requests().size(), std::size(cases));
}

TEST(HttpUnsubscribeTransport, RefusesForGoodAHostInsideThisComputersNetworks) {
    LoopbackUnsubscribeServer loopback;
    // The braces pass an empty std::function, which the constructor replaces with isPublicAddress.
    HttpUnsubscribeTransport production = loopback.transport({});  // the program's own policy
    EXPECT_EQ(unsubscribeOutcome(production, loopback.server.baseUrl() + "/u"), ActionFailure::permanent());
    // Nothing arrived, so the refusal came from the address check and not from an answer.
    EXPECT_TRUE(loopback.server.requests().empty());

    const std::vector<std::vector<std::string>> refused = {
        {"10.1.2.3"}, {"203.0.113.9", "192.168.0.1"}, {"::1"}, {"fd00::7"}, {"::ffff:127.0.0.1"}, {"169.254.169.254"}};
    for (const auto& addresses : refused) {
        SCOPED_TRACE(addresses.back());
        auto script = std::make_shared<ScriptedTransport>();  // any request would fail the script
        // allowsAddress is left out, so the default rule applies.
        HttpUnsubscribeTransport transport({.transport = script, .resolver = resolvingTo(addresses)});
        EXPECT_EQ(unsubscribeOutcome(transport, "https://list.example/u"), ActionFailure::permanent());
        EXPECT_TRUE(script->requests().empty());
    }
}

TEST(HttpUnsubscribeTransport, RefusesAnythingButHttpsWithoutARequest) {
    auto script = std::make_shared<ScriptedTransport>();
    // The resolver would give an accepted address, which leaves the scheme as the only ground for
    // refusal.
    HttpUnsubscribeTransport transport({.transport = script, .resolver = resolvingTo({"203.0.113.9"})});
    EXPECT_EQ(unsubscribeOutcome(transport, "http://list.example/u"), ActionFailure::permanent());
    EXPECT_EQ(unsubscribeOutcome(transport, "mailto:leave@list.example"), ActionFailure::permanent());
    EXPECT_TRUE(script->requests().empty());
}

TEST(HttpUnsubscribeTransport, SendsToTheVettedAddressWithinItsTimeLimits) {
    auto script = std::make_shared<ScriptedTransport>(
        std::vector<ScriptedTransport::Exchange>{{.method = "POST", .url = "https://list.example/u", .status = 202}});
    // Both addresses pass the check; the request is pinned to the first.
    HttpUnsubscribeTransport transport({.transport = script, .resolver = resolvingTo({"203.0.113.9", "2001:db8::9"})});
    EXPECT_EQ(unsubscribeOutcome(transport, "https://list.example/u"), std::nullopt);
    const std::vector<HttpRequest> requests = script->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].connectAddress, "203.0.113.9");
    // Durations compare by length, so the request's 20000 ms equals 20 s here.
    EXPECT_EQ(requests[0].idleTimeout, std::chrono::seconds(20));
    EXPECT_EQ(requests[0].totalTimeout, std::chrono::seconds(60));
}

TEST(HttpUnsubscribeTransport, MapsLoadingErrors) {
    // duringLookup chooses where the error arises: in the resolver, before there is a request, or
    // in the transport's exchange. Both paths must give the same kinds of failure.
    const struct {
        const char* name;
        bool duringLookup;
        UrlError::Code code;
        ActionFailure expected;
    } cases[] = {
        {"no network", false, UrlError::Code::notConnectedToInternet, ActionFailure::offline()},
        {"connection lost", false, UrlError::Code::networkConnectionLost, ActionFailure::offline()},
        {"data not allowed", false, UrlError::Code::dataNotAllowed, ActionFailure::offline()},
        {"roaming off", false, UrlError::Code::internationalRoamingOff, ActionFailure::offline()},
        {"timed out", false, UrlError::Code::timedOut, ActionFailure::retryable()},
        {"bad certificate", false, UrlError::Code::serverCertificateUntrusted, ActionFailure::retryable()},
        {"unknown host", true, UrlError::Code::cannotFindHost, ActionFailure::retryable()},
        {"lookup failed", true, UrlError::Code::dnsLookupFailed, ActionFailure::retryable()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<ScriptedTransport>();
        // A lookup case leaves the script empty, because no request may get that far. The others
        // script one exchange that fails with the case's code.
        if (!c.duringLookup) script->append({.method = "POST", .url = "https://list.example/u", .failure = c.code});
        HttpUnsubscribeTransport transport(
            {.transport = script,
             .resolver = c.duringLookup ? failingResolver(c.code) : resolvingTo({"203.0.113.9"})});
        EXPECT_EQ(unsubscribeOutcome(transport, "https://list.example/u"), c.expected);
    }
}

TEST(HttpUnsubscribeTransport, ACurlRequestGoesToThePinnedAddressWhateverItsHostName) {
    FakeGmailServer server;
    server.enqueue({.path = "/pinned", .status = 204, .body = ""});
    CurlTransport curl;
    // Names under .invalid never resolve, so the 204 can only come from a connection made to
    // connectAddress. The Host header must still carry the name and port from the URL.
    HttpRequest request{.method = "GET",
                        .url = "http://unsubscribe.invalid:" + std::to_string(server.port()) + "/pinned",
                        .connectAddress = "127.0.0.1"};
    const HttpResponse response = blockOn(AsyncRuntime::shared().workers(), curl.send(std::move(request)));
    EXPECT_EQ(response.head.status, 204);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Host"), "unsubscribe.invalid:" + std::to_string(server.port()));
}

}  // namespace
}  // namespace velmo
