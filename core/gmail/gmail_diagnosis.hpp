#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.hpp"

namespace velmo {

class GmailTokenProvider;
class HttpTransport;

// A self-test of one account's connection to Gmail: it gets an access token and makes three
// read-only requests itself, one after another, outside the client's scheduler, retries and
// request loop, so each line shows the first answer Gmail gave (after at most one token
// refresh per request). Nothing in the application runs it; a command-line front end does.
class GmailDiagnosis {
public:
    // One step of the test and how it went.
    struct Check {
        std::string method;                 // "token", "users.getProfile", "users.history.list" or "users.labels.list"
        std::optional<int> status;          // the HTTP status; absent when no answer was had
        std::optional<std::string> reason;  // Gmail's reason for a refusal, or what went wrong

        // The method, two blanks, then the status and the reason that are present, joined by a
        // blank; "no answer" when neither is.
        [[nodiscard]] std::string line() const;
        // A sentence of advice for a person; absent when the step went well or was skipped.
        [[nodiscard]] std::optional<std::string> meaning() const;

        bool operator==(const Check&) const = default;
    };

    GmailDiagnosis(std::shared_ptr<GmailTokenProvider> tokenProvider, Url baseURL,
                   std::shared_ptr<HttpTransport> session);

    // Never fails: one "token" check when no token could be had, else the profile, history and
    // label checks in that order. Every run starts with a fresh accessToken().
    [[nodiscard]] asio::awaitable<std::vector<Check>> run() const;

    // An address shortened for display: "ann@example.com" gives "a…@e….com"; text that is
    // not a local part and a domain around an "@" gives "…".
    [[nodiscard]] static std::string redacted(std::string_view address);

private:
    std::shared_ptr<GmailTokenProvider> tokenProvider_;
    Url baseURL_;
    std::shared_ptr<HttpTransport> session_;
};

}  // namespace velmo
