#pragma once
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_call.hpp"
#include "core/gmail/gmail_call_limits.hpp"
#include "core/gmail/gmail_clock.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_priority.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_retry_policy.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/http_request.hpp"
#include "platform/http/http_response.hpp"
#include "platform/url/url.hpp"

namespace velmo {

class GmailConnectivity;
class GmailRequestScheduler;
class GmailTokenProvider;
class HttpTransport;
class Task;

// What a client is made with. The account runtime builds shipped() for every real account;
// tests point `baseURL` at a loopback server.
struct GmailClientConfiguration {
    static constexpr std::string_view kGmailEndpoint = "https://gmail.googleapis.com";

    Url baseURL;            // scheme and host of the Gmail REST endpoint, without a path
    std::string batchPath;  // appended to baseURL for batch requests
    GmailQuotaPlan quota;
    GmailRetryPolicy retry;  // limits of the request loop and the batch runner
    GmailClock clock;
    std::string userAgent;  // "gzip" in it is what makes Google compress its answers
    GmailCallLimits limits{};  // each call's deadlines and answer bound

    [[nodiscard]] static GmailClientConfiguration shipped();
};

// A call's cost as the request loop's log line names it: "getProfile", "threadsGet(full: true)".
[[nodiscard]] std::string gmailCostLabel(GmailCost cost);

// Turns the byte progress of one download into fractions for `report`, never more than 0.99.
// The total is what the transfer announced, else `expectedBytes`; without either nothing is
// reported.
class TransferProgressDelegate {
public:
    TransferProgressDelegate(std::optional<std::int64_t> expectedBytes, std::function<void(double)> report);

    // `total` is the length the transfer announced, 0 or less when it announced none.
    void progressDidChange(std::int64_t completed, std::int64_t total) const;
    // The download's size as the caller knew it ahead, which also bounds the answer.
    [[nodiscard]] const std::optional<std::int64_t>& expectedBytes() const noexcept { return expectedBytes_; }

private:
    std::optional<std::int64_t> expectedBytes_;
    std::function<void(double)> report_;  // callable from any thread
};

// One per signed-in account: turns a GmailCall into an authorised request, carries it through
// the request loop (admission, token, exchange, retries, one token refresh) and decodes the
// answer into its wire record. Many requests of one client run at once; the strand guards only
// the shared token refresh.
class GmailClient : public Actor, public GmailAPI, public GmailSignatureReading {
public:
    // An answer as one exchange received it, with the access token the request carried.
    struct RawResponse {
        std::string data;
        HttpResponseHead response;
        std::string token;

        [[nodiscard]] int status() const noexcept { return response.status; }
        // The "Retry-After" header; absent when the answer has none.
        [[nodiscard]] std::optional<std::string> retryAfter() const;
    };

    // Builds the request of one attempt from the access token it is to carry.
    using RequestMaker = std::function<HttpRequest(const std::string& token)>;

    // Without a transport the client makes its own from defaultSessionConfiguration(). With a
    // connectivity source the scheduler follows it; without one it stays online. The scheduler
    // and the client's strand live on `executor`.
    GmailClient(std::shared_ptr<GmailTokenProvider> tokenProvider, GmailClientConfiguration configuration,
                std::shared_ptr<HttpTransport> session = nullptr,
                std::shared_ptr<GmailConnectivity> connectivity = nullptr,
                const asio::any_io_executor& executor = AsyncRuntime::shared().workers());
    // Stops following connectivity. A token refresh under way is let go, not cancelled.
    ~GmailClient();
    GmailClient(const GmailClient&) = delete;
    GmailClient& operator=(const GmailClient&) = delete;

    [[nodiscard]] const GmailClientConfiguration& configuration() const noexcept { return configuration_; }
    [[nodiscard]] GmailTokenProvider& tokenProvider() const noexcept { return *tokenProvider_; }
    [[nodiscard]] GmailRequestScheduler& scheduler() const noexcept { return *scheduler_; }

    [[nodiscard]] asio::awaitable<void> setOnline(bool online) const;

    // The forms without a priority, which the overrides below would otherwise hide.
    using GmailAPI::attachment;
    using GmailAPI::createLabel;
    using GmailAPI::history;
    using GmailAPI::labels;
    using GmailAPI::listMessages;
    using GmailAPI::listThreads;
    using GmailAPI::message;
    using GmailAPI::messages;
    using GmailAPI::modifyThread;
    using GmailAPI::profile;
    using GmailAPI::send;
    using GmailAPI::thread;
    using GmailAPI::threads;
    using GmailAPI::trashThread;
    using GmailAPI::untrashThread;
    using GmailAPI::watch;

    // GmailAPI: each operation builds its call, runs it at the caller's priority and shapes the answer.
    [[nodiscard]] asio::awaitable<GmailProfile> profile(GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailLabel> createLabel(std::string name, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailLabel> renameLabel(std::string id, std::string name,
                                                          GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<void> deleteLabel(std::string id, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailThread> thread(std::string id, GmailThreadFormat format,
                                                      GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string> ids,
                                                                                  GmailThreadFormat format,
                                                                                  GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                                            std::vector<std::string> remove,
                                                            GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<GmailThread>>> modifyThreads(
        std::vector<GmailThreadModify> items, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query,
                                                                 GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailMessage> message(std::string id, GmailMessageFormat format,
                                                        GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string> ids,
                                                                                    GmailMessageFormat format,
                                                                                    GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID,
                                                        GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                                          GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                                          std::optional<std::int64_t> expectedSize,
                                                          GmailPriority priority, Progress progress) override;
    [[nodiscard]] asio::awaitable<GmailHistoryPage> history(std::string startHistoryID,
                                                            std::optional<std::string> pageToken,
                                                            GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<GmailWatchResponse> watch(std::string topicName, std::vector<std::string> labelIDs,
                                                            GmailPriority priority) override;
    [[nodiscard]] asio::awaitable<std::vector<GmailSendAs>> sendAs(GmailPriority priority) override;
    // The send-as list asked for at once, as the person importing it waits.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> signature() override;

    // The typed send: the call through the request loop, its answer decoded. `admitted`: the
    // caller holds one admission of the scheduler, which the first exchange uses (and which is
    // given back on every path). Fails with GmailError or the cancellation error.
    template <class Response>
    [[nodiscard]] asio::awaitable<Response> execute(GmailCall<Response> call, GmailPriority priority,
                                                    bool admitted = false,
                                                    std::shared_ptr<TransferProgressDelegate> delegate = nullptr);

    // The batched typed send: the calls cut into batches that fit the quota plan's batch limits,
    // one admission per batch in list order, the admitted batches running at the same time.
    // Exactly one outcome per call, in call order; a failure of a whole batch (offline,
    // transport, sign-in, cancellation) is thrown and no outcomes are returned.
    template <class Response>
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<Response>>> batch(std::vector<GmailCall<Response>> calls,
                                                                             GmailPriority priority);

    // The batch runner: the calls of one batch through the batch endpoint in passes, retrying
    // the calls that Gmail asked to retry after one shared wait, and once after a refused
    // token. A single call goes as a plain request. `admitted`: the caller holds one admission
    // for the first pass, which is given back on every path.
    template <class Response>
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<Response>>> batch(std::vector<GmailCall<Response>> calls,
                                                                             GmailPriority priority, bool admitted);

    // The request loop: one request from admission to a 2xx answer, which it returns; any other
    // outcome throws GmailError or the cancellation error. `units` are asked for at every
    // admission, `label` names the request in the log. A request that is not idempotent and
    // fails in a way that leaves open whether Gmail carried it out throws an error marked
    // mayHaveTakenEffect() (see GmailError).
    [[nodiscard]] asio::awaitable<RawResponse> perform(std::int64_t units, GmailPriority priority, bool isIdempotent,
                                                       bool isHistoryList, std::string label, bool admitted,
                                                       std::shared_ptr<TransferProgressDelegate> delegate,
                                                       RequestMaker makeRequest);

    // A token in place of one Gmail refused. Requests of this client share one refresh: those
    // arriving while it runs wait for it, those arriving later with the same refused token get
    // its result. Failures are already normalised.
    [[nodiscard]] asio::awaitable<std::string> refreshedToken(std::string rejecting);

    // The failure of a token step as the client throws it: the cancellation error and
    // GmailError unchanged, GmailTokenProviderError as needsReauth, an HTTP-layer failure as its
    // transport failure, anything else as tokenUnavailable naming the error's type.
    [[nodiscard]] static std::exception_ptr normalizedError(const std::exception_ptr& error);

    // The call's cost in quota units under the configured plan.
    template <class Response>
    [[nodiscard]] std::int64_t units(const GmailCall<Response>& call) const noexcept {
        return configuration_.quota.costs.units(call.cost);
    }

    // The base address without any "/" at its end, followed by the target unchanged.
    [[nodiscard]] std::string urlString(std::string_view target) const;
    // urlString parsed as an absolute URL; throws GmailError invalidResponse "request url".
    [[nodiscard]] Url requestURL(std::string_view target) const;

    // One exchange: the request made for `token`, sent once; the answer whatever its status
    // (the request loop sorts the ones outside 2xx). Transport failures throw their UrlError.
    // With a delegate, the download's byte progress is reported through it.
    asio::awaitable<RawResponse> exchange(std::string token, RequestMaker makeRequest,
                                          std::shared_ptr<TransferProgressDelegate> delegate) const;

    // The transport a client makes for itself: an idle time-out of 30 s. CurlTransport keeps
    // no cache and no cookies and never waits for a network to appear.
    [[nodiscard]] static CurlTransport::Configuration defaultSessionConfiguration();

    // The HTTP request of a call: method, "Authorization", "Accept", "User-Agent", and the
    // body with its "Content-Type" ("application/json" unless the call names one). A POST
    // without a body sends zero bytes and no "Content-Type"; other methods without one send none.
    // The limits become its idle and total time-outs and its body bound.
    template <class Response>
    [[nodiscard]] static HttpRequest urlRequest(const Url& url, const GmailCall<Response>& call,
                                                std::string_view userAgent, std::string_view token,
                                                const GmailExchangeLimits& limits);

    // The outer POST of a batch: "Authorization", "User-Agent" and the multipart type with its
    // boundary, around a body from GmailBatchRequestPart::multipartBody. The batch runner hands
    // it to the request loop, which makes it anew with each attempt's token.
    [[nodiscard]] static HttpRequest makeBatchRequest(const Url& url, std::string_view userAgent,
                                                      std::string_view boundary, const std::string& body,
                                                      std::string_view token, const GmailExchangeLimits& limits);

    // The answer body as its record. An empty body is an empty GmailEmpty; anything that does
    // not decode throws GmailError invalidResponse "decode <record name>".
    template <class Response>
    [[nodiscard]] static Response decode(std::string_view data);

private:
    struct RefreshState;

    // urlString(target) when it reads as an absolute URL with a host.
    [[nodiscard]] std::optional<Url> absoluteURL(std::string_view target) const;

    std::shared_ptr<GmailRequestScheduler> scheduler_;
    std::shared_ptr<GmailTokenProvider> tokenProvider_;
    GmailClientConfiguration configuration_;
    std::shared_ptr<HttpTransport> session_;
    std::unique_ptr<Task> connectivityTask_;
    std::shared_ptr<RefreshState> refresh_;  // touched only on the strand
};

}  // namespace velmo
