#include "core/gmail/gmail_diagnosis.hpp"

#include <chrono>
#include <exception>
#include <utility>
#include <variant>

#include "core/gmail/gmail_call.hpp"
#include "core/gmail/gmail_call_limits.hpp"
#include "core/gmail/gmail_error_body.hpp"
#include "core/gmail/gmail_token_provider.hpp"
#include "core/gmail/gmail_transport_failure.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/sync_problem.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

constexpr std::string_view kNoToken = "no token";
constexpr std::string_view kSkipped = "skipped, no history ID";
constexpr std::string_view kEllipsis = "\u2026";

// The token the three requests share: one refreshed by a request is used by those after it,
// and one that could not be refreshed is gone for them too.
struct TokenHolder {
    std::optional<std::string> token;
};

template <class Response>
struct Probed {
    GmailDiagnosis::Check check;
    std::optional<Response> record;
};

std::string failureReason(const std::exception_ptr& error) {
    const GmailTransportFailure failure = GmailTransportFailure::classify(error);
    if (std::holds_alternative<GmailTransportFailure::Offline>(failure.value)) return "offline";
    if (std::holds_alternative<GmailTransportFailure::Cancelled>(failure.value)) return "cancelled";
    const UrlError::Code code = std::holds_alternative<GmailTransportFailure::Ambiguous>(failure.value)
                                    ? std::get<GmailTransportFailure::Ambiguous>(failure.value).code
                                    : std::get<GmailTransportFailure::Fatal>(failure.value).code;
    return "transport " + std::to_string(static_cast<int>(code));
}

// A 2xx answer that does not decode still shows that Gmail answered; only the record is missing.
template <class Response>
std::optional<Response> decoded(std::string_view body) {
    try {
        return decodeGmailRecord<Response>(body);
    } catch (const GmailDecodingError&) {
        return std::nullopt;
    }
}

// One request, straight to the endpoint: after a 401 the token is refreshed once and the
// request made again; the answer after that is the check, whatever it is.
template <class Response>
asio::awaitable<Probed<Response>> probe(GmailTokenProvider& tokens, HttpTransport& session, const Url& baseURL,
                                        GmailCall<Response> call, std::string method, TokenHolder& holder) {
    const auto withoutRecord = [&method](std::optional<int> status, std::optional<std::string> reason) {
        return Probed<Response>{GmailDiagnosis::Check{method, status, std::move(reason)}, std::nullopt};
    };
    bool refreshed = false;
    for (;;) {
        const auto url = Url::parse(baseURL.text() + call.target());
        const bool absolute = url && url->scheme() && url->percentEncodedHost() && !url->percentEncodedHost()->empty();
        if (!holder.token || !absolute) co_return withoutRecord(std::nullopt, std::string(kNoToken));

        HttpRequest request;
        request.method = std::string(rawValue(call.method));
        request.url = url->text();
        request.headers = {{"Authorization", "Bearer " + *holder.token}, {"Accept", "application/json"}};
        // The deadlines and answer bound the client gives the same call: a stalled Gmail is told
        // within seconds, and no answer outgrows what the check reads.
        const GmailExchangeLimits limits = GmailCallLimits{}.call(call.cost, 0, std::nullopt);
        request.idleTimeout = limits.firstByte;
        request.totalTimeout = limits.whole;
        request.maxBodyBytes = limits.maxAnswerBytes;

        std::optional<HttpResponse> answer;
        std::exception_ptr failure;
        try {
            auto exchange = session.send(std::move(request));
            answer = co_await std::move(exchange);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) co_return withoutRecord(std::nullopt, failureReason(failure));

        const int status = answer->head.status;
        if (status == 401 && !refreshed) {
            std::optional<std::string> fresh;
            std::exception_ptr refreshFailure;
            try {
                auto refresh = tokens.refreshAccessToken(*holder.token);
                fresh = co_await std::move(refresh);
            } catch (...) {
                refreshFailure = std::current_exception();
            }
            if (refreshFailure) {
                holder.token.reset();
                co_return withoutRecord(std::nullopt, std::string(kNoToken));
            }
            holder.token = std::move(fresh);
            refreshed = true;
            continue;
        }
        if (status < 200 || status > 299) {
            const auto body = GmailErrorBody::decode(answer->body);
            co_return withoutRecord(status, body ? body->reason : std::nullopt);
        }
        co_return Probed<Response>{GmailDiagnosis::Check{method, status, std::nullopt},
                                   decoded<Response>(answer->body)};
    }
}

std::string_view firstCharacter(std::string_view text) noexcept {
    return text.substr(0, graphemePrefixLength(text, 1));
}

// Pieces of `text` between `separator`s, empty ones left out; with `maxSplits`, the text after
// that many pieces is the last piece, whole. Empty pieces do not count towards the splits.
std::vector<std::string_view> pieces(std::string_view text, char separator, std::optional<std::size_t> maxSplits) {
    std::vector<std::string_view> found;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        if (i > start) found.push_back(text.substr(start, i - start));
        start = i + 1;
        if (maxSplits && found.size() == *maxSplits) break;
    }
    if (start < text.size()) found.push_back(text.substr(start));
    return found;
}

}  // namespace

std::string GmailDiagnosis::Check::line() const {
    std::string text = method + "  ";
    if (!status && !reason) return text + "no answer";
    if (status) text += std::to_string(*status);
    if (status && reason) text += ' ';
    if (reason) text += *reason;
    return text;
}

std::optional<std::string> GmailDiagnosis::Check::meaning() const {
    if (status && *status >= 200 && *status <= 299) return std::nullopt;
    if (status == 401) return "The sign-in was not accepted. Run velmo-cli login for this account again.";
    if (status == 403) {
        switch (classifyProviderError(reason)) {
            case SyncProblem::dailyLimit: return "The Cloud project used its Gmail quota for today.";
            case SyncProblem::blockedByAdmin:
                return "The Google Workspace admin does not allow this app for the domain.";
            case SyncProblem::missingPermission:
                return "The sign-in lacks the Gmail permission. Sign in again and allow mail access.";
            case SyncProblem::apiNotEnabled: return "The Gmail API is not turned on in the app's Cloud project.";
            case SyncProblem::refused: return "Google refused the request for this account.";
            case SyncProblem::rateLimited:
                return "Google is limiting requests for this account. The app waits and retries.";
        }
    }
    if (status == 404 && method == "users.history.list") return "The saved history is too old. The app resyncs.";
    if (status == 429) return "Google is limiting requests for this account. The app waits and retries.";
    if (status) return "Gmail answered " + std::to_string(*status) + ".";
    if (reason == kSkipped) return std::nullopt;
    return "No answer from Gmail. Check the network and try again.";
}

GmailDiagnosis::GmailDiagnosis(std::shared_ptr<GmailTokenProvider> tokenProvider, Url baseURL,
                               std::shared_ptr<HttpTransport> session)
    : tokenProvider_(std::move(tokenProvider)), baseURL_(std::move(baseURL)), session_(std::move(session)) {}

asio::awaitable<std::vector<GmailDiagnosis::Check>> GmailDiagnosis::run() const {
    TokenHolder holder;
    std::exception_ptr tokenFailure;
    try {
        auto access = tokenProvider_->accessToken();
        holder.token = co_await std::move(access);
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (tokenFailure) {
        co_return std::vector<Check>{Check{"token", std::nullopt, thrownTypeName(tokenFailure)}};
    }

    std::vector<Check> checks;
    auto profileProbe = probe(*tokenProvider_, *session_, baseURL_, GmailCalls::profile(), "users.getProfile", holder);
    Probed<GmailProfile> profile = co_await std::move(profileProbe);
    checks.push_back(std::move(profile.check));

    if (profile.record) {
        auto historyCall = GmailCalls::history(profile.record->historyId, std::nullopt, 1, std::nullopt);
        auto historyProbe =
            probe(*tokenProvider_, *session_, baseURL_, std::move(historyCall), "users.history.list", holder);
        Probed<GmailHistoryPage> history = co_await std::move(historyProbe);
        checks.push_back(std::move(history.check));
    } else {
        checks.push_back(Check{"users.history.list", std::nullopt, std::string(kSkipped)});
    }

    auto labelsProbe = probe(*tokenProvider_, *session_, baseURL_, GmailCalls::labels(), "users.labels.list", holder);
    Probed<GmailLabelList> labels = co_await std::move(labelsProbe);
    checks.push_back(std::move(labels.check));
    co_return checks;
}

std::string GmailDiagnosis::redacted(std::string_view address) {
    const auto parts = pieces(address, '@', 1);
    if (parts.size() != 2) return std::string(kEllipsis);
    const std::string_view local = parts[0];
    const std::string_view domain = parts[1];
    const auto labels = pieces(domain, '.', std::nullopt);
    std::string text(firstCharacter(local));
    text += kEllipsis;
    text += '@';
    text += firstCharacter(domain);
    text += kEllipsis;
    if (!labels.empty()) {
        text += '.';
        text += labels.back();
    }
    return text;
}

}  // namespace velmo
