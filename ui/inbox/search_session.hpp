#pragma once
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ui/search/search_scope.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The inbox search while it is open: what is typed and where it looks, where the keyboard is,
// what the latest results said, and the list state to go back to when the search closes.
struct SearchSession {
    // The list as it was when the search opened.
    struct Origin {
        ThreadQuery query{};
        std::unordered_set<ThreadSection::ID> collapsed{};
        std::optional<int> selectedRow{};
        std::optional<ThreadID> selectedThread{};  // the thread on the selected row, if it was one
        std::optional<ThreadSection::ID> selectedHeader{};  // the section whose header was selected
        std::vector<ThreadID> extendedThreads{};  // in row order
        std::optional<ThreadSummary> openThread{};
        double scrollOffset = 0;

        bool operator==(const Origin&) const = default;
    };

    std::string text{};
    SearchScope scope = SearchScope::allMail();
    bool asksProvider = false;
    bool keyboardInField = true;
    int focusRequests = 0;  // each increment asks the field for the keyboard
    std::optional<SearchSummary> summary{};
    bool isPending = false;
    std::optional<int> recentHighlight{};  // index into the recent searches
    Origin origin{};

    bool operator==(const SearchSession&) const = default;
};

}  // namespace velmo
