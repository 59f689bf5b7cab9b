/*
 * Pins down what makes actions, receipts, outcomes and failures equal, and which title each action
 * shows. The tests build values through the static factories and compare them directly or by hash,
 * with no back end involved. A fixed instant and a receipt helper supply the shared inputs, so two
 * values differ only where a test changes them.
 */
#include "ui/mailbox/thread_action.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;

// Fails the build if ThreadActions loses its last pure virtual function and could be created by
// itself.
static_assert(std::is_abstract_v<ThreadActions>);

const ThreadAction::Date kActionTestNoon = ThreadAction::Date(milliseconds(1'765'886'400'000));

// Everything but the id is fixed, so receipts made with "r1" and "r2" differ in that field alone.
// Two threads are given so that their order can be tested.
ThreadActionReceipt receiptForActionTests(std::string id) {
    return ThreadActionReceipt{.id = std::move(id),
                               .action = ThreadAction::archive(),
                               .threads = {ThreadID{"acc", "t1"}, ThreadID{"acc", "t2"}},
                               .undoableUntil = kActionTestNoon};
}

TEST(ThreadAction, SnoozeTimesCompareAsExactInstants) {
    EXPECT_EQ(ThreadAction::snooze(kActionTestNoon), ThreadAction::snooze(kActionTestNoon));
    EXPECT_EQ(std::hash<ThreadAction>{}(ThreadAction::snooze(kActionTestNoon)),
              std::hash<ThreadAction>{}(ThreadAction::snooze(kActionTestNoon)));
    // One millisecond is enough to differ, which would fail if times were rounded to seconds.
    EXPECT_NE(ThreadAction::snooze(kActionTestNoon), ThreadAction::snooze(kActionTestNoon + milliseconds(1)));
}

TEST(ThreadAction, AddingToAndRemovingFromOneSpaceDiffer) {
    const ThreadAction add = ThreadAction::addToSpace("s1");
    const ThreadAction remove = ThreadAction::removeFromSpace("s1");
    EXPECT_NE(add, remove);
    // Unequal values may share a hash in general; these are expected to differ because the
    // alternative's index is hashed ahead of the same "s1".
    EXPECT_NE(std::hash<ThreadAction>{}(add), std::hash<ThreadAction>{}(remove));
    EXPECT_NE(add, ThreadAction::addToSpace("s2"));
    EXPECT_EQ(add, ThreadAction::addToSpace("s1"));
}

// The snooze and space rows carry a time or "Work", yet expect the bare title.
TEST(ThreadAction, MenuTitlesNeverNameThePayload) {
    const struct {
        ThreadAction action;
        const char* title;
    } cases[] = {
        {ThreadAction::archive(), "Archive"},
        {ThreadAction::trash(), "Move to Trash"},
        {ThreadAction::markRead(), "Mark as Read"},
        {ThreadAction::markUnread(), "Mark as Unread"},
        {ThreadAction::snooze(kActionTestNoon), "Snooze"},
        {ThreadAction::returnToInbox(), "Move to Inbox"},
        {ThreadAction::addToSpace("Work"), "Add to Space"},
        {ThreadAction::removeFromSpace("Work"), "Remove from Space"},
        {ThreadAction::unsubscribe(), "Unsubscribe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.action.menuTitle(), c.title);
    }
}

TEST(ThreadActionOutcome, ComparesReceiptsAndSentencesExactly) {
    EXPECT_NE(receiptForActionTests("r1"), receiptForActionTests("r2"));
    ThreadActionReceipt reordered = receiptForActionTests("r1");
    // Vectors compare element by element, so the same two threads in the other order make a
    // different receipt.
    std::swap(reordered.threads[0], reordered.threads[1]);
    EXPECT_NE(reordered, receiptForActionTests("r1"));

    EXPECT_EQ(ThreadActionOutcome::done(receiptForActionTests("r1")),
              ThreadActionOutcome::done(receiptForActionTests("r1")));
    EXPECT_NE(ThreadActionOutcome::done(receiptForActionTests("r1")),
              ThreadActionOutcome::done(receiptForActionTests("r2")));
    EXPECT_NE(ThreadActionOutcome::unavailable("This mail offers no way to unsubscribe."),
              ThreadActionOutcome::unavailable("this mail offers no way to unsubscribe."));
    // Variants compare which alternative they hold before any payload, so these two can never be
    // equal.
    EXPECT_NE(ThreadActionOutcome::unchanged(), ThreadActionOutcome::unavailable(""));
}

TEST(ThreadActionFailure, ComparesEveryField) {
    const ThreadActionFailure failure{.id = "f1",
                                      .thread = ThreadID{"acc", "t1"},
                                      .action = ThreadAction::trash(),
                                      .reason = ThreadActionFailure::Reason::unreachable};
    ThreadActionFailure refused = failure;
    refused.reason = ThreadActionFailure::Reason::refused;
    EXPECT_NE(failure, refused);
    const ThreadActionFailure copy = failure;
    // Hashes are checked only for equal values; the refused variant gets no such check, since
    // different values are allowed to collide.
    EXPECT_EQ(std::hash<ThreadActionFailure>{}(failure), std::hash<ThreadActionFailure>{}(copy));
}

}  // namespace
}  // namespace velmo
