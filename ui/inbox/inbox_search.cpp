/*
 * Turns what is typed and chosen in the search bar into the query's search and keeps the two in
 * step. The session holds the raw text and scope; each change to them goes through
 * `searchDidChange`, which writes the trimmed form into the query and then either has the host
 * read the list or empties it for a blank search. Opening first records the list's state as the
 * origin to go back to. Sender lookups run beside this as one cancellable task that reaches the
 * search only through a weak pointer.
 */
#include "ui/inbox/inbox_search.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/search/search_input.hpp"
#include "ui/search/search_wording.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {
namespace {

// The senders the source knows for the typed value; kept only while the search still shows the
// text they were asked for.
asio::awaitable<void> lookUpSearchSenders(std::shared_ptr<InboxSource> source, std::string value, std::string text,
                                          std::weak_ptr<InboxSearch> weak) {
    // The parameters are taken by value so that they live in the coroutine across this wait.
    auto found = co_await source->senders(std::move(value), InboxSearch::kSenderLimit);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    const auto search = weak.lock();
    // Cancelling may come too late for an answer already on its way, so the text is compared as
    // well: senders found for "from:an" are dropped once the field reads "from:ann".
    if (!search || !search->session.get() || search->session.get()->text != text) co_return;
    search->searchSenders.set(std::move(found));
}

}  // namespace

InboxSearch::InboxSearch(InboxSearchHost& host, Fields fields)
    : host_(host), fields_(fields), recentSearchStore_(nullptr, std::string(SearchDefaults::recentSearchesKey),
                                                          SearchDefaults::recentSearchesLimit) {}

InboxSearch::~InboxSearch() {
    if (searchSenderTask) searchSenderTask->cancel();
}

// Reads the query's search, not the session's text, so a change in the session shows here only
// after `searchDidChange` has stored it in the query.
std::optional<ResolvedSearch> InboxSearch::resolvedSearch() const {
    const auto& searching = fields_.query->search;
    if (!searching) return std::nullopt;
    std::vector<SearchSpace> spaces;
    spaces.reserve(fields_.sidebar->spaces.size());
    for (const auto& space : fields_.sidebar->spaces) spaces.push_back({space.id, space.name});
    return ResolvedSearch(searching->text, searching->scope, spaces);
}

// Without a search in the query the answer is false: blank means a search that is open but asks
// for nothing.
bool InboxSearch::isSearchBlank() const {
    auto resolved = resolvedSearch();
    if (!resolved) return false;
    // Place names count through `namesScope`, so a place that names nothing is not blank either.
    resolved->query.spaces.clear();
    return resolved->query.isEmpty() && !resolved->namesScope;
}

void InboxSearch::openSearch(std::optional<std::string> text, std::optional<SearchScope> scope) {
    fields_.trays.closeTray();
    fields_.pendingReveal.set(std::nullopt);
    // The to-do place is left before the origin is recorded below, so the origin describes the
    // list after that.
    host_.closeTodos();
    fields_.isReadingExpanded.set(false);

    // An open search takes the new scope and text and keeps the list it came from.
    if (session.get()) {
        if (scope) {
            session.edit([&scope](std::optional<SearchSession>& open) { open->scope = *scope; });
            if (text) {
                // Forced, because the text may be the one already open: without it `setSearchText`
                // would return early and the new scope would never reach the query.
                setSearchText(std::move(*text), true);
            } else {
                searchDidChange();
            }
        } else if (text) {
            setSearchText(std::move(*text), true);
        }
        focusSearchField();
        return;
    }

    const auto& layout = fields_.layout;
    SearchSession::Origin origin;
    // Everything the origin needs is copied now, before the filters are cleared and the sections
    // emptied below.
    origin.query = fields_.query.get();
    origin.collapsed = fields_.collapsed.get();
    origin.selectedRow = fields_.selectedRow.get();
    if (const auto thread = host_.selectedRowThread()) origin.selectedThread = thread->id;
    // Rows are also remembered by thread or section ID, since a row number means something else
    // once the layout is rebuilt. The range check comes before `run`, which is asked for the row
    // directly.
    if (const auto row = fields_.selectedRow.get(); row && *row >= 0 && *row < layout->count()) {
        if (const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&layout->run(*row).kind)) {
            origin.selectedHeader = layout->sections()[static_cast<std::size_t>(header->section)].id;
        }
    }
    for (const auto row : fields_.triageModel.extendedRows.get()) {
        if (row < 0 || row >= layout->count()) continue;
        if (const auto thread = layout->thread(row)) origin.extendedThreads.push_back(thread->id);
    }
    origin.openThread = fields_.openThread.get();
    origin.scrollOffset = fields_.listScrollOffset;

    SearchSession opened;
    opened.text = text.value_or("");
    const auto& spaceID = fields_.query->spaceID;
    // A given scope wins, then the query's space, then All mail. A chosen account does not shape
    // the scope; it stays in the query.
    opened.scope = scope ? *scope : spaceID ? SearchScope::space(*spaceID) : SearchScope::allMail();
    opened.origin = origin;
    session.set(std::move(opened));
    // The session keeps its own copy of the origin, so `searchReturn` does not depend on the
    // session staying open.
    searchReturn = std::move(origin);
    recentSearches.set(recentSearchStore_.texts());

    // The search's text is where filters live now; the place, destination and account stay.
    ThreadQuery cleared = fields_.query.get();
    cleared.filters = {};
    fields_.query.set(std::move(cleared));
    // The old rows go before the search starts, so they are not shown as its results. The session
    // must already be stored, as `searchDidChange` returns at once without one.
    fields_.sections.set({});
    host_.rebuildLayout();
    searchDidChange();
    refreshSearchSenders();
    if (fields_.announce) fields_.announce(std::string(SearchWording::opened));
}

void InboxSearch::searchDidChange() {
    if (!session.get()) return;
    SearchSession next = *session.get();
    // Only the query gets the trimmed text; the session keeps what was typed, trailing spaces
    // included.
    ThreadSearch candidate{std::string(trimWhitespaceAndNewlines(next.text)), next.scope, next.asksProvider};
    const auto& current = fields_.query->search;
    // Gmail is asked only for the words and the place the user asked it for.
    if (!current || current->text != candidate.text || current->scope != candidate.scope) {
        // The flag is dropped in both copies, or the session and the query would disagree about
        // asking Gmail.
        next.asksProvider = false;
        candidate.asksProvider = false;
    }
    // Typing a space after "ann" ends here: the trimmed text is still "ann", so the list is not
    // read again and the last summary stays.
    if (current == candidate) {
        session.set(std::move(next));
        return;
    }

    ThreadQuery searching = fields_.query.get();
    searching.search = std::move(candidate);
    fields_.query.set(std::move(searching));
    // The summary belongs to the former search. Until new results arrive, `searchScope` falls back
    // to the scope the query resolves to.
    next.summary.reset();
    // The blank check resolves the query's search, so the query has to be stored before it.
    if (!isSearchBlank()) {
        next.isPending = true;
        session.set(std::move(next));
        host_.queryDidChange();
        return;
    }

    // Nothing to look for: the list stops reading and shows the prompt, with nothing selected.
    next.isPending = false;
    session.set(std::move(next));
    // The read for the former text is stopped before its rows are cleared.
    if (const auto& running = fields_.listTask.get()) running->cancel();
    fields_.listTask.set(std::nullopt);
    fields_.sections.set({});
    host_.rebuildLayout();
    fields_.selectedRow.set(std::nullopt);
    fields_.triageModel.extendedRows.set({});
    fields_.triageModel.selectionAnchor.reset();
    fields_.triageModel.pendingChange.reset();
    // Storing no thread also ends the expanded reading, through `openThreadDidStore`.
    fields_.openThread.set(std::nullopt);
}

std::string InboxSearch::searchText() const { return session.get() ? session.get()->text : std::string(); }

void InboxSearch::setSearchText(std::string text, bool force) {
    if (!session.get()) return;
    if (session.get()->text == text && !force) return;
    session.edit([&text](std::optional<SearchSession>& open) {
        open->text = std::move(text);
        open->recentHighlight.reset();
    });
    // Both calls read the text from the session, so they follow the edit.
    searchDidChange();
    refreshSearchSenders();
}

// Shares ownership with the owner while pointing at this object, which has no shared pointer of
// its own. Once the owner is gone, or if none was set, locking the result gives null and the
// lookup drops its answer.
std::weak_ptr<InboxSearch> InboxSearch::weakSelf() { return std::shared_ptr<InboxSearch>(owner_.lock(), this); }

void InboxSearch::refreshSearchSenders() {
    // The previous lookup is cancelled even when no new one follows, as when the text no longer
    // ends in a sender being typed.
    if (searchSenderTask) searchSenderTask->cancel();
    searchSenderTask.reset();
    const auto& open = session.get();
    if (!open) return;
    const auto partial = SearchInput{open->text}.partialToken();
    if (!partial || (partial->key != "from" && partial->key != "to")) return;
    // The values are captured as copies and passed on by value, so the coroutine does not rely on
    // the lambda or on the session's current text.
    searchSenderTask = Task::spawn(fields_.mainExecutor, [source = fields_.source, value = partial->value,
                                                          text = open->text, weak = weakSelf()] {
        return lookUpSearchSenders(source, value, text, weak);
    });
}

void InboxSearch::focusSearchField() {
    if (!session.get()) return;
    session.edit([](std::optional<SearchSession>& open) {
        open->keyboardInField = true;
        // The count makes the session differ even when the keyboard flag was already set, so a
        // repeated request can still be noticed.
        ++open->focusRequests;
    });
}

void InboxSearch::setSearchScope(const SearchScope& scope) {
    if (!session.get()) return;
    if (const auto* space = std::get_if<SearchScope::Space>(&scope.value)) {
        const auto& spaces = fields_.sidebar->spaces;
        if (std::none_of(spaces.begin(), spaces.end(), [space](const SpaceSummary& listed) {
                return listed.id == space->id;
            })) {
            return;
        }
    }
    session.edit([&scope](std::optional<SearchSession>& open) {
        open->scope = scope;
        // A place typed in the text would overrule the one just chosen.
        SearchInput input{open->text};
        if (!input.values("in").empty()) {
            input.setPlace(std::nullopt);
            open->text = std::move(input.text);
        }
    });
    if (std::holds_alternative<SearchScope::AllMail>(scope.value) && fields_.query->accountID) {
        ThreadQuery widened = fields_.query.get();
        widened.accountID.reset();
        fields_.query.set(widened);
        // Dropping the account alone would go unseen by `searchDidChange`, which compares only the
        // search. With All mail already in force and the text unchanged it would stop early;
        // without a search in the query it always finds a difference and the list is read anew.
        widened.search.reset();
        fields_.query.set(std::move(widened));
    }
    searchDidChange();
    if (fields_.announce) fields_.announce(SearchWording::searching(scopeTitle(scope)));
}

void InboxSearch::chooseSearchScope(int index) {
    const auto& spaces = fields_.sidebar->spaces;
    if (index == 0) {
        setSearchScope(SearchScope::allMail());
    } else if (index >= 1 && static_cast<std::size_t>(index) <= spaces.size()) {
        // Numbers count from 1: with two spaces, 2 takes `spaces[1]`, while 3 or a negative number
        // does nothing.
        setSearchScope(SearchScope::space(spaces[static_cast<std::size_t>(index - 1)].id));
    }
}

SearchScope InboxSearch::searchScope() const {
    if (const auto& open = session.get(); open && open->summary) return open->summary->scope;
    if (const auto resolved = resolvedSearch()) return resolved->scope;
    return SearchScope::allMail();
}

// The name is read from the sidebar itself: the inbox's table of names is brought up to date only
// after the sidebar has told its observers, who would read the name it replaces.
std::string InboxSearch::scopeTitle(const SearchScope& scope) const {
    // Scopes with a fixed title answer first; a space the sidebar no longer lists falls through to
    // the title of All mail.
    if (const auto title = scope.title()) return std::string(*title);
    if (const auto* space = std::get_if<SearchScope::Space>(&scope.value)) {
        const auto& spaces = fields_.sidebar->spaces;
        const auto found =
            std::find_if(spaces.begin(), spaces.end(), [space](const SpaceSummary& each) { return each.id == space->id; });
        if (found != spaces.end()) return found->name;
    }
    return std::string(*SearchScope::allMail().title());
}

std::optional<AccountSummary> InboxSearch::queryAccount() const {
    const auto& accountID = fields_.query->accountID;
    if (!accountID) return std::nullopt;
    const auto& accounts = fields_.sidebar->accounts;
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&accountID](const AccountSummary& account) { return account.id == *accountID; });
    if (found == accounts.end()) return std::nullopt;
    return *found;
}

void InboxSearch::setRecentSearchStore(RecentSearches store) {
    recentSearchStore_ = std::move(store);
    recentSearches.set(recentSearchStore_.texts());
}

// The caller changes the store in place, and the copy afterwards keeps the observable list equal
// to it.
void InboxSearch::editRecentSearchStore(const std::function<void(RecentSearches&)>& change) {
    change(recentSearchStore_);
    recentSearches.set(recentSearchStore_.texts());
}

}  // namespace velmo
