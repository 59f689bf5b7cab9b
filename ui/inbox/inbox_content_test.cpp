// What the list column shows, and the words of an empty list for each place.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Content = InboxModel::Content;
using EmptyWords = InboxModel::EmptyTexts;

const Calendar kContentYork = *Calendar::gregorian("America/New_York", "en_US");
// Computed from kContentYork, so it must stay below it: objects of one file are initialised in the
// order they are written. Noon keeps the thread of an hour earlier on the same day.
const InboxModel::Date kContentNow = *kContentYork.dateFrom({2026, 11, 2, 12, 0, 0});

// One section with one thread, dated 11:00 against a clock of 12:00. That is enough for content()
// to answer with threads.
std::vector<ThreadSection> oneThread() {
    ThreadSummary thread;
    thread.id = {"a", "t1"};
    thread.lastDate = kContentNow - 1h;
    return {{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice(std::vector<ThreadSummary>{thread})}};
}

AccountSummary contentAccount(std::string id, std::optional<std::string> shortName = std::nullopt) {
    AccountSummary account;
    account.id = id;
    account.email = id + "@example.com";
    account.shortName = std::move(shortName);
    return account;
}

class InboxContentTest : public ::testing::Test {
protected:
    // Both clocks read the fixture's now on every call, so a test moves the model's time by
    // assigning it. start() is not called: no stream is opened here, and each test sets phase,
    // rows and sidebar by hand.
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = source,
            .calendar = kContentYork,
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .mainExecutor = main.executor(),
        });
        SidebarSnapshot sidebar;
        sidebar.spaces = {{"home", "Home"}};
        sidebar.accounts = {contentAccount("a", "Ann"), contentAccount("b")};
        // Two threads in a stack keep the pointer to All mail away even though 240 threads are
        // stored. Tests that want the pointer clear these counts first.
        sidebar.stackCounts = {{StackKind::mustSee, 2}};
        sidebar.allMailCount = 240;
        model->applySidebarSnapshot(sidebar);
        model->phase.set(ListPhase::ready(false));
    }
    // The model goes first, so its destructor cancels what it started. The executor is then
    // drained while the clocks and the source the work may use still exist.
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    // Setting the sections does not lay out the rows by itself; rebuildLayout reads them and makes
    // the layout. It also clears the selection, so a test that needs one must select afterwards.
    void showRows(std::vector<ThreadSection> sections) {
        model->sections.set(std::move(sections));
        model->rebuildLayout();
    }
    void setQuery(ThreadQuery query) { model->query.set(std::move(query)); }
    // Changes a copy and stores it whole. What the change leaves alone keeps its value, so calls
    // in one test add up: stack counts cleared once stay cleared when a later call alters the mail
    // count.
    void setSidebar(const std::function<void(SidebarSnapshot&)>& change) {
        SidebarSnapshot changed = model->sidebar.get();
        change(changed);
        model->sidebar.set(std::move(changed));
    }
    // A search with that text over the current query, as the search field leaves it.
    void searchFor(std::string text, bool pending) {
        SearchSession session;
        session.text = text;
        session.isPending = pending;
        // Read before setQuery below, so the origin is the query the search began from. A second
        // call within one test takes the earlier search as its origin.
        session.origin.query = model->query.get();
        model->search.session.set(session);
        model->search.searchReturn.set(session.origin);
        ThreadQuery searching = model->query.get();
        searching.search = ThreadSearch{std::move(text)};
        setQuery(std::move(searching));
    }

    InboxModel::Date now = kContentNow;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model;
};

// Walks the phase through its values over the same single row. Rows count once the phase is ready;
// a missing phase, a first sync and a failure each hide them.
TEST_F(InboxContentTest, ThePhaseAndTheRowsDecideUnlessASearchWaits) {
    showRows(oneThread());
    EXPECT_EQ(model->content(), Content::threads());
    model->phase.set(std::nullopt);  // a new query: old rows do not count
    EXPECT_EQ(model->content(), Content::waiting());
    model->phase.set(ListPhase::firstSync());
    EXPECT_EQ(model->content(), Content::firstSync());
    model->phase.set(ListPhase::failed());
    EXPECT_EQ(model->content(), Content::failed());
    // SetUp used ready(false); the rows show for either value.
    model->phase.set(ListPhase::ready(true));
    EXPECT_EQ(model->content(), Content::threads());

    // Back from a search, the origin's rows are awaited rather than an empty text shown.
    showRows({});
    // A default origin will do: its presence alone turns the empty list into a waiting one, and
    // removing it brings the empty text back.
    model->search.searchReturn.set(SearchSession::Origin{});
    EXPECT_EQ(model->content(), Content::waiting());
    model->search.searchReturn.set(std::nullopt);
    // Checks just the kind of content, since the words depend on the place and the day.
    EXPECT_TRUE(std::holds_alternative<Content::Empty>(model->content().value));
}

TEST_F(InboxContentTest, ASearchPromptsUntilItAsksForSomethingAndWaitsWhileItRuns) {
    // Two spaces count as no text, so the list prompts instead of saying that nothing was found.
    searchFor("  ", false);
    EXPECT_EQ(model->content(), Content::searchPrompt());

    // A place that names nothing is still a search of its own.
    searchFor("in:nowhere", true);
    EXPECT_EQ(model->content(), Content::waiting());
    searchFor("invoice", false);
    EXPECT_EQ(model->content(), Content::empty("Nothing found."));
    showRows(oneThread());
    // Still pending, like the search for a place above, but now there are rows. They stay on
    // screen while the search runs.
    searchFor("invoice", true);
    EXPECT_EQ(model->content(), Content::threads());
}

TEST_F(InboxContentTest, EmptyListsNameTheirPlace) {
    // Read once for the whole table: the clock stands still in this test, so the title cannot turn
    // between cases.
    const auto day = model->titleOfTheDay();
    struct Case {
        const char* name;
        ThreadQuery query;
        EmptyWords texts;
    };
    const auto query = [](std::optional<std::string> space, Destination destination,
                          std::optional<std::string> account = std::nullopt, ThreadFilters filters = {}) {
        return ThreadQuery{std::move(space), destination, filters, std::move(account)};
    };
    // Ordered to show which part of a query wins. The first case has a space, a stack, an account
    // and a filter, and only the filter is named. An account the sidebar lacks gives way to its
    // space, so "gone" in "home" reads Home. A space the sidebar lacks gives way to the title of
    // the day.
    const std::vector<Case> cases{
        {"filters beat places", query("home", Destination::stack(StackKind::fyi), "a", {.unreadOnly = true}),
         {"Nothing matches these filters."}},
        {"later in a space", query("home", Destination::later()), {"Nothing set aside for later."}},
        {"later everywhere", query(std::nullopt, Destination::later()), {"Nothing set aside for later."}},
        {"an account's short name", query(std::nullopt, Destination::inbox(), "a"),
         {"Nothing waiting in Ann.", "Mail for this account will land here."}},
        {"an account's address", query("home", Destination::inbox(), "b"),
         {"Nothing waiting in b@example.com.", "Mail for this account will land here."}},
        {"an account gone from the sidebar falls back to its space", query("home", Destination::inbox(), "gone"),
         {"Nothing waiting in Home.", "Mail for this space will land here."}},
        {"a space without a name", query("unnamed", Destination::inbox()), {day, "New mail will land here."}},
        {"a stack of a space", query("home", Destination::stack(StackKind::fyi)), {"Nothing in FYI for Home."}},
        {"a stack everywhere", query(std::nullopt, Destination::stack(StackKind::low)), {"Nothing in Low priority."}},
        {"the plain inbox with the stacks full", query(std::nullopt, Destination::inbox()),
         {day, "New mail will land here."}},
    };
    for (const auto& c : cases) {
        setQuery(c.query);
        EXPECT_EQ(model->emptyContent(), c.texts) << c.name;
        // The phase is ready and there are no rows, so content() must carry the very words
        // emptyContent() gave.
        EXPECT_EQ(model->content(), Content::empty(c.texts.title, c.texts.detail)) << c.name;
    }
}

TEST_F(InboxContentTest, AnEmptyInboxOverAFullMailboxPointsToAllMail) {
    // With SetUp's two threads in a stack the same query shows the title of the day instead.
    setSidebar([](SidebarSnapshot& sidebar) { sidebar.stackCounts.clear(); });
    EXPECT_TRUE(model->offersAllMail());
    EXPECT_EQ(model->content(), Content::empty("Your inbox is empty.", "240 threads are in All mail."));
    EXPECT_FALSE(model->showsEmptyInboxStamp());
    // One is the count where the wording changes, from "threads are" to "thread is".
    setSidebar([](SidebarSnapshot& sidebar) { sidebar.allMailCount = 1; });
    EXPECT_EQ(model->emptyContent(), (EmptyWords{"Your inbox is empty.", "1 thread is in All mail."}));

    // The action depends on the callback: without onChooseInboxLabels the list offers All mail,
    // and once it is set the same empty list offers the choice of labels.
    EXPECT_EQ(model->emptyStateAction(), InboxModel::EmptyStateAction::showAllMail);
    int chosen = 0;
    model->onChooseInboxLabels = [&chosen] { ++chosen; };
    EXPECT_EQ(model->emptyStateAction(), InboxModel::EmptyStateAction::chooseInboxLabels);
    model->performEmptyStateAction(InboxModel::EmptyStateAction::chooseInboxLabels);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(title(InboxModel::EmptyStateAction::chooseInboxLabels), "Choose inbox labels");

    // Just emptied by the user: the stamp instead of the pointer.
    model->hasEmptiedInbox.set(true);
    EXPECT_FALSE(model->offersAllMail());
    EXPECT_EQ(model->emptyStateAction(), std::nullopt);
    EXPECT_TRUE(model->showsEmptyInboxStamp());
    // Put back, so that the checks below fail or pass for their own reason.
    model->hasEmptiedInbox.set(false);

    // Nothing stored anywhere, or an account chosen: no pointer.
    setQuery(ThreadQuery{.accountID = "a"});
    EXPECT_FALSE(model->offersAllMail());
    EXPECT_FALSE(model->showsEmptyInboxStamp());
    setQuery(ThreadQuery{});
    // With no mail stored there is nothing to point to, and the stamp takes the pointer's place.
    // An account chosen, as above, shows neither.
    setSidebar([](SidebarSnapshot& sidebar) { sidebar.allMailCount = 0; });
    EXPECT_FALSE(model->offersAllMail());
    EXPECT_TRUE(model->showsEmptyInboxStamp());
}

TEST_F(InboxContentTest, ShowAllMailOpensTheSearchOfAllMail) {
    setSidebar([](SidebarSnapshot& sidebar) { sidebar.stackCounts.clear(); });
    model->query.set(ThreadQuery{.filters = {}});
    std::vector<std::string> announced;
    model->announce = [&announced](std::string text) { announced.push_back(std::move(text)); };
    model->performEmptyStateAction(InboxModel::EmptyStateAction::showAllMail);

    ASSERT_TRUE(model->search.session.get());
    // The field's text ends in a space, ready for more words, while the query below holds the same
    // text without it.
    EXPECT_EQ(model->search.session.get()->text, "in:all ");
    EXPECT_TRUE(model->search.session.get()->isPending);
    ASSERT_TRUE(model->query->search);
    EXPECT_EQ(model->query->search->text, "in:all");
    // The way back holds the query from before the search, here equal to a default one.
    EXPECT_EQ(model->search.searchReturn.get()->query, ThreadQuery{});
    EXPECT_EQ(announced, std::vector<std::string>{"Search"});
    EXPECT_FALSE(model->offersAllMail());
    // The new search is pending and no rows were set, so the list waits.
    EXPECT_EQ(model->content(), Content::waiting());
}

TEST_F(InboxContentTest, TheTitleOfTheDayTurnsDailyAndRepeatsEveryFourDays) {
    // Days are counted from kContentNow, not from the last value of now, so calls do not add up:
    // titleOn(4) after titleOn(1) is day four, not day five. refreshDay follows the moved clock
    // because the model keeps the day it last read.
    const auto titleOn = [this](int days) {
        now = *kContentYork.dateByAdding(Calendar::Component::day, days, kContentNow);
        model->refreshDay();
        return model->titleOfTheDay();
    };
    const auto today = titleOn(0);
    EXPECT_NE(titleOn(1), today);
    EXPECT_EQ(titleOn(4), today);
    std::set<std::string> titles;
    // Four days in a row must give four different titles; a repeat would leave the set one short.
    for (int day = 0; day < 4; ++day) titles.insert(titleOn(day));
    EXPECT_EQ(titles, (std::set<std::string>{"All read. The day is yours.", "Nothing waiting.", "Quiet in here.",
                                             "You\u2019re all caught up."}));
}

TEST_F(InboxContentTest, AddingAnAccountIsOfferedOnlyWhenTheApplicationCanAndNoneExists) {
    setSidebar([](SidebarSnapshot& sidebar) { sidebar.accounts.clear(); });
    EXPECT_FALSE(model->offersAddAccount());
    // An empty callback is enough, since the offer depends on whether one is set and the test does
    // not call it.
    model->onAddAccount = [] {};
    EXPECT_TRUE(model->offersAddAccount());
    EXPECT_FALSE(model->showsEmptyInboxStamp());
    // During a first sync the offer goes away, although there is still no account and the callback
    // is still set.
    model->phase.set(ListPhase::firstSync());
    EXPECT_FALSE(model->offersAddAccount());
}

}  // namespace
}  // namespace velmo
