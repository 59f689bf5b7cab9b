// The list's four filters. Outside search they are the query's; while a search runs its text is
// the one source of truth, and the filters are read from and written into it as terms.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/search/search_input.hpp"

namespace velmo {

// Returns a copy: with a session open it is built from the text at each call, so nothing has to be
// kept in step with what is typed.
ThreadFilters InboxSearch::activeFilters() const {
    if (!session.get()) return fields_.query->filters;
    return searchFilters();
}

// needsReply stays at its default here, because it is not read from the text. Without a session
// all the filters are at their defaults.
ThreadFilters InboxSearch::searchFilters() const {
    ThreadFilters filters;
    const auto& open = session.get();
    if (!open) return filters;
    const SearchInput input{open->text};
    filters.unreadOnly = input.isUnread();
    filters.hasAttachment = input.hasAttachment();
    if (const auto term = input.from()) {
        const auto& senders = searchSenders.get();
        const auto known = std::find_if(senders.begin(), senders.end(), [&term](const Participant& sender) {
            return lowercased(sender.email) == lowercased(*term);
        });
        filters.from = known != senders.end() ? *known : Participant{"", *term};
    }
    return filters;
}

// During a search the term is flipped in a copy of the text and handed to setSearchText, and the
// query's own filters stay as they were.
void InboxSearch::toggleUnreadOnly() {
    if (const auto& open = session.get()) {
        SearchInput input{open->text};
        input.setUnread(!input.isUnread());
        setSearchText(std::move(input.text), false);
        return;
    }
    ThreadQuery flipped = fields_.query.get();
    flipped.filters.unreadOnly = !flipped.filters.unreadOnly;
    // Stored before queryDidChange, which restarts the list from the query it finds there and
    // drops the selection and the open thread.
    fields_.query.set(std::move(flipped));
    host_.queryDidChange();
}

void InboxSearch::toggleHasAttachment() {
    if (const auto& open = session.get()) {
        SearchInput input{open->text};
        input.setHasAttachment(!input.hasAttachment());
        setSearchText(std::move(input.text), false);
        return;
    }
    ThreadQuery flipped = fields_.query.get();
    flipped.filters.hasAttachment = !flipped.filters.hasAttachment;
    fields_.query.set(std::move(flipped));
    host_.queryDidChange();
}

void InboxSearch::toggleFromFilter() {
    // A session whose text names no sender falls through to the query below, which normally means
    // opening the tray to pick one.
    if (const auto& open = session.get(); open && activeFilters().from) {
        SearchInput input{open->text};
        input.setFrom(std::nullopt);
        setSearchText(std::move(input.text), false);
        return;
    }
    if (!fields_.query->filters.from) {
        fields_.trays.openTray(InboxTray{InboxTray::From{}});
        return;
    }
    ThreadQuery cleared = fields_.query.get();
    cleared.filters.from.reset();
    fields_.query.set(std::move(cleared));
    host_.queryDidChange();
}

void InboxSearch::toggleNeedsReply() {
    // The search text has no term for this filter, so during a search the toggle does nothing.
    if (session.get()) return;
    ThreadQuery flipped = fields_.query.get();
    flipped.filters.needsReply = !flipped.filters.needsReply;
    fields_.query.set(std::move(flipped));
    host_.queryDidChange();
}

void InboxSearch::clearFilters() {
    if (const auto& open = session.get()) {
        // All three terms are taken out of one copy, so the search text changes once rather than
        // three times.
        SearchInput input{open->text};
        input.setUnread(false);
        input.setHasAttachment(false);
        input.setFrom(std::nullopt);
        setSearchText(std::move(input.text), false);
        return;
    }
    // Without this return, clearing nothing would still lose the selection and the open thread.
    if (!fields_.query->filters.isActive()) return;
    ThreadQuery cleared = fields_.query.get();
    cleared.filters = {};
    fields_.query.set(std::move(cleared));
    host_.queryDidChange();
}

// Reads the query's own filters even while a search is open. Unread mail from a sender shown as
// Ann gives "Unread, From Ann"; no filter gives no summary.
std::optional<std::string> InboxSearch::filterSummary() const {
    const auto& filters = fields_.query->filters;
    std::vector<std::string> parts;
    if (filters.unreadOnly) parts.emplace_back("Unread");
    if (filters.hasAttachment) parts.emplace_back("Has attachment");
    if (filters.from) parts.push_back("From " + filters.from->displayName());
    if (filters.needsReply) parts.emplace_back("Needs reply");
    if (parts.empty()) return std::nullopt;
    std::string summary = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) summary += ", " + parts[i];
    return summary;
}

}  // namespace velmo
