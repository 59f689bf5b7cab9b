/*
 * Tests the Gmail client in two halves: first the steps that need no network (joining addresses,
 * building requests, decoding answers, turning byte counts into fractions), then the same steps
 * over real TCP against a fake server in this process. callCases feeds both halves, so a request
 * built in memory and the one that arrives are held to the same expectations. In the loopback
 * fixture, exchange carries one call to its raw answer, and fetch adds the status check and the
 * decoding. A test that needs a special answer queues it before sending; other calls are answered
 * from the fake's sample mailbox.
 */
#include "core/gmail/gmail_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/gmail/gmail_base64url.hpp"
#include "core/gmail/gmail_batch_request_part.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_transport_failure.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/store/velmo_core.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/log/log_capture.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The log test searches the captured messages for exactly this text, so it has to be distinctive
// enough not to turn up by chance.
constexpr std::string_view kToken = "ya29.secret-access-token";

// Blocks the test's thread until the coroutine has finished on the shared workers. An exception
// that leaves the coroutine comes out of this call, which the tests that expect UrlError rely on.
template <class T>
T gmailClientRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// Changes nothing but the address, so tests run with the shipped limits, quota and retry settings.
// The parse result is dereferenced unchecked: base must be a valid URL.
GmailClientConfiguration configurationAt(const std::string& base) {
    auto configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(base);
    return configuration;
}

// Catches GmailError alone; an exception of another type passes through and fails the test by
// itself.
template <class F>
GmailError gmailErrorOf(F&& work) {
    try {
        work();
    } catch (const GmailError& error) {
        return error;
    }
    ADD_FAILURE() << "no GmailError was thrown";
    // ADD_FAILURE records the failure but does not leave the function, so some error still has to
    // be returned. The test counts as failed whatever the caller then compares.
    return GmailError::notFound();
}

// The defaults are written out as literals, so changing a shipped setting means changing it here
// too.
TEST(GmailClientConfiguration, ShipsGooglesAddressAndTheClientsOwnSettings) {
    const auto shipped = GmailClientConfiguration::shipped();
    EXPECT_EQ(shipped.baseURL.text(), "https://gmail.googleapis.com");
    EXPECT_EQ(shipped.batchPath, "/batch/gmail/v1");
    // The version is read from VelmoCore, so a new release does not break this check; the text
    // around it is fixed.
    EXPECT_EQ(shipped.userAgent, "Velmo/" + std::string(VelmoCore::version()) + " (gzip)");
    EXPECT_EQ(shipped.quota, GmailQuota::plan());
    EXPECT_EQ(shipped.retry.maxAttempts, 5);
    EXPECT_EQ(shipped.retry.baseDelay, 1s);
    EXPECT_EQ(shipped.retry.maxDelay, 32s);
    EXPECT_EQ(shipped.retry.maxJitter, 1s);
    EXPECT_EQ(shipped.retry.maxRetryAfter, 64s);
    // One value would say little about a range, so a hundred are drawn and held to 0 to 1, both
    // ends included.
    for (int i = 0; i < 100; ++i) {
        const double fraction = shipped.retry.jitter();
        EXPECT_TRUE(fraction >= 0.0 && fraction <= 1.0) << fraction;
    }
    EXPECT_EQ(GmailClient::defaultSessionConfiguration().idleTimeout, 30s);
}

// The bases end in no slash, one slash and three. The expected text puts the target straight after
// a base without a slash, so the target brings its own leading slash and every trailing slash of
// the base has to go.
TEST(GmailClient, JoinsBaseAndTargetWithExactlyOneSlash) {
    auto tokens = std::make_shared<ScriptedGmailTokenProvider>(std::string(kToken));
    auto transport = std::make_shared<ScriptedTransport>();
    for (const char* base : {"https://gmail.googleapis.com", "https://gmail.googleapis.com/",
                             "https://gmail.googleapis.com///"}) {
        SCOPED_TRACE(base);
        const GmailClient client(tokens, configurationAt(base), transport);
        const std::string target = GmailCalls::profile().target();
        EXPECT_EQ(client.urlString(target), "https://gmail.googleapis.com" + target);
        EXPECT_EQ(client.requestURL(target).text(), "https://gmail.googleapis.com" + target);
    }
}

// A raw space is not allowed in a URL, so the joined text does not parse. The failure shows up in
// requestURL, before any transport is involved.
TEST(GmailClient, RefusesATargetThatMakesNoURL) {
    const GmailClient client(std::make_shared<ScriptedGmailTokenProvider>(std::string(kToken)),
                             configurationAt("https://gmail.googleapis.com"), std::make_shared<ScriptedTransport>());
    const GmailError error = gmailErrorOf([&] { (void)client.requestURL("/gmail/v1/users/me/labels/a label"); });
    EXPECT_EQ(error.which(), GmailError::Case::invalidResponse);
    EXPECT_EQ(error.detail(), "request url");
}

// Three different values, so that a mix-up in urlRequest would show: 7 s must arrive as
// idleTimeout, 40 s as totalTimeout and 5000 as maxBodyBytes.
constexpr GmailExchangeLimits kLimits{.firstByte = 7s, .whole = 40s, .maxAnswerBytes = 5000};

// The requests of calls that differ in method and body, as urlRequest makes them.
struct CallCase {
    const char* name;
    // Takes the address and the token late: one test uses the Gmail address, the other the fake
    // server's, which is known only while it runs.
    std::function<HttpRequest(const Url&, std::string_view token)> make;
    std::string target;
    std::string method;
    // Empty means that the header must be absent, not that it has an empty value.
    std::optional<std::string> contentType;
    // Empty means no body at all, which is distinct from a body of zero bytes.
    std::optional<std::string> body;
};

// Hides the record type R behind a std::function, so that calls with different answers fit in one
// vector.
template <class R>
CallCase callCase(const char* name, const GmailCall<R>& call, std::string method,
                  std::optional<std::string> contentType, std::optional<std::string> body) {
    // The lambda holds its own copy of the call, since the temporaries created in callCases are
    // gone by the time make runs.
    return {name,
            [call](const Url& url, std::string_view token) {
                return GmailClient::urlRequest(url, call, "Velmo/0.1.0 (gzip)", token, kLimits);
            },
            call.target(), std::move(method), std::move(contentType), std::move(body)};
}

// The JSON bodies are taken from a second construction of the same call. Those rows therefore
// prove that urlRequest passes the body on unchanged, not that the JSON itself is right.
std::vector<CallCase> callCases() {
    // Fixing the boundary as b1 lets the expected content type below be written out as a literal.
    const auto upload = GmailCalls::sendUpload("Subject: hi\r\n\r\nhello", std::nullopt, "b1");
    // trashThread expects an empty body and no content type, whereas GET and DELETE expect no body
    // at all.
    return {
        callCase("GET", GmailCalls::profile(), "GET", std::nullopt, std::nullopt),
        callCase("POST with a JSON body", GmailCalls::createLabel("Trips"), "POST", "application/json",
                 GmailCalls::createLabel("Trips").body),
        callCase("POST without a body", GmailCalls::trashThread("t1"), "POST", std::nullopt, ""),
        callCase("PATCH", GmailCalls::renameLabel("Label_1", "Work"), "PATCH", "application/json",
                 GmailCalls::renameLabel("Label_1", "Work").body),
        callCase("DELETE", GmailCalls::deleteLabel("Label_1"), "DELETE", std::nullopt, std::nullopt),
        callCase("POST with its own content type", upload, "POST", "multipart/related; boundary=b1", upload.body),
    };
}

// Whole requests are compared, so an extra header or a limit in the wrong field fails just as a
// missing one does.
TEST(GmailClient, BuildsTheRequestOfEachCall) {
    const Url base = *Url::parse("https://gmail.googleapis.com");
    for (const auto& c : callCases()) {
        SCOPED_TRACE(c.name);
        const HttpRequest request = c.make(*Url::parse(base.text() + c.target), kToken);
        HttpHeaders expected{{"Authorization", "Bearer " + std::string(kToken)},
                             {"Accept", "application/json"},
                             {"User-Agent", "Velmo/0.1.0 (gzip)"}};
        // Content-Type follows the three fixed headers and appears only when the call has a type,
        // so the POST without a body must not claim one.
        if (c.contentType) expected.push_back({"Content-Type", *c.contentType});
        EXPECT_EQ(request, (HttpRequest{.method = c.method,
                                        .url = base.text() + c.target,
                                        .headers = expected,
                                        .body = c.body,
                                        .idleTimeout = std::chrono::milliseconds(7s),
                                        .totalTimeout = std::chrono::milliseconds(40s),
                                        .maxBodyBytes = 5000}));
    }
}

// The base ends in two slashes, so this also covers the joining of the batch path.
TEST(GmailClient, WrapsABatchBodyInOnePost) {
    const GmailClient client(std::make_shared<ScriptedGmailTokenProvider>(std::string(kToken)),
                             configurationAt("https://gmail.googleapis.com//"), std::make_shared<ScriptedTransport>());
    const Url url = client.requestURL(client.configuration().batchPath);
    // The body is split at the same boundary that the header names; with two different ones the
    // receiver could not find the parts.
    const std::string body =
        GmailBatchRequestPart::multipartBody({GmailBatchRequestPart(GmailCalls::profile())}, "batch_B");
    // Unlike a single call, the enclosing POST has no Accept header.
    EXPECT_EQ(GmailClient::makeBatchRequest(url, "Velmo/0.1.0 (gzip)", "batch_B", body, kToken, kLimits),
              (HttpRequest{.method = "POST",
                           .url = "https://gmail.googleapis.com/batch/gmail/v1",
                           .headers = {{"Authorization", "Bearer " + std::string(kToken)},
                                       {"User-Agent", "Velmo/0.1.0 (gzip)"},
                                       {"Content-Type", "multipart/mixed; boundary=batch_B"}},
                           .body = body,
                           .idleTimeout = std::chrono::milliseconds(7s),
                           .totalTimeout = std::chrono::milliseconds(40s),
                           .maxBodyBytes = 5000}));
}

// Drops the decoded record, as only the thrown error matters, and gives decoders of different
// types one signature so that they fit in a table.
template <class Record>
std::function<void(std::string_view)> decoderOf() {
    return [](std::string_view data) { (void)GmailClient::decode<Record>(data); };
}

TEST(GmailClient, NamesTheRecordAnAnswerFailedToDecodeInto) {
    const struct {
        const char* record;
        std::function<void(std::string_view)> decode;
    } cases[] = {
        {"GmailProfile", decoderOf<GmailProfile>()},
        {"GmailLabelList", decoderOf<GmailLabelList>()},
        {"GmailLabel", decoderOf<GmailLabel>()},
        {"GmailThreadPage", decoderOf<GmailThreadPage>()},
        {"GmailThread", decoderOf<GmailThread>()},
        {"GmailMessagePage", decoderOf<GmailMessagePage>()},
        {"GmailMessage", decoderOf<GmailMessage>()},
        {"GmailMessageRef", decoderOf<GmailMessageRef>()},
        {"GmailAttachmentBody", decoderOf<GmailAttachmentBody>()},
        {"GmailHistoryPage", decoderOf<GmailHistoryPage>()},
        {"GmailWatchResponse", decoderOf<GmailWatchResponse>()},
        {"GmailSendAsList", decoderOf<GmailSendAsList>()},
        {"GmailEmpty", decoderOf<GmailEmpty>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // The JSON breaks off after the colon, so parsing fails whatever fields a record requires.
        // That makes one input serve every row, GmailEmpty included.
        const GmailError error = gmailErrorOf([&] { c.decode(R"({"id": )"); });
        EXPECT_EQ(error.which(), GmailError::Case::invalidResponse);
        EXPECT_EQ(error.detail(), "decode " + std::string(c.record));
    }
}

TEST(TransferProgressDelegate, ReportsFractionsOfTheTotalNeverAbove0_99) {
    // A total above zero is the measure, even when an expected size is given: 100 of 400 is 0.25,
    // not 100 of 1000. With a total of 0 or -1 the expected size is used, provided it is at least
    // 1, so 1500 of 1000 would be 1.5 and is capped at 0.99.
    const struct {
        const char* name;
        std::optional<std::int64_t> expectedBytes;
        std::int64_t completed;
        std::int64_t total;
        // Empty means that the callback must not be called, which differs from a report of 0.0
        // when nothing has arrived yet.
        std::optional<double> reported;
    } cases[] = {
        {"announced total", std::nullopt, 100, 400, 0.25},
        {"announced total wins over the expected size", 1000, 100, 400, 0.25},
        {"expected size when no total", 1000, 500, 0, 0.5},
        {"capped when complete", 1000, 1000, 0, 0.99},
        {"capped beyond the expected size", 1000, 1500, -1, 0.99},
        {"nothing to measure against", std::nullopt, 500, 0, std::nullopt},
        {"an expected size below one byte", 0, 500, 0, std::nullopt},
        {"nothing received yet", 1000, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty for each row, so a callback that is not called cannot pass with the value
        // of the row before.
        std::optional<double> reported;
        const TransferProgressDelegate delegate(c.expectedBytes, [&](double fraction) { reported = fraction; });
        delegate.progressDidChange(c.completed, c.total);
        // Exact comparison of doubles works here because 0.25 and 0.5 have exact binary forms and
        // the cap is a constant.
        EXPECT_EQ(reported, c.reported);
    }
}

// A client pointed at the loopback fake over real TCP.
class GmailClientOverLoopback : public ::testing::Test {
protected:
    // Calls without a queued answer are served from this mailbox, so the ids used below, such as
    // t3 or m4, come from the sample.
    GmailClientOverLoopback() { server.mailbox().addSample(); }

    // Every client shares the fixture's token provider and transport; only the base address
    // differs.
    GmailClient clientAt(const std::string& base) { return GmailClient(tokens, configurationAt(base), transport); }

    // One exchange of `call` as the request loop makes it, with the token of the provider.
    template <class R>
    GmailClient::RawResponse exchange(const GmailCall<R>& call, std::shared_ptr<TransferProgressDelegate> delegate = {},
                                      std::optional<std::chrono::milliseconds> idle = {},
                                      std::optional<std::string> base = {}) {
        // The added slash makes each default exchange pass through the joining of base and target
        // as well.
        const GmailClient used = clientAt(base.value_or(server.baseUrl() + "/"));
        const Url url = used.requestURL(call.target());
        const std::string userAgent = used.configuration().userAgent;
        // The token comes in as an argument instead of being captured, so the same maker can build
        // the request for whichever token exchange hands it.
        GmailClient::RequestMaker maker = [url, call, userAgent, idle](const std::string& token) {
            HttpRequest request = GmailClient::urlRequest(url, call, userAgent, token,
                                                          GmailClientConfiguration::shipped().limits.call(call.cost, 0, {}));
            // Shortens only the wait for silence; the shipped total time and size limits stay in
            // force.
            if (idle) request.idleTimeout = *idle;
            return request;
        };
        const std::string token = gmailClientRun(tokens->accessToken());
        return gmailClientRun(used.exchange(token, std::move(maker), std::move(delegate)));
    }

    // ASSERT macros need a function returning void, so a wrong status is only recorded, with the
    // body printed, and decoding is still tried.
    template <class R>
    R fetch(const GmailCall<R>& call) {
        const auto raw = exchange(call);
        EXPECT_EQ(raw.status(), 200) << raw.data;
        return GmailClient::decode<R>(raw.data);
    }

    // Members are destroyed in reverse order. With the server declared first, the fixture lets go
    // of the transport before the server stops.
    FakeGmailServer server;
    std::shared_ptr<ScriptedGmailTokenProvider> tokens =
        std::make_shared<ScriptedGmailTokenProvider>(std::string(kToken));
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
};

TEST_F(GmailClientOverLoopback, SendsTheHeaderSetOfEachMethod) {
    for (const auto& c : callCases()) {
        SCOPED_TRACE(c.name);
        const Url url = *Url::parse(server.baseUrl() + c.target);
        // Capturing by reference works because gmailClientRun returns only after the exchange, and
        // so the maker, is done.
        GmailClient::RequestMaker maker = [&](const std::string& token) { return c.make(url, token); };
        const GmailClient client = clientAt(server.baseUrl());
        (void)gmailClientRun(client.exchange(std::string(kToken), std::move(maker), nullptr));

        // The exchange has ended by now, so the newest request is the one just sent. Its answer is
        // ignored: only what arrived counts here.
        const FakeRequest seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.target);
        EXPECT_EQ(seen.header("Authorization"), "Bearer " + std::string(kToken));
        EXPECT_EQ(seen.header("Accept"), "application/json");
        EXPECT_EQ(seen.header("User-Agent"), "Velmo/0.1.0 (gzip)");
        // For a row without a type the header must be missing on the wire too. libcurl labels a
        // POST body as a form by default, so the transport has to suppress that.
        EXPECT_EQ(seen.header("Content-Type"), c.contentType);
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST_F(GmailClientOverLoopback, DecodesAnEmpty204OnlyIntoTheEmptyRecord) {
    server.enqueue({.status = 204});
    const auto raw = exchange(GmailCalls::deleteLabel("Label_1"));
    EXPECT_EQ(raw.status(), 204);
    EXPECT_EQ(raw.data, "");
    // No bytes at all count as GmailEmpty, although broken JSON does not; a record with required
    // fields must reject the same empty text.
    EXPECT_EQ(GmailClient::decode<GmailEmpty>(raw.data), GmailEmpty{});
    const GmailError error = gmailErrorOf([&] { (void)GmailClient::decode<GmailLabel>(raw.data); });
    EXPECT_EQ(error.detail(), "decode GmailLabel");
}

// Answers are used in the order they were queued: the first exchange gets the label without a
// name, the second the complete one. Both hold the same color, so the name is the only difference.
TEST_F(GmailClientOverLoopback, AnAnswerMissingARequiredFieldNamesItsRecord) {
    server.enqueue({.body = R"({"id":"Label_9","color":{"textColor":"#000000"}})"});
    server.enqueue({.body = R"({"id":"Label_9","name":"Trips","color":{"textColor":"#000000"}})"});
    const auto missing = exchange(GmailCalls::label("Label_9"));
    const GmailError error = gmailErrorOf([&] { (void)GmailClient::decode<GmailLabel>(missing.data); });
    EXPECT_EQ(error.which(), GmailError::Case::invalidResponse);
    EXPECT_EQ(error.detail(), "decode GmailLabel");
    // Fields the record does not know are passed over.
    EXPECT_EQ(GmailClient::decode<GmailLabel>(exchange(GmailCalls::label("Label_9")).data).name, "Trips");
}

TEST_F(GmailClientOverLoopback, ReadsAGzippedAnswer) {
    const auto raw = exchange(GmailCalls::profile());
    // The header still says gzip although raw.data is already unpacked, so callers must not take
    // it as a reason to unpack again.
    EXPECT_EQ(headerValue(raw.response.headers, "Content-Encoding"), "gzip");
    EXPECT_EQ(GmailClient::decode<GmailProfile>(raw.data).emailAddress, "ann@example.com");
    EXPECT_NE(server.requests().back().header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

TEST_F(GmailClientOverLoopback, ReportsDownloadProgressRisingToAtMost0_99) {
    // Base64 spends 4 characters on 3 bytes, so 8000 characters stand for the 6000 bytes given as
    // the size.
    const std::string data(8000, 'a');
    const std::string body = R"({"size":6000,"data":")" + data + R"("})";
    // Sending the body in pieces with pauses leaves room for more than one progress report.
    server.enqueue({.body = body, .dripBytes = 1000, .dripInterval = 2ms});
    // The callback can run on a thread other than the test's, so both sides take the lock.
    std::mutex mutex;
    std::vector<double> fractions;
    auto delegate = std::make_shared<TransferProgressDelegate>(6000, [&](double fraction) {
        std::lock_guard lock(mutex);
        fractions.push_back(fraction);
    });
    const auto raw = exchange(GmailCalls::attachment("m3", "att-1"), delegate);
    EXPECT_EQ(GmailClient::decode<GmailAttachmentBody>(raw.data).data, data);

    std::lock_guard lock(mutex);
    // front and back need entries, and a single report could not show a rise.
    ASSERT_GE(fractions.size(), 2u);
    // Equal neighbours are allowed, since more than one late report can reach the cap.
    for (std::size_t i = 1; i < fractions.size(); ++i) EXPECT_GE(fractions[i], fractions[i - 1]);
    EXPECT_GT(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 0.99);
}

TEST_F(GmailClientOverLoopback, TransportFailuresSortAsTheRequestLoopNeedsThem) {
    // The server lives only inside the lambda, so its port is closed again before the address is
    // used.
    const std::string refusedBase = [] {
        const FakeGmailServer gone;
        return gone.baseUrl();
    }();
    // On the refused port the request never reaches a server and sorts as Offline. In the other
    // rows it has arrived and 1000 bytes have come back, so the outcome is Ambiguous and keeps the
    // transport's code.
    const struct {
        const char* name;
        std::optional<FakeAnswer> answer;
        std::optional<std::string> base;
        GmailTransportFailure failure;
        GmailError thrown;
    } cases[] = {
        {"a refused port", std::nullopt, refusedBase, {GmailTransportFailure::Offline{}}, GmailError::offline()},
        {"a reset mid-body",
         FakeAnswer{.body = std::string(4000, 'x'), .dropAfter = 1000},
         std::nullopt,
         {GmailTransportFailure::Ambiguous{UrlError::Code::networkConnectionLost}},
         GmailError::transport(UrlError::Code::networkConnectionLost)},
        {"an idle stall",
         FakeAnswer{.body = std::string(4000, 'x'), .dripBytes = 1000, .dripInterval = 60s},
         std::nullopt,
         {GmailTransportFailure::Ambiguous{UrlError::Code::timedOut}},
         GmailError::transport(UrlError::Code::timedOut)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is queued for the refused port: no server would take that answer, and it would
        // be left over for the next row.
        if (c.answer) server.enqueue(*c.answer);
        std::exception_ptr error;
        try {
            (void)exchange(GmailCalls::profile(), nullptr, 300ms, c.base);
        } catch (...) {
            error = std::current_exception();
        }
        // Leaves the test if nothing was thrown, because classify needs a real exception to look
        // at.
        ASSERT_TRUE(error);
        const auto failure = GmailTransportFailure::classify(error);
        EXPECT_EQ(failure, c.failure);
        try {
            // thrownError gives an exception pointer, so rethrowing is the way to reach the
            // GmailError inside; another type would escape and fail the test.
            std::rethrow_exception(failure.thrownError());
        } catch (const GmailError& thrown) {
            EXPECT_EQ(thrown, c.thrown);
        }
    }
}

// Goes through a refusal, a success, a dropped connection and a time-out, since each may log
// something different.
TEST_F(GmailClientOverLoopback, NeverLogsTheAccessToken) {
    // Has to exist before the first exchange, or that one's messages would be missed.
    const LogCapture capture;
    server.requireToken("another-token");
    (void)exchange(GmailCalls::profile());  // refused with 401
    server.requireToken(std::nullopt);
    (void)exchange(GmailCalls::profile());
    server.enqueue({.body = std::string(4000, 'x'), .dropAfter = 100});
    // exchange lets the transport's UrlError through as it is; sorting it into a GmailError is a
    // separate step.
    EXPECT_THROW((void)exchange(GmailCalls::profile()), UrlError);
    server.enqueue({.delay = 60s});
    EXPECT_THROW((void)exchange(GmailCalls::profile(), nullptr, 300ms), UrlError);

    const auto messages = capture.messages();
    // Without this check an empty capture would pass the loop below without testing anything.
    ASSERT_FALSE(messages.empty());
    for (const auto& message : messages) {
        EXPECT_EQ(message.find(kToken), std::string::npos) << message;
    }
}

TEST_F(GmailClientOverLoopback, ServesTheSampleMailboxAsWireRecords) {
    const auto labels = fetch(GmailCalls::labels());
    ASSERT_TRUE(labels.labels);
    EXPECT_TRUE(std::any_of(labels.labels->begin(), labels.labels->end(),
                            [](const GmailLabel& label) { return label.name == "Projects" && !label.isSystem(); }));

    GmailListQuery inbox;
    inbox.labelIDs = {"INBOX"};
    // The inbox holds more than two threads, so the page comes back full and with a token for the
    // next one.
    inbox.maxResults = 2;
    const auto page = fetch(GmailCalls::threads(inbox));
    ASSERT_TRUE(page.threads);
    EXPECT_EQ(page.threads->size(), 2u);
    EXPECT_EQ(page.threads->front().id, "t3");
    EXPECT_EQ(page.nextPageToken, "2");

    const auto thread = fetch(GmailCalls::thread("t2", GmailThreadFormat::full, {}));
    ASSERT_TRUE(thread.messages && thread.messages->size() == 1);
    const auto& payload = thread.messages->front().payload;
    ASSERT_TRUE(payload && payload->parts && payload->parts->size() == 2);
    // The part holds an id instead of being the end of the road: the bytes take a second call,
    // with the message id and this attachment id. The size check above makes at(1) valid.
    const auto attachmentId = payload->parts->at(1).body->attachmentId;
    ASSERT_EQ(attachmentId, "att-1");
    EXPECT_EQ(fetch(GmailCalls::attachment("m3", *attachmentId)).decodedData(),
              "Ground floor: kitchen, hall.\nFirst floor: two rooms.\n");

    const auto raw = fetch(GmailCalls::message("m1", GmailMessageFormat::raw, {}));
    ASSERT_TRUE(raw.raw);
    // The raw form is the whole message in base64url. If decoding fails, the empty fallback does
    // not contain the subject and the check fails.
    EXPECT_NE(GmailBase64URL::decode(*raw.raw).value_or("").find("Subject: Lunch on Friday?"), std::string::npos);

    // Read before the change: history lists what happened after the given id, so an id read
    // afterwards would leave nothing to find.
    const std::string before = fetch(GmailCalls::profile()).historyId;
    (void)fetch(GmailCalls::modifyThread("t3", {}, {"UNREAD"}));
    const auto history = fetch(GmailCalls::history(before, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(history.history && history.history->size() == 1);
    // The call named thread t3, but the history reports the label change by message, here m4.
    const auto& removed = history.history->front().labelsRemoved;
    ASSERT_TRUE(removed && removed->size() == 1);
    EXPECT_EQ(removed->front().labelIds, std::vector<std::string>{"UNREAD"});
    EXPECT_EQ(removed->front().message.id, "m4");
}

}  // namespace
}  // namespace velmo
