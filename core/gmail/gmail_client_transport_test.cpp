// The promise of HttpTransport, the layer under the Gmail client, checked once for the
// scripted twin and for libcurl over real TCP to the loopback fake. It lives here because the
// core tests are the ones linked with the fake server.
#include <gtest/gtest.h>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using GmailClientTransportCode = UrlError::Code;

// A stall in these tests lasts far longer than the idle time-out the request names, and the
// fake cuts it short when it stops, so no test waits for it.
constexpr std::chrono::milliseconds kStall = 60s;
// Far below kStall, so a stalled exchange ends by the request's own time-out, yet long enough for
// a loopback answer to begin.
constexpr std::chrono::milliseconds kShortIdle = 300ms;

// Blocks until the coroutine is done and rethrows its exception on the test's thread, where the
// catch blocks below expect it.
template <class T>
T gmailClientTransportRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// What the far side does in one exchange, said once for every transport.
struct Serve {
    // The two faults after the first piece need pieceBytes above 0 and below the body's length;
    // otherwise there is no point between the first piece and the rest at which to fail.
    enum class Fault { none, refuse, stallBeforeHead, stallAfterFirstPiece, resetAfterFirstPiece };
    int status = 200;
    HttpHeaders headers{};
    std::string body{};
    std::size_t pieceBytes = 0;  // more than 0: the body goes in pieces of this size
    // Only the loopback side acts on this. The scripted side hands over the body as it stands,
    // which is what a caller should see after unpacking.
    bool gzip = false;
    Fault fault = Fault::none;
};

// A request as the far side saw it.
struct Received {
    std::string method;
    std::string target;
    HttpHeaders headers;
    std::optional<std::string> body;
};

// Cuts "abcde" with size 2 into "ab", "cd" and "e". Size 0 or an empty body gives one piece
// holding the whole body, so the result is never empty and front() is valid on it.
std::vector<std::string> piecesOf(const std::string& body, std::size_t size) {
    if (size == 0 || body.empty()) return {body};
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < body.size(); at += size) pieces.push_back(body.substr(at, size));
    return pieces;
}

// Produces failures by naming their code instead of by waiting, so the stall tests take no time
// here. What the shared tests prove for this side is that it shows callers the same behaviour as
// real transfers.
class ScriptedSide {
public:
    HttpTransport& transport() { return transport_; }

    // Registers the exchange and returns the full URL to request. It has to run before the request
    // is sent.
    std::string prepare(const std::string& method, const std::string& target, const Serve& serve) {
        const std::string url = kBase + target;
        ScriptedTransport::Exchange exchange{.method = method, .url = url, .status = serve.status, .headers = serve.headers};
        const auto pieces = piecesOf(serve.body, serve.pieceBytes);
        switch (serve.fault) {
            case Serve::Fault::none:
                exchange.pieces = pieces;
                // The scripted transport is given the announced length by hand, as the progress
                // test expects a total of 3000 next to the bytes received.
                exchange.headers.push_back({"Content-Length", std::to_string(serve.body.size())});
                break;
            // A failure of the exchange itself means that the caller sees no status or headers,
            // while bodyFailure below strikes after the head and the first piece.
            case Serve::Fault::refuse: exchange.failure = GmailClientTransportCode::cannotConnectToHost; break;
            case Serve::Fault::stallBeforeHead: exchange.failure = GmailClientTransportCode::timedOut; break;
            case Serve::Fault::stallAfterFirstPiece:
                exchange.pieces = {pieces.front()};
                exchange.bodyFailure = GmailClientTransportCode::timedOut;
                break;
            case Serve::Fault::resetAfterFirstPiece:
                exchange.pieces = {pieces.front()};
                exchange.bodyFailure = GmailClientTransportCode::networkConnectionLost;
                break;
        }
        transport_.append(std::move(exchange));
        return url;
    }

    std::vector<Received> received() const {
        std::vector<Received> out;
        for (const auto& request : transport_.requests()) {
            // Cuts off the base so that both sides report the bare target, such as "/given?x=1".
            out.push_back({request.method, request.url.substr(kBase.size()), request.headers, request.body});
        }
        return out;
    }

private:
    inline static const std::string kBase = "https://gmail.example.test";
    ScriptedTransport transport_;
};

// Gets the same faults from real sockets: a closed port, long pauses and a dropped connection.
class CurlOverLoopback {
public:
    HttpTransport& transport() { return transport_; }

    std::string prepare(const std::string& method, const std::string& target, const Serve& serve) {
        // Returns before queuing, since no request will reach the server and the answer would wait
        // for a later one.
        if (serve.fault == Serve::Fault::refuse) return refusedBase_ + target;
        // The answer is matched by path without the query: "/given?x=1" becomes "/given". Without
        // a question mark find gives npos, and substr keeps the whole target.
        FakeAnswer answer{.method = method, .path = target.substr(0, target.find('?')), .status = serve.status,
                          .body = serve.body, .dripBytes = serve.pieceBytes, .gzip = serve.gzip};
        for (const auto& header : serve.headers) answer.headers.emplace_back(header.name, header.value);
        switch (serve.fault) {
            case Serve::Fault::none:
            case Serve::Fault::refuse: break;
            case Serve::Fault::stallBeforeHead: answer.delay = kStall; break;
            // The pause lies between pieces, so the first one goes out at once and the second
            // would follow only after kStall.
            case Serve::Fault::stallAfterFirstPiece: answer.dripInterval = kStall; break;
            // Drops the connection after exactly one piece, so both sides deliver the same bytes
            // before the failure.
            case Serve::Fault::resetAfterFirstPiece: answer.dropAfter = serve.pieceBytes; break;
        }
        server_.enqueue(std::move(answer));
        return server_.baseUrl() + target;
    }

    std::vector<Received> received() const {
        std::vector<Received> out;
        for (const auto& request : server_.requests()) {
            HttpHeaders headers;
            // The fake keeps headers as pairs; turning them into HttpHeaders lets the tests look
            // them up with headerValue for both sides.
            for (const auto& [name, value] : request.headers) headers.push_back({name, value});
            out.push_back({request.method, request.target, std::move(headers), request.body});
        }
        return out;
    }

private:
    // A port that a server held a moment ago and nothing listens on now: connecting is refused.
    static std::string refusedBase() {
        const FakeGmailServer gone;
        return gone.baseUrl();
    }

    FakeGmailServer server_;
    CurlTransport transport_;  // closes its connections before the server stops
    std::string refusedBase_ = refusedBase();
};

// A failure of the far side and the code the caller sees for it.
struct FaultCase {
    const char* name;
    Serve::Fault fault;
    GmailClientTransportCode code;
};

// Side has to offer transport, prepare and received. The tests write this-> because members of a
// base class that depends on a template parameter are not found without it.
template <class Side>
class HttpTransportContract : public ::testing::Test {
protected:
    // Not a plain builder: it also sets up the far side's answer, so each request made here should
    // be sent once, in the order it was made.
    HttpRequest request(const std::string& method, const std::string& target, const Serve& serve) {
        return HttpRequest{.method = method, .url = side.prepare(method, target, serve)};
    }
    HttpResponse send(HttpRequest request) { return gmailClientTransportRun(side.transport().send(std::move(request))); }

    Side side;
};

using Sides = ::testing::Types<ScriptedSide, CurlOverLoopback>;
// Every TYPED_TEST below runs once for each type listed, so a further transport joins the contract
// by adding its side here.
TYPED_TEST_SUITE(HttpTransportContract, Sides);

TYPED_TEST(HttpTransportContract, AnswersWithStatusHeadersAndBody) {
    // The 11 bytes of body travel as pieces of 4, 4 and 3, which send has to join again.
    const Serve serve{.status = 201, .headers = {{"X-Request-Mark", "7"}}, .body = R"({"ok":true})", .pieceBytes = 4};
    const HttpResponse response = this->send(this->request("GET", "/answer", serve));
    EXPECT_EQ(response.head.status, 201);
    // Looked up in lower case although it was sent in mixed case, since header names do not depend
    // on case.
    EXPECT_EQ(headerValue(response.head.headers, "x-request-mark"), "7");
    EXPECT_EQ(response.body, R"({"ok":true})");
}

TYPED_TEST(HttpTransportContract, SendsMethodHeadersAndBodyAsGiven) {
    const struct {
        const char* name;
        std::string method;
        // Empty and "" are separate rows: no body at all, and a body of zero bytes.
        std::optional<std::string> body;
        std::optional<std::string> contentType;
    } cases[] = {
        {"GET without a body", "GET", std::nullopt, std::nullopt},
        {"POST with zero bytes", "POST", "", std::nullopt},
        {"POST with a typed body", "POST", R"({"a":1})", "application/json"},
        {"PATCH with an untyped body", "PATCH", "name=x", std::nullopt},
        {"DELETE without a body", "DELETE", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = this->request(c.method, "/given?x=1", Serve{.status = 204});
        request.headers = {{"Authorization", "Bearer t-1"}, {"Accept", "application/json"}};
        if (c.contentType) request.headers.push_back({"Content-Type", *c.contentType});
        request.body = c.body;
        EXPECT_EQ(this->send(std::move(request)).head.status, 204);

        // send has returned, so the last request received is the one of this row.
        const Received seen = this->side.received().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, "/given?x=1");
        EXPECT_EQ(headerValue(seen.headers, "Authorization"), "Bearer t-1");
        EXPECT_EQ(headerValue(seen.headers, "Accept"), "application/json");
        // Nothing labels a body the caller did not label.
        EXPECT_EQ(headerValue(seen.headers, "Content-Type"), c.contentType);
        // Compares optionals, so a zero-byte body that arrives as no body, or the reverse, fails.
        EXPECT_EQ(seen.body, c.body);
    }
}

// Reads one piece and then drops the response with the body unfinished. The transport is taken by
// reference, which holds because the caller blocks until the coroutine ends; "<ended>" marks a
// body that closed without a piece.
asio::awaitable<std::string> firstPiece(HttpTransport& transport, HttpRequest request) {
    HttpProgress none;
    HttpStreamedResponse response = co_await transport.stream(std::move(request), std::move(none));
    const std::optional<std::string> piece = co_await response.body.next();
    co_return piece.value_or("<ended>");
}

TYPED_TEST(HttpTransportContract, HandsOnTheBodyAsItArrives) {
    // The rest of the body never comes; only a transport that streams can read the start.
    const Serve serve{.body = "first-piece|never sent", .pieceBytes = 11, .fault = Serve::Fault::stallAfterFirstPiece};
    HttpRequest request = this->request("GET", "/events", serve);
    // Longer than the first piece needs and shorter than the 60 s stall: a transport that waited
    // for the whole body would fail with a time-out instead of returning these 11 bytes.
    request.idleTimeout = 30s;
    EXPECT_EQ(gmailClientTransportRun(firstPiece(this->side.transport(), std::move(request))), "first-piece");
}

TYPED_TEST(HttpTransportContract, ReportsProgressUpToTheAnnouncedLength) {
    const Serve serve{.body = std::string(3000, 'x'), .pieceBytes = 1000};
    // Reports may come from the transport's own thread, so the vector is guarded.
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    HttpProgress progress = [&](std::int64_t received, std::int64_t expected) {
        std::lock_guard lock(mutex);
        reports.emplace_back(received, expected);
    };
    gmailClientTransportRun(this->side.transport().send(this->request("GET", "/download", serve), std::move(progress)));

    std::lock_guard lock(mutex);
    ASSERT_FALSE(reports.empty());
    // Strictly rising: the same count must not be reported twice.
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::int64_t>{3000, 3000}));
}

TYPED_TEST(HttpTransportContract, UndoesGzip) {
    std::string json = "[";
    for (int i = 0; i < 200; ++i) json += R"({"id":"m)" + std::to_string(i) + R"(","labelIds":["INBOX"]},)";
    // Each entry ends in a comma; overwriting the last one with the bracket closes the array as
    // valid JSON.
    json.back() = ']';
    const HttpResponse response = this->send(this->request("GET", "/compressed", Serve{.body = json, .gzip = true}));
    EXPECT_EQ(response.body, json);
}

TYPED_TEST(HttpTransportContract, FailsBeforeTheHeadWithItsCode) {
    const FaultCase cases[] = {
        {"nothing listens on the port", Serve::Fault::refuse, GmailClientTransportCode::cannotConnectToHost},
        {"the answer never starts", Serve::Fault::stallBeforeHead, GmailClientTransportCode::timedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = this->request("GET", "/fails", Serve{.body = "{}", .fault = c.fault});
        // Only the stalled row needs this; a refused connection fails without waiting for it.
        request.idleTimeout = kShortIdle;
        try {
            this->send(std::move(request));
            // Reached only if send returns. An exception other than UrlError escapes the catch and
            // fails the test as well.
            ADD_FAILURE() << "the exchange succeeded";
        } catch (const UrlError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
}

struct BrokenBody {
    int status = 0;
    std::string arrived{};
    // Stays empty when the body ended normally, so it tells a complete body from a broken one.
    std::optional<GmailClientTransportCode> code{};
};

// Collects what arrives until the body ends or throws. stream is awaited outside the try, so a
// failure before the head is not recorded but leaves the coroutine as an exception.
asio::awaitable<BrokenBody> readUntilItBreaks(HttpTransport& transport, HttpRequest request) {
    HttpProgress none;
    HttpStreamedResponse response = co_await transport.stream(std::move(request), std::move(none));
    BrokenBody outcome{.status = response.head.status};
    // next returns an empty optional at the regular end, which stops the loop; after an error the
    // pieces already appended are kept.
    try {
        while (std::optional<std::string> piece = co_await response.body.next()) outcome.arrived += *piece;
    } catch (const UrlError& error) {
        outcome.code = error.code();
    }
    co_return outcome;
}

TYPED_TEST(HttpTransportContract, BreaksOffTheBodyWithItsCode) {
    const FaultCase cases[] = {
        {"the connection drops mid-body", Serve::Fault::resetAfterFirstPiece, GmailClientTransportCode::networkConnectionLost},
        {"the body stops coming", Serve::Fault::stallAfterFirstPiece, GmailClientTransportCode::timedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Serve serve{.body = std::string(5000, 'b'), .pieceBytes = 1000, .fault = c.fault};
        HttpRequest request = this->request("GET", "/breaks", serve);
        request.idleTimeout = kShortIdle;
        const BrokenBody outcome = gmailClientTransportRun(readUntilItBreaks(this->side.transport(), std::move(request)));
        EXPECT_EQ(outcome.status, 200);
        // Exactly the first of five pieces: bytes that arrived before the failure must reach the
        // caller and not be thrown away with it.
        EXPECT_EQ(outcome.arrived, std::string(1000, 'b'));
        EXPECT_EQ(outcome.code, c.code);
    }
}

TYPED_TEST(HttpTransportContract, StopsABodyThatGrowsPastTheCallersBound) {
    // 1 << 20 is 1048576 bytes. The rows stand at sixteen times that, one byte above it and
    // exactly on it.
    constexpr std::int64_t kBound = 1 << 20;
    const struct {
        const char* name;
        std::size_t bytes;
        bool tooLarge;
    } cases[] = {
        // 16 MB of one byte gzips to a few kilobytes: only the decoded length tells.
        {"a compressed answer sixteen times the bound", 16u << 20, true},
        {"an answer one byte past the bound", kBound + 1, true},
        {"an answer exactly at the bound", kBound, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Serve serve{.body = std::string(c.bytes, '0'), .pieceBytes = 64 * 1024, .gzip = true};
        HttpRequest request = this->request("GET", "/bomb", serve);
        request.maxBodyBytes = kBound;
        const BrokenBody outcome = gmailClientTransportRun(readUntilItBreaks(this->side.transport(), std::move(request)));
        // Holds for the failing rows too: the caller must not be handed more than the bound before
        // the error comes.
        EXPECT_LE(std::ssize(outcome.arrived), kBound);
        if (c.tooLarge) {
            EXPECT_EQ(outcome.code, GmailClientTransportCode::dataLengthExceedsMaximum);
        } else {
            EXPECT_EQ(outcome.code, std::nullopt);
            // The bound is inclusive, so a body of exactly this length arrives whole and without
            // an error.
            EXPECT_EQ(std::ssize(outcome.arrived), kBound);
        }
    }
}

TYPED_TEST(HttpTransportContract, RefusesAHeaderThatWouldSplitTheRequest) {
    HttpRequest request = this->request("GET", "/split", Serve{});
    // The line break inside the value would end the header and start a second one, X-Injected.
    // This counts as a mistake of the caller, hence std::invalid_argument and not a UrlError.
    request.headers = {{"Authorization", "Bearer t-1\r\nX-Injected: 1"}};
    EXPECT_THROW(this->send(std::move(request)), std::invalid_argument);
    // The refusal has to come before anything is sent.
    EXPECT_TRUE(this->side.received().empty());
}

TEST(CurlTransport, CancellingTheWaitStopsTheExchange) {
    FakeGmailServer server;
    CurlTransport transport;
    server.enqueue({.path = "/slow", .body = "{}", .delay = kStall});
    // With the cancellation lost, the idle time-out would end the wait instead, with another error.
    HttpRequest request{.method = "GET", .url = server.baseUrl() + "/slow", .idleTimeout = 20s};
    std::exception_ptr failure;
    // Uses the test's locals by reference, which stay alive because the test waits for join.
    // Catching inside keeps the exception for the check at the end.
    auto body = [&]() -> asio::awaitable<void> {
        try {
            co_await transport.send(std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
    };
    Task task = Task::spawn(AsyncRuntime::shared().workers(), body);
    while (server.requests().empty()) std::this_thread::yield();
    // Comes only after the server has seen the request; an earlier cancel could hit before the
    // exchange had started and would prove nothing about stopping one.
    task.cancel();
    gmailClientTransportRun(task.join());
    // failure is written on a worker, and reading it here is in order because join has waited for
    // that coroutine to end.
    EXPECT_TRUE(isCancellation(failure));
}

TEST(CurlTransport, RefusesAServerItCannotVerify) {
    FakeGmailServer server(FakeGmailServer::Security::selfSignedTls);
    CurlTransport transport;
    try {
        (void)gmailClientTransportRun(transport.send(HttpRequest{.method = "GET", .url = server.baseUrl() + "/gmail/v1/users/me/profile"}));
        FAIL() << "an unverified server was trusted";
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), GmailClientTransportCode::serverCertificateUntrusted);
    }
    // The TLS handshake fails before the request goes out, so its headers never reach the
    // unverified server.
    EXPECT_TRUE(server.requests().empty());
}

TEST(CurlTransport, SleepsUntilWokenWhileNothingIsUnderWay) {
    struct Case {
        const char* name;
        // In milliseconds, as libcurl gives it: -1 means that it has no timer set, 0 that it wants
        // to act at once.
        long curlWait;
        // Empty when no transfer is running; negative once the deadline has passed.
        std::optional<std::chrono::milliseconds> untilIdleDue;
        int expected;
    };
    // The earlier of the two deadlines wins, so 40 against 300 gives 40. The time to the idle
    // deadline is held between 0 and 1000: 60 s becomes 1000 and -5 ms becomes 0. With neither
    // deadline the wait has no limit.
    const Case cases[] = {
        {"no transfer and nothing due in curl", -1, std::nullopt, kPollUntilWoken},
        {"no transfer, a connection's deadline in curl", 250, std::nullopt, 250},
        {"a transfer far from its idle time-out", -1, 60s, 1000},
        {"a transfer near its idle time-out", -1, 300ms, 300},
        {"a transfer past its idle time-out", -1, -5ms, 0},
        {"curl due before the idle time-out", 40, 300ms, 40},
        {"curl due at once", 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(curlPollMilliseconds(c.curlWait, c.untilIdleDue), c.expected);
    }
}

TEST(CurlTransport, ARequestWakesATransportThatSleptIdle) {
    FakeGmailServer server;
    CurlTransport transport;
    server.enqueue({.path = "/after-a-rest", .body = "{}"});
    // Long enough for the network thread to have gone to sleep with nothing to wait for.
    std::this_thread::sleep_for(1200ms);
    // An idle transport polls without a time limit, so the new request itself has to wake the
    // thread; if it did not, this call could wait without end.
    const HttpResponse response =
        gmailClientTransportRun(transport.send(HttpRequest{.method = "GET", .url = server.baseUrl() + "/after-a-rest"}));
    EXPECT_EQ(response.head.status, 200);
    EXPECT_EQ(response.body, "{}");
}

}  // namespace
}  // namespace velmo
