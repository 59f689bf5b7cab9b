/*
 * Puts requests to a mailbox that can do nothing and checks that each one still completes with its
 * empty answer. Single answers and streams go through the same blocking helper, so an operation
 * that never finished would hang the test rather than fail an expectation. One mailbox serves a
 * whole test, as no call leaves anything behind for the next.
 */
#include "ui/sources/no_mailbox.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

// Works for operations without an answer too: with T as void, returning the void result of
// `blockOn` is valid.
template <class T>
T noMailboxAnswer(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// True when the stream ends at its first `next()`, without a value.
template <class T>
bool noMailboxStreamEndsAtOnce(AsyncStream<T> stream) {
    // An empty first result means the stream has ended; a stream left open without a value would
    // block here.
    return !noMailboxAnswer(stream.next()).has_value();
}

TEST(NoMailbox, AnswersEveryRequestWithItsEmptyForm) {
    NoMailbox mailbox;
    // Calls go through the interface, as a composer would make them, so they reach the overrides
    // by virtual dispatch.
    MailComposing& composing = mailbox;
    const ThreadID thread{"acc", "t1"};
    const ComposeDraft draft{.id = "d1", .accountID = "acc", .to = {{.name = "", .email = "ann@example.com"}}};

    EXPECT_EQ(composing.limits(), (SendLimits{.maxAttachmentBytes = 0, .maxMessageBytes = 0}));
    EXPECT_FALSE(composing.canSend());
    // Covers a new mail as well as those that start from an existing thread, so no kind of intent
    // tried here yields a draft.
    for (const ComposeIntent& intent : {ComposeIntent::new_("acc"), ComposeIntent::reply(thread, "m1"),
                                        ComposeIntent::replyAll(thread), ComposeIntent::forward(thread),
                                        ComposeIntent::sendAgain(thread)}) {
        EXPECT_EQ(noMailboxAnswer(composing.draft(intent)), std::nullopt);
    }
    EXPECT_TRUE(noMailboxAnswer(composing.drafts()).empty());
    EXPECT_FALSE(noMailboxAnswer(composing.save(draft)));
    // There is no answer to compare; the check is that the call completes and does not throw.
    noMailboxAnswer(composing.discard("d1"));
    EXPECT_EQ(noMailboxAnswer(composing.attach({"/tmp/menu.pdf"}, "d1")), std::nullopt);
    EXPECT_EQ(noMailboxAnswer(composing.removeAttachment("/d/d1/menu.pdf", "d1")), std::nullopt);
    EXPECT_TRUE(noMailboxAnswer(composing.friction(ComposeDraft{})).empty());
    // The text is not blank, so the empty list cannot be put down to the rule that a blank text
    // gives no suggestions.
    EXPECT_TRUE(noMailboxAnswer(composing.recipients("ann", {}, 5)).empty());
    EXPECT_EQ(noMailboxAnswer(composing.send("d1")), ComposeSendOutcome::failed());
    EXPECT_EQ(noMailboxAnswer(composing.schedule("d1", MailComposing::Date(std::chrono::hours(1)))),
              ComposeSendOutcome::failed());
    EXPECT_FALSE(noMailboxAnswer(composing.setFollowUp(MailComposing::Date(std::chrono::hours(1)), thread)));
    // Clearing a reminder is refused just like setting one.
    EXPECT_FALSE(noMailboxAnswer(composing.setFollowUp(std::nullopt, thread)));
    EXPECT_EQ(noMailboxAnswer(composing.undoSend("a1")), std::nullopt);
    // Not overridden by NoMailbox, so this reaches the default in MailComposing.
    EXPECT_EQ(noMailboxAnswer(composing.sendReadReceipt("m1", thread)), std::nullopt);
    noMailboxAnswer(composing.dismissFailure("a1"));
}

TEST(NoMailbox, ItsThreeStreamsEndAtOnceWithoutAValue) {
    NoMailbox mailbox;
    EXPECT_TRUE(noMailboxStreamEndsAtOnce(mailbox.followUps()));
    EXPECT_TRUE(noMailboxStreamEndsAtOnce(mailbox.outgoing()));
    // This stream is the inherited default, while the two above are NoMailbox's own; all three
    // must end the same way.
    EXPECT_TRUE(noMailboxStreamEndsAtOnce(mailbox.senders()));
}

}  // namespace
}  // namespace velmo
