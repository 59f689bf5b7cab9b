/*
 * Drives the countdown with fixed dates, so no test waits or depends on the current time. The
 * first test steps through a whole window with nextTick as a timeline would, and the others check
 * single instants, the animation and the ring's start. The last one checks that a label notice's
 * deadline lands on the same kind of date the countdown takes.
 */
#include "ui/trays/undo_countdown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/design/motion.hpp"
#include "ui/labels/label_undo_notice.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using CountdownDate = UndoCountdown::Date;

// The extra quarter second keeps the start off a whole second, so ticks counted from the clock's
// seconds instead of from the start would fail.
const CountdownDate kCountdownStart = CountdownDate(std::chrono::seconds(1'800'000'000)) + 250ms;

TEST(UndoCountdown, ATenSecondWindowReadsTenDownToOneAtItsTicksThenUnsubscribing) {
    const CountdownDate deadline = kCountdownStart + 10s;
    std::vector<std::string> read;
    // The timeline is looked at a little after each tick, as a redraw would be.
    for (CountdownDate now = kCountdownStart; now <= deadline + 2s; now = UndoCountdown::nextTick(kCountdownStart, now)) {
        // The late look is taken back to its tick first, so every reading is a whole number of
        // seconds from the deadline.
        read.push_back(UndoCountdown::words(deadline, UndoCountdown::tick(kCountdownStart, now + 300ms)));
    }
    // The loop includes deadline + 2 s, which makes 13 readings at 0 to 12 s: ten numbers, then
    // "Unsubscribing" at 10, 11 and 12 s.
    const std::vector<std::string> expected{
        "Unsubscribes in 10 s", "Unsubscribes in 9 s", "Unsubscribes in 8 s", "Unsubscribes in 7 s",
        "Unsubscribes in 6 s",  "Unsubscribes in 5 s", "Unsubscribes in 4 s", "Unsubscribes in 3 s",
        "Unsubscribes in 2 s",  "Unsubscribes in 1 s", "Unsubscribing",       "Unsubscribing",
        "Unsubscribing"};
    EXPECT_EQ(read, expected);
}

// The number is not capped at the window: 3 s before the start of a 10 s window reads 13. The key
// is floored, though: an hour past the deadline secondsLeft is -3600 and the key is still 0, so
// the unchanged words keep one key.
TEST(UndoCountdown, RoundsTheSecondsLeftUpAndKeysTheWordsByThem) {
    const CountdownDate deadline = kCountdownStart + 10s;
    const struct {
        const char* name;
        CountdownDate at;
        const char* words;
        std::int64_t key;
    } cases[] = {
        {"0.2 s before the deadline", deadline - 200ms, "Unsubscribes in 1 s", 1},
        {"at the deadline", deadline, "Unsubscribing", 0},
        {"long after it", deadline + 1h, "Unsubscribing", 0},
        {"a clock before the start", kCountdownStart - 3s, "Unsubscribes in 13 s", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UndoCountdown::words(deadline, c.at), c.words);
        EXPECT_EQ(UndoCountdown::wordsKey(deadline, c.at), c.key);
    }
    // A clock that reads before the start waits for the first tick at the start itself.
    EXPECT_EQ(UndoCountdown::tick(kCountdownStart, kCountdownStart - 3s), kCountdownStart);
    EXPECT_EQ(UndoCountdown::nextTick(kCountdownStart, kCountdownStart - 3s), kCountdownStart);
    EXPECT_EQ(UndoCountdown::nextTick(kCountdownStart, kCountdownStart + 2500ms), kCountdownStart + 3s);
}

TEST(UndoCountdown, TheWordsChangeWithoutAnimationUnderEitherReducedMotion) {
    EXPECT_EQ(UndoCountdown::wordsAnimation(false), Motion::row.animation(false));
    EXPECT_EQ(UndoCountdown::wordsAnimation(true), std::nullopt);
    // Saved and put back below because the settings are shared by the whole process.
    const MotionSettings before = Motion::settings();
    Motion::setSettings({.reducesMotion = true});
    EXPECT_EQ(UndoCountdown::wordsAnimation(false), std::nullopt);
    Motion::setSettings(before);
}

// The share is capped at 1 but the seconds are not: 5 s before a 10 s window starts, the ring is
// full and runs for 15 s. In the last row the ends are swapped, so the time left is -10 s and both
// values become 0.
TEST(CountdownRingStart, StartsFromTheShareLeftAndRunsOutExactlyAtTheEnd) {
    const CountdownDate from = kCountdownStart;
    const CountdownDate to = from + 10s;
    const struct {
        const char* name;
        CountdownDate from, to, now;
        CountdownRingStart expected;
    } cases[] = {
        {"at its start", from, to, from, {1, 10}},
        {"halfway", from, to, from + 5s, {0.5, 5}},
        {"after its end", from, to, to + 2s, {0, 0}},
        {"a clock before its start never shows more than full", from, to, from - 5s, {1, 15}},
        {"an empty window counts as a hundredth of a second", from, from, from - 1s, {1, 1}},
        {"a negative window, shown after it", to, from, to, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = CountdownRingStart::at(c.from, c.to, c.now);
        EXPECT_DOUBLE_EQ(start.remaining, c.expected.remaining);
        EXPECT_DOUBLE_EQ(start.seconds, c.expected.seconds);
    }
}

// 1,700,000,000,000 ms must come out as 1,700,000,000 s; reading the count in another unit would
// move the deadline far off.
TEST(LabelUndoNotice, EndsAtTheReceiptsMillisecondsReadAsADate) {
    LabelUndoNotice notice;
    notice.receipt.undoableUntil = Timestamp{1'700'000'000'000};
    EXPECT_EQ(notice.deadline(), CountdownDate(std::chrono::seconds(1'700'000'000)));
}

}  // namespace
}  // namespace velmo
