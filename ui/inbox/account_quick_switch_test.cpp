/*
 * Drives the switch with a scripted inbox of two accounts and a virtual clock, so the hold passes
 * only when a test advances it. The fixture joins the inbox model, the recents and the switch as
 * the application would, so places shown through the model feed the recents and thereby the order
 * of the entries. Spoken texts and any appearance of the overlay are collected on the side. The
 * tests press, release, click and cancel, then compare the entries, the highlight and the place
 * the model ends up at.
 */
#include "ui/inbox/account_quick_switch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

class AccountQuickSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        // The second account has no name of its own, so its address serves as the title and it has
        // no detail; the first has both.
        showAccounts({listedAccount("a", "ann@example.com", "Work", 1234), listedAccount("b", "bo@example.com", {}, 0)});
        // Attaches the recents to the model, so the places a test shows from here on are recorded.
        quickSwitch = AccountQuickSwitch::make({
            .inbox = model,
            .recents = recents,
            .holdDelay = AccountQuickSwitch::kHoldDelay,
            .mainExecutor = main.executor(),
            .wait = clock.sleep(),
        });
        quickSwitch->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        // Latches, so an overlay that appeared and went again is still noticed.
        visibility = quickSwitch->isVisible.subscribe([this] { shownOverlay |= quickSwitch->isVisible.get(); });
    }
    void TearDown() override {
        // The subscription goes before the switch it watches. Dropping the switch cancels a
        // pending hold, and the last run of the main loop lets the cancelled task finish.
        visibility.cancel();
        quickSwitch.reset();
        model.reset();
        main.runUntilNoWork();
    }

    void showAccounts(std::vector<AccountSummary> accounts) {
        SidebarSnapshot snapshot;
        snapshot.spaces = {{"s1", "Home"}};
        snapshot.accounts = std::move(accounts);
        // Becomes the unread count of the all accounts entry.
        snapshot.allUnreadCount = 7;
        model->sidebar.set(std::move(snapshot));
    }
    [[nodiscard]] std::vector<std::string> entryIDs() const {
        std::vector<std::string> ids;
        for (const auto& entry : quickSwitch->entries.get()) ids.push_back(entry.id);
        return ids;
    }
    [[nodiscard]] std::string highlighted() const {
        // Valid only during a switch: outside one the entries are empty and at throws.
        return quickSwitch->entries.get().at(static_cast<std::size_t>(quickSwitch->highlight.get())).id;
    }

    ManualMainExecutor main;
    // Built on the context of main, so it has to be declared after it.
    VirtualClock clock{main.context()};
    std::shared_ptr<PaletteRecents> recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16);
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<AccountQuickSwitch> quickSwitch;
    std::vector<std::string> spoken;
    bool shownOverlay = false;
    Subscription visibility;
};

TEST_F(AccountQuickSwitchTest, AQuickPressAndReleaseGoesBackToTheAccountShownBeforeWithoutTheOverlay) {
    model->showPlace(Place::account("b"));
    model->showPlace(Place::account("a"));
    model->trays.openTray(InboxModel::Tray{InboxTray::Accounts{}});

    quickSwitch->advance(true);
    EXPECT_TRUE(quickSwitch->isActive.get());
    // The current place leads, then b as the one before it. All accounts comes last: it was
    // recorded as the place left when b was first shown.
    EXPECT_EQ(entryIDs(), (std::vector<std::string>{"a", "b", "accounts.all"}));
    EXPECT_EQ(highlighted(), "b");
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // Just the title: b has no detail, nothing unread and is not current.
    EXPECT_EQ(spoken, std::vector<std::string>{"bo@example.com"});

    // One millisecond short of the 200 ms hold.
    clock.advance(199ms);
    quickSwitch->commit();
    EXPECT_EQ(model->currentPlace(), Place::account("b"));
    EXPECT_FALSE(quickSwitch->isActive.get());
    EXPECT_TRUE(quickSwitch->entries->empty());
    EXPECT_EQ(quickSwitch->highlight.get(), 0);
    // Goes well past the hold, to show that the commit cancelled the pending reveal.
    clock.advance(1s);
    EXPECT_FALSE(shownOverlay);

    // The recents heard every change, the switch's own included.
    EXPECT_EQ(recents->places(), (std::vector<Place>{Place::account("b"), Place::account("a"), Place::all()}));
}

TEST_F(AccountQuickSwitchTest, HoldingForTheDelayShowsTheOverlayAndASecondPressShowsItAtOnce) {
    quickSwitch->advance(true);
    clock.advance(199ms);
    EXPECT_FALSE(quickSwitch->isVisible.get());
    clock.advance(1ms);
    EXPECT_TRUE(quickSwitch->isVisible.get());

    quickSwitch->cancelIfActive();
    EXPECT_FALSE(quickSwitch->isVisible.get());
    // A new switch starts a new hold, so its first press hides the overlay again; the second shows
    // it though the clock has not moved.
    quickSwitch->advance(true);
    EXPECT_FALSE(quickSwitch->isVisible.get());
    quickSwitch->advance(true);
    EXPECT_TRUE(quickSwitch->isVisible.get());
}

TEST_F(AccountQuickSwitchTest, PressesWrapAroundAndTheFirstBackwardPressTakesTheLastEntry) {
    quickSwitch->advance(true);
    // No place has been shown yet, so all accounts is current and the two accounts keep the order
    // of the choices.
    EXPECT_EQ(entryIDs(), (std::vector<std::string>{"accounts.all", "a", "b"}));
    std::vector<int> highlights{quickSwitch->highlight.get()};
    for (int press = 0; press < 3; ++press) {
        quickSwitch->advance(true);
        highlights.push_back(quickSwitch->highlight.get());
    }
    // The first press highlights 1, and the next three step to 2, wrap to 0 and return to 1.
    EXPECT_EQ(highlights, (std::vector<int>{1, 2, 0, 1}));
    quickSwitch->advance(false);
    quickSwitch->advance(false);
    // Two steps back from 1 pass 0 and wrap to 2.
    EXPECT_EQ(quickSwitch->highlight.get(), 2);

    quickSwitch->cancel();
    quickSwitch->advance(false);
    // The first backward press of a new switch goes to the last of three entries, index 2.
    EXPECT_EQ(highlighted(), "b");
}

TEST_F(AccountQuickSwitchTest, EscapeEndsTheSwitchInPlaceAndTheNextPressBuildsFreshEntries) {
    model->showPlace(Place::account("a"));
    quickSwitch->advance(true);
    // An open switch keeps the entries it was built with.
    showAccounts({listedAccount("a", "ann@example.com", "Work", 1), listedAccount("b", "bo@example.com", {}, 3),
                  listedAccount("c", "cy@example.com", {}, 0)});
    // Account c is absent, since the entries were built before the accounts changed.
    EXPECT_EQ(entryIDs(), (std::vector<std::string>{"a", "accounts.all", "b"}));

    quickSwitch->cancelIfActive();
    EXPECT_FALSE(quickSwitch->isActive.get());
    EXPECT_TRUE(quickSwitch->entries->empty());
    EXPECT_EQ(model->currentPlace(), Place::account("a"));
    clock.advance(1s);
    EXPECT_FALSE(shownOverlay);

    // Shown places come first, most recent first; those never shown follow in the choices' order.
    quickSwitch->advance(true);
    EXPECT_EQ(entryIDs(), (std::vector<std::string>{"a", "accounts.all", "b", "c"}));
    // Index 2 is b, now with the unread count from the second snapshot.
    EXPECT_EQ(quickSwitch->entries->at(2).unreadCount, 3);
}

TEST_F(AccountQuickSwitchTest, AllAccountsLeavesASpaceViewWhileAnAccountIsShown) {
    model->showPlace(Place::space("s1"));
    const auto all = quickSwitch->makeEntries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].isCurrent);  // a space counts as all accounts
    EXPECT_EQ(all[0].id, "accounts.all");

    quickSwitch->advance(true);
    // Entry 0 is all accounts, and the space view has no account in its query, so the switch ends
    // without a change of place.
    quickSwitch->choose(0);
    EXPECT_EQ(model->currentPlace(), Place::space("s1"));
    EXPECT_FALSE(quickSwitch->isActive.get());

    quickSwitch->advance(true);
    // There are three entries, so 3 is the first index past the end.
    quickSwitch->choose(3);  // outside the entries: nothing
    EXPECT_TRUE(quickSwitch->isActive.get());
    // Without an earlier account in the recents the order is all accounts, a, b, which makes index
    // 2 account b.
    quickSwitch->choose(2);
    EXPECT_EQ(model->currentPlace(), Place::account("b"));
    quickSwitch->commit();  // no switch in progress
    EXPECT_EQ(model->currentPlace(), Place::account("b"));
}

TEST_F(AccountQuickSwitchTest, TheQuickTargetIsTheSecondEntryAndOnlyAnIdleSwitchGoesThere) {
    model->showPlace(Place::account("b"));
    model->showPlace(Place::account("a"));
    ASSERT_TRUE(quickSwitch->quickTarget());
    EXPECT_EQ(quickSwitch->quickTarget()->id, "b");

    quickSwitch->advance(true);
    // Ignored while a switch is in progress, so the model stays at a.
    quickSwitch->switchToQuickTarget();
    EXPECT_EQ(model->currentPlace(), Place::account("a"));
    quickSwitch->cancel();
    quickSwitch->switchToQuickTarget();
    EXPECT_EQ(model->currentPlace(), Place::account("b"));
    EXPECT_FALSE(quickSwitch->isActive.get());
}

TEST_F(AccountQuickSwitchTest, WithOneAccountNothingHappensAndNothingIsSpoken) {
    showAccounts({listedAccount("a", "ann@example.com", "Work", 2)});
    // The sidebar's single account stops the press before any entry is built or a hold started.
    quickSwitch->advance(true);
    quickSwitch->advance(false);
    EXPECT_FALSE(quickSwitch->isActive.get());
    EXPECT_TRUE(quickSwitch->entries->empty());
    EXPECT_EQ(quickSwitch->quickTarget(), std::nullopt);
    EXPECT_TRUE(spoken.empty());
    clock.advance(1s);
    EXPECT_FALSE(shownOverlay);
}

TEST_F(AccountQuickSwitchTest, EntriesAreSpokenWithTheirDetailUnreadCountAndCurrentMark) {
    const auto english = *Locale::named("en_US");
    // Each row adds or leaves out a part: no detail but current, a detail but not current, and a
    // bare title, as a count of 0 is not spoken.
    const struct {
        AccountQuickSwitch::Entry entry;
        const char* expected;
    } cases[] = {
        {{"a", Place::account("a"), "Work", std::nullopt, 1234, true}, "Work, 1,234 unread, current"},
        {{"a", Place::account("a"), "Work", "ann@example.com", 3, false}, "Work, ann@example.com, 3 unread"},
        {{"accounts.all", Place::all(), "All accounts", std::nullopt, 0, false}, "All accounts"},
    };
    for (const auto& test : cases) EXPECT_EQ(test.entry.spokenText(english), test.expected);
    // The locale changes only the grouping of the digits; the words stay English.
    EXPECT_EQ(cases[0].entry.spokenText(*Locale::named("de_DE")), "Work, 1.234 unread, current");

    // A press speaks the highlighted entry in the inbox's locale.
    model->showPlace(Place::account("a"));
    // The entries are a, all accounts, b, so backward presses visit index 2, then 1, then 0.
    quickSwitch->advance(false);
    EXPECT_EQ(spoken, std::vector<std::string>{"bo@example.com"});
    quickSwitch->advance(false);
    EXPECT_EQ(spoken.back(), "All accounts, 7 unread");
    quickSwitch->advance(false);
    // The one entry here with all four parts: title, detail, unread count and current mark.
    EXPECT_EQ(spoken.back(), "Work, ann@example.com, 1,234 unread, current");
}

}  // namespace
}  // namespace velmo
