#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace velmo {

// A failure of the update engine itself, with its user-facing text. Codes are the engine's own
// error domain; two of them the delegate reads as "nothing new" rather than as a failure.
class UpdateError : public std::runtime_error {
public:
    enum class Code : int {
        noUpdateFound = 1001,
        badConfiguration = 2001,
        feedUnreadable = 2002,
        signatureInvalid = 3001,
        feedOlderThanSeen = 3002,
        downgrade = 3003,
        insecureAddress = 3004,
        downloadFailed = 3005,
        archiveMismatch = 3006,
        installFailed = 4001,
        notInstalled = 4002,
        installationCancelled = 4007,
    };

    UpdateError(Code code, const std::string& text) : std::runtime_error(text), code_(code) {}

    [[nodiscard]] Code code() const noexcept { return code_; }

private:
    Code code_;
};

// The error's own text (its what()), as the error line shows it; "Unknown error" for a value
// that is not a std::exception.
[[nodiscard]] std::string localizedDescription(const std::exception_ptr& error);
// The error with its type and code and, after ": caused by ", each error nested in it, as the
// scripted run's failure line writes it.
[[nodiscard]] std::string fullDescription(const std::exception_ptr& error);
// The error, or one nested in it (std::nested_exception, followed while it holds one), is a
// UrlError for a missing or broken connection: not connected, lost, timed out, no host, refused,
// DNS, roaming off or data not allowed.
[[nodiscard]] bool isConnectionFailure(const std::exception_ptr& error);

}  // namespace velmo
