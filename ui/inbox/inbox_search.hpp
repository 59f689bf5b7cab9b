#pragma once
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/inbox/inbox_keyboard_region.hpp"
#include "ui/inbox/list_content.hpp"
#include "ui/inbox/search_session.hpp"
#include "ui/observation/derived.hpp"
#include "ui/observation/observable.hpp"
#include "ui/search/participant.hpp"
#include "ui/search/recent_searches.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_footer.hpp"
#include "ui/search/search_input.hpp"
#include "ui/search/search_offer.hpp"
#include "ui/search/search_scope.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class InboxSource;
class InboxTrays;
class TriageModel;

// The search bar's chip that narrows the search to the place it came from, or widens it again.
struct SearchScopeChip {
    std::string title;
    bool isOn = false;  // the search is narrowed to the chip's place
    std::optional<std::string> key{};  // the shortcut that does what the chip would do
    std::string hint;  // what pressing the chip does
    bool operator==(const SearchScopeChip&) const = default;
};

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
    // The list's own moves that the search field's keys make.
    virtual void perform(const InboxCommand& command) = 0;
    // The keyboard into the list, with the first thread selected when nothing is.
    virtual void focusList() = 0;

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
        Observable<bool>& isListAtTop;
        Observable<bool>& showsFocusRing;
        Observable<InboxKeyboardRegion>& keyboardRegion;
        Observable<std::optional<Task>>& listTask;
        const Observable<bool>& hasStarted;
        const double& listScrollOffset;
        std::optional<double>& pendingScrollRestore;
        TriageModel& triageModel;                              // its extended rows and anchor
        InboxTrays& trays;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
        const std::shared_ptr<InboxSource>& source;              // its sender lookup
        const asio::any_io_executor& mainExecutor;
        // The query whose list was last read out.
        Observable<std::optional<ThreadQuery>>& announcedQuery;
    };

    // The sender lookup asks for at most this many senders.
    static constexpr int kSenderLimit = 6;
    // A finished list shows its `end` footer from this many threads on.
    static constexpr ThreadSlice::Index kEndFooterThreads = 12;

    InboxSearch(InboxSearchHost& host, Fields fields);
    // Its sender lookup stops with it.
    ~InboxSearch();
    InboxSearch(const InboxSearch&) = delete;
    InboxSearch& operator=(const InboxSearch&) = delete;

    // The inbox model's own ownership, which the sender lookup holds weakly: an answer that lands
    // after the model went changes nothing.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // A value of the search computed again whenever the open search, its senders, the query or the
    // sidebar changes: every input its views' values read, so a view follows the one value it
    // draws. The search must outlive the value.
    template <class T>
    [[nodiscard]] Derived<T> derive(std::function<T()> compute) const {
        return Derived<T>(std::move(compute), session, searchSenders, fields_.query, fields_.sidebar);
    }
    [[nodiscard]] const ThreadQuery& query() const noexcept { return fields_.query.get(); }
    // The sidebar's account of the query; none when the sidebar does not list it.
    [[nodiscard]] std::optional<AccountSummary> queryAccount() const;

    // --- The search, as far as the list's states need it (inbox_search.cpp) ---

    // The query's search parsed against the sidebar's spaces; none without a search.
    [[nodiscard]] std::optional<ResolvedSearch> resolvedSearch() const;
    // The search asks for nothing yet: no words, sender, recipient or condition, and no place.
    [[nodiscard]] bool isSearchBlank() const;
    // The title and detail of a search that found nothing.
    [[nodiscard]] EmptyTexts searchEmptyMessage() const;
    // Opens a search over the list as it is (its space as the scope unless one is given, the
    // filters cleared, the list state kept to go back to, "Search" announced); with a search open,
    // puts the given scope and text into it and the keyboard back into its field.
    void openSearch(std::optional<std::string> text = std::nullopt, std::optional<SearchScope> scope = std::nullopt);
    // The open search's text; empty without one.
    [[nodiscard]] std::string searchText() const;
    // The search field's text; an unchanged text is left alone unless forced. The search runs
    // anew and the senders of a "from:" or "to:" being typed are looked up.
    void setSearchText(std::string text, bool force = false);
    // Puts the open search's text and scope into the query's search. A change that leaves the
    // trimmed text, the scope and the Gmail flag as they were touches nothing; a change of the
    // trimmed text or the scope drops the Gmail flag. A blank search reads no list at all.
    void searchDidChange();
    // Looks up at most six known senders for the "from:" or "to:" value being typed, in a task on
    // the main executor; an answer is dropped once the text changed or the search closed.
    void refreshSearchSenders();
    void focusSearchField();
    // Where the open search looks: a space the sidebar does not list changes nothing. Every "in:"
    // token leaves the text, All mail drops a chosen account, and the new scope is announced.
    void setSearchScope(const SearchScope& scope);
    // 0 is All mail, n the sidebar's n-th space; any other number does nothing.
    void chooseSearchScope(int index);
    // The scope of the last results, else the one the query's search resolves to, else All mail.
    [[nodiscard]] SearchScope searchScope() const;
    // "All mail", "Sent", ... or the space's name; "All mail" for a space without a name.
    [[nodiscard]] std::string scopeTitle(const SearchScope& scope) const;
    [[nodiscard]] std::string searchScopeTitle() const { return scopeTitle(searchScope()); }

    // --- Widening, Gmail's search, offers and footers (inbox_search_offers.cpp) ---

    // "Search all mail" applies: the search looks in one place, or in All mail of one account.
    [[nodiscard]] bool canWidenSearch() const;
    void widenSearch();
    // "Search Gmail too" applies: online, something to look for, and the last results say Gmail
    // can be asked (or failed before).
    [[nodiscard]] bool canSearchProvider() const;
    // Asks Gmail too: the query changes only in that flag, so the selection stays, and the list is
    // read anew.
    void searchProvider();
    // Widening first, then Gmail, each when it applies.
    [[nodiscard]] std::vector<SearchOffer> searchOffers() const;
    void performSearchOffer(SearchOffer::Kind kind);
    // The footer row of an open search's list of that many threads, from its last results; none
    // before results arrive.
    [[nodiscard]] std::optional<SearchFooter> searchFooter(ThreadSlice::Index threadCount) const;
    // Only the Gmail offer acts: it searches Gmail too.
    void performSearchFooter(SearchFooter footer);
    // Gmail's search in the last results; unavailable without them.
    [[nodiscard]] SearchSummary::Provider searchProviderState() const;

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

    // --- The field's keys, suggestions and recent searches (inbox_search_field.cpp) ---

    // The completions of the text being typed; none unless the keyboard is in the open field.
    [[nodiscard]] std::vector<SearchCompletion> searchSuggestions() const;
    // Completes the text with the completion, or the first suggestion; none to take does nothing.
    void acceptSearchSuggestion(const std::optional<SearchCompletion>& completion = std::nullopt);
    void keyboardEnteredSearchField();
    void keyboardLeftSearchField();
    // Down and Up: with something to look for the list takes the keyboard and its selection moves;
    // in a blank search the highlight moves through the recent searches.
    void moveSearchSelection(bool down);
    // Return: the results take the keyboard (the first thread selected, or the selected row
    // opened) and the text is remembered; a blank search searches the highlighted recent text.
    void submitSearch();
    // Escape in the search: a text is cleared first, then an empty search is dismissed.
    void escapeSearch();
    void rememberSearch();
    void useRecentSearch(std::string text);
    // An index outside the recent searches changes nothing; none removes the highlight.
    void highlightRecentSearch(std::optional<int> index);
    // Always empties the store, with or without an open search.
    void clearRecentSearches();

    // --- The scope chip (inbox_search_chip.cpp) ---

    // The place the chip narrows to: the scope in force unless that is All mail, else the space
    // the search was opened from while the sidebar still lists it.
    [[nodiscard]] std::optional<SearchScope> scopeChipPlace() const;
    [[nodiscard]] std::optional<SearchScopeChip> searchScopeChip() const;
    void toggleSearchScopeChip();

    // --- Closing and the return to the list (inbox_search_return.cpp) ---

    // The user closes the search: the list goes back to the query, folds and open thread it had,
    // its offset is kept for the list view, and the selection waits for the origin's list.
    void dismissSearch();
    // The user goes elsewhere: the search ends with the folds and filters it came from and nothing
    // else restored; the caller goes on to the new place. False when no search was open.
    bool closeSearch();
    // After every list snapshot: once the origin's list is shown, its selection, extended rows and
    // open thread come back.
    void restoreSearchReturn();
    // The row showing the thread at `near` or at most 64 rows from it, the nearer above first.
    [[nodiscard]] std::optional<ThreadListLayout::Row> row(const ThreadID& id,
                                                          std::optional<ThreadListLayout::Row> near) const;
    // The offset the list is to take, once; none while searching.
    [[nodiscard]] std::optional<double> takeScrollRestore();
    [[nodiscard]] bool isRestoringList() const;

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
    [[nodiscard]] std::weak_ptr<InboxSearch> weakSelf();
    // The session goes with its sender lookup and senders.
    void endSession();

    InboxSearchHost& host_;
    Fields fields_;
    RecentSearches recentSearchStore_;
    std::weak_ptr<const void> owner_;
};

}  // namespace velmo
