/*
 * Decides which account's note is open and builds the texts of a note's header. The open account
 * is worked out anew from the current list on each query, so an account that leaves the list stops
 * being shown without any change to the state.
 */
#include "ui/settings/account_notes_state.hpp"

#include <algorithm>

namespace velmo {

std::optional<std::string> AccountNotesState::shownOpenID(const std::vector<AccountSummary>& accounts) const {
    if (!hasChosen) {
        if (accounts.empty()) return std::nullopt;
        return accounts.front().id;
    }
    if (!openID) return std::nullopt;
    const bool listed =
        std::any_of(accounts.begin(), accounts.end(), [&](const AccountSummary& account) { return account.id == *openID; });
    return listed ? openID : std::nullopt;
}

void AccountNotesState::toggle(const std::string& accountID, const std::vector<AccountSummary>& accounts) {
    // Asked before hasChosen is set: for the first account, open by default, the answer would
    // otherwise be none, and its first use would open it instead of closing it.
    const bool wasOpen = shownOpenID(accounts) == accountID;
    hasChosen = true;
    if (wasOpen) {
        openID.reset();
    } else {
        openID = accountID;
    }
}

namespace {

// The length of the line break starting at `at`, 0 when none does.
std::size_t lineBreakLength(std::string_view text, std::size_t at) {
    // A plain char may be signed, and then a byte such as 0xC2 would compare as negative and match
    // nothing.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r') return 1;
    const auto next = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0U;
    };
    if (byte == 0xC2 && next(1) == 0x85) return 2;                                   // NEL
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) return 3;  // U+2028, U+2029
    return 0;
}

}  // namespace

// Moves byte by byte; a break with nothing before it only shifts the start. With CR LF, "Hi", LF,
// the start goes from 0 to 1 to 2, and the LF at 4 returns "Hi".
std::string accountNotePreview(std::string_view text, std::string_view emptyPreview) {
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = lineBreakLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (at > start) return std::string(text.substr(start, at - start));
        at += length;
        start = at;
    }
    if (start < text.size()) return std::string(text.substr(start));
    return std::string(emptyPreview);
}

std::string accountNoteHeaderLabel(std::string_view email, std::string_view preview, bool isOpen) {
    std::string label(email);
    if (!isOpen) {
        label += ", ";
        label += preview;
    }
    return label;
}

}  // namespace velmo
