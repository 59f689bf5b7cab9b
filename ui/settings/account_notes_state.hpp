#pragma once
// What a per-account note list keeps of its own: which account's note is open. Before the user
// has used a header the first listed account is open; afterwards the one they chose, while it is
// listed. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mailbox/account_summary.hpp"

namespace velmo {

struct AccountNotesState {
    std::optional<std::string> openID{};
    bool hasChosen = false;

    // The id of the open account among `accounts`; none when that account is not listed.
    [[nodiscard]] std::optional<std::string> shownOpenID(const std::vector<AccountSummary>& accounts) const;
    // A header was used: the open account closes, any other opens in its place.
    void toggle(const std::string& accountID, const std::vector<AccountSummary>& accounts);

    bool operator==(const AccountNotesState&) const = default;
};

// The first non-empty line of `text`, as it stands; `emptyPreview` when it has none. Every line
// break of Unicode's list ends a line (LF, VT, FF, CR, CR LF, NEL, U+2028, U+2029).
[[nodiscard]] std::string accountNotePreview(std::string_view text, std::string_view emptyPreview);

// What assistive technologies read of a header: the address while open, the address and the
// preview while closed.
[[nodiscard]] std::string accountNoteHeaderLabel(std::string_view email, std::string_view preview, bool isOpen);

}  // namespace velmo
