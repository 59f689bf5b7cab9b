#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/search/search_scope.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// What a click on a filter chip asks of the inbox model.
enum class FilterChipAction {
    nothing,
    showAllAccounts,       // the place "all"
    widenSearchToAllMail,  // the running search's scope to all mail
    toggleUnreadOnly,
    toggleNeedsReply,
    toggleHasAttachment,
    toggleFromFilter,
};

enum class FilterChipKind { account, unread, needsReply, attachment, sender };

// One chip of the row above the thread list.
struct FilterChip {
    FilterChipKind kind = FilterChipKind::unread;
    std::string title{};  // shown verbatim
    bool isOn = false;
    FilterChipAction action = FilterChipAction::nothing;
    std::optional<std::string> tooltip{};
    std::optional<std::string> accessibleLabel{};  // none: the title
    std::optional<std::string> accessibleHint{};

    bool operator==(const FilterChip&) const = default;
};

// What the row reads of the inbox model.
struct FilterChipInputs {
    bool isSearching = false;
    // The running search looks in less than all mail (see `isSearchNarrowed`).
    bool isSearchNarrowed = false;
    std::optional<AccountSummary> currentAccount{};
    ThreadFilters activeFilters{};
};

// The chips after the leading (search) chip, in order: the account chip while the list is limited
// to one account, "Unread", "Needs reply" outside a search, "Has attachment" and the sender chip.
// Pure.
[[nodiscard]] std::vector<FilterChip> filterChips(const FilterChipInputs& inputs);

// Whether a running search looks in less than all mail: a space, Sent, Drafts, Scheduled or
// Trash, or all mail while the list is limited to one account. False without a search. Pure.
[[nodiscard]] bool isSearchNarrowed(bool isSearching, const SearchScope& scope, bool isLimitedToAccount);

}  // namespace velmo
