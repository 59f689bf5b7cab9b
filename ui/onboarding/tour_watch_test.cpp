#include "ui/onboarding/tour_watch.hpp"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using WatchEvents = std::vector<TourEvent>;
using namespace std::chrono_literals;

const ThreadAction::Date kWatchNow{std::chrono::seconds(1'800'000'000)};

TourNoticeValue watchNotice(const char* id, ThreadAction action, std::chrono::milliseconds left) {
    return TourNoticeValue{.receiptID = id, .action = std::move(action), .undoableUntil = kWatchNow + left};
}

TEST(TourWatch, ASelectionMoveOnAStableListReportsAndARebuildsMoveWaitsForTheAdoption) {
    TourWatchedValues values{.selectedRow = 3, .layoutVersion = 5};
    TourWatch watch(values);
    values.selectedRow = 4;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::movedSelection});
    values.selectedRow.reset();
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});

    // A rebuild raises the version before it moves the selection: the coach has not adopted it.
    values.layoutVersion = 6;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});
    values.selectedRow = 2;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});
    watch.adoptLayoutVersion(6);
    values.selectedRow = 3;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::movedSelection});
    // The same row again is no move.
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});
}

TEST(TourWatch, NoticesReportTheirActionAndAnEarlyEndReportsAnUndo) {
    struct Case {
        const char* name;
        std::optional<TourNoticeValue> before;
        std::optional<TourNoticeValue> after;
        WatchEvents events;
    };
    const std::vector<Case> cases = {
        {"archive", std::nullopt, watchNotice("a", ThreadAction::archive(), 5s), {TourEvent::archived}},
        {"snooze", std::nullopt, watchNotice("s", ThreadAction::snooze(kWatchNow + 1h), 5s), {TourEvent::snoozed}},
        {"add to a space", std::nullopt, watchNotice("p", ThreadAction::addToSpace("work"), 5s), {}},
        {"trash", std::nullopt, watchNotice("t", ThreadAction::trash(), 5s), {}},
        {"mark read", std::nullopt, watchNotice("r", ThreadAction::markRead(), 5s), {}},
        {"undo with time left", watchNotice("a", ThreadAction::archive(), 301ms), std::nullopt, {TourEvent::undid}},
        {"expiry", watchNotice("a", ThreadAction::archive(), 300ms), std::nullopt, {}},
        {"expiry past its deadline", watchNotice("a", ThreadAction::archive(), -20ms), std::nullopt, {}},
        // A second action's notice replaces the first: its own event, no undo.
        {"replaced", watchNotice("a", ThreadAction::archive(), 4s), watchNotice("b", ThreadAction::snooze(kWatchNow), 5s),
         {TourEvent::snoozed}},
        // The same receipt written again (its countdown redrawn) is no new action.
        {"the same receipt", watchNotice("a", ThreadAction::archive(), 4s), watchNotice("a", ThreadAction::archive(), 3s),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TourWatch watch(TourWatchedValues{.undoNotice = c.before});
        EXPECT_EQ(watch.observe(TourWatchedValues{.undoNotice = c.after}, kWatchNow), c.events);
    }
}

TEST(TourWatch, ThreadsSpacesThePaletteAndRepliesReportOnlyWhatTheyBegin) {
    const ThreadID thread{"acct", "t1"};
    TourWatchedValues values;
    TourWatch watch(values);

    values.openThread = thread;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::openedThread});
    values.openThread.reset();
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});

    values.spaceID = "work";
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::showedSpace});
    values.spaceID.reset();
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});

    values.isPaletteOpen = true;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::openedPalette});
    values.isPaletteOpen = false;
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});

    // New mail has no thread: neither a reply begun nor one written.
    values.draftBody = "";
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});
    values.draftBody.reset();
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});

    // Opening a reply starts it; only later edits of its body write it.
    values.draftThread = thread;
    values.draftBody = "\n\n-- \nSam";
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::startedReply});
    values.draftBody = "T\n\n-- \nSam";
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::wroteReply});
    values.draftBody = "Th\n\n-- \nSam";
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{TourEvent::wroteReply});
    EXPECT_EQ(watch.observe(values, kWatchNow), WatchEvents{});
}

TEST(TourWatch, TheValuesOnScreenAsTheCoachComesReportNothing) {
    const TourWatchedValues shown{.selectedRow = 2, .layoutVersion = 9, .openThread = ThreadID{"a", "b"}, .spaceID = "x",
                                  .isPaletteOpen = true, .draftThread = ThreadID{"a", "b"}, .draftBody = "hi"};
    TourWatch watch(shown);
    EXPECT_EQ(watch.layoutVersion(), 9);
    EXPECT_EQ(watch.observe(shown, kWatchNow), WatchEvents{});
}

}  // namespace
}  // namespace velmo
