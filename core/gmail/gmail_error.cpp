#include "core/gmail/gmail_error.hpp"

#include <chrono>
#include <string_view>
#include <utility>

namespace velmo {
namespace {

using Case = GmailError::Case;

struct Sentence {
    Case which;
    bool withOptionalPart;  // rateLimited: a wait is known; api: Gmail named a reason
    std::string_view text;  // {name} stands for a payload value
};

constexpr Sentence kSentences[] = {
    {Case::rateLimited, false, "Gmail is rate limiting this account."},
    {Case::rateLimited, true, "Gmail is rate limiting this account. Retry in {seconds} s."},
    {Case::server, false, "Gmail had a server error ({status})."},
    {Case::api, false, "Gmail refused the request ({status})."},
    {Case::api, true, "Gmail refused the request ({status}, {reason})."},
    {Case::transport, false, "The connection failed ({code})."},
    {Case::invalidResponse, false, "Unexpected response from Gmail ({detail})."},
    {Case::tokenUnavailable, false, "No access token available ({detail})."},
    {Case::needsReauth, false, "The account needs a new sign-in."},
    {Case::historyTooOld, false, "The saved history ID is too old. A resync is needed."},
    {Case::notFound, false, "Gmail could not find it."},
    {Case::offline, false, "No connection to Gmail."},
};

}  // namespace

GmailError::GmailError(Case which, Payload payload)
    : std::runtime_error(sentence(which, payload)), which_(which), payload_(std::move(payload)) {}

bool GmailError::concernsOneCall() const noexcept {
    switch (which_) {
        case Case::rateLimited:
        case Case::server:
        case Case::api:
        case Case::invalidResponse:
        case Case::historyTooOld:
        case Case::notFound: return true;
        case Case::transport:
        case Case::tokenUnavailable:
        case Case::needsReauth:
        case Case::offline: return false;
    }
    return false;
}

std::string GmailError::logLabel() const {
    switch (which_) {
        case Case::rateLimited: return "rateLimited";
        case Case::server: return std::to_string(payload_.status);
        case Case::api:
            return payload_.reason ? std::to_string(payload_.status) + " " + *payload_.reason
                                   : std::to_string(payload_.status);
        case Case::transport: return "transport " + std::to_string(static_cast<int>(payload_.code));
        case Case::invalidResponse: return "invalidResponse";
        case Case::tokenUnavailable: return "tokenUnavailable";
        case Case::needsReauth: return "401 reauth";
        case Case::historyTooOld: return "404 historyTooOld";
        case Case::notFound: return "404";
        case Case::offline: return "offline";
    }
    return {};
}

GmailError GmailError::markedMayHaveTakenEffect() const {
    Payload marked = payload_;
    marked.mayHaveTakenEffect = true;
    return GmailError(which_, std::move(marked));
}

// One pass over the sentence, so a reason or detail that itself holds "{status}" stays as it is.
std::string GmailError::sentence(Case which, const Payload& payload) {
    const auto valueNamed = [&payload](std::string_view name) -> std::string {
        // Whole seconds, truncated: a wait of 1.9 s reads "1".
        if (name == "seconds") {
            return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*payload.retryAfter).count());
        }
        if (name == "status") return std::to_string(payload.status);
        if (name == "reason") return *payload.reason;
        if (name == "code") return std::to_string(static_cast<int>(payload.code));
        return payload.detail;
    };
    const bool withOptionalPart = (which == Case::rateLimited && payload.retryAfter.has_value()) ||
                                  (which == Case::api && payload.reason.has_value());
    for (const Sentence& entry : kSentences) {
        if (entry.which != which || entry.withOptionalPart != withOptionalPart) continue;
        std::string text;
        std::string_view rest = entry.text;
        for (auto open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
            const auto close = rest.find('}', open);
            text.append(rest.substr(0, open));
            text.append(valueNamed(rest.substr(open + 1, close - open - 1)));
            rest.remove_prefix(close + 1);
        }
        text.append(rest);
        return text;
    }
    return {};
}

GmailError GmailError::rateLimited(std::optional<Duration> retryAfter) {
    return GmailError(Case::rateLimited, Payload{.retryAfter = retryAfter});
}

GmailError GmailError::server(int status) { return GmailError(Case::server, Payload{.status = status}); }

GmailError GmailError::api(int status, std::optional<std::string> reason, std::optional<std::string> message) {
    return GmailError(Case::api, Payload{.status = status, .reason = std::move(reason), .message = std::move(message)});
}

GmailError GmailError::transport(UrlError::Code code) { return GmailError(Case::transport, Payload{.code = code}); }

GmailError GmailError::invalidResponse(std::string detail) {
    return GmailError(Case::invalidResponse, Payload{.detail = std::move(detail)});
}

GmailError GmailError::tokenUnavailable(std::string detail) {
    return GmailError(Case::tokenUnavailable, Payload{.detail = std::move(detail)});
}

GmailError GmailError::needsReauth() { return GmailError(Case::needsReauth, {}); }
GmailError GmailError::historyTooOld() { return GmailError(Case::historyTooOld, {}); }
GmailError GmailError::notFound() { return GmailError(Case::notFound, {}); }
GmailError GmailError::offline() { return GmailError(Case::offline, {}); }

}  // namespace velmo
