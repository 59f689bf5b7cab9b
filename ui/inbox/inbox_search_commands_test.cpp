// The search's palette commands over the inbox model's search session.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

// Both constants are dereferenced during static initialization, so the zone, the locale and the
// date must be valid. The calendar has to be defined first, because the date is made from it and
// constants in one file are initialized in order of definition.
const Calendar kSearchCommandYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kSearchCommandNow = *kSearchCommandYork.dateFrom({2026, 11, 2, 12, 0, 0});

std::vector<std::string> searchCommandIDs(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> ids;
    for (const auto& command : commands) ids.push_back(command.id);
    return ids;
}

// Returns a reference into the given list, which must outlive it: a temporary list serves only
// within the same statement. An unknown ID throws, so the test fails naming that ID and end() is
// not dereferenced.
const PaletteCommand& searchCommand(const std::vector<PaletteCommand>& commands, const std::string& id) {
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&id](const PaletteCommand& command) { return command.id == id; });
    if (found == commands.end()) throw std::runtime_error("no command " + id);
    return *found;
}

// Runs a real model over a scripted source, with fixed clocks and an executor driven by hand. The
// tests write summaries straight into the session and deliver no results.
class InboxSearchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kSearchCommandYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kSearchCommandNow; },
            .actionClock = [] { return kSearchCommandNow; },
            .mainExecutor = main.executor(),
        });
        // Set before start, so that anything announced while starting is recorded as well.
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        model->start();
        main.runUntilIdle();
    }
    // The model goes first, then the work still queued is run out while the executor exists.
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    // The last results' summary as a list snapshot would leave it.
    void summarize(SearchScope scope, bool namesScope) {
        // Needs an open search, since the optional session is dereferenced without a check.
        // Editing the session leaves its scope alone; only the summary changes.
        model->search.session.edit([&](std::optional<SearchSession>& open) {
            open->summary = SearchSummary(std::move(scope), namesScope, {}, {}, false, true, false,
                                          SearchSummary::Provider::unavailable);
        });
    }

    // Declared before the model and so destroyed after it, since the model is given this object's
    // executor.
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> announced;
};

// With no session the list stops after the places: one opening command and five places.
TEST_F(InboxSearchCommandsTest, WithoutASearchOffersOpeningAndTheFivePlacesNoneCurrent) {
    const auto commands = model->searchPaletteCommands();
    EXPECT_EQ(searchCommandIDs(commands),
              (std::vector<std::string>{"search.open", "search.place.all", "search.place.sent", "search.place.drafts",
                                        "search.place.scheduled", "search.place.trash"}));
    EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const PaletteCommand& c) { return c.isCurrent; }));
    EXPECT_EQ(commands[0].key, "/");
    EXPECT_EQ(commands[0].group, PaletteGroup::mail);
    // Index 0 is the opening command, so index 4 is the fourth place.
    const PaletteCommand& scheduled = commands[4];
    EXPECT_EQ(scheduled.title, "Scheduled");
    EXPECT_EQ(scheduled.detail, "in:scheduled");
    // The three words every place shares come first, then the place's own.
    EXPECT_EQ(scheduled.keywords,
              (std::vector<std::string>{"Go to", "Search", "Mail", "Send later", "Queue", "Waiting"}));
    EXPECT_EQ(scheduled.group, PaletteGroup::goTo);
    EXPECT_EQ(scheduled.key, std::nullopt);

    commands[0].run();
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(model->search.searchText(), "");
}

// The same kind of command opens a closed search and rewrites an open one: "invoice" is replaced,
// not kept beside the token.
TEST_F(InboxSearchCommandsTest, APlaceCommandPutsItsTokenIntoTheSearchReplacingTheText) {
    searchCommand(model->searchPaletteCommands(), "search.place.drafts").run();
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(model->search.searchText(), "in:drafts ");

    model->search.setSearchText("invoice");
    searchCommand(model->searchPaletteCommands(), "search.place.sent").run();
    EXPECT_EQ(model->search.searchText(), "in:sent ");
}

TEST_F(InboxSearchCommandsTest, OnlyAScopeTheResultsSayTheTextNamedIsCurrent) {
    model->search.openSearch("in:drafts ");
    // The text names Drafts and the summary's scope is Drafts, yet namesScope is false and the
    // place must not be current. The command goes by the summary and does not read the text
    // itself.
    summarize(SearchScope::drafts(), false);
    auto commands = model->searchPaletteCommands();
    EXPECT_FALSE(searchCommand(commands, "search.place.drafts").isCurrent);

    summarize(SearchScope::drafts(), true);
    commands = model->searchPaletteCommands();
    // Looks at the whole list, so that a second current command would fail too, place or not.
    for (const auto& command : commands) {
        SCOPED_TRACE(command.id);
        EXPECT_EQ(command.isCurrent, command.id == "search.place.drafts");
    }
}

TEST_F(InboxSearchCommandsTest, WideningIsOfferedOnlyForANarrowerSearch) {
    model->search.openSearch();
    // All mail with no account chosen is already the widest search, so there is nothing to offer.
    summarize(SearchScope::allMail(), false);
    auto ids = searchCommandIDs(model->searchPaletteCommands());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "search.widen"), 0) << "all mail of all accounts";
    EXPECT_EQ(ids.back(), "search.close");

    // An account narrows the search through the model's query, not through the scope. The query is
    // copied, changed and set back whole.
    ThreadQuery oneAccount = model->query.get();
    oneAccount.accountID = "a";
    model->query.set(std::move(oneAccount));
    ids = searchCommandIDs(model->searchPaletteCommands());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "search.widen"), 1) << "all mail of one account";

    summarize(SearchScope::sent(), true);
    // The list is kept in a variable because widen refers into it and is used over several
    // statements.
    const auto commands = model->searchPaletteCommands();
    const PaletteCommand& widen = searchCommand(commands, "search.widen");
    EXPECT_EQ(widen.title, "Search all mail");
    EXPECT_EQ(widen.key, "Ctrl+0");
    widen.run();
    // Widening changes the session's own scope, and the announcement names the new one.
    EXPECT_EQ(model->search.session.get()->scope, SearchScope::allMail());
    EXPECT_EQ(announced.back(), "Searching All mail");
}

TEST_F(InboxSearchCommandsTest, GmailIsOfferedWhileTheResultsSayItCanBeAsked) {
    model->search.openSearch("invoice");
    // No summary has been put into the session yet, so nothing says that Gmail can be asked.
    auto ids = searchCommandIDs(model->searchPaletteCommands());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "search.provider"), 0);
    model->search.session.edit([](std::optional<SearchSession>& open) {
        open->summary = SearchSummary(SearchScope::allMail(), false, {"invoice"}, {}, false, false, false,
                                      SearchSummary::Provider::available);
    });
    const auto commands = model->searchPaletteCommands();
    const PaletteCommand& provider = searchCommand(commands, "search.provider");
    EXPECT_EQ(provider.title, "Search Gmail too");
    EXPECT_EQ(provider.key, "Ctrl+G");
    provider.run();
    // The request travels in the model's query: running the command sets a flag on its search
    // part.
    EXPECT_TRUE(model->query->search->asksProvider);
    EXPECT_EQ(announced.back(), "Searching the rest of your mail in Gmail.");
}

TEST_F(InboxSearchCommandsTest, RecentSearchesCanBeForgottenAndTheSearchClosed) {
    // Starts from a fresh store, so the command is missing until a search has been recorded.
    model->search.setRecentSearchStore(RecentSearches(nullptr, "recent", 8));
    model->search.openSearch();
    auto ids = searchCommandIDs(model->searchPaletteCommands());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "search.clearRecents"), 0);

    model->search.editRecentSearchStore([](RecentSearches& store) { store.record("invoice"); });
    // The highlight is an index into the recent searches. Clearing must drop it too, or index 0
    // would point into an empty list.
    model->search.session.edit([](std::optional<SearchSession>& open) { open->recentHighlight = 0; });
    auto commands = model->searchPaletteCommands();
    searchCommand(commands, "search.clearRecents").run();
    // The list the model shows and the store behind it must both be emptied.
    EXPECT_TRUE(model->search.recentSearches->empty());
    EXPECT_TRUE(model->search.recentSearchStore().texts().empty());
    EXPECT_EQ(model->search.session.get()->recentHighlight, std::nullopt);
    EXPECT_EQ(announced.back(), "Recent searches cleared");

    // Text is typed first to show that closing works on a search in use, not only on an empty one.
    model->search.setSearchText("invoice");
    commands = model->searchPaletteCommands();
    const PaletteCommand& close = searchCommand(commands, "search.close");
    EXPECT_EQ(close.key, "Esc");
    close.run();
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(announced.back(), "Search closed");
    // Back to the six commands of a closed search, so nothing that needs a session remains.
    EXPECT_EQ(model->searchPaletteCommands().size(), 6u);
}

}  // namespace
}  // namespace velmo
