/*
 * Checks the wording functions as plain input and output, then the small types behind the undo
 * notice and the redo offer. Notices run through a table of receipts, and failures through short
 * lists whose order matters. No model, clock or service takes part.
 */
#include "ui/triage/triage_wording.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format/locale.hpp"
#include "ui/triage/undo_notice.hpp"

namespace velmo {
namespace {

// Makes distinct ids "t0", "t1" and so on; a count of 0 gives an empty list, which the table uses
// for its zero case.
std::vector<ThreadID> threads(int count) {
    std::vector<ThreadID> made;
    for (int i = 0; i < count; ++i) made.push_back({"a", "t" + std::to_string(i)});
    return made;
}

// The ids are fixed because the wording reads only the action, the reason and the length of the
// list.
ThreadActionFailure failure(ThreadAction action, ThreadActionFailure::Reason reason = ThreadActionFailure::Reason::refused) {
    return {"f", {"a", "t"}, std::move(action), reason};
}

// Only "s1" has a name, so "nowhere" and "gone" reach the fallback words.
const TriageWording::SpaceNames kSpaceNames{{"s1", "Work"}};

TEST(TriageWording, NoticeTitlesNameTheActionAndCountTheThreads) {
    // The snooze title doesn't mention the date, so a default one will do.
    const auto later = ThreadAction::snooze(ThreadAction::Date{});
    const struct {
        const char* name;
        ThreadAction action;
        int count;
        std::string title;
    } cases[] = {
        {"one archive", ThreadAction::archive(), 1, "Archived"},
        {"grouped count", ThreadAction::archive(), 1234, "Archived 1,234"},
        {"no threads reads as several", ThreadAction::archive(), 0, "Archived 0"},
        {"unknown space", ThreadAction::addToSpace("nowhere"), 3, "Added 3 to space"},
        {"known space", ThreadAction::addToSpace("s1"), 1, "Added to Work"},
        {"removed", ThreadAction::removeFromSpace("s1"), 2, "Removed 2 from Work"},
        {"unsubscribing", ThreadAction::unsubscribe(), 2, "Unsubscribing from 2"},
        {"one unsubscribe", ThreadAction::unsubscribe(), 1, "Unsubscribing"},
        {"snooze", later, 4, "Moved 4 to Later"},
        {"trash", ThreadAction::trash(), 2, "Moved 2 to Trash"},
        {"read", ThreadAction::markRead(), 2, "Marked 2 read"},
        {"unread", ThreadAction::markUnread(), 1, "Marked unread"},
        {"inbox", ThreadAction::returnToInbox(), 5, "Moved 5 to Inbox"},
    };
    const auto english = *Locale::named("en_US");
    for (const auto& c : cases) {
        // Names the table row in a failed expectation, since all rows share one line of code.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TriageWording::noticeTitle({"r", c.action, threads(c.count), {}}, english, kSpaceNames), c.title);
    }
}

TEST(TriageWording, FailureHeadingAndLineFollowTheFirstFailure) {
    using Reason = ThreadActionFailure::Reason;
    EXPECT_EQ(TriageWording::failureTitle({}, kSpaceNames), std::nullopt);
    EXPECT_EQ(TriageWording::failureDetail({}), std::nullopt);

    const std::vector<ThreadActionFailure> archive{failure(ThreadAction::archive())};
    EXPECT_EQ(TriageWording::failureTitle(archive, kSpaceNames), "Couldn’t archive");
    EXPECT_EQ(TriageWording::failureDetail(archive), "The mail server didn’t accept it. The thread is back as it was.");
    EXPECT_EQ(TriageWording::failureTitle({failure(ThreadAction::addToSpace("gone"))}, kSpaceNames),
              "Couldn’t add to the space");
    EXPECT_EQ(TriageWording::failureTitle({failure(ThreadAction::removeFromSpace("s1"))}, kSpaceNames),
              "Couldn’t remove from Work");

    // Three different reasons in a known order: the detail must come from the unsubscribe in
    // front, while the heading counts all three and the ending turns plural.
    const std::vector<ThreadActionFailure> three{failure(ThreadAction::unsubscribe(), Reason::unsubscribeFailed),
                                                 failure(ThreadAction::archive(), Reason::refused),
                                                 failure(ThreadAction::trash(), Reason::unreachable)};
    EXPECT_EQ(TriageWording::failureTitle(three, kSpaceNames), "3 changes didn’t go through");
    EXPECT_EQ(TriageWording::failureDetail(three),
              "The sender’s unsubscribe address didn’t answer. The threads are back as they were.");
    EXPECT_EQ(TriageWording::failureDetail({failure(ThreadAction::trash(), Reason::unreachable)}),
              "The mail server couldn’t be reached. The thread is back as it was.");
}

TEST(UndoNotice, ReadsItsReceiptAndOffersRedoByTheMenuTitle) {
    UndoNotice notice;
    // Five seconds past the epoch differs from a default date, so the check below can't pass on a
    // deadline that was never copied.
    notice.receipt = {"r", ThreadAction::unsubscribe(), threads(1), ThreadAction::Date{std::chrono::seconds(5)}};
    EXPECT_TRUE(notice.isUnsubscribe());
    EXPECT_EQ(notice.undoableUntil(), ThreadAction::Date{std::chrono::seconds(5)});
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The title names the action alone, so two threads read no differently from one.
    EXPECT_EQ((RedoableAction{ThreadAction::archive(), threads(1)}.title()), "Redo Archive");
    EXPECT_EQ((RedoableAction{ThreadAction::trash(), threads(2)}.title()), "Redo Move to Trash");
}

}  // namespace
}  // namespace velmo
