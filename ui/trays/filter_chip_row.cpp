/*
 * Builds the row of filter chips from a snapshot of the inbox state and decides whether a search
 * counts as narrowed. The caller puts the result of `isSearchNarrowed` into the inputs, where it
 * picks the account chip's action during a search. The chips are appended in display order, so the
 * order of the steps is the order on screen.
 */
#include "ui/trays/filter_chip_row.hpp"

namespace velmo {

std::vector<FilterChip> filterChips(const FilterChipInputs& inputs) {
    std::vector<FilterChip> chips;
    const auto& filters = inputs.activeFilters;
    if (const auto& account = inputs.currentAccount) {
        FilterChipAction action = FilterChipAction::showAllAccounts;
        if (inputs.isSearching) {
            // During a search the chip acts on the search's scope and not on the place shown. One
            // that already covers all mail has nothing left to widen, so the click does nothing.
            action = inputs.isSearchNarrowed ? FilterChipAction::widenSearchToAllMail : FilterChipAction::nothing;
        }
        // The title prefers the short name, but the spoken label uses the full address. The chip
        // is on whenever it is present, since it exists just while an account is set.
        chips.push_back({FilterChipKind::account, "Only " + (account->shortName ? *account->shortName : account->email),
                         true, action, "Show all accounts (Ctrl+0)", "Showing only " + account->email,
                         "Shows all accounts"});
    }
    chips.push_back({FilterChipKind::unread, "Unread", filters.unreadOnly, FilterChipAction::toggleUnreadOnly,
                     std::nullopt, std::nullopt, std::nullopt});
    if (!inputs.isSearching) {
        chips.push_back({FilterChipKind::needsReply, "Needs reply", filters.needsReply,
                         FilterChipAction::toggleNeedsReply, "Mail written to you that waits for your answer",
                         std::nullopt, std::nullopt});
    }
    chips.push_back(
        {FilterChipKind::attachment, "Has attachment", filters.hasAttachment, FilterChipAction::toggleHasAttachment,
         std::nullopt, std::nullopt, std::nullopt});
    std::string senderTitle = "From";
    // An empty name falls back to the address, so the title never ends in a bare "From " while a
    // sender is set.
    if (const auto& from = filters.from) senderTitle += " " + (from->name.empty() ? from->email : from->name);
    chips.push_back({FilterChipKind::sender, std::move(senderTitle), filters.from.has_value(),
                     FilterChipAction::toggleFromFilter, std::nullopt, std::nullopt, std::nullopt});
    return chips;
}

bool isSearchNarrowed(bool isSearching, const SearchScope& scope, bool isLimitedToAccount) {
    if (!isSearching) return false;
    // All mail is the one scope where the account limit decides; any other scope is narrower by
    // itself.
    if (std::holds_alternative<SearchScope::AllMail>(scope.value)) return isLimitedToAccount;
    return true;
}

}  // namespace velmo
