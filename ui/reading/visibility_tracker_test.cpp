/*
 * Checks how a tracker fed with item spans and a viewport height tells a thread pane which items
 * are visible and where the map focus lies. The fixture's pane holds three messages, and two
 * counters record each write that reaches its observers. Some tests read the pane's values, others
 * compare the counters, since skipping a needless write is part of the behaviour. The pane arrives
 * with setViewport, so spans set earlier are kept and reported later.
 */
#include "ui/reading/visibility_tracker.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

using Span = VisibilityTracker::Span;

// One row's input: the item's id beside its top and bottom, measured from the viewport's top edge.
struct PlacedSpan {
    std::string id;
    Span span;
};

class VisibilityTrackerTest : public testing::Test {
protected:
    // A pane whose thread holds messages m0, m1, m2, in that order.
    VisibilityTrackerTest() {
        std::vector<ThreadMessage> messages;
        for (const char* id : {"m0", "m1", "m2"}) {
            ThreadMessage message;
            message.id = id;
            messages.push_back(message);
        }
        pane->messages.set(std::move(messages));
        // Subscribed after the messages are set; the counters are expected to stay at zero until
        // the tracker itself writes.
        subscriptions.push_back(pane->visibleMessageIDs.subscribe([this] { ++visibleWrites; }));
        subscriptions.push_back(pane->mapFocus.subscribe([this] { ++focusWrites; }));
    }

    ManualMainExecutor main;
    // Declared after main, whose executor it takes while being built, and before the
    // subscriptions, which are therefore destroyed first.
    std::shared_ptr<ThreadPaneModel> pane =
        ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, *Calendar::gregorian("UTC"),
                              *Locale::named("en-US"), [] { return std::chrono::system_clock::time_point(); },
                              main.executor());
    std::vector<Subscription> subscriptions;
    int visibleWrites = 0;
    int focusWrites = 0;
    VisibilityTracker tracker;
};

TEST_F(VisibilityTrackerTest, FocusFollowsTheMiddleLineThroughTheMessages) {
    // The viewport is 600 high, so the middle line is at 300. The whole part of the focus is a
    // message's index in the thread, the rest the share of its height above the line: m1 from 120
    // to 520 gives 1 + (300 - 120) / 400 = 1.45. A message wholly above the line counts as passed,
    // hence 1.0 in the gap after m0.
    const struct {
        const char* name;
        std::vector<PlacedSpan> spans;
        std::optional<double> expected;
    } cases[] = {
        {"the line within the second message", {{"m0", {-200, 100}}, {"m1", {120, 520}}}, 1.45},
        {"the line in the gap between two", {{"m0", {-200, 100}}, {"m1", {400, 800}}}, 1.0},
        {"the first measured message starts below the line", {{"m0", {350, 900}}}, 0.0},
        {"a later first message below the line gives its index", {{"m1", {350, 900}}}, 1.0},
        {"every message above the line", {{"m0", {-400, -100}}, {"m1", {-100, 200}}}, 2.0},
        {"a hidden message between two", {{"m0", {-200, 100}}, {"m2", {400, 800}}}, 1.0},
        {"a message of no height on the line", {{"m0", {300, 300}}}, 0.0},
        {"the line on a message's bottom edge", {{"m0", {100, 300}}}, 1.0},
        {"an item that is no message does not count", {{"earlier", {-100, 900}}}, std::nullopt},
        {"no spans", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each row, so that no span of an earlier row takes part; the pane is
        // shared.
        VisibilityTracker fresh;
        for (const auto& placed : c.spans) fresh.setSpan(placed.span, placed.id);
        fresh.setViewport(600, pane);
        EXPECT_EQ(fresh.focus(*pane), c.expected);
    }
}

TEST_F(VisibilityTrackerTest, VisibleItemsReachMoreThanSixteenPointsIntoTheViewport) {
    tracker.setViewport(600, pane);
    tracker.setSpan({-300, 16}, "m0");       // its bottom exactly 16 below the top edge: not visible
    tracker.setSpan({-300, 17}, "earlier");  // 16.5 rounded up by the column: visible
    tracker.setSpan({584, 900}, "m2");       // its top exactly 16 above the bottom edge: not visible
    tracker.setSpan({583, 900}, "m1");
    EXPECT_EQ(pane->visibleMessageIDs.get(), (std::set<std::string>{"earlier", "m1"}));

    tracker.removeSpan("earlier");
    EXPECT_EQ(pane->visibleMessageIDs.get(), (std::set<std::string>{"m1"}));
}

TEST_F(VisibilityTrackerTest, WritesOnlyWhatChanged) {
    tracker.setViewport(600, pane);
    tracker.setSpan({-200, 100}, "m0");
    tracker.setSpan({120, 520}, "m1");
    ASSERT_EQ(pane->mapFocus.get(), 1.45);
    // The set-up has already written, so the checks compare with these counts instead of zero.
    const int visibleBefore = visibleWrites;
    const int focusBefore = focusWrites;

    // The same geometry again, and a removal of what is not there.
    tracker.setSpan({120, 520}, "m1");
    tracker.setViewport(600, pane);
    tracker.removeSpan("m2");
    EXPECT_EQ(visibleWrites, visibleBefore);
    EXPECT_EQ(focusWrites, focusBefore);

    // Without a measured message the position stays where it was.
    tracker.removeSpan("m0");
    // The order matters: with m0 gone, m1 still gives 1.45, whereas m0 alone would have moved the
    // focus to 1.0.
    tracker.removeSpan("m1");
    EXPECT_EQ(pane->mapFocus.get(), 1.45);
    EXPECT_TRUE(pane->visibleMessageIDs.get().empty());
}

TEST_F(VisibilityTrackerTest, WritesNothingBeforeTheViewportHasAHeight) {
    tracker.setSpan({0, 400}, "m0");
    tracker.setSpan({400, 800}, "m1");
    // Now the tracker has a pane, but a height of zero still holds the writes back.
    tracker.setViewport(0, pane);
    EXPECT_EQ(visibleWrites, 0);
    EXPECT_EQ(focusWrites, 0);

    tracker.setViewport(600, pane);
    EXPECT_EQ(pane->visibleMessageIDs.get(), (std::set<std::string>{"m0", "m1"}));
    // m0 reaches from 0 to 400, so the line at 300 is three quarters through it.
    EXPECT_EQ(pane->mapFocus.get(), 0.75);
}

TEST_F(VisibilityTrackerTest, DoesNotKeepThePaneAlive) {
    tracker.setViewport(600, pane);
    const std::weak_ptr<ThreadPaneModel> weak = pane;
    pane.reset();
    // Expiry shows that neither the tracker nor the fixture's subscriptions own the pane.
    EXPECT_TRUE(weak.expired());
    tracker.setSpan({0, 400}, "m0");  // reports to no one
    EXPECT_EQ(tracker.spans().size(), 1u);
}

}  // namespace
}  // namespace velmo
