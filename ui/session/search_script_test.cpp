/*
 * Runs search steps against a whole application session with the small inbox, and compares the
 * model's state and the dumped lines. Set-up waits for threads to load and each step waits for its
 * search to settle, so the checks do not race the results. The last test needs no session.
 */
#include "ui/session/search_script.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

struct SearchScriptTest : AppSessionTest {
    std::shared_ptr<AppSession> session;

    void SetUp() override {
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        session = make(options, environment(noStack()));
        inbox().start();
        // Searching before the threads are there would find nothing. A failed assertion in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(main.runUntil([&] { return inbox().layout->threadCount() > 0; }, std::chrono::seconds(10)));
    }
    InboxModel& inbox() { return *session->model.get(); }
    std::string searchText() { return inbox().search.session.get() ? inbox().search.session.get()->text : "(closed)"; }
    // Runs the step, then lets the results of its search arrive.
    void step(std::string_view argument, const SearchListView& list = {}) {
        runSearchVerb(argument, *session, list);
        (void)main.runUntil([&] { return !inbox().search.session.get() || !inbox().search.session.get()->isPending; }, std::chrono::seconds(10));
        // With no search open the wait above ends at once; work still queued is run here before a
        // check reads the state.
        main.runUntilIdle();
    }
    // Gives the whole line, key included, for the first that starts with the key. A missing line
    // gives none, so a comparison with text fails instead of reading past the end.
    static std::optional<std::string> lineOf(const std::vector<std::string>& lines, std::string_view key) {
        const auto found = std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(key); });
        if (found == lines.end()) return std::nullopt;
        return *found;
    }
};

TEST_F(SearchScriptTest, WithoutASearchThreeLinesEndInSearchOff) {
    SearchListView list;
    // The fraction shows that the position is cut, not rounded: 120 is expected, not 121.
    list.scroll = 120.9;
    list.focusType = "GtkText";
    list.isActiveWindow = true;
    EXPECT_EQ(searchStateLines(*session, list),
              (std::vector<std::string>{"place: All, inbox, scroll 120", "keyboard: first responder GtkText, key window true",
                                        "search: off"}));
    EXPECT_EQ(searchStateLines(*session)[1], "keyboard: first responder none, key window false");
    inbox().showDestination(Destination::stack(StackKind::mustSee));
    EXPECT_EQ(searchStateLines(*session)[0], "place: All, stack(mustSee), scroll 0");
}

TEST_F(SearchScriptTest, TheTextVerbOpensSearchWithUnderscoresAsSpaces) {
    step("text");
    EXPECT_EQ(searchText(), "");
    step("text=invoice_march");
    EXPECT_EQ(searchText(), "invoice march");
    // The empty side before "=" is dropped, so "text" becomes the verb without a value and clears
    // the words typed before.
    step("=text");
    EXPECT_EQ(searchText(), "");
    const std::vector<std::string> lines = searchStateLines(*session);
    // The place and keyboard lines and the fifteen of an open search make 17.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[2], "search: \"\"");
}

TEST_F(SearchScriptTest, RecentTakesOnlyANumberWithinTheRecentSearches) {
    // "gamma" is typed but not noted, so two recent searches stand against three texts.
    for (const char* text : {"text=alpha", "note", "text=beta", "note", "text=gamma"}) step(text);
    ASSERT_EQ(inbox().search.recentSearches.get().size(), 2u);
    const std::string second = inbox().search.recentSearches.get()[1];
    // With two entries, 0, 9 and -1 parse but lie outside 1 to 2; the others do not parse as whole
    // numbers. The text staying "gamma" shows that none was used.
    for (const char* ignored : {"recent=0", "recent=9", "recent=x", "recent=1.5", "recent=", "recent=-1", "recent=++1"}) {
        step(ignored);
        EXPECT_EQ(searchText(), "gamma") << ignored;
    }
    step("recent=+2");
    EXPECT_EQ(searchText(), second);
}

TEST_F(SearchScriptTest, ChipsToggleOnlyTheirFilterAndOtherWordsDoNothing) {
    step("text=the");
    // "chip" and "chip=" both arrive with an empty value, and "bold" names no filter, so none of
    // the toggles is reached.
    for (const char* ignored : {"chip", "chip=", "chip=bold", "unknown=1", "scroll=high"}) step(ignored);
    EXPECT_EQ(searchText(), "the");
    EXPECT_FALSE(inbox().search.activeFilters().unreadOnly);
    step("chip=unread");
    EXPECT_TRUE(inbox().search.activeFilters().unreadOnly);
    step("chip=attachment");
    EXPECT_TRUE(inbox().search.activeFilters().hasAttachment);
    const auto chips = lineOf(searchStateLines(*session), "search chips: ");
    ASSERT_TRUE(chips);
    // Only the start is compared, which leaves the scope's title and state out of this check.
    EXPECT_TRUE(chips->starts_with("search chips: unread true, attachment true, from none, scope ")) << *chips;
}

TEST_F(SearchScriptTest, ScrollTakesAWholeNumberText) {
    std::vector<double> scrolled;
    SearchListView list;
    list.scrollTo = [&](double y) { scrolled.push_back(y); };
    // Only the first is a number to its last character; "12px" stops at the p and the last two
    // have no value, so one call is recorded.
    for (const char* argument : {"scroll=250.5", "scroll=12px", "scroll=", "scroll"}) step(argument, list);
    EXPECT_EQ(scrolled, (std::vector<double>{250.5}));
}

TEST_F(SearchScriptTest, AnEmptyResultHasNoRowsFooterOrMarks) {
    // The search stays open with no results, so its lines are all present and show their empty
    // forms.
    step("text=zzqqxxnothingmatches");
    const std::vector<std::string> lines = searchStateLines(*session);
    EXPECT_EQ(lineOf(lines, "search footer: "), "search footer: none");
    EXPECT_EQ(lineOf(lines, "search results: "), "search results: 0");
    EXPECT_EQ(lineOf(lines, "search first row: "), "search first row: none");
    EXPECT_EQ(lineOf(lines, "search first row marks: "), "search first row marks: subject 0, snippet 0, sender 0");
    // Joining no names gives empty text, so the line ends with the space of its key.
    EXPECT_EQ(lineOf(lines, "search locations: "), "search locations: ");
    EXPECT_EQ(lineOf(lines, "search from provider: "), "search from provider: 0");
}

TEST_F(SearchScriptTest, ResultsListEachLocationOnceAndMarkTheFirstRow) {
    step("text=the");
    const std::vector<std::string> lines = searchStateLines(*session);
    const auto results = lineOf(lines, "search results: ");
    ASSERT_TRUE(results);
    EXPECT_NE(*results, "search results: 0");
    EXPECT_NE(lineOf(lines, "search first row: "), "search first row: none");
    const auto locations = lineOf(lines, "search locations: ");
    ASSERT_TRUE(locations);
    std::vector<std::string> names;
    // 18 is the length of "search locations: ", so reading starts at the first name.
    for (std::size_t start = 18; start < locations->size();) {
        // After the last name find returns npos, which min turns into the line's length; start
        // then lies past the end and the loop stops.
        const std::size_t end = std::min(locations->find(", ", start), locations->size());
        names.push_back(locations->substr(start, end - start));
        start = end + 2;
    }
    ASSERT_FALSE(names.empty()) << *locations;
    EXPECT_TRUE(std::ranges::is_sorted(names));
    // In sorted names equal ones are neighbours, so adjacent_find catches a location listed twice.
    EXPECT_EQ(std::ranges::adjacent_find(names), names.end()) << *locations;
}

TEST(SearchLocationNames, NameEveryLocationByItsCase) {
    std::vector<std::string> names = locationNames({ThreadLocation::inbox, ThreadLocation::archive, ThreadLocation::later,
                                                    ThreadLocation::trash, ThreadLocation::drafts, ThreadLocation::scheduled});
    // locationNames promises no order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"archive", "drafts", "inbox", "later", "scheduled", "trash"}));
}

}  // namespace
}  // namespace velmo
