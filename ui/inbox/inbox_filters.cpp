// The list's four filters. Outside search they are the query's; while a search runs its text is
// the one source of truth, and the filters are read from and written into it as terms.
#include <algorithm>
#include <utility>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/search/search_input.hpp"

namespace velmo {

ThreadFilters InboxModel::activeFilters() const {
    if (!search.get()) return query->filters;
    return searchFilters();
}

ThreadFilters InboxModel::searchFilters() const {
    ThreadFilters filters;
    const auto& session = search.get();
    if (!session) return filters;
    const SearchInput input{session->text};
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

void InboxModel::toggleUnreadOnly() {
    if (const auto& session = search.get()) {
        SearchInput input{session->text};
        input.setUnread(!input.isUnread());
        setSearchText(std::move(input.text), false);
        return;
    }
    ThreadQuery flipped = query.get();
    flipped.filters.unreadOnly = !flipped.filters.unreadOnly;
    query.set(std::move(flipped));
    queryDidChange();
}

void InboxModel::toggleHasAttachment() {
    if (const auto& session = search.get()) {
        SearchInput input{session->text};
        input.setHasAttachment(!input.hasAttachment());
        setSearchText(std::move(input.text), false);
        return;
    }
    ThreadQuery flipped = query.get();
    flipped.filters.hasAttachment = !flipped.filters.hasAttachment;
    query.set(std::move(flipped));
    queryDidChange();
}

void InboxModel::toggleFromFilter() {
    if (const auto& session = search.get(); session && activeFilters().from) {
        SearchInput input{session->text};
        input.setFrom(std::nullopt);
        setSearchText(std::move(input.text), false);
        return;
    }
    if (!query->filters.from) {
        trays.openTray(Tray{Tray::From{}});
        return;
    }
    ThreadQuery cleared = query.get();
    cleared.filters.from.reset();
    query.set(std::move(cleared));
    queryDidChange();
}

void InboxModel::toggleNeedsReply() {
    if (search.get()) return;
    ThreadQuery flipped = query.get();
    flipped.filters.needsReply = !flipped.filters.needsReply;
    query.set(std::move(flipped));
    queryDidChange();
}

void InboxModel::clearFilters() {
    if (const auto& session = search.get()) {
        SearchInput input{session->text};
        input.setUnread(false);
        input.setHasAttachment(false);
        input.setFrom(std::nullopt);
        setSearchText(std::move(input.text), false);
        return;
    }
    if (!query->filters.isActive()) return;
    ThreadQuery cleared = query.get();
    cleared.filters = {};
    query.set(std::move(cleared));
    queryDidChange();
}

void InboxModel::escapeSearch() {
    const auto& session = search.get();
    if (!session) return;
    if (!session->text.empty()) {
        setSearchText("", false);
        focusSearchField();
        return;
    }
    if (trays.tray.get()) trays.closeTray();
    closeSearch();
    // The restored selection and open thread stay: only the list is read anew.
    if (hasStarted.get()) startListObservation();
    if (announce) announce("Search closed");
}

}  // namespace velmo
