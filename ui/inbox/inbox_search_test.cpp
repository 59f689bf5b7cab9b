// The open search of the inbox model: opening, typing, scopes, Gmail's search, offers, footers and
// the sender lookup, over a source whose streams the test feeds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Provider = SearchSummary::Provider;

// Opening

TEST_F(InboxSearchTest, OpeningOnASpaceScopesToItWithABlankPromptAndClearsTheFilters) {
    showQuery(ThreadQuery{.spaceID = "s1", .filters = {.unreadOnly = true, .needsReply = true}});
    // Counted before the search opens, so the comparison at the end shows that a blank search asks
    // the source for no list at all.
    const auto lists = source->lists.size();
    model->search.openSearch();
    main.runUntilIdle();

    EXPECT_EQ(session().scope, SearchScope::space("s1"));
    EXPECT_EQ(session().text, "");
    EXPECT_FALSE(session().isPending);
    EXPECT_TRUE(model->search.isSearchBlank());
    EXPECT_EQ(model->content(), InboxModel::Content::searchPrompt());
    EXPECT_EQ(announced, std::vector<std::string>{"Search"});
    EXPECT_EQ(model->query->spaceID, "s1");
    EXPECT_FALSE(model->query->filters.isActive());
    // The live query has just lost its filters, yet the origin still holds the query as it was
    // before opening, with unreadOnly set. Clearing the filters must therefore come after the
    // origin is taken.
    EXPECT_EQ(session().origin.query.filters.unreadOnly, true);
    EXPECT_EQ(source->lists.size(), lists);
}

// An account narrows the query separately from the scope. The scope already reads as all mail
// here, but widening is still on offer because account "a" limits what is searched.
TEST_F(InboxSearchTest, OpeningOnAllMailOfOneAccountKeepsTheAccountAndOffersToWiden) {
    showQuery(ThreadQuery{.accountID = "a"});
    model->search.openSearch("invoice");
    EXPECT_EQ(session().scope, SearchScope::allMail());
    EXPECT_EQ(model->query->accountID, "a");
    EXPECT_TRUE(model->search.canWidenSearch());
    EXPECT_EQ(model->search.searchScopeTitle(), "All mail");
}

TEST_F(InboxSearchTest, OpeningAgainWithOnlyAScopeRerunsAndRefocusesWithoutANewOrigin) {
    model->search.openSearch("invoice");
    main.runUntilIdle();
    // A copy rather than a reference, since the second opening could otherwise change both sides
    // of the comparison below.
    const SearchSession::Origin origin = session().origin;
    const int focus = session().focusRequests;
    const auto lists = source->lists.size();
    announced.clear();

    // An absent text means "keep the text", which is different from an empty one: "invoice"
    // survives while the scope moves to s2.
    model->search.openSearch(std::nullopt, SearchScope::space("s2"));
    main.runUntilIdle();
    EXPECT_EQ(session().scope, SearchScope::space("s2"));
    EXPECT_EQ(session().text, "invoice");
    EXPECT_EQ(session().focusRequests, focus + 1);
    EXPECT_TRUE(session().keyboardInField);
    EXPECT_EQ(session().origin, origin);
    // The scope changed but nothing is spoken, unlike setSearchScope, which announces the new
    // scope.
    EXPECT_TRUE(announced.empty());
    // Exactly one more list: the changed scope makes a new query, and the second opening must not
    // read the list twice.
    ASSERT_EQ(source->lists.size(), lists + 1);
    EXPECT_EQ(source->lists.back().query.search, (ThreadSearch{"invoice", SearchScope::space("s2")}));

    // A text alone replaces the open search's text.
    model->search.openSearch("receipt");
    // Checked before the executor runs again, so the query has to change within the call itself.
    // The focus count goes up once per opening, which makes two since it was noted.
    EXPECT_EQ(model->query->search->text, "receipt");
    EXPECT_EQ(session().focusRequests, focus + 2);
}

// Typing

TEST_F(InboxSearchTest, ATextOfSpacesIsBlankAndStopsTheListWithNothingSelected) {
    model->search.openSearch("invoice");
    main.runUntilIdle();
    EXPECT_TRUE(session().isPending);
    deliver(resultSections(3), summaryWith(Provider::unavailable));
    model->selectRow(*model->layout->firstThreadRow(), true);
    // Makes sure there is an open thread to lose; otherwise the checks for an empty selection
    // below would pass without proving anything.
    ASSERT_TRUE(model->openThread.get());
    const auto lists = source->lists.size();

    // Three spaces go through the same path as no text. The earlier results, their summary, the
    // selection, the open thread and the running list task all have to go, because the prompt
    // takes the place of the list.
    model->search.setSearchText("   ");
    main.runUntilIdle();
    EXPECT_TRUE(model->search.isSearchBlank());
    // The count stays put because a blank text ends the current list without asking for another.
    EXPECT_EQ(source->lists.size(), lists);
    EXPECT_FALSE(model->listTask.get());
    EXPECT_FALSE(session().isPending);
    EXPECT_FALSE(session().summary);
    EXPECT_EQ(model->selectedRow.get(), std::nullopt);
    EXPECT_EQ(model->openThread.get(), std::nullopt);
    EXPECT_EQ(model->layout->threadCount(), 0);
    EXPECT_EQ(model->content(), InboxModel::Content::searchPrompt());
}

// Asking Gmail belongs to one particular search. A trailing space leaves that search the same, so
// the request stands and the list is not read again; a changed word or scope makes a new search,
// which starts without Gmail.
TEST_F(InboxSearchTest, OnlyATrailingSpaceKeepsTheGmailSearchAskedFor) {
    const struct {
        const char* name;
        std::function<void(InboxSearch&)> edit;
        bool keepsProvider;
    } cases[] = {
        {"a trailing space", [](InboxSearch& search) { search.setSearchText("invoice "); }, true},
        {"another letter", [](InboxSearch& search) { search.setSearchText("invoices"); }, false},
        {"a letter taken away", [](InboxSearch& search) { search.setSearchText("invoic"); }, false},
        {"another scope", [](InboxSearch& search) { search.setSearchScope(SearchScope::sent()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over from a plain query and fresh results, so an edit made in one case
        // can't carry into the next.
        showQuery(ThreadQuery{});
        searchWithResults();
        model->search.searchProvider();
        main.runUntilIdle();
        ASSERT_TRUE(model->query->search->asksProvider);
        const auto lists = source->lists.size();

        c.edit(model->search);
        main.runUntilIdle();
        EXPECT_EQ(session().asksProvider, c.keepsProvider);
        // The flag is held twice, in the session and in the query that the list is read with, and
        // the two must agree after each edit.
        EXPECT_EQ(model->query->search->asksProvider, c.keepsProvider);
        EXPECT_EQ(source->lists.size(), c.keepsProvider ? lists : lists + 1);
    }
}

// Scopes

TEST_F(InboxSearchTest, AScopeTheSidebarDoesNotListChangesNothingAndSaysNothing) {
    // The text carries an "in:" token on purpose. Choosing a scope strips such tokens, so a
    // refused scope that still touched the text would show up as a changed session.
    model->search.openSearch("invoice in:home");
    announced.clear();
    const SearchSession before = session();
    const ThreadQuery query = model->query.get();
    model->search.setSearchScope(SearchScope::space("gone"));
    // Positions count from 0, and 2 is the space s2 in the cases of the next test, so 3 lies just
    // past the last entry and -1 just before the first. Both are ignored.
    model->search.chooseSearchScope(3);
    model->search.chooseSearchScope(-1);
    EXPECT_EQ(session(), before);
    EXPECT_EQ(model->query.get(), query);
    EXPECT_TRUE(announced.empty());
}

// A chosen scope replaces what the text says about scope, so the tokens have to go or the two
// would contradict each other. "in:Home report in:" loses both the finished token and the bare
// "in:" and leaves "report", with the spaces around it trimmed.
TEST_F(InboxSearchTest, AScopeRemovesEveryInTokenAndIsAnnounced) {
    const struct {
        const char* text;
        std::function<void(InboxSearch&)> choose;
        SearchScope scope;
        const char* left;
        const char* spoken;
    } cases[] = {
        {"in:Home report in:", [](InboxSearch& search) { search.setSearchScope(SearchScope::sent()); },
         SearchScope::sent(), "report", "Searching Sent"},
        {"in: report", [](InboxSearch& search) { search.chooseSearchScope(2); }, SearchScope::space("s2"), "report",
         "Searching Work"},
        {"report", [](InboxSearch& search) { search.chooseSearchScope(0); }, SearchScope::allMail(), "report",
         "Searching All mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        showQuery(ThreadQuery{.spaceID = "s1"});
        model->search.openSearch(c.text);
        // Opening the search is announced too, so the list is emptied to leave just what the
        // choice of scope says.
        announced.clear();
        c.choose(model->search);
        // The executor has not run since the choice: text, scope, query and announcement all
        // change within the call.
        EXPECT_EQ(session().text, c.left);
        EXPECT_EQ(session().scope, c.scope);
        EXPECT_EQ(model->query->search, (ThreadSearch{c.left, c.scope}));
        EXPECT_EQ(announced, std::vector<std::string>{c.spoken});
    }
}

TEST_F(InboxSearchTest, AllMailWhileAnAccountIsChosenDropsTheAccount) {
    showQuery(ThreadQuery{.accountID = "a"});
    model->search.openSearch("invoice");
    main.runUntilIdle();
    announced.clear();
    // The scope is all mail both before and after; what widening changes is the account. That
    // still counts as a change of search, so it is announced and the list is read again with the
    // account gone.
    model->search.widenSearch();
    main.runUntilIdle();
    EXPECT_EQ(model->query->accountID, std::nullopt);
    EXPECT_EQ(model->query->search, (ThreadSearch{"invoice", SearchScope::allMail()}));
    EXPECT_EQ(source->lists.back().query, model->query.get());
    EXPECT_EQ(announced, std::vector<std::string>{"Searching All mail"});
    EXPECT_FALSE(model->search.canWidenSearch());
}

// Three sources are tried in order. With no search open the answer is all mail; with "in:sent"
// typed it is Sent; once results arrive, the scope they report wins, even against the text.
TEST_F(InboxSearchTest, TheScopeInForceIsTheResultsThenTheTextsThenAllMail) {
    EXPECT_EQ(model->search.searchScope(), SearchScope::allMail());
    model->search.openSearch("report in:sent");
    EXPECT_EQ(model->search.searchScope(), SearchScope::sent());
    EXPECT_EQ(model->search.searchScopeTitle(), "Sent");
    EXPECT_TRUE(model->search.canWidenSearch());
    main.runUntilIdle();
    SearchSummary inTrash = summaryWith(Provider::unavailable);
    // Trash differs from the typed "in:sent", so the check after delivery can tell which of the
    // two was used.
    inTrash.scope = SearchScope::trash();
    deliver(resultSections(1), inTrash);
    EXPECT_EQ(model->search.searchScope(), SearchScope::trash());
    EXPECT_EQ(model->search.scopeTitle(SearchScope::space("s2")), "Work");
    // A space the sidebar doesn't list has no name to show, so its title falls back to that of all
    // mail.
    EXPECT_EQ(model->search.scopeTitle(SearchScope::space("gone")), "All mail");
}

// Gmail's search

TEST_F(InboxSearchTest, GmailIsAskedOnlyOnlineWithResultsThatAllowIt) {
    const struct {
        const char* name;
        std::function<void(InboxSearchTest&)> arrange;
    } refused[] = {
        {"offline", [](InboxSearchTest& t) { t.showSidebar(true); }},
        {"blank", [](InboxSearchTest& t) { t.model->search.setSearchText("  "); }},
        {"before the first results", [](InboxSearchTest& t) { t.model->search.setSearchText("receipt"); }},
        {"unavailable", [](InboxSearchTest& t) { t.deliver(resultSections(3), summaryWith(Provider::unavailable)); }},
        {"searching", [](InboxSearchTest& t) { t.deliver(resultSections(3), summaryWith(Provider::searching)); }},
        {"included", [](InboxSearchTest& t) { t.deliver(resultSections(3), summaryWith(Provider::included)); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Puts the connection back after the offline case, which would otherwise make the later
        // cases pass for the wrong reason.
        showSidebar();
        showQuery(ThreadQuery{});
        searchWithResults();
        // The search before this step would allow asking Gmail, so each case takes away one
        // condition. A changed text counts as one, since its own results have not arrived yet.
        c.arrange(*this);
        announced.clear();
        const auto lists = source->lists.size();
        const auto query = model->query.get();
        EXPECT_FALSE(model->search.canSearchProvider());
        // Called although the check above says no: the action has to refuse by itself and leave
        // the query, session, list count and announcements untouched.
        model->search.searchProvider();
        main.runUntilIdle();
        EXPECT_EQ(model->query.get(), query);
        EXPECT_FALSE(session().asksProvider);
        EXPECT_EQ(source->lists.size(), lists);
        EXPECT_TRUE(announced.empty());
    }
}

TEST_F(InboxSearchTest, AskingGmailKeepsTheSelectionAndReadsTheListAnew) {
    // A failed Gmail search can be asked for again, just like one that has not been tried.
    for (const Provider provider : {Provider::available, Provider::failed}) {
        SCOPED_TRACE(static_cast<int>(provider));
        showQuery(ThreadQuery{});
        searchWithResults(provider);
        // One row below the first thread, so a selection that was reset to the top would be
        // noticed.
        const InboxModel::Row row = *model->layout->firstThreadRow() + 1;
        model->selectRow(row, true);
        const auto open = model->openThread.get();
        const auto lists = source->lists.size();

        model->search.searchProvider();
        main.runUntilIdle();
        EXPECT_TRUE(session().asksProvider);
        EXPECT_EQ(model->query->search, (ThreadSearch{"invoice", SearchScope::allMail(), true}));
        EXPECT_EQ(model->selectedRow.get(), row);
        EXPECT_EQ(model->openThread.get(), open);
        // Text and scope are the same as before, but the request for Gmail is part of the query,
        // so one new list is read. The selection survives because the search itself is still the
        // same.
        ASSERT_EQ(source->lists.size(), lists + 1);
        EXPECT_TRUE(source->lists.back().query.search->asksProvider);
        EXPECT_EQ(announced, std::vector<std::string>{"Searching the rest of your mail in Gmail."});
    }
}

// Offers and footers

TEST_F(InboxSearchTest, OffersWideningFirstThenGmailAndActsOnEach) {
    // Starting in a space gives widening something to do; from all mail with no account chosen it
    // would not be offered.
    showQuery(ThreadQuery{.spaceID = "s1"});
    searchWithResults();
    EXPECT_EQ(model->search.searchOffers(),
              (std::vector<SearchOffer>{{SearchOffer::Kind::widen, "Search all mail", "Ctrl+0"},
                                        {SearchOffer::Kind::provider, "Search Gmail too", "Ctrl+G"}}));
    model->search.performSearchOffer(SearchOffer::Kind::provider);
    EXPECT_TRUE(model->query->search->asksProvider);
    model->search.performSearchOffer(SearchOffer::Kind::widen);
    EXPECT_EQ(session().scope, SearchScope::allMail());
    // The new scope is a new search: no results yet, so neither offer applies.
    EXPECT_TRUE(model->search.searchOffers().empty());
}

TEST_F(InboxSearchTest, TheFooterFollowsTheResultsAndTheConnection) {
    // The provider's state is weighed first, then the connection, then how the list ends. A
    // running Gmail search wins over a cut list, and so does the offer while online. Offline, the
    // offer gives way to the cut, to the offline note when the results are incomplete, or to the
    // plain ending. That ending needs 12 threads: 11 show no footer.
    const struct {
        const char* name;
        Provider provider;
        bool offline, complete, truncated;
        int threads;
        std::optional<SearchFooter> footer;
    } cases[] = {
        {"searching", Provider::searching, false, false, true, 3, SearchFooter::providerSearching},
        {"included and cut", Provider::included, false, true, true, 3, SearchFooter::truncated},
        {"included", Provider::included, false, false, false, 3, SearchFooter::providerIncluded},
        {"failed offline", Provider::failed, true, true, false, 3, SearchFooter::offline},
        {"failed online", Provider::failed, false, true, false, 3, SearchFooter::providerFailed},
        {"available online", Provider::available, false, false, true, 3, SearchFooter::providerOffer},
        {"available offline, complete, short", Provider::available, true, true, false, 11, std::nullopt},
        {"available offline, complete, long", Provider::available, true, true, false, 12, SearchFooter::end},
        {"available offline, incomplete", Provider::available, true, false, false, 3, SearchFooter::offline},
        {"available offline, cut", Provider::available, true, true, true, 3, SearchFooter::truncated},
        {"unavailable, cut", Provider::unavailable, false, true, true, 3, SearchFooter::truncated},
        {"unavailable, 11 threads", Provider::unavailable, false, true, false, 11, std::nullopt},
        {"unavailable, 12 threads", Provider::unavailable, false, true, false, 12, SearchFooter::end},
        {"unavailable, incomplete offline", Provider::unavailable, true, false, false, 3, SearchFooter::offline},
        {"unavailable, incomplete online", Provider::unavailable, false, false, false, 3, SearchFooter::stillFetching},
    };
    searchWithResults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showSidebar(c.offline);
        // Writing the summary straight into the session gives each combination without a list
        // being delivered, and the thread count is passed by hand for the same reason.
        model->search.session.edit([&c](std::optional<SearchSession>& open) {
            open->summary = summaryWith(c.provider, c.complete, c.truncated);
        });
        EXPECT_EQ(model->search.searchFooter(c.threads), c.footer);
        EXPECT_EQ(model->search.searchProviderState(), c.provider);
    }
}

TEST_F(InboxSearchTest, TheRebuiltListEndsWithTheSearchFooterAndOnlyTheOfferActs) {
    model->search.openSearch("invoice");
    main.runUntilIdle();
    EXPECT_EQ(model->search.searchFooter(20), std::nullopt);  // no results yet
    // Twelve threads is the smallest count that earns an end footer; the delivery after it has
    // eleven and loses the footer again.
    deliver(resultSections(12), summaryWith(Provider::unavailable));
    EXPECT_EQ(layoutFooter(model->layout.get()), ThreadListLayout::Footer::search(SearchFooter::end));

    deliver(resultSections(11), summaryWith(Provider::unavailable));
    EXPECT_EQ(layoutFooter(model->layout.get()), std::nullopt);

    deliver(resultSections(3), summaryWith(Provider::available));
    EXPECT_EQ(layoutFooter(model->layout.get()), ThreadListLayout::Footer::search(SearchFooter::providerOffer));
    // A footer that merely informs does nothing when activated, so the request for Gmail must
    // still be off here.
    model->search.performSearchFooter(SearchFooter::truncated);
    EXPECT_FALSE(model->query->search->asksProvider);
    model->search.performSearchFooter(SearchFooter::providerOffer);
    EXPECT_TRUE(model->query->search->asksProvider);
}

// Senders

TEST_F(InboxSearchTest, TypingASenderLooksUpSixAndDropsAnAnswerForAnOlderText) {
    model->search.openSearch("report from:an");
    main.runUntilIdle();
    ASSERT_EQ(source->senderLookups.size(), 1u);
    // Just the part after "from:" is looked up, with a limit of 6 answers.
    EXPECT_EQ(source->senderLookups.back(), (std::pair<std::string, int>{"an", 6}));

    // The text moves on before the answer lands: the answer is dropped.
    model->search.setSearchText("report from:ann");
    main.runUntilIdle();
    ASSERT_EQ(source->senderLookups.size(), 2u);
    // The first lookup answers after the second was asked. It matches "an", no longer the text in
    // the field, so showing it would offer senders for the wrong word.
    source->lookups[0].answer.yield({{"Andy", "andy@x.de"}});
    main.runUntilIdle();
    EXPECT_TRUE(model->search.searchSenders->empty());
    source->lookups[1].answer.yield({{"Ann Lee", "ann@x.de"}});
    main.runUntilIdle();
    EXPECT_EQ(model->search.searchSenders.get(), (std::vector<Participant>{{"Ann Lee", "ann@x.de"}}));

    // A text that ends in no sender asks nothing and keeps the senders; "to:" asks too.
    model->search.setSearchText("report ");
    model->search.setSearchText("report to:b");
    main.runUntilIdle();
    EXPECT_EQ(source->senderLookups.back(), (std::pair<std::string, int>{"b", 6}));
    // Three lookups in all, for "an", "ann" and "b"; the text "report " in between asked for none.
    EXPECT_EQ(source->senderLookups.size(), 3u);
    // The sender found for "ann" is still there while the lookup for "b" is on its way, so the
    // suggestions don't flicker empty between keystrokes.
    EXPECT_EQ(model->search.searchSenders->size(), 1u);

    // Closing the search drops the answer still on its way.
    model->search.closeSearch();
    source->lookups[2].answer.yield({{"Bo", "bo@x.de"}});
    main.runUntilIdle();
    EXPECT_FALSE(model->isSearching());
    EXPECT_TRUE(model->search.searchSenders->empty());
}

TEST_F(InboxSearchTest, TheSenderFilterIsTheKnownSenderElseTheTypedAddress) {
    model->search.openSearch("from:ANN@x.de");
    main.runUntilIdle();
    // The matching sender comes second, so taking the first answer would fail. The typed address
    // is in capitals and the known one is not, which means the match ignores case.
    source->lookups.back().answer.yield({{"Bob", "bob@x.de"}, {"Ann Lee", "ann@x.de"}});
    main.runUntilIdle();
    EXPECT_EQ(model->search.searchFilters().from, (Participant{"Ann Lee", "ann@x.de"}));

    // No known sender has this address, so the filter is built from the typed text alone, with an
    // empty name. The "is:unread" token beside it sets its own filter.
    model->search.setSearchText("from:zoe@x.de is:unread");
    EXPECT_EQ(model->search.searchFilters(),
              (ThreadFilters{.unreadOnly = true, .from = Participant{"", "zoe@x.de"}}));
}

}  // namespace
}  // namespace velmo
