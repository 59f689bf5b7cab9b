#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/async/clock.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {

// The one error that leaves the Gmail client, besides cancellation. Callers decide what to do
// next by its case; what() is the case's sentence for the user. Payload accessors of other
// cases give empty values.
class GmailError : public std::runtime_error {
public:
    enum class Case {
        rateLimited,
        server,
        api,
        transport,
        invalidResponse,
        tokenUnavailable,
        needsReauth,
        historyTooOld,
        notFound,
        offline,
    };

    // Gmail is throttling the account and the client stopped retrying; the wait Gmail asked for.
    static GmailError rateLimited(std::optional<Duration> retryAfter);
    // A 5xx answer not retried, or whose retries ran out.
    static GmailError server(int status);
    // Gmail refused the request for good; reason and message from its error body.
    static GmailError api(int status, std::optional<std::string> reason, std::optional<std::string> message);
    // A failed exchange that does not mean "offline".
    static GmailError transport(UrlError::Code code);
    // The answer could not be used; `detail` names what was wrong ("decode GmailThread").
    static GmailError invalidResponse(std::string detail);
    // The token provider failed in an unexpected way; `detail` names its error type.
    static GmailError tokenUnavailable(std::string detail);
    static GmailError needsReauth();
    static GmailError historyTooOld();
    static GmailError notFound();
    // No usable route to Gmail, or Gmail left a request without an answer within its deadline.
    static GmailError offline();

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const std::optional<Duration>& retryAfter() const noexcept { return payload_.retryAfter; }
    [[nodiscard]] int status() const noexcept { return payload_.status; }
    [[nodiscard]] const std::optional<std::string>& reason() const noexcept { return payload_.reason; }
    // Never part of what(): Gmail's own wording is for the log.
    [[nodiscard]] const std::optional<std::string>& message() const noexcept { return payload_.message; }
    [[nodiscard]] UrlError::Code code() const noexcept { return payload_.code; }
    [[nodiscard]] const std::string& detail() const noexcept { return payload_.detail; }

    // The short text of the error in log lines: "403 domainPolicy", "transport -1009",
    // "401 reauth". Gmail's message never appears in it.
    [[nodiscard]] std::string logLabel() const;

    // Whether the failure belongs to the one call that met it (a refusal, a server or decoding
    // error, a missing item) rather than to the exchange, the connection or the sign-in, which
    // every other call would meet as well.
    [[nodiscard]] bool concernsOneCall() const noexcept;

    // A request that must not be repeated (a send, a label creation) failed in a way that leaves
    // open whether Gmail carried it out: the exchange broke after the request went out, or Gmail
    // answered with a server error. Whoever repeats such a request checks Gmail first, or the mail
    // may go out twice. Requests that Gmail refused, or that never left, are never marked; a
    // cancelled exchange ends with the cancellation error, which carries no mark, and is to be
    // treated the same way.
    [[nodiscard]] bool mayHaveTakenEffect() const noexcept { return payload_.mayHaveTakenEffect; }
    // This error, marked as above.
    [[nodiscard]] GmailError markedMayHaveTakenEffect() const;

    // Same case and equal payload; an absent wait or reason equals only an absent one, and a
    // marked error only a marked one.
    bool operator==(const GmailError& other) const noexcept {
        return which_ == other.which_ && payload_ == other.payload_;
    }

private:
    struct Payload {
        std::optional<Duration> retryAfter{};
        int status = 0;
        std::optional<std::string> reason{};
        std::optional<std::string> message{};
        UrlError::Code code = UrlError::Code::unknown;
        std::string detail{};
        bool mayHaveTakenEffect = false;
        bool operator==(const Payload&) const = default;
    };
    GmailError(Case which, Payload payload);
    static std::string sentence(Case which, const Payload& payload);

    Case which_;
    Payload payload_;
};

}  // namespace velmo
