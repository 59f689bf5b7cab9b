/*
 * Pins down the composer values through their public functions, equality and hashes. Rules with
 * many inputs, such as cutting the signature or finding an intent's thread, run from tables whose
 * rows are traced on failure. The equality tests build two values that differ in one place and
 * expect them to be unequal, often with different hashes as well. The tests share one fixed time
 * and no changing state, so they can run in any order.
 */
#include "ui/mailbox/compose_values.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using std::chrono::milliseconds;

// A fixed time in place of the current clock, so each run compares the same values.
const ComposeDraft::Date kComposeTestNoon = ComposeDraft::Date(milliseconds(1'765'886'400'000));

TEST(ComposeDraft, OwnTextEndsAtTheFirstWholeSeparatorLine) {
    // The rows with "--x", " --", "---" and "--" plus two spaces are near misses that must stay in
    // the text. With two separators the first one wins, so "Bob" between them goes too. In the
    // carriage return row the line is "-- \r", which doesn't match: the signature stays and only
    // the closing "\r\n" is trimmed.
    const struct {
        const char* body;
        const char* ownText;
    } cases[] = {
        {"Hi Ann,\n\nSee you soon.\n\n-- \nBob", "Hi Ann,\n\nSee you soon."},
        {"--\nHi Ann", ""},
        {"-- \nBob\nSent from home", ""},
        {"", ""},
        {"  \n\t\n ", ""},
        {"Hi\n--x\nstill mine", "Hi\n--x\nstill mine"},
        {"Hi\n --\nstill mine", "Hi\n --\nstill mine"},
        {"Hi\n---\nstill mine", "Hi\n---\nstill mine"},
        {"Hi\n--  \nstill mine", "Hi\n--  \nstill mine"},
        {"a -- b\nc", "a -- b\nc"},
        {"Hi\n--\nBob\n-- \nmore", "Hi"},
        {"Hi\r\n\r\nSee you\r\n-- \r\nBob\r\n", "Hi\r\n\r\nSee you\r\n-- \r\nBob"},
        {"  Hi  \n", "Hi"},
        {"Hi\n--", "Hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ComposeDraft{.body = c.body}.ownText(), c.ownText);
    }
}

TEST(ComposeDraft, RecipientCountCountsAnAddressInTwoFieldsTwice) {
    const Participant ann{.name = "Ann", .email = "ann@example.com"};
    // The extra parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((ComposeDraft{.to = {ann}, .cc = {ann}}.recipientCount()), 2U);
    // One in To, one in Cc and two in Bcc make 4: repeats inside one field count as well.
    EXPECT_EQ((ComposeDraft{.to = {ann}, .cc = {ann}, .bcc = {ann, ann}}.recipientCount()), 4U);
    EXPECT_EQ(ComposeDraft{}.recipientCount(), 0U);
}

TEST(ComposeDraft, EveryFieldTakesPartInEqualityAndHash) {
    // Designated initializers must follow the order in which the struct declares its fields; the
    // ones skipped here, such as cc and scheduledFor, keep their defaults.
    const ComposeDraft draft{.id = "d1",
                             .accountID = "acc",
                             .kind = ComposeDraft::Kind::reply,
                             .thread = ThreadID{"acc", "t1"},
                             .to = {{.name = "", .email = "ann@example.com"}},
                             .subject = "Re: Lunch",
                             .body = "Yes",
                             .attachments = {{.id = "/d/d1/menu.pdf", .filename = "menu.pdf", .size = 12}},
                             .quotedSender = "Ann",
                             .remindAt = kComposeTestNoon,
                             .asksForReadReceipt = true};
    ComposeDraft same = draft;
    EXPECT_EQ(same, draft);
    EXPECT_EQ(std::hash<ComposeDraft>{}(same), std::hash<ComposeDraft>{}(draft));
    same.scheduledFor = kComposeTestNoon;
    EXPECT_NE(same, draft);
    // Different values may share a hash in general, so this holds for these fixed inputs and is no
    // promise for all drafts.
    EXPECT_NE(std::hash<ComposeDraft>{}(same), std::hash<ComposeDraft>{}(draft));
    ComposeDraft otherFile = draft;
    // A change from 12 to 13 bytes inside a list element must reach the draft's own equality and
    // hash.
    otherFile.attachments[0].size = 13;
    EXPECT_NE(otherFile, draft);
    EXPECT_NE(std::hash<ComposeDraft>{}(otherFile), std::hash<ComposeDraft>{}(draft));
}

TEST(ComposeIntent, ThreadIsSetForAnswersAndSourceForEveryThreadCase) {
    const ThreadID thread{"acc", "t1"};
    // Send again is the row where the two answers part: it refers to a thread the new mail won't
    // join.
    const struct {
        ComposeIntent intent;
        bool hasThread;
        bool hasSource;
    } cases[] = {
        {ComposeIntent::new_("acc"), false, false},
        {ComposeIntent::reply(thread, "m1"), true, true},
        {ComposeIntent::replyAll(thread), true, true},
        {ComposeIntent::forward(thread, "m2"), true, true},
        {ComposeIntent::sendAgain(thread), false, true},
    };
    for (const auto& c : cases) {
        // The trace shows the variant index, from 0 for new mail to 4 for send again.
        SCOPED_TRACE(c.intent.value.index());
        EXPECT_EQ(c.intent.thread(), c.hasThread ? std::optional<ThreadID>(thread) : std::nullopt);
        EXPECT_EQ(c.intent.source(), c.hasSource ? std::optional<ThreadID>(thread) : std::nullopt);
    }
}

TEST(ComposeIntent, EqualOnlyWithTheSameCaseThreadAndMessage) {
    const ThreadID thread{"acc", "t1"};
    EXPECT_EQ(ComposeIntent::reply(thread, "m1"), ComposeIntent::reply(thread, "m1"));
    EXPECT_EQ(std::hash<ComposeIntent>{}(ComposeIntent::reply(thread)),
              std::hash<ComposeIntent>{}(ComposeIntent::reply(thread)));
    // No message is a value of its own here, not a wildcard that equals "m1".
    EXPECT_NE(ComposeIntent::reply(thread), ComposeIntent::reply(thread, "m1"));
    // Thread and message are the same on both sides, so only the variant's case can tell them
    // apart.
    EXPECT_NE(ComposeIntent::reply(thread), ComposeIntent::replyAll(thread));
    EXPECT_NE(std::hash<ComposeIntent>{}(ComposeIntent::reply(thread)),
              std::hash<ComposeIntent>{}(ComposeIntent::forward(thread)));
    // The same thread text under another first part is another thread.
    EXPECT_NE(ComposeIntent::reply(thread), ComposeIntent::reply(ThreadID{"other", "t1"}));
    EXPECT_NE(ComposeIntent::new_("acc"), ComposeIntent::new_("other"));
}

TEST(ComposeSender, IdentityLowersTheAddressButNotTheAccount) {
    // The two senders differ in the address's letter case, the name and the default flag, so they
    // share an id and are still unequal.
    const ComposeSender lower{.accountID = "Acc", .email = "ann@example.com", .name = "Ann", .isDefault = true};
    const ComposeSender upper{.accountID = "Acc", .email = "Ann@Example.COM", .name = "", .isDefault = false};
    EXPECT_EQ(lower.id(), "Acc ann@example.com");
    EXPECT_EQ(lower.id(), upper.id());
    EXPECT_NE(lower, upper);
    // Only the address is lowered: account "acc" doesn't give the id of account "Acc".
    EXPECT_NE((ComposeSender{.accountID = "acc", .email = "ann@example.com"}.id()), lower.id());

    EXPECT_TRUE(lower.matches("ANN@EXAMPLE.COM"));
    EXPECT_TRUE(upper.matches("ann@example.com"));
    EXPECT_FALSE(lower.matches("bob@example.com"));
    EXPECT_FALSE(lower.matches(std::nullopt));
}

TEST(ComposeSendStatus, PhasesCompareByCaseAndPayload) {
    using Phase = ComposeSendStatus::Phase;
    using Reason = ComposeSendStatus::Reason;
    EXPECT_EQ(Phase::failed(Reason::refused), Phase::failed(Reason::refused));
    EXPECT_NE(Phase::failed(Reason::refused), Phase::failed(Reason::unreachable));
    // Both are the failed case with index 3, so the difference has to come from the reason.
    EXPECT_NE(std::hash<Phase>{}(Phase::failed(Reason::refused)),
              std::hash<Phase>{}(Phase::failed(Reason::attachmentMissing)));
    EXPECT_EQ(Phase::scheduled(kComposeTestNoon), Phase::scheduled(kComposeTestNoon));
    EXPECT_NE(Phase::scheduled(kComposeTestNoon), Phase::scheduled(kComposeTestNoon + milliseconds(1)));
    EXPECT_NE(Phase::retrying(), Phase::sending());
    // Neither phase carries data, so their indexes, 2 and 4, are all that the hash can tell apart.
    EXPECT_NE(std::hash<Phase>{}(Phase::sending()), std::hash<Phase>{}(Phase::sent()));
}

TEST(ComposeSendStatus, FailureSentencesNameTheReason) {
    using Reason = ComposeSendStatus::Reason;
    EXPECT_EQ(failureSentence(Reason::refused), "Couldn\u2019t send. The mail server didn\u2019t accept it.");
    EXPECT_EQ(failureSentence(Reason::unreachable), "Couldn\u2019t send. The mail server couldn\u2019t be reached.");
    EXPECT_EQ(failureSentence(Reason::attachmentMissing), "Couldn\u2019t send. An attached file is no longer there.");
}

TEST(ComposeSendOutcome, CasesDifferByCaseAndPayload) {
    const ComposeSendReceipt receipt{.id = "a1", .draftID = "d1", .sendsAt = kComposeTestNoon};
    // The copy leaves at the same time as the first receipt and differs only in having a scheduled
    // time, which must be enough to separate the outcomes.
    ComposeSendReceipt later = receipt;
    later.scheduledFor = kComposeTestNoon;
    EXPECT_EQ(ComposeSendOutcome::queued(receipt), ComposeSendOutcome::queued(receipt));
    EXPECT_NE(ComposeSendOutcome::queued(receipt), ComposeSendOutcome::queued(later));
    EXPECT_NE(std::hash<ComposeSendOutcome>{}(ComposeSendOutcome::queued(receipt)),
              std::hash<ComposeSendOutcome>{}(ComposeSendOutcome::queued(later)));
    // Both sides are blocked, so the friction inside decides.
    EXPECT_NE(ComposeSendOutcome::blocked(SendFriction{SendFriction::NoRecipients{}}),
              ComposeSendOutcome::blocked(SendFriction{SendFriction::EmptySubject{}}));
    EXPECT_NE(ComposeSendOutcome::failed(), ComposeSendOutcome::blocked(SendFriction{SendFriction::NoRecipients{}}));
    EXPECT_EQ(std::hash<ComposeSendOutcome>{}(ComposeSendOutcome::failed()),
              std::hash<ComposeSendOutcome>{}(ComposeSendOutcome::failed()));
}

}  // namespace
}  // namespace velmo
