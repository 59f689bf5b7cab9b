/*
 * Runs Gmail API calls over an HTTP transport and turns the answers into typed records. A call
 * enters at execute, which builds the URL, the exchange limits and a request maker, then hands
 * them to perform; perform gets a token, waits for the scheduler to admit the request, sends it
 * through exchange, and either returns the answer, retries, refreshes the token or throws. The raw
 * body that comes back is decoded last. Requests of one client share the scheduler and the refresh
 * state, so a rate limit or a rejected token met by one also serves the others. A caller that
 * passes admitted as true has already acquired a scheduler slot and hands it over: the code here
 * gives it back, on failure paths too.
 */
#include "core/gmail/gmail_client.hpp"

#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/gmail/gmail_connectivity.hpp"
#include "core/gmail/gmail_disposition.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_error_body.hpp"
#include "core/gmail/gmail_request_scheduler.hpp"
#include "core/gmail/gmail_token_provider.hpp"
#include "core/gmail/gmail_transport_failure.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/sync_logger.hpp"
#include "core/store/velmo_core.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

constexpr std::string_view kBatchPath = "/batch/gmail/v1";
// Idle timeout of the transport the client creates for itself; requests built here also carry
// their own limits, set by limitExchange.
constexpr std::chrono::milliseconds kSessionTimeout{std::chrono::seconds(30)};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new method here. A value outside the listed ones falls through to "unknown".
std::string_view methodName(GmailCost::Method method) {
    using enum GmailCost::Method;
    switch (method) {
        case threadsGet: return "threadsGet";
        case messagesGet: return "messagesGet";
        case getProfile: return "getProfile";
        case historyList: return "historyList";
        case labelsList: return "labelsList";
        case labelsCreate: return "labelsCreate";
        case labelsGet: return "labelsGet";
        case labelsPatch: return "labelsPatch";
        case labelsDelete: return "labelsDelete";
        case threadsList: return "threadsList";
        case threadsModify: return "threadsModify";
        case threadsTrash: return "threadsTrash";
        case messagesList: return "messagesList";
        case messagesSend: return "messagesSend";
        case attachmentsGet: return "attachmentsGet";
        case watch: return "watch";
        case settingsSendAsList: return "settingsSendAsList";
    }
    return "unknown";
}

// Shared by single and batch requests so both carry the same three bounds. The first-byte limit is
// applied as an idle timeout, so it also bounds silent gaps later in the exchange, not just the
// wait for the answer to start.
void limitExchange(HttpRequest& request, const GmailExchangeLimits& limits) {
    request.idleTimeout = limits.firstByte;
    request.totalTimeout = limits.whole;
    request.maxBodyBytes = limits.maxAnswerBytes;
}

}  // namespace

// Names a call in the log lines of perform. Just the two get methods carry the full flag:
// threadsGet with full set gives "threadsGet(full: true)", while labelsList stays "labelsList".
std::string gmailCostLabel(GmailCost cost) {
    std::string label(methodName(cost.method()));
    if (cost.method() == GmailCost::Method::threadsGet || cost.method() == GmailCost::Method::messagesGet) {
        label += cost.full() ? "(full: true)" : "(full: false)";
    }
    return label;
}

// The refresh under way and the last one finished; read and written on the client's strand.
struct GmailClient::RefreshState {
    // One refresh, shared by the requests that wait for it. Its work catches whatever the provider
    // throws, so once the task has ended either token or error is set.
    struct Refresh {
        std::optional<Task> task;
        std::optional<std::string> token;
        std::exception_ptr error;
    };
    // Null while no refresh is under way. Waiters hold their own pointer, so clearing this one
    // does not take the result away from them.
    std::shared_ptr<Refresh> running;
    // Lets a request that was refused with the same old token pick up the new one without asking
    // the provider again.
    std::optional<std::pair<std::string, std::string>> last;  // rejected, fresh
};

// The endpoint constant must parse, since the result is dereferenced unchecked. maxAttempts counts
// the first try: with 5, attempt runs from 0 to 4 and there are at most four waits between tries.
GmailClientConfiguration GmailClientConfiguration::shipped() {
    return GmailClientConfiguration{
        .baseURL = *Url::parse(kGmailEndpoint),
        .batchPath = std::string(kBatchPath),
        .quota = GmailQuota::plan(),
        .retry =
            GmailRetryPolicy{
                .maxAttempts = 5,
                .baseDelay = std::chrono::seconds(1),
                .maxDelay = std::chrono::seconds(32),
                .maxJitter = std::chrono::seconds(1),
                .maxRetryAfter = std::chrono::seconds(64),
                .jitter = GmailRetryPolicy::systemJitter(),
            },
        .clock = GmailClock::system(),
        .userAgent = "Velmo/" + std::string(VelmoCore::version()) + " (gzip)",
    };
}

TransferProgressDelegate::TransferProgressDelegate(std::optional<std::int64_t> expectedBytes,
                                                   std::function<void(double)> report)
    : expectedBytes_(expectedBytes), report_(std::move(report)) {}

// Reports a fraction between 0 and 0.99, so 1.0 is never sent from here even when all bytes have
// arrived. With 50 of 200 bytes it reports 0.25, with 200 of 200 it reports 0.99. A total of zero
// or less means the size is unknown, and the expected size stands in for it.
void TransferProgressDelegate::progressDidChange(std::int64_t completed, std::int64_t total) const {
    std::int64_t known = total;
    if (known <= 0) {
        if (!expectedBytes_) return;
        known = *expectedBytes_;
    }
    // Catches an expected size of zero or less, which would otherwise lead to a division by zero
    // or a negative fraction.
    if (known < 1) return;
    const double fraction = std::max(0.0, static_cast<double>(completed) / static_cast<double>(known));
    if (report_) report_(std::min(fraction, 0.99));
}

std::optional<std::string> GmailClient::RawResponse::retryAfter() const {
    return headerValue(response.headers, "Retry-After");
}

// Members are initialised in declaration order, not in the order of this list. scheduler_ reads
// the quota and clock from configuration, so it must be declared ahead of configuration_, which
// moves that parameter away. A null session selects a CurlTransport with the default
// configuration.
GmailClient::GmailClient(std::shared_ptr<GmailTokenProvider> tokenProvider, GmailClientConfiguration configuration,
                         std::shared_ptr<HttpTransport> session, std::shared_ptr<GmailConnectivity> connectivity,
                         const asio::any_io_executor& executor)
    : Actor(executor),
      scheduler_(std::make_shared<GmailRequestScheduler>(executor, configuration.quota.budget, configuration.clock)),
      tokenProvider_(std::move(tokenProvider)),
      configuration_(std::move(configuration)),
      session_(session ? std::move(session) : std::make_shared<CurlTransport>(defaultSessionConfiguration())),
      refresh_(std::make_shared<RefreshState>()) {
    if (connectivity) {
        // Holds the scheduler and the source, never the client, so it cannot keep the client alive.
        auto follow = [scheduler = scheduler_, connectivity]() -> asio::awaitable<void> {
            // The loop ends when next() yields an empty value; until then each update is passed to
            // the scheduler before the next one is awaited.
            auto updates = connectivity->updates();
            while (auto online = co_await updates.next()) co_await scheduler->setOnline(*online);
        };
        connectivityTask_ = std::make_unique<Task>(Task::spawn(executor, std::move(follow)));
    }
}

// The loop owns what it uses through shared pointers, so it may still be winding down after the
// client's members are gone.
GmailClient::~GmailClient() {
    if (connectivityTask_) connectivityTask_->cancel();
}

asio::awaitable<void> GmailClient::setOnline(bool online) const { co_await scheduler_->setOnline(online); }

std::string GmailClient::urlString(std::string_view target) const {
    std::string_view base = configuration_.baseURL.text();
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string text(base);
    text += target;
    return text;
}

std::optional<Url> GmailClient::absoluteURL(std::string_view target) const {
    auto url = Url::parse(urlString(target));
    // Only an absolute address can be sent anywhere.
    if (!url || !url->scheme() || !url->percentEncodedHost() || url->percentEncodedHost()->empty()) return std::nullopt;
    return url;
}

// The throwing form of absoluteURL, for callers that cannot go on without an address.
Url GmailClient::requestURL(std::string_view target) const {
    auto url = absoluteURL(target);
    if (!url) throw GmailError::invalidResponse("request url");
    return *std::move(url);
}

// Sends one request, with no retry. The arguments are taken by value because the coroutine can
// suspend while its caller's temporaries go away. The token travels back inside the answer, so the
// result says which token it was obtained with.
asio::awaitable<GmailClient::RawResponse> GmailClient::exchange(
    std::string token, RequestMaker makeRequest, std::shared_ptr<TransferProgressDelegate> delegate) const {
    HttpRequest request = makeRequest(token);
    HttpProgress progress;
    if (delegate) {
        // The transport may report from its own thread; the delegate lives as long as the callback.
        progress = [delegate](std::int64_t received, std::int64_t expected) {
            delegate->progressDidChange(received, expected);
        };
    }
    HttpResponse answer = co_await session_->send(std::move(request), std::move(progress));
    RawResponse raw{std::move(answer.body), std::move(answer.head), std::move(token)};
    co_return raw;
}

// Carries a request through admission, sending, retries and at most one token refresh. The request
// maker is called anew for each try, so a refreshed token reaches the next request. attempt counts
// the waits already made and is shared by transport failures and retryable answers, so a mix of
// both draws on the same allowance.
asio::awaitable<GmailClient::RawResponse> GmailClient::perform(std::int64_t units, GmailPriority priority,
                                                               bool isIdempotent, bool isHistoryList, std::string label,
                                                               bool admitted,
                                                               std::shared_ptr<TransferProgressDelegate> delegate,
                                                               RequestMaker makeRequest) {
    const GmailRetryPolicy policy = configuration_.retry;
    const GmailClock clock = configuration_.clock;
    std::int64_t attempt = 0;

    std::string token;
    // A coroutine may not await inside a catch handler, so the exception is kept here and dealt
    // with after the try block, where the slot can be released.
    std::exception_ptr tokenFailure;
    try {
        token = co_await tokenProvider_->accessToken();
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (tokenFailure) {
        // The caller's slot has not been used yet but must still go back. If cancellation arrived
        // as well, it takes precedence over the token failure.
        if (admitted) {
            const bool cancelled = cancellationArrived(co_await asio::this_coro::cancellation_state);
            co_await asio::this_coro::reset_cancellation_state();
            co_await scheduler_->release();
            if (cancelled) std::rethrow_exception(cancellationError());
        }
        std::rethrow_exception(normalizedError(tokenFailure));
    }

    bool refreshed = false;
    // The handed-over slot covers the first pass alone. Later passes acquire their own, because
    // each pass releases its slot right after the exchange.
    bool holdsCallersAdmission = admitted;
    // What a request that must not be repeated throws when Gmail may have acted on it.
    const auto uncertain = [isIdempotent](const GmailError& error) {
        return isIdempotent ? error : error.markedMayHaveTakenEffect();
    };
    for (;;) {
        if (holdsCallersAdmission) {
            holdsCallersAdmission = false;
        } else {
            // Acquired per try and not held across the waits below, so a sleeping request does not
            // take up concurrency that others could use.
            co_await scheduler_->acquire(units, priority);
        }
        std::optional<RawResponse> answer;
        std::exception_ptr failure;
        try {
            answer = co_await exchange(token, makeRequest, delegate);
        } catch (...) {
            failure = std::current_exception();
        }
        // Given back even when the run was cancelled: a lost release would lower the account's
        // concurrency for good. Awaiting anything in a cancelled coroutine throws at once, hence
        // the reset first; a cancellation that arrived with the answer is thrown once it is back.
        const bool cancelled = cancellationArrived(co_await asio::this_coro::cancellation_state);
        co_await asio::this_coro::reset_cancellation_state();
        co_await scheduler_->release();
        // Cancellation wins over any other outcome: an answer that arrived, or a failure of
        // another kind, is dropped and no retry follows.
        if (cancelled) std::rethrow_exception(failure && isCancellation(failure) ? failure : cancellationError());

        if (failure) {
            const GmailTransportFailure sorted = GmailTransportFailure::classify(failure);
            const bool offline = std::holds_alternative<GmailTransportFailure::Offline>(sorted.value);
            const auto* ambiguous = std::get_if<GmailTransportFailure::Ambiguous>(&sorted.value);
            // No answer within the call's deadline: Gmail took the connection and stalled.
            const bool stalled = ambiguous && ambiguous->code == UrlError::Code::timedOut;
            // Stalls get their own, possibly smaller, allowance because each one costs a full
            // deadline. With maxAttempts 5 and maxStallAttempts 2, a stall at attempt 0 is retried
            // (1 < 2) and one at attempt 1 is not (2 < 2 fails).
            const std::int64_t tries = stalled ? std::min(policy.maxAttempts, policy.maxStallAttempts) : policy.maxAttempts;
            // An offline failure is retried for any request, while an ambiguous one is retried
            // just for idempotent calls: repeating a send whose fate is unknown could deliver it
            // twice.
            if ((offline || (ambiguous && isIdempotent)) && attempt + 1 < tries) {
                co_await clock.sleep(policy.delay(attempt, std::nullopt));
                ++attempt;
                continue;
            }
            if (stalled) {
                syncLogger().notice("Gmail %{public}s gave no answer in time, try %{public}ld", label,
                                    static_cast<long>(attempt + 1));
                // Told as a refused connection is, so the sync and the actions hold and probe
                // again soon; a send may still have reached Gmail, which the mark keeps.
                throw uncertain(GmailError::offline());
            }
            // Keeps the transport code for the caller and, for a call that must not be repeated,
            // the mark that it may have taken effect. The remaining kinds are thrown as the
            // classifier shaped them.
            if (ambiguous) throw uncertain(GmailError::transport(ambiguous->code));
            std::rethrow_exception(sorted.thrownError());
        }

        // With failure null, exchange returned normally, so answer holds a value from here on.
        const int status = answer->status();
        const std::optional<std::string> retryAfterHeader = answer->retryAfter();
        // The wall clock is passed in because a Retry-After header may hold an HTTP date instead
        // of a number of seconds, and a date means a wait only relative to now.
        const GmailDisposition disposition =
            GmailDisposition::classify(status, retryAfterHeader, answer->data, isHistoryList, clock.wallNow());
        if (status >= 400) {
            const auto body = GmailErrorBody::decode(answer->data);
            // A body that does not decode, or that has no reason, logs an empty reason; the status
            // and label are logged either way.
            const std::string reason = body && body->reason ? *body->reason : std::string();
            syncLogger().notice("Gmail %{public}s answered %{public}ld %{public}s, try %{public}ld", label,
                                static_cast<long>(status), reason, static_cast<long>(attempt + 1));
        }

        if (std::holds_alternative<GmailDisposition::Success>(disposition.value)) co_return std::move(*answer);
        if (const auto* refused = std::get_if<GmailDisposition::Failure>(&disposition.value)) throw refused->error;
        if (std::holds_alternative<GmailDisposition::Unauthorized>(disposition.value)) {
            // A second refusal after a refresh means a new token did not help, so the user has to
            // sign in again. Without this flag the loop could refresh forever, since this path
            // neither raises attempt nor waits.
            if (refreshed) throw GmailError::needsReauth();
            token = co_await refreshedToken(token);
            refreshed = true;
            continue;
        }
        // std::get throws if the disposition is none of the alternatives tested above and not
        // Retry either, so a new alternative needs its own branch before this line.
        const auto& retry = std::get<GmailDisposition::Retry>(disposition.value);
        // A rate-limited request was turned away rather than carried out, so its error carries no
        // mark; a server error leaves the outcome open and goes through uncertain.
        const GmailError error = retry.rateLimited ? GmailError::rateLimited(retry.retryAfter)
                                                   : uncertain(GmailError::server(retry.status));
        // With a cap of 64 seconds, a Retry-After of 300 throws at once, while exactly 64 still
        // goes on to the retry check below.
        if (retry.retryAfter && *retry.retryAfter > policy.maxRetryAfter) {
            // The cap, not the wait asked for: the account's other requests resume sooner and
            // meet the limit again if it still holds.
            if (retry.rateLimited) co_await scheduler_->throttle(policy.maxRetryAfter);
            throw error;
        }
        // Rate limits are retried even for calls that are not idempotent. With maxAttempts 5,
        // attempt 3 may still wait and try again, but attempt 4 throws without throttling the
        // scheduler.
        if ((retry.rateLimited || isIdempotent) && attempt + 1 < policy.maxAttempts) {
            const Duration wait = policy.delay(attempt, retry.retryAfter);
            // The throttle holds back the account's other requests for the same wait; the sleep
            // delays this one, which then queues in acquire again.
            if (retry.rateLimited) co_await scheduler_->throttle(wait);
            co_await clock.sleep(wait);
            ++attempt;
            continue;
        }
        throw error;
    }
}

// Gets a replacement for a rejected token in one of three ways: from the last finished refresh if
// it replaced this very token, by joining a refresh under way, or by starting one. When many
// requests are refused together, the provider is therefore asked once. The body goes through
// isolated because it reads and writes the refresh state.
asio::awaitable<std::string> GmailClient::refreshedToken(std::string rejecting) {
    auto body = [this, rejecting = std::move(rejecting)]() -> asio::awaitable<std::string> {
        // A pointer of its own, copied into the work below, so the bookkeeping can finish even if
        // the client has been destroyed by then.
        auto state = refresh_;
        if (state->last && state->last->first == rejecting) co_return state->last->second;
        auto refresh = state->running;
        if (!refresh) {
            refresh = std::make_shared<RefreshState::Refresh>();
            // Its own task: a request that stops waiting does not stop the refresh the others
            // wait for. The bookkeeping runs on the strand when it ends, whoever still waits.
            auto work = [provider = tokenProvider_, clientStrand = this->strand(), state, refresh,
                         rejecting]() -> asio::awaitable<void> {
                try {
                    refresh->token = co_await provider->refreshAccessToken(rejecting);
                } catch (...) {
                    refresh->error = std::current_exception();
                }
                auto settle = [state, refresh, rejecting]() -> asio::awaitable<void> {
                    // The comparison keeps a late finisher from clearing a newer refresh. Clearing
                    // it also after a failure lets the next rejected request try again; last
                    // changes only on success.
                    if (state->running == refresh) state->running.reset();
                    if (refresh->token) state->last = {rejecting, *refresh->token};
                    co_return;
                };
                co_await runOn(clientStrand, std::move(settle));
            };
            // Started on the strand's inner executor, so the provider's work does not run on the
            // strand. Nothing suspends between the check of running and the assignment below,
            // which is why two requests cannot both start a refresh.
            refresh->task.emplace(Task::spawn(this->strand().get_inner_executor(), std::move(work)));
            state->running = refresh;
        }
        co_await refresh->task->join();
        // Each waiter gets the same error, normalised; without one the token is set, so the
        // dereference below holds.
        if (refresh->error) std::rethrow_exception(normalizedError(refresh->error));
        co_return *refresh->token;
    };
    co_return co_await isolated(std::move(body));
}

// Turns whatever the token source threw into an error callers of this client can handle.
// Cancellation is tested first and passed through unchanged, otherwise the catch-all would report
// it as an unavailable token. GmailError also keeps its identity, including any detail it carries.
std::exception_ptr GmailClient::normalizedError(const std::exception_ptr& error) {
    if (isCancellation(error)) return error;
    try {
        std::rethrow_exception(error);
    } catch (const GmailError&) {
        return error;
    } catch (const GmailTokenProviderError&) {
        return std::make_exception_ptr(GmailError::needsReauth());
    } catch (const UrlError&) {
        return GmailTransportFailure::classify(error).thrownError();
    } catch (...) {
        // Any other failure of the token source: no token, its type carried in the detail.
        return std::make_exception_ptr(GmailError::tokenUnavailable(thrownTypeName(error)));
    }
}

CurlTransport::Configuration GmailClient::defaultSessionConfiguration() {
    return CurlTransport::Configuration{.idleTimeout = kSessionTimeout};
}

// Builds the request for one call with the token of the current try. It changes nothing in call,
// so the same call can be turned into a request again on a retry.
template <class Response>
HttpRequest GmailClient::urlRequest(const Url& url, const GmailCall<Response>& call, std::string_view userAgent,
                                    std::string_view token, const GmailExchangeLimits& limits) {
    HttpRequest request;
    request.method = std::string(rawValue(call.method));
    request.url = url.text();
    limitExchange(request, limits);
    request.headers = {
        {"Authorization", "Bearer " + std::string(token)},
        {"Accept", "application/json"},
        {"User-Agent", std::string(userAgent)},
    };
    if (call.body) {
        // The content type is sent just when there is a body, and is JSON unless the call names
        // another.
        request.headers.push_back({"Content-Type", call.contentType.value_or("application/json")});
        request.body = *call.body;
    } else if (call.method == GmailHTTPMethod::post) {
        // A POST without a body gets an explicit empty one, which is distinct from no body being
        // set.
        request.body = std::string();
    }
    return request;
}

// The boundary must be the one that separates the parts inside body, or the receiver cannot split
// them. The token here authorises the outer request; part headers are whatever body already
// contains.
HttpRequest GmailClient::makeBatchRequest(const Url& url, std::string_view userAgent, std::string_view boundary,
                                          const std::string& body, std::string_view token,
                                          const GmailExchangeLimits& limits) {
    HttpRequest request;
    request.method = "POST";
    request.url = url.text();
    limitExchange(request, limits);
    request.headers = {
        {"Authorization", "Bearer " + std::string(token)},
        {"User-Agent", std::string(userAgent)},
        {"Content-Type", "multipart/mixed; boundary=" + std::string(boundary)},
    };
    request.body = body;
    return request;
}

// Parses an answer body into the record type. An empty body is a valid answer just for GmailEmpty;
// for other records it goes to the decoder like any text. Exceptions other than GmailDecodingError
// pass through unchanged.
template <class Response>
Response GmailClient::decode(std::string_view data) {
    if constexpr (std::is_same_v<Response, GmailEmpty>) {
        if (data.empty()) return GmailEmpty{};
    }
    try {
        return decodeGmailRecord<Response>(data);
    } catch (const GmailDecodingError&) {
        // The decoding error is dropped: its path and values would carry mail data into logs.
        throw GmailError::invalidResponse("decode " + std::string(gmailRecordName<Response>()));
    }
}

// The typed entry point: prepares what perform needs, awaits it and decodes the result. A bad URL
// is found before any token is requested or slot acquired.
template <class Response>
asio::awaitable<Response> GmailClient::execute(GmailCall<Response> call, GmailPriority priority, bool admitted,
                                               std::shared_ptr<TransferProgressDelegate> delegate) {
    std::optional<Url> url;
    std::exception_ptr badURL;
    try {
        url = requestURL(call.target());
    } catch (const GmailError&) {
        badURL = std::current_exception();
    }
    // perform would normally return the caller's slot, but it is not reached on this path, so the
    // slot is released here, with the cancellation state reset first so that the release can be
    // awaited.
    if (badURL) {
        if (admitted) {
            const bool cancelled = cancellationArrived(co_await asio::this_coro::cancellation_state);
            co_await asio::this_coro::reset_cancellation_state();
            co_await scheduler_->release();
            if (cancelled) std::rethrow_exception(cancellationError());
        }
        std::rethrow_exception(badURL);
    }
    // The values up to the limits are read out before call is moved into the request maker;
    // reading them from call afterwards would see a moved-from object.
    const std::int64_t cost = units(call);
    std::string label = gmailCostLabel(call.cost);
    const bool isIdempotent = call.isIdempotent;
    const bool isHistoryList = call.isHistoryList;
    const auto requestBytes = static_cast<std::int64_t>(call.body ? call.body->size() : 0);
    const GmailExchangeLimits limits =
        configuration_.limits.call(call.cost, requestBytes, delegate ? delegate->expectedBytes() : std::nullopt);
    // Owns the URL, the call, the user agent and the limits, so it depends on nothing outside
    // itself while perform calls it once per try, possibly with a different token.
    RequestMaker makeRequest = [url = *std::move(url), call = std::move(call), userAgent = configuration_.userAgent,
                                limits](const std::string& token) {
        return urlRequest(url, call, userAgent, token, limits);
    };
    // raw stays a named local because decode takes a view of its data.
    const RawResponse raw = co_await perform(cost, priority, isIdempotent, isHistoryList, std::move(label), admitted,
                                             std::move(delegate), std::move(makeRequest));
    co_return decode<Response>(raw.data);
}

// The template bodies are defined in this source file, so other translation units can link only
// against the instantiations made here. A new record type needs its own line below, or its use
// elsewhere fails at link time.
#define VELMO_GMAIL_CLIENT_RECORD(Record)                                                                       \
    template asio::awaitable<Record> GmailClient::execute<Record>(GmailCall<Record>, GmailPriority, bool,       \
                                                                  std::shared_ptr<TransferProgressDelegate>);   \
    template HttpRequest GmailClient::urlRequest<Record>(const Url&, const GmailCall<Record>&, std::string_view, \
                                                         std::string_view, const GmailExchangeLimits&);         \
    template Record GmailClient::decode<Record>(std::string_view);

VELMO_GMAIL_CLIENT_RECORD(GmailProfile)
VELMO_GMAIL_CLIENT_RECORD(GmailLabelList)
VELMO_GMAIL_CLIENT_RECORD(GmailLabel)
VELMO_GMAIL_CLIENT_RECORD(GmailThreadPage)
VELMO_GMAIL_CLIENT_RECORD(GmailThread)
VELMO_GMAIL_CLIENT_RECORD(GmailMessagePage)
VELMO_GMAIL_CLIENT_RECORD(GmailMessage)
VELMO_GMAIL_CLIENT_RECORD(GmailMessageRef)
VELMO_GMAIL_CLIENT_RECORD(GmailAttachmentBody)
VELMO_GMAIL_CLIENT_RECORD(GmailHistoryPage)
VELMO_GMAIL_CLIENT_RECORD(GmailWatchResponse)
VELMO_GMAIL_CLIENT_RECORD(GmailSendAsList)
VELMO_GMAIL_CLIENT_RECORD(GmailEmpty)

#undef VELMO_GMAIL_CLIENT_RECORD

}  // namespace velmo
