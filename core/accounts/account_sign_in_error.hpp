#pragma once
#include <optional>
#include <stdexcept>
#include <string>

namespace velmo {

// A sign-in the account manager could not carry out. It has no text for the user: the
// application words its own notices from the case and the reason. what() names the case for
// developers only.
class AccountSignInError : public std::runtime_error {
public:
    enum class Case { failed, offline, unavailable };

    [[nodiscard]] static AccountSignInError failed(std::optional<std::string> reason);
    [[nodiscard]] static AccountSignInError offline();
    [[nodiscard]] static AccountSignInError unavailable();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // The reason of `failed`; none for the other cases.
    [[nodiscard]] const std::optional<std::string>& reason() const noexcept { return reason_; }

    // Same case, and for `failed` equal reasons (two absent reasons are equal).
    bool operator==(const AccountSignInError& other) const noexcept {
        return which_ == other.which_ && reason_ == other.reason_;
    }

private:
    AccountSignInError(Case which, std::optional<std::string> reason);

    Case which_;
    std::optional<std::string> reason_;
};

}  // namespace velmo
