/*
 * Drives the filter chips against a real inbox model and checks both directions: changes made in
 * the model show up as chip titles and pressed states, and clicks on chips change the query, the
 * open tray or the caller's counter. The tests read the row through one helper that turns the
 * visible chips into strings, so an expectation covers order, wording, visibility and pressed
 * state at once. Clicks are emitted as signals, so most cases need no window; the layout case
 * presents the row and waits for it to be allocated.
 */
#include "app/trays/filter_chips.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_bar_fixture.hpp"

namespace velmo {
namespace {

class FilterChipsTest : public TriageBarFixture {
protected:
    // Emitting the button's own signal runs its handlers at once, without a pointer, focus or a
    // presented window.
    static void click(StyledButton& chip) { g_signal_emit_by_name(chip.button().gobj(), "clicked"); }
    // The shown chips as "title" or "title (on)", in row order.
    static std::vector<std::string> shown(FilterChips& chips) {
        // Hidden chips are left out, so an absent title means a hidden chip. The pressed state is
        // read from the toggle button and compared with the chip's style on the way, because the
        // two are separate and could drift apart.
        std::vector<std::string> titles;
        for (const auto kind : {FilterChipKind::account, FilterChipKind::unread, FilterChipKind::needsReply,
                                FilterChipKind::attachment, FilterChipKind::sender}) {
            auto& chip = chips.chip(kind);
            if (!chip.get_visible()) continue;
            const auto* label = dynamic_cast<const Gtk::Label*>(chip.face().child());
            const bool pressed = dynamic_cast<Gtk::ToggleButton&>(chip.button()).get_active();
            EXPECT_EQ(pressed, std::get<ChipButtonStyle>(chip.style()).isOn);
            titles.push_back(std::string(label->get_text()) + (pressed ? " (on)" : ""));
        }
        return titles;
    }
    // Shares ownership of the whole model while pointing at its search member, so a row holding
    // this pointer keeps the model alive and not just the search.
    [[nodiscard]] std::shared_ptr<InboxSearch> inboxSearch() const { return {model, &model->search}; }
    // The id "a1" is what the tests put in the query; the short name is what the chip then shows,
    // as "Only Ann".
    void addAccount() {
        model->sidebar.edit([](SidebarSnapshot& sidebar) {
            sidebar.accounts.push_back(AccountSummary{.id = "a1", .email = "ann@example.com", .shortName = "Ann"});
        });
    }
};

TEST_F(FilterChipsTest, FollowsTheModelWhoeverChangesIt) {
    FilterChips chips(inboxSearch());
    EXPECT_EQ(shown(chips), (std::vector<std::string>{"Unread", "Needs reply", "Has attachment", "From"}));

    addAccount();
    // The query is edited directly, with no click, so the chips can only get these states by
    // following the model. The sender has an empty name, which is why its chip falls back to the
    // address.
    model->query.edit([](ThreadQuery& query) {
        query.accountID = "a1";
        query.filters.hasAttachment = true;
        query.filters.from = Participant{"", "bob@example.com"};
    });
    EXPECT_EQ(shown(chips), (std::vector<std::string>{"Only Ann (on)", "Unread", "Needs reply", "Has attachment (on)",
                                                      "From bob@example.com (on)"}));
    EXPECT_EQ(chips.chip(FilterChipKind::account).get_tooltip_text(), "Show all accounts (Ctrl+0)");

    // An empty session still counts as a running search, and that alone hides the "Needs reply"
    // chip.
    model->search.session.set(SearchSession{});
    const auto searching = shown(chips);
    EXPECT_EQ(std::count(searching.begin(), searching.end(), "Needs reply"), 0);
}

TEST_F(FilterChipsTest, ANarrowRowWrapsItsChipsCutsNoneAndStartsEveryLineAtTheLeadingEdge) {
    model->sidebar.edit([](SidebarSnapshot& sidebar) {
        sidebar.accounts.push_back(AccountSummary{.id = "a1", .email = "noor.halvorsen@example.com"});
    });
    model->query.edit([](ThreadQuery& query) {
        query.accountID = "a1";
        query.filters.from = Participant{"", "olivia.hart@example.com"};
    });
    FilterChips chips(inboxSearch());
    present(chips, 420);
    // Positions and widths mean nothing before the first allocation, so the loop runs until the
    // last chip has a width.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chips.chip(FilterChipKind::sender).get_width() > 0; }));
    int lowest = 0;
    // The leading slot is empty here, as while a search hides the search chip and shows no scope.
    std::map<int, int> lineStarts;
    for (const auto kind : {FilterChipKind::account, FilterChipKind::unread, FilterChipKind::needsReply,
                            FilterChipKind::attachment, FilterChipKind::sender}) {
        auto& chip = chips.chip(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        const Gdk::Rectangle placed = placedIn(chip, chips);
        lineStarts.try_emplace(placed.get_y(), placed.get_x());
        int least = 0;
        int natural = 0;
        int ignored = 0;
        chip.measure(Gtk::Orientation::HORIZONTAL, -1, least, natural, ignored, ignored);
        EXPECT_EQ(placed.get_width(), natural) << "the chip's title is whole";
        EXPECT_LE(placed.get_x() + placed.get_width(), chips.get_width()) << "within the column";
        lowest = std::max(lowest, placed.get_y());
    }
    EXPECT_GT(lowest, 20) << "the last chips are on a second line";
    for (const auto& [y, x] : lineStarts) EXPECT_EQ(x, 0) << "the line at " << y;
}

TEST_F(FilterChipsTest, ClicksCallTheModelWithoutAnimation) {
    FilterChips chips(inboxSearch());
    std::vector<bool> animationOff;
    // The flag is sampled while the query is notifying, since reading it after the click would
    // miss the moment of the change.
    auto watching = model->query.subscribe([&] { animationOff.push_back(isAnimationDisabled()); });

    click(chips.chip(FilterChipKind::unread));
    EXPECT_TRUE(model->query->filters.unreadOnly);
    EXPECT_EQ(shown(chips).front(), "Unread (on)");
    click(chips.chip(FilterChipKind::needsReply));
    EXPECT_TRUE(model->query->filters.needsReply);
    click(chips.chip(FilterChipKind::attachment));
    EXPECT_TRUE(model->query->filters.hasAttachment);
    // A second click on the same chip takes its filter off again.
    click(chips.chip(FilterChipKind::unread));
    EXPECT_FALSE(model->query->filters.unreadOnly);
    EXPECT_EQ(shown(chips).front(), "Unread");
    // Without this check the count below would also be zero if no change had been seen.
    ASSERT_FALSE(animationOff.empty());
    EXPECT_EQ(std::count(animationOff.begin(), animationOff.end(), false), 0);

    // Without a sender the From chip opens the sender tray, which it anchors; it stays off.
    click(chips.chip(FilterChipKind::sender));
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::From{}});
    EXPECT_EQ(shown(chips).back(), "From");
    EXPECT_EQ(collectTrayAnchors(chips).triggers.count(InboxTray{InboxTray::From{}}), 1u);
}

TEST_F(FilterChipsTest, AccountChipShowsAllAccountsOrWidensANarrowedSearch) {
    addAccount();
    model->query.edit([](ThreadQuery& query) { query.accountID = "a1"; });
    int allAccounts = 0;
    FilterChips chips(inboxSearch(), [&] { ++allAccounts; });

    model->search.openSearch("invoice");
    // Opening the search leaves work on the main executor; the chip is read after that work has
    // run.
    main.runUntilIdle();
    ASSERT_TRUE(chips.chip(FilterChipKind::account).get_visible());
    click(chips.chip(FilterChipKind::account));  // all mail of one account: narrowed, and widened
    EXPECT_EQ(model->query->accountID, std::nullopt);
    EXPECT_FALSE(chips.chip(FilterChipKind::account).get_visible());
    EXPECT_EQ(allAccounts, 0);

    // Widening the search cleared the account, so it is set again here. Outside a search the same
    // click goes to the callback, which in this test counts and leaves the query alone.
    model->search.closeSearch();
    model->query.edit([](ThreadQuery& query) { query.accountID = "a1"; });
    click(chips.chip(FilterChipKind::account));
    EXPECT_EQ(allAccounts, 1);
}

TEST_F(FilterChipsTest, TheSenderChipNamesASenderTheSearchFindsLater) {
    FilterChips chips(inboxSearch());
    // Only the session's text names the sender; the query's own filter is not touched. Until a
    // matching participant is known the chip shows the typed address, and the sender list set
    // below replaces it with the name.
    model->search.session.set(SearchSession{.text = "from:ann@example.com"});
    EXPECT_EQ(shown(chips).back(), "From ann@example.com (on)");

    model->search.searchSenders.set({Participant{"Ann Lee", "ann@example.com"}});
    EXPECT_EQ(shown(chips).back(), "From Ann Lee (on)");
}

}  // namespace
}  // namespace velmo
