#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/inbox/list_content.hpp"
#include "ui/inbox/search_session.hpp"
#include "ui/observation/observable.hpp"
#include "ui/search/participant.hpp"
#include "ui/search/recent_searches.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_scope.hpp"
#include "ui/values/sidebar_snapshot.hpp"
#include "ui/values/thread_list_layout.hpp"
#include "ui/values/thread_list_snapshot.hpp"
#include "ui/values/thread_query.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

class InboxTrays;
class TriageModel;

// The inbox model as its search sees it: the moves of the list that opening, changing and closing
// a search ask for. The inbox model is the one host; it outlives the search it owns.
class InboxSearchHost {
public:
    InboxSearchHost() = default;
    InboxSearchHost(const InboxSearchHost&) = delete;
    InboxSearchHost& operator=(const InboxSearchHost&) = delete;

    // After a new query: the list is read anew for it.
    virtual void queryDidChange() = 0;
    virtual void rebuildLayout() = 0;
    virtual void startListObservation() = 0;
    // Leaves a shown to-do place; false when none was shown.
    virtual bool closeTodos() = 0;
    [[nodiscard]] virtual std::optional<ThreadSummary> selectedRowThread() const = 0;

protected:
    virtual ~InboxSearchHost() = default;
};

// The inbox search and the list's four filters: the open search's session and what it asks for,
// the list state it goes back to, the filters in force and their toggles, and the recent searches.
// Outside search the filters are the query's; while a search runs its text is the one source of
// truth. The inbox model owns it and hands it the fields it works on, which live as long as it does.
class InboxSearch {
public:
    using EmptyTexts = ListEmptyTexts;

    // The inbox's own fields that the search works on.
    struct Fields {
        Observable<ThreadQuery>& query;
        Observable<std::unordered_set<ThreadSection::ID>>& collapsed;
        const Observable<SidebarSnapshot>& sidebar;
        const Observable<ThreadListLayout, Announce::always>& layout;
        Observable<std::vector<ThreadSection>, Announce::always>& sections;
        Observable<std::optional<ThreadListLayout::Row>>& selectedRow;
        Observable<std::optional<ThreadSummary>>& openThread;
        Observable<bool>& isReadingExpanded;
        Observable<std::optional<ThreadID>>& pendingReveal;
        const Observable<bool>& hasStarted;
        const double& listScrollOffset;
        std::optional<double>& pendingScrollRestore;
        const std::map<std::string, std::string>& spaceNames;  // by space id
        TriageModel& triageModel;                              // its extended rows and anchor
        InboxTrays& trays;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
    };

    InboxSearch(InboxSearchHost& host, Fields fields);
    // Its sender lookup stops with it.
    ~InboxSearch();
    InboxSearch(const InboxSearch&) = delete;
    InboxSearch& operator=(const InboxSearch&) = delete;

    // --- The search, as far as the list's states need it (inbox_search.cpp) ---

    // The query's search parsed against the sidebar's spaces; none without a search.
    [[nodiscard]] std::optional<ResolvedSearch> resolvedSearch() const;
    // The search asks for nothing yet: no words, sender, recipient or condition, and no place.
    [[nodiscard]] bool isSearchBlank() const;
    // The title and detail of a search that found nothing.
    [[nodiscard]] EmptyTexts searchEmptyMessage() const;
    // Opens the inbox search, or returns to the open one, with that text in the field.
    void openSearch(std::optional<std::string> text = std::nullopt, std::optional<SearchScope> scope = std::nullopt);
    // Ends a running search: the list goes back to the query, folds, selection, open thread and
    // scroll offset it had when the search opened. False when no search ran. The caller restarts
    // the list.
    bool closeSearch();
    // The search field's text; an unchanged text is left alone unless forced.
    void setSearchText(std::string text, bool force);
    void focusSearchField();
    // Escape in the search: a text is cleared first, then an empty search ends.
    void escapeSearch();
    // The search's place while one is open, else all mail.
    [[nodiscard]] SearchScope searchScope() const;
    // "All mail", "Sent", ... or the space's name; "All mail" for a space without a name.
    [[nodiscard]] std::string scopeTitle(const SearchScope& scope) const;
    // The footer of an open search for a list of that many threads; none while no search is open.
    [[nodiscard]] std::optional<ThreadListLayout::Footer> searchFooter(ThreadSlice::Index threadCount) const;

    // --- Filters (inbox_filters.cpp) ---

    // The filters in force: the query's, or while a search runs those its text asks for.
    [[nodiscard]] ThreadFilters activeFilters() const;
    // The filters the search text asks for as terms; needs reply has no term and stays off.
    [[nodiscard]] ThreadFilters searchFilters() const;
    // "Unread, From Ann, Needs reply"; none without an active filter.
    [[nodiscard]] std::optional<std::string> filterSummary() const;
    // Outside search each flips the query's filter and reads the list anew; while searching they
    // add or remove the filter's terms in the search text.
    void toggleUnreadOnly();
    void toggleHasAttachment();
    // Drops the sender, or opens the from tray to pick one when none is set.
    void toggleFromFilter();
    // Outside search only: the search text has no term for it.
    void toggleNeedsReply();
    void clearFilters();

    [[nodiscard]] const RecentSearches& recentSearchStore() const noexcept { return recentSearchStore_; }
    // Replacing the store, or changing it in place, copies its texts into `recentSearches`.
    void setRecentSearchStore(RecentSearches store);
    void editRecentSearchStore(const std::function<void(RecentSearches&)>& change);

    Observable<std::optional<SearchSession>> session;
    Observable<std::vector<std::string>> recentSearches;
    Observable<std::vector<Participant>> searchSenders;
    std::optional<Task> searchSenderTask{};
    std::optional<SearchSession::Origin> searchReturn{};

private:
    // Stores the search session and puts its text into the query, reading the list anew when it
    // changed.
    void storeSearch(SearchSession stored);

    InboxSearchHost& host_;
    Fields fields_;
    RecentSearches recentSearchStore_;
};

}  // namespace velmo
