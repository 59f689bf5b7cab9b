#include "core/assist/anthropic_messages_client.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/assist/assist_error.hpp"
#include "core/assist/detail/assist_json_fields.hpp"
#include "core/assist/detail/assist_log.hpp"
#include "core/assist/message_stream_reader.hpp"
#include "core/assist/messages_request.hpp"
#include "core/content/retry_after.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/http_transport.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ClientErrorCase = AssistError::Case;

// An error answer's body is read only this far: what it says fits well inside, and a hostile
// or broken server cannot make the client hold more.
constexpr std::size_t kErrorBodyLimit = 65'536;
// The longest one attempt may take, head and body: a long answer keeps bytes moving, and the
// idle time-out of each request catches a stalled one sooner.
constexpr std::chrono::milliseconds kAttemptTotalTimeout = 600s;

// The client's own retries: the failures that a second attempt of the same request may cure.
// Offline and the relay's cases are left to the caller, who knows when to try again.
bool clientRetries(const AssistError& error) noexcept {
    switch (error.which()) {
        case ClientErrorCase::rateLimited:
        case ClientErrorCase::server:
        case ClientErrorCase::network:
        case ClientErrorCase::overloaded:
        case ClientErrorCase::interrupted:
            return true;
        default:
            return false;
    }
}

std::string outcomeName(const MessagesResult& result) {
    struct Name {
        std::string operator()(const MessagesResult::Completed&) const { return "completed"; }
        std::string operator()(const MessagesResult::Declined&) const { return "declined"; }
        std::string operator()(const MessagesResult::Truncated& truncated) const {
            return "truncated (" + std::string(rawValue(truncated.reason)) + ")";
        }
    };
    return std::visit(Name{}, result.value);
}

// The request id is the provider's own tracking number, safe to show; the answer's text never
// reaches the log.
void logResponse(const MessagesResult& result) {
    const MessagesResponseInfo& info = result.info();
    detail::assistLog().info("Response %{public}s: input %ld, cache read %ld, cache write %ld, output %ld, request %{public}s",
                     outcomeName(result), info.usage.inputTokens, info.usage.cacheReadInputTokens,
                     info.usage.cacheCreationInputTokens, info.usage.outputTokens, info.requestID.value_or("-"));
}

// The type and message of an error answer's envelope, {"error": {"type": ..., "message": ...}};
// neither when the body is no such JSON.
APIErrorBody errorEnvelope(const std::string& body) {
    const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return {};
    try {
        if (const auto* error = detail::assistOptionalObject(document, "error")) return detail::assistAPIErrorBody(*error);
    } catch (const detail::UndecodableAssistJSON&) {
        // An envelope of the wrong shape says nothing: the status alone decides.
    }
    return {};
}

// Collects an error answer's body up to the limit; the rest is never read, since dropping the
// stream ends the exchange.
asio::awaitable<std::string> errorBody(AsyncStream<std::string> body) {
    std::string collected;
    while (collected.size() < kErrorBodyLimit) {
        auto piece = co_await body.next();
        if (!piece) break;
        collected.append(*piece);
    }
    if (collected.size() > kErrorBodyLimit) collected.resize(kErrorBodyLimit);
    co_return collected;
}

}  // namespace

std::unique_ptr<CurlTransport> AnthropicMessagesClient::makeSession(std::optional<std::string> trustedCertificates) {
    return std::make_unique<CurlTransport>(
        CurlTransport::Configuration{.idleTimeout = 60s, .trustedCertificates = std::move(trustedCertificates)});
}

AnthropicMessagesClient::AnthropicMessagesClient(HttpTransport& session, AssistConfiguration configuration, Sleep sleep,
                                                 Random jitter, Clock clock)
    : session_(&session),
      configuration_(std::move(configuration)),
      sleep_(std::move(sleep)),
      jitter_(std::move(jitter)),
      clock_(std::move(clock)) {}

asio::awaitable<MessagesResult> AnthropicMessagesClient::send(const MessagesRequest& request, std::string credential,
                                                              bool isAPIKey, AssistProgressCallback progress) const {
    std::string body;
    try {
        body = request.encodedBody();
    } catch (const std::exception&) {
        // Nothing went out: no attempt to retry and nothing the log could add.
        throw AssistError(ClientErrorCase::unexpectedResponse);
    }
    const bool hasFallbacks = request.fallbacks.has_value();
    for (int attemptNumber = 1;; ++attemptNumber) {
        std::exception_ptr failure;
        try {
            MessagesResult result = co_await attempt(body, credential, isAPIKey, hasFallbacks, progress);
            logResponse(result);
            co_return result;
        } catch (...) {
            failure = std::current_exception();
        }
        AssistError error = AssistError::from(failure);
        std::optional<Duration> delay;
        if (clientRetries(error) && attemptNumber < configuration_.maxAttempts) delay = retryDelay(error, attemptNumber);
        if (!delay) {
            // logName leaves invalidRequest's provider message out: it can quote the key.
            detail::assistLog().error("Request failed: %{public}s, attempt %ld", error.logName(), static_cast<long>(attemptNumber));
            throw error;
        }
        bool slept = false;
        try {
            co_await sleep_(*delay);
            slept = true;
        } catch (...) {
            // The sleep throws when the send is cancelled while it waits: the caller stopped it,
            // so there is no failure to log.
        }
        if (!slept) throw AssistError(ClientErrorCase::cancelled);
    }
}

asio::awaitable<MessagesResult> AnthropicMessagesClient::attempt(const std::string& body, const std::string& credential,
                                                                 bool isAPIKey, bool hasFallbacks,
                                                                 const AssistProgressCallback& progress) const {
    HttpRequest request = messagesHttpRequest(body, credential, isAPIKey, hasFallbacks, configuration_);
    request.totalTimeout = kAttemptTotalTimeout;
    if (progress) progress(AssistProgress::sent());
    HttpProgress unreported;
    HttpStreamedResponse response = co_await session_->stream(std::move(request), std::move(unreported));
    std::optional<std::string> requestID = headerValue(response.head.headers, "request-id");
    if (response.head.status == 200) {
        co_return co_await readMessageStream(std::move(response.body), std::move(requestID), progress);
    }
    const std::string collected = co_await errorBody(std::move(response.body));
    const APIErrorBody envelope = errorEnvelope(collected);
    const auto retryAfter = parseRetryAfter(headerValue(response.head.headers, "retry-after"), clock_());
    std::optional<Duration> wait;
    if (retryAfter) wait = Duration(*retryAfter);
    throw AssistError::from(response.head.status, envelope.type, envelope.message, wait);
}

std::optional<Duration> AnthropicMessagesClient::retryDelay(const AssistError& error, int attempt) const {
    if (error.which() == ClientErrorCase::rateLimited && error.retryAfter()) {
        if (*error.retryAfter() > configuration_.maxRetryDelay) return std::nullopt;
        return *error.retryAfter();
    }
    const int doublings = std::clamp(attempt - 1, 0, 6);
    const Duration base = std::chrono::duration_cast<Duration>(500ms) * (1 << doublings);
    const Duration capped = std::min(base, configuration_.maxRetryDelay);
    const double fraction = std::clamp(jitter_ ? jitter_() : 0.0, 0.0, 1.0) * 0.25;
    return capped + std::chrono::duration_cast<Duration>(std::chrono::duration<double, Duration::period>(
                        static_cast<double>(capped.count()) * fraction));
}

}  // namespace velmo
