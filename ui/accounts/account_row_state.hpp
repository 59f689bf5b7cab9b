#pragma once
// What the settings' accounts page shows of each account and of the add-account line. Pure.
#include <optional>
#include <string>
#include <string_view>

#include "core/accounts/account_capabilities.hpp"
#include "ui/design/color_token.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

struct AccountRowState {
    std::string_view status;   // the status line
    ColorToken statusColour = ColorToken::textTertiary;
    bool showsSignIn = false;  // the "Sign in" button is there
    bool isDisabled = false;   // the whole row, while an operation on the account runs

    bool operator==(const AccountRowState&) const = default;
};

// `busyAccount` is the account the settings are working on, if any.
[[nodiscard]] AccountRowState accountRowState(const AccountSummary& account,
                                              const std::optional<std::string>& busyAccount,
                                              AccountCapabilities capabilities);

struct AddAccountLine {
    std::string_view title;
    bool isEnabled = false;
    // Why adding is impossible; none when it is possible.
    std::optional<std::string_view> explanation{};

    bool operator==(const AddAccountLine&) const = default;
};

// Why a run cannot sign in: the launch runs on invented mail and keeps off the user's data; the
// configuration names no client, or one that is not Google's; the mail database did not open.
enum class SignInSetup { ready, offInLaunch, noClientID, notGoogleClientID, noMailDatabase };

[[nodiscard]] AddAccountLine addAccountLine(AccountCapabilities capabilities, bool isAddingAccount, SignInSetup setup);

}  // namespace velmo
