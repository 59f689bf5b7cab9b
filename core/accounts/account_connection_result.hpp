#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmo {

// The outcome of one sign-in attempt, as the accounts controller and onboarding receive it.
struct AccountConnectionResult {
    struct Connected {
        std::string email;  // the signed-in mailbox's address
        bool operator==(const Connected&) const = default;
    };
    struct Failed {
        std::optional<std::string> reason{};  // a text for the user, when there is one
        bool operator==(const Failed&) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    struct Offline {
        bool operator==(const Offline&) const = default;
    };
    struct Unavailable {  // sign-in is not configured here
        bool operator==(const Unavailable&) const = default;
    };
    using Value = std::variant<Connected, Failed, Cancelled, Offline, Unavailable>;

    Value value;

    [[nodiscard]] static AccountConnectionResult connected(std::string email) { return {Connected{std::move(email)}}; }
    [[nodiscard]] static AccountConnectionResult failed(std::optional<std::string> reason = std::nullopt) {
        return {Failed{std::move(reason)}};
    }
    [[nodiscard]] static AccountConnectionResult cancelled() { return {Cancelled{}}; }
    [[nodiscard]] static AccountConnectionResult offline() { return {Offline{}}; }
    [[nodiscard]] static AccountConnectionResult unavailable() { return {Unavailable{}}; }

    bool operator==(const AccountConnectionResult&) const = default;
};

// "connected(ann@example.com)", "failed(No such account.)", "failed", "cancelled", "offline",
// "unavailable": for test failures and log lines of developers.
std::ostream& operator<<(std::ostream& stream, const AccountConnectionResult& result);

}  // namespace velmo
