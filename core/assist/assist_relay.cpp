#include "core/assist/assist_relay.hpp"

#include <chrono>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/assist/anthropic_messages_client.hpp"
#include "core/assist/assist_error.hpp"
#include "core/assist/assist_key_store.hpp"
#include "core/assist/detail/assist_json_fields.hpp"
#include "core/assist/detail/assist_log.hpp"
#include "core/content/retry_after.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using RelayCase = AssistError::Case;

constexpr auto kInstallTimeout = 60s;

bool relayTextHasContent(std::string_view text) { return !trimWhitespaceAndNewlines(text).empty(); }

// The ID token goes only where no one on the way can read it: https, or the loopback address
// of a test server.
bool mayCarryIdentity(const Url& base) {
    const auto& scheme = base.scheme();
    if (scheme == "https") return true;
    return scheme == "http" && base.host() == std::optional<std::string>("127.0.0.1");
}

// The error type an install failure names; "relay_unavailable" when the body names none, so a
// failed install is never mistaken for a success or a provider error.
std::string installErrorType(const std::string& body) {
    const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (document.is_object()) {
        try {
            if (const auto* error = detail::assistOptionalObject(document, "error")) {
                if (auto type = detail::assistAPIErrorBody(*error).type) return *type;
            }
        } catch (const detail::UndecodableAssistJSON&) {
            // An envelope of the wrong shape names no type: the default below stands.
        }
    }
    return "relay_unavailable";
}

// The token of a 200 answer, {"token": "..."}; other keys are ignored.
std::optional<std::string> issuedToken(const std::string& body) {
    const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    const auto found = document.find("token");
    if (found == document.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

struct InstallInputs {
    AssistRelay::IdentityToken identityToken;
    std::string installURL;
    bool mayCarryIdentity;
    std::shared_ptr<HttpTransport> session;
    std::shared_ptr<AssistKeyStore> tokenStore;
    Clock clock;
};

// Runs apart from the relay and refers back to nothing of it, so the relay may go on serving
// while the request is under way.
asio::awaitable<std::string> runInstall(InstallInputs inputs) {
    // The identity is not even asked for when the relay's address may not carry it.
    if (!inputs.mayCarryIdentity) throw AssistError(RelayCase::relayUnavailable);
    std::optional<std::string> identity = co_await inputs.identityToken();
    if (!identity) throw AssistError(RelayCase::notSignedIn);
    HttpRequest request{.method = "POST",
                        .url = inputs.installURL,
                        .headers = {{"authorization", "Bearer " + *identity}, {"accept", "application/json"}},
                        .body = std::string()};
    request.totalTimeout = kInstallTimeout;
    const HttpResponse response = co_await inputs.session->send(std::move(request));
    if (response.head.status == 200) {
        auto token = issuedToken(response.body);
        if (!token || !relayTextHasContent(*token)) throw AssistError(RelayCase::unexpectedResponse);
        try {
            inputs.tokenStore->write(*token);
        } catch (const std::exception&) {
            // The token still serves this call; the next token() finds none and installs again.
        }
        co_return *token;
    }
    const auto retryAfter = parseRetryAfter(headerValue(response.head.headers, "retry-after"), inputs.clock());
    std::optional<Duration> wait;
    if (retryAfter) wait = Duration(*retryAfter);
    throw AssistError::from(response.head.status, installErrorType(response.body), std::nullopt, wait);
}

}  // namespace

// The install under way: its task and the one result every waiter receives.
struct AssistRelay::Issuing {
    std::optional<Task> task;
    std::optional<std::string> token;
    std::optional<AssistError> failure;
};

AssistRelay::AssistRelay(const asio::any_io_executor& executor, Url baseURL, std::shared_ptr<AssistKeyStore> tokenStore,
                         IdentityToken identityToken, std::shared_ptr<HttpTransport> session, Clock clock)
    : Actor(executor),
      baseURL_(std::move(baseURL)),
      tokenStore_(std::move(tokenStore)),
      identityToken_(std::move(identityToken)),
      session_(session ? std::move(session) : std::shared_ptr<HttpTransport>(AnthropicMessagesClient::makeSession())),
      clock_(std::move(clock)) {}

std::string AssistRelay::appended(std::string_view path) const {
    std::string text = baseURL_.text();
    if (text.empty() || text.back() != '/') text += '/';
    text += path;
    return text;
}

std::string AssistRelay::writeURL() const { return appended("v1/write"); }
std::string AssistRelay::installURL() const { return appended("v1/install"); }

asio::awaitable<std::string> AssistRelay::token() {
    return isolated([this]() -> asio::awaitable<std::string> {
        std::optional<std::string> stored;
        try {
            stored = tokenStore_->read();
        } catch (const AssistKeyStoreError& error) {
            throw AssistError::keyUnavailable(error.status());
        } catch (const std::exception&) {
            throw AssistError::keyUnavailable(0);
        }
        if (stored && relayTextHasContent(*stored)) co_return *stored;
        co_return co_await install();
    });
}

asio::awaitable<std::string> AssistRelay::renewToken(std::string rejecting) {
    return isolated([this, rejecting = std::move(rejecting)]() -> asio::awaitable<std::string> {
        std::optional<std::string> stored;
        try {
            stored = tokenStore_->read();
        } catch (const std::exception&) {
            // An unreadable store counts as empty: the renewal installs a new token.
        }
        if (stored && relayTextHasContent(*stored) && *stored != rejecting) co_return *stored;
        try {
            tokenStore_->remove();
        } catch (const std::exception&) {
            // The install below overwrites whatever stayed.
        }
        co_return co_await install();
    });
}

asio::awaitable<std::string> AssistRelay::install() {
    return isolated([this]() -> asio::awaitable<std::string> {
        std::shared_ptr<Issuing> issuing = issuing_;
        if (!issuing) {
            issuing = std::make_shared<Issuing>();
            InstallInputs inputs{identityToken_, installURL(), mayCarryIdentity(baseURL_), session_, tokenStore_, clock_};
            // Off the strand: the relay goes on serving while the request is out. The failure is
            // logged here, once, however many callers wait for it.
            issuing->task = Task::spawn(strand().get_inner_executor(), [issuing, inputs = std::move(inputs)]() -> asio::awaitable<void> {
                std::exception_ptr thrown;
                try {
                    issuing->token = co_await runInstall(inputs);
                } catch (...) {
                    thrown = std::current_exception();
                }
                if (!thrown) co_return;
                issuing->failure = AssistError::from(thrown);
                detail::assistLog().error("Install token failed: %{public}s", issuing->failure->logName());
            });
            issuing_ = issuing;
        }
        // The body keeps its failure to itself, so the join only waits; a cancelled waiter
        // still waits for the one result.
        co_await issuing->task->joinToTheEnd(WaitErrors::dropped);
        if (issuing_ == issuing) issuing_.reset();
        if (issuing->token) co_return *issuing->token;
        if (!issuing->failure) throw AssistError(RelayCase::unexpectedResponse);
        if (issuing->failure->which() == RelayCase::relayUnauthorized) throw AssistError(RelayCase::relayRefused);
        throw *issuing->failure;
    });
}

}  // namespace velmo
