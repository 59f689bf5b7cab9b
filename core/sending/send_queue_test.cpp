/*
 * Tests the send queue's transactions against a real store, from a saved draft to its row in the
 * outbox. A typical test saves a draft, queues it through the fixture, reads the row or its
 * payload back in a separate transaction, and then cancels, fails or releases it. Nothing here
 * runs the queue itself: the tests write a row's state and attempts by hand to stand for what the
 * queue would have done. Times are passed in as arguments, so expected values are exact offsets
 * from one fixed moment. The read receipt tests build on the same fixture with extra addresses and
 * messages.
 */
#include "core/sending/send_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content/mail_builder.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_limits.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/read_receipt_record.hpp"
#include "core/store/send_as_address.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using std::chrono::seconds;

// A fixed offset of zero keeps the built dates independent of the zone the machine is set to.
const TimeZone kSendQueueZone = TimeZone::fixed(seconds(0));
constexpr Timestamp kSendQueueNow{1'767'000'000'000};
// The tests that expect a send time of ten seconds after now rely on this value, so changing it
// means changing their numbers too.
constexpr std::chrono::milliseconds kSendQueueHold = seconds(10);

// Timestamp counts milliseconds, so seconds(10) adds 10'000. A negative delay gives a time before
// now.
Timestamp sendQueueAfter(seconds delay) { return Timestamp{kSendQueueNow.milliseconds + delay.count() * 1000}; }

// A draft that passes the send checks as it stands, so a test changes just the field it is about.
// The account is the one SetUp adds, and updatedAt is far from the test times, so a rewritten
// draft can be told from an untouched one.
Draft sendQueueDraft(std::string id = "d1") {
    return Draft{.id = std::move(id),
                 .accountID = "a1",
                 .to = {{"Zoe", "zoe@example.net"}},
                 .subject = "Lunch",
                 .bodyText = "Noon?",
                 .updatedAt = Timestamp{5}};
}

// Runs work and gives the case of the SendError it throws. An exception of another type passes
// through to the test framework.
SendError::Case sendQueueErrorCase(const std::function<void()>& work) {
    try {
        work();
    } catch (const SendError& error) {
        return error.which();
    }
    // Reaching this point fails the test whatever is returned; the value below is there because
    // the function must return something, and no caller expects that case.
    ADD_FAILURE() << "no SendError thrown";
    return SendError::Case::draftMissing;
}

// Each helper opens its own transaction, so what a test reads back has already been committed by
// the step before. A test needing other arguments than the helpers fix calls the queue function
// inside write itself.
class SendQueueTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a1", "ann@example.com"); }

    void saveDraft(const Draft& draft) {
        write([&](Connection& db) { MailRecords::insert(db, draft); });
    }
    // Fixes the hold, the Gmail limits and the zone, and passes no Message-ID, so the queue makes
    // one. Tests that vary any of these call queueSend directly.
    SendReceipt queue(const std::string& draftID, std::optional<Timestamp> sendAt = std::nullopt,
                      Timestamp now = kSendQueueNow) {
        return write([&](Connection& db) {
            return queueSend(db, draftID, now, kSendQueueHold, SendLimits::gmail, kSendQueueZone, std::nullopt, sendAt);
        });
    }
    std::optional<Draft> storedDraft(const std::string& id) {
        return read([&](Connection& db) { return MailRecords::fetchByKey<Draft>(db, {id}); });
    }
    std::optional<PendingAction> row(const std::string& id) {
        return read([&](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {id}); });
    }
    // A missing row marks the test as failed and gives an empty payload, so the comparisons after
    // it fail with readable values instead of reading an empty optional. It uses EXPECT because
    // ASSERT needs a function that returns void.
    SendPayload payloadOf(const std::string& id) {
        const std::optional<PendingAction> found = row(id);
        EXPECT_TRUE(found.has_value());
        return found ? sendPayload(*found).value_or(SendPayload{}) : SendPayload{};
    }
    // The queue's side of a row's life, which these transactions never write themselves.
    void setState(const std::string& id, ActionState state, std::int64_t attempts) {
        // The whole row is read, changed in two columns and written back, so notBefore and waitMs
        // stay as queueSend left them. Expected times of retried sends rest on that. The ASSERT
        // below leaves this helper only, not the test that called it.
        std::optional<PendingAction> changed = row(id);
        ASSERT_TRUE(changed.has_value());
        changed->state = state;
        changed->attempts = attempts;
        write([&](Connection& db) { MailRecords::update(db, *changed); });
    }
    std::vector<QueuedMail> outbox() {
        return read([](Connection& db) { return listOutbox(db); });
    }
    // Adds a message and its body to thread t1 of account a1. The sender has no display name and
    // the message is given no subject of its own, so a subject seen later comes from the thread
    // row.
    void addThreadMessage(const std::string& id, const std::string& from, std::int64_t date,
                          std::map<std::string, std::string> headers = {}, std::optional<std::string> text = "Hello",
                          std::optional<std::string> html = std::nullopt, const std::string& to = "ann@example.com") {
        write([&](Connection& db) {
            // The first message creates the thread row. Later ones leave its lastDate and
            // messageCount alone, so with several messages the newest has to be found by the
            // messages' own dates.
            if (!MailThread::fetchOne(db, "a1", "t1")) {
                MailRecords::insert(db, MailThread{.accountID = "a1", .id = "t1", .subject = "Lunch plans",
                                                   .lastDate = Timestamp{date}, .messageCount = 1});
            }
            MailRecords::insert(db, Message{.accountID = "a1", .id = id, .threadID = "t1",
                                            .from = MailAddress{std::nullopt, from}, .to = {{std::nullopt, to}},
                                            .date = Timestamp{date}, .headers = std::move(headers)});
            MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = id, .html = html, .text = text});
        });
    }
    std::optional<ParentMail> parent(const std::optional<std::string>& messageID) {
        return read([&](Connection& db) {
            return loadParentMail(db, "a1", "t1", messageID, {"ann@example.com", "alias@example.com"});
        });
    }
};

// A draft must survive the trip into the payload and back, whether it was queued to go at once or
// for a later time. The row is removed by the cancel, so the same mail cannot also be sent.
TEST_F(SendQueueTest, CancellingWithinTheHoldGivesTheDraftBack) {
    const struct {
        const char* name;
        std::optional<Timestamp> sendAt;
    } cases[] = {{"an immediate send", std::nullopt}, {"a scheduled send", sendQueueAfter(seconds(3600))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draft draft = sendQueueDraft();
        draft.followUpAt = sendQueueAfter(seconds(86400));
        draft.sendAt = sendQueueAfter(seconds(99));  // replaced by the time the send is queued with
        saveDraft(draft);

        const SendReceipt receipt = queue("d1", c.sendAt);
        EXPECT_FALSE(storedDraft("d1").has_value());
        EXPECT_EQ(payloadOf(receipt.id).draft.id, "d1");

        // Four seconds after queuing is inside the ten second hold, and far ahead of the scheduled
        // time an hour away.
        const Timestamp cancelledAt = sendQueueAfter(seconds(4));
        const Draft restored = write([&](Connection& db) { return cancelQueuedSend(db, receipt.id, cancelledAt); });
        // Apart from updatedAt and sendAt the draft must come back field for field, followUpAt
        // included. The sendAt of 99 seconds saved with the draft is gone: the immediate send
        // gives back none, the scheduled one 3600 seconds.
        Draft expected = draft;
        expected.updatedAt = cancelledAt;
        expected.sendAt = c.sendAt;
        EXPECT_EQ(restored, expected);
        EXPECT_EQ(storedDraft("d1"), expected);
        EXPECT_FALSE(row(receipt.id).has_value());
        // The cancel wrote the draft row again, so it has to go before the next round saves a
        // draft with the same id.
        write([](Connection& db) { MailRecords::deleteByKey<Draft>(db, {std::string("d1")}); });
    }
}

// A send held for the undo window waits that long on the monotonic clock; one held for a later
// time waits for that time of day.
TEST_F(SendQueueTest, HoldsEverySendForTheUndoWindowAtLeast) {
    // The send time is the later of now + hold and sendAt: asked for +5 s with a 10 s hold gives
    // +10 s, asked for +3600 s gives +3600 s. Where the hold decides, waitMs is 10'000; where the
    // chosen time decides, it is absent.
    const struct {
        const char* name;
        std::optional<Timestamp> sendAt;
        Timestamp sendsAt;
        std::optional<std::int64_t> waitMs;
    } cases[] = {
        {"now", std::nullopt, sendQueueAfter(seconds(10)), 10'000},
        {"sooner than the hold", sendQueueAfter(seconds(5)), sendQueueAfter(seconds(10)), 10'000},
        {"in the past", sendQueueAfter(seconds(-60)), sendQueueAfter(seconds(10)), 10'000},
        {"later than the hold", sendQueueAfter(seconds(3600)), sendQueueAfter(seconds(3600)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name serves as the draft id, so the rounds share one store without clashing.
        saveDraft(sendQueueDraft(c.name));
        const SendReceipt receipt = queue(c.name, c.sendAt);
        EXPECT_EQ(receipt.sendsAt, c.sendsAt);
        // The time asked for is kept even when the hold overrides it: the send asked for at +5 s
        // leaves at +10 s but still reports +5 s, and one asked for at -60 s still reports that.
        EXPECT_EQ(receipt.scheduledFor, c.sendAt);
        EXPECT_EQ(row(receipt.id)->notBefore, c.sendsAt);
        EXPECT_EQ(row(receipt.id)->waitMs, c.waitMs);
        EXPECT_EQ(payloadOf(receipt.id).scheduledFor, c.sendAt);
    }
}

// Account a1 gets four sends, in four different situations, and a2 gets one. Just one of them is
// released, while three of a1's count as unsent.
TEST_F(SendQueueTest, ARemovalReleasesOnlyTheUndoHoldsAndCountsEveryMailNotSent) {
    addAccount("a2", "bob@example.com");
    const auto queued = [&](const std::string& id, std::optional<Timestamp> sendAt, const std::string& account = "a1") {
        Draft draft = sendQueueDraft(id);
        draft.accountID = account;
        saveDraft(draft);
        return queue(id, sendAt);
    };
    const SendReceipt held = queued("held", std::nullopt);
    const SendReceipt later = queued("later", sendQueueAfter(seconds(3600)));
    const SendReceipt elsewhere = queued("elsewhere", std::nullopt, "a2");
    const SendReceipt failed = queued("failed", std::nullopt);
    // The failed row, like the done one below, still carries the wait it was queued with, because
    // setState leaves it alone. The release count of 1 therefore shows that a row's state matters
    // and not just its wait.
    setState(failed.id, ActionState::failed, 1);
    const SendReceipt done = queued("done", std::nullopt);
    setState(done.id, ActionState::done, 1);

    // Two seconds in, the hold still has eight to run, so the release moves notBefore forward from
    // +10 s to +2 s.
    const Timestamp removedAt = sendQueueAfter(seconds(2));
    EXPECT_EQ(write([&](Connection& db) { return releaseUndoHolds(db, "a1", removedAt); }), 1);
    EXPECT_EQ(row(held.id)->notBefore, removedAt);
    EXPECT_EQ(row(later.id)->notBefore, later.sendsAt) << "a time the user chose is kept";
    EXPECT_EQ(row(elsewhere.id)->notBefore, elsewhere.sendsAt) << "another account's undo time runs on";
    EXPECT_EQ(read([](Connection& db) { return unsentSendCount(db, "a1"); }), 3) << "held, later and failed";
    // Once the held mail is done it stops counting, which takes the number from 3 to 2.
    setState(held.id, ActionState::done, 1);
    EXPECT_EQ(read([](Connection& db) { return unsentSendCount(db, "a1"); }), 2);
}

// Follows one draft with most of its options set into the stored row and the built mail, then a
// plain draft that falls back to the account's primary address.
TEST_F(SendQueueTest, QueuesTheMailAsTheDraftAndItsSendAsAddressSayIt) {
    write([](Connection& db) {
        MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "ann@example.com", .isPrimary = true,
                                              .isVerified = true});
        // The spaces around the name and the reply address, and the capitals in the email, are
        // deliberate: the first two must come out trimmed, and the address must be found although
        // the draft spells it in lower case.
        MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "Desk@Example.org", .displayName = " Ann Desk ",
                                              .replyTo = " help@example.org ", .isVerified = true, .position = 1});
    });
    Draft draft = sendQueueDraft();
    draft.fromEmail = "desk@example.org";
    draft.requestsReadReceipt = true;
    // No such file exists. That is enough here, because a missing attachment does not stop a send,
    // and the name in the mail is just the last part of the path.
    draft.attachments = {"/drafts/d1/menu.pdf"};
    draft.threadID = "t9";
    saveDraft(draft);

    const SendReceipt receipt = queue("d1");
    // The id is random, so the expected value borrows it, and the pattern below checks its form: a
    // version 4 UUID in upper case, where the Message-ID uses lower case.
    EXPECT_EQ(receipt, (SendReceipt{.id = receipt.id, .draftID = "d1", .accountID = "a1", .threadID = "t9",
                                    .sendsAt = sendQueueAfter(seconds(10))}));
    EXPECT_TRUE(std::regex_match(receipt.id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    const PendingAction stored = *row(receipt.id);
    EXPECT_EQ(stored.kind, ActionKind::send);
    EXPECT_EQ(stored.state, ActionState::queued);
    EXPECT_EQ(stored.createdAt, kSendQueueNow);
    EXPECT_EQ(stored.threadID, "t9");

    const OutgoingMail& mail = payloadOf(receipt.id).mail;
    // The domain is Example.org with its capital, so it comes from the stored address and not from
    // the draft's spelling.
    EXPECT_TRUE(std::regex_match(mail.messageID, std::regex("<[0-9a-f-]{36}@Example\\.org>")));
    EXPECT_EQ(mail.from, (MailAddress{"Ann Desk", "Desk@Example.org"}));
    EXPECT_EQ(mail.replyTo, (std::vector<MailAddress>{{std::nullopt, "help@example.org"}}));
    EXPECT_EQ(mail.date, kSendQueueNow.date());
    EXPECT_EQ(mail.to, draft.to);
    EXPECT_EQ(mail.subject, "Lunch");
    EXPECT_EQ(mail.text, "Noon?");
    EXPECT_EQ(mail.requestsReadReceipt, true);
    EXPECT_EQ(mail.attachments, (std::vector<OutgoingAttachment>{{"menu.pdf", "/drafts/d1/menu.pdf", std::nullopt}}));
    // A new draft in a thread answers nothing.
    EXPECT_EQ(mail.inReplyTo, std::nullopt);

    // This draft names no sender, so it goes out from the primary address, which has no display
    // name. The Message-ID passed in must be used unchanged.
    saveDraft(sendQueueDraft("d2"));
    const std::string given = "<given@example.com>";
    const SendReceipt second = write([&](Connection& db) {
        return queueSend(db, "d2", kSendQueueNow, kSendQueueHold, SendLimits::gmail, kSendQueueZone, given, std::nullopt);
    });
    EXPECT_EQ(payloadOf(second.id).mail.messageID, given);
    EXPECT_EQ(payloadOf(second.id).mail.from, (MailAddress{std::nullopt, "ann@example.com"}));
}

// Each refused draft has one reason to be refused, and the queue must report that reason and leave
// the store as it was.
TEST_F(SendQueueTest, OnlyBlockingFindingsStopASendAndNothingIsWrittenThen) {
    TemporaryDirectory folder;
    const std::string big = folder.file("big.bin").string();
    { std::ofstream created(big); }
    // resize_file works on an existing file, so the empty one is created and closed first. One
    // byte above the limit is the smallest size that must be refused.
    std::filesystem::resize_file(big, SendLimits::gmail.maxAttachmentBytes + 1);

    Draft invalid = sendQueueDraft("invalid");
    invalid.to.push_back({std::nullopt, "bob@"});
    // A missing subject is no more than a warning, so the reported finding must be the bad address
    // and not this one.
    invalid.subject = std::nullopt;
    Draft tooLarge = sendQueueDraft("too large");
    tooLarge.attachments = {big};
    Draft nobody = sendQueueDraft("nobody");
    nobody.to.clear();
    Draft orphan = sendQueueDraft("orphan");
    // The draft row is accepted although no account "gone" exists, so it falls to queueSend to
    // notice the missing account.
    orphan.accountID = "gone";
    for (const Draft& draft : {invalid, tooLarge, nobody, orphan}) saveDraft(draft);

    const struct {
        const char* draftID;
        SendError::Case which;
        std::optional<SendFriction> friction;
    } cases[] = {
        {"invalid", SendError::Case::blocked, SendFriction{SendFriction::InvalidAddress{"bob@"}}},
        {"too large", SendError::Case::blocked,
         SendFriction{SendFriction::AttachmentsTooLarge{SendLimits::gmail.maxAttachmentBytes + 1,
                                                        SendLimits::gmail.maxAttachmentBytes}}},
        {"nobody", SendError::Case::blocked, SendFriction{SendFriction::NoRecipients{}}},
        {"orphan", SendError::Case::accountMissing, std::nullopt},
        {"missing", SendError::Case::draftMissing, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draftID);
        // Caught by hand and not through sendQueueErrorCase, because the finding carried by the
        // error is compared as well. The cases that are not blocked must carry none.
        try {
            queue(c.draftID);
            ADD_FAILURE() << "queued";
        } catch (const SendError& error) {
            EXPECT_EQ(error.which(), c.which);
            EXPECT_EQ(error.friction(), c.friction);
        }
    }
    // None of the five attempts may leave a send behind, and a refused draft must still be there
    // for the user to correct.
    EXPECT_EQ(outbox(), std::vector<QueuedMail>{});
    EXPECT_TRUE(storedDraft("invalid").has_value());

    // Warnings alone: no subject, and an attachment that is gone counts as empty.
    Draft warned = sendQueueDraft("warned");
    warned.subject = "  ";
    warned.attachments = {folder.file("gone.pdf").string()};
    saveDraft(warned);
    EXPECT_EQ(payloadOf(queue("warned").id).draft.id, "warned");
}

// Follows one draft through a failure, a second send and a dismissal. A failed send and its
// returned draft exist side by side until the draft is queued again, which must replace the failed
// row and not add to it.
TEST_F(SendQueueTest, AFailedSendGivesItsDraftBackAndIsReplacedWhenQueuedAgain) {
    saveDraft(sendQueueDraft());
    const SendReceipt first = queue("d1");
    // Stands for the queue having started its first attempt. Recording the failure must keep this
    // count of 1.
    setState(first.id, ActionState::running, 1);
    const Timestamp failedAt = sendQueueAfter(seconds(30));
    write([&](Connection& db) { recordSendFailure(db, first.id, SendFailureReason::refused, failedAt); });

    EXPECT_EQ(storedDraft("d1")->updatedAt, failedAt);
    const PendingAction failed = *row(first.id);
    EXPECT_EQ(failed.state, ActionState::failed);
    // A send that failed for good has no next attempt, so it must hold no time to wait for.
    EXPECT_EQ(failed.notBefore, std::nullopt);
    EXPECT_EQ(failed.attempts, 1);
    EXPECT_EQ(read([&](Connection& db) { return failedSendPayload(db, first.id); })->failure, SendFailureReason::refused);
    // ASSERT stops the test here if the list is empty, since the next line reads its first
    // element.
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].phase, QueuedMail::Phase{QueuedMail::Phase::Failed{SendFailureReason::refused}});

    const SendReceipt second = queue("d1");
    // Still one entry, now with the new id: queuing d1 again removed the failed row that belonged
    // to the same draft.
    const std::vector<QueuedMail> after = outbox();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, second.id);
    EXPECT_EQ(read([&](Connection& db) { return failedSendPayload(db, second.id); }), std::nullopt);

    // Dismissing removes a failed send only.
    const auto dismiss = [&] { return write([&](Connection& db) { return deleteFailedSend(db, second.id); }); };
    // The second send is queued and not failed, so the dismissal must delete nothing. After the
    // failure recorded below, the same call deletes one row.
    EXPECT_EQ(dismiss(), 0);
    write([&](Connection& db) { recordSendFailure(db, second.id, SendFailureReason::attachmentMissing, failedAt); });
    EXPECT_EQ(dismiss(), 1);
    EXPECT_EQ(outbox(), std::vector<QueuedMail>{});
}

// A send that was tried once may have gone out even if it is back in the queue, so giving its
// draft back could lead to the same mail being sent twice.
TEST_F(SendQueueTest, CancellingFailsOnceTheQueueMayHaveSentIt) {
    const struct {
        const char* name;
        ActionState state;
        std::int64_t attempts;
    } cases[] = {
        {"queued after one attempt", ActionState::queued, 1},
        {"running", ActionState::running, 1},
        {"done", ActionState::done, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saveDraft(sendQueueDraft(c.name));
        const SendReceipt receipt = queue(c.name);
        setState(receipt.id, c.state, c.attempts);
        EXPECT_EQ(sendQueueErrorCase([&] { write([&](Connection& db) { cancelQueuedSend(db, receipt.id, kSendQueueNow); }); }),
                  SendError::Case::alreadySent);
        // The refused cancel changes nothing: the send row stays and no draft appears.
        EXPECT_TRUE(row(receipt.id).has_value());
        EXPECT_FALSE(storedDraft(c.name).has_value());
    }
    // An unknown id gets the same error as a sent mail, so a caller need not tell a removed row
    // from a finished one.
    EXPECT_EQ(sendQueueErrorCase([&] { write([](Connection& db) { cancelQueuedSend(db, "no such row", kSendQueueNow); }); }),
              SendError::Case::alreadySent);
}

// A failure has already put the draft back, so by the time of the cancel the user may have edited
// it. The payload still holds the older text and must not overwrite the newer.
TEST_F(SendQueueTest, CancellingAFailedSendKeepsTheDraftTheUserHasSinceChanged) {
    saveDraft(sendQueueDraft());
    const SendReceipt receipt = queue("d1");
    write([&](Connection& db) { recordSendFailure(db, receipt.id, SendFailureReason::unreachable, kSendQueueNow); });
    Draft edited = *storedDraft("d1");
    edited.bodyText = "Noon? Or one?";
    write([&](Connection& db) { MailRecords::update(db, edited); });

    // The result equals the edited draft in full, so even updatedAt keeps its value and does not
    // become +60 s.
    EXPECT_EQ(write([&](Connection& db) { return cancelQueuedSend(db, receipt.id, sendQueueAfter(seconds(60))); }),
              edited);
    EXPECT_FALSE(row(receipt.id).has_value());
    EXPECT_EQ(write([&](Connection& db) { return deleteFailedSend(db, receipt.id); }), 0);
}

// Puts one send in each phase and checks both the phase shown and the order of the list.
TEST_F(SendQueueTest, TheOutboxShowsWhereEachSendStands) {
    Draft scheduled = sendQueueDraft("scheduled");
    scheduled.followUpAt = sendQueueAfter(seconds(86400));
    for (const char* id : {"waiting", "retrying", "sending", "failed", "sent"}) saveDraft(sendQueueDraft(id));
    saveDraft(scheduled);
    std::vector<std::string> ids;
    std::int64_t minute = 0;
    for (const char* id : {"waiting", "retrying", "sending", "failed", "sent", "scheduled"}) {
        // Each send is queued a minute after the one before, which fixes the order of the list.
        // The second is queued at +60 s, so with the hold it is due at +70 s, the time its
        // Retrying phase must show.
        ids.push_back(queue(id, std::string(id) == "scheduled" ? std::optional(sendQueueAfter(seconds(3600))) : std::nullopt,
                            sendQueueAfter(seconds(60 * minute++)))
                          .id);
    }
    setState(ids[1], ActionState::queued, 2);
    setState(ids[2], ActionState::running, 1);
    setState(ids[3], ActionState::failed, 3);  // failed without a recorded reason
    setState(ids[4], ActionState::done, 1);
    write([](Connection& db) {
        // Both extra rows carry the earliest creation time, so they would head the list if they
        // were not left out: the first because its payload does not read as a send, the second
        // because it is of another kind. Eight rows give six entries.
        MailRecords::insert(db, PendingAction{.id = "unreadable", .accountID = "a1", .kind = ActionKind::send,
                                              .payload = "{}", .createdAt = Timestamp{0}});
        MailRecords::insert(db, PendingAction{.id = "archive", .accountID = "a1", .kind = ActionKind::archive,
                                              .payload = "{}", .createdAt = Timestamp{0}});
    });

    const std::vector<QueuedMail> listed = outbox();
    ASSERT_EQ(listed.size(), 6u);
    // Scheduled covers both a send in its undo time and one set for later; the time inside tells
    // them apart.
    const QueuedMail::Phase phases[] = {
        {QueuedMail::Phase::Scheduled{sendQueueAfter(seconds(10))}},
        {QueuedMail::Phase::Retrying{2, sendQueueAfter(seconds(70))}},
        {QueuedMail::Phase::Sending{}},
        {QueuedMail::Phase::Failed{SendFailureReason::unreachable}},
        {QueuedMail::Phase::Sent{}},
        {QueuedMail::Phase::Scheduled{sendQueueAfter(seconds(3600))}},
    };
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(listed[i].id, ids[i]);
        EXPECT_EQ(listed[i].phase, phases[i]);
    }
    // One entry is compared as a whole, to cover the fields the loop above does not look at.
    EXPECT_EQ(listed[5], (QueuedMail{.id = ids[5], .draftID = "scheduled", .accountID = "a1", .subject = "Lunch",
                                     .to = scheduled.to, .phase = phases[5],
                                     .scheduledFor = sendQueueAfter(seconds(3600)), .followUpAt = scheduled.followUpAt}));
    EXPECT_TRUE(listed[5].isWaitingForItsTime());
}

TEST_F(SendQueueTest, ChoosesTheMessageADraftAnswers) {
    // The header name is in lower case here and capitalised in the other two messages, so it has
    // to be found in either form.
    addThreadMessage("m1", "zoe@example.net", 1, {{"message-id", "<m1@example.net>"}});
    addThreadMessage("m2", "kim@example.net", 2, {{"Message-ID", "<m2@example.net>"}});
    // The newest message, but sent from the user's own alias. Without a name it is passed over for
    // m2; when named it is chosen all the same.
    addThreadMessage("m3", "Alias@Example.com", 3, {{"Message-ID", "<m3@example.com>"}});
    const struct {
        const char* name;
        std::optional<std::string> named;
        std::string expected;
    } cases[] = {
        {"the named message", "m1", "<m1@example.net>"},
        {"a named message the thread lacks", "gone", "<m2@example.net>"},
        {"none named: the newest not the user's", std::nullopt, "<m2@example.net>"},
        {"the user's own message when named", "m3", "<m3@example.com>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parent(c.named)->messageID, c.expected);
    }
    // No message was ever added to this thread, so there is no parent to give.
    EXPECT_EQ(read([](Connection& db) { return loadParentMail(db, "a1", "empty", std::nullopt, {}); }), std::nullopt);
}

// With nobody else's mail in the thread, the newest own message m2 is chosen over m1. Its subject
// comes from the thread row, Reply-To is split into name and address, and References stays the raw
// header text.
TEST_F(SendQueueTest, AThreadOfOwnMailAnswersItsNewestMessage) {
    addThreadMessage("m1", "ann@example.com", 1);
    addThreadMessage("m2", "ALIAS@example.com", 2,
                     {{"Message-ID", "<m2@example.com>"}, {"References", "<m0@x> <m1@x>"}, {"In-Reply-To", "<m1@x>"},
                      {"Reply-To", "Desk <desk@example.com>"}, {"Delivered-To", "ann@example.com"}});
    EXPECT_EQ(parent(std::nullopt),
              (ParentMail{.from = MailAddress{std::nullopt, "ALIAS@example.com"},
                          .replyTo = {{"Desk", "desk@example.com"}},
                          .to = {{std::nullopt, "ann@example.com"}},
                          .date = Timestamp{2},
                          .subject = "Lunch plans",
                          .text = "Hello",
                          .messageID = "<m2@example.com>",
                          .references = "<m0@x> <m1@x>",
                          .inReplyTo = "<m1@x>",
                          .deliveredTo = {{std::nullopt, "ann@example.com"}}}));
}

// Blank text gives way to the HTML when there is some, and is returned as it stands when there is
// none: " \n" alone stays " \n". With neither the text is empty.
TEST_F(SendQueueTest, TheParentTextFallsBackToItsHTML) {
    const struct {
        const char* name;
        std::optional<std::string> text;
        std::optional<std::string> html;
        std::string expected;
    } cases[] = {
        {"text", "Hi there", "<p>Other</p>", "Hi there"},
        {"blank text and HTML", " \n\t", "<p>Hi <b>there</b></p>", "Hi there"},
        {"only HTML", std::nullopt, "<p>Hi</p>", "Hi"},
        {"blank text alone", " \n", std::nullopt, " \n"},
        {"no body at all", std::nullopt, std::nullopt, ""},
    };
    int date = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round adds a message m1, m2 and so on and names it, so the messages of earlier
        // rounds cannot be chosen.
        const std::string id = "m" + std::to_string(++date);
        addThreadMessage(id, "zoe@example.net", date, {}, c.text, c.html);
        EXPECT_EQ(parent(id)->text, c.expected);
    }
}

// A reply and a forward both continue the parent's thread, but only the reply carries the quote.
TEST_F(SendQueueTest, ARepliesThreadingAndQuoteComeFromItsParent) {
    addThreadMessage("m1", "zoe@example.net", 1, {{"Message-ID", "<m1@example.net>"}, {"References", "<m0@example.net>"}});
    for (const DraftKind kind : {DraftKind::reply, DraftKind::forward}) {
        SCOPED_TRACE(rawValue(kind));
        Draft draft = sendQueueDraft(std::string(rawValue(kind)));
        draft.kind = kind;
        draft.threadID = "t1";
        saveDraft(draft);
        const OutgoingMail mail = payloadOf(queue(draft.id).id).mail;
        EXPECT_EQ(mail.inReplyTo, "<m1@example.net>");
        // The parent's own references come first and its Message-ID is added at the end, so m0
        // followed by m1.
        EXPECT_EQ(mail.references, (std::vector<std::string>{"<m0@example.net>", "<m1@example.net>"}));
        EXPECT_EQ(mail.quote.has_value(), kind == DraftKind::reply);
        if (mail.quote) {
            EXPECT_EQ(mail.quote->text, "Hello");
        }
    }
}

TEST_F(SendQueueTest, TheSizeCheckCountsTheQuoteAReplySendsBelowItsText) {
    // The limit is what the draft's own text needs exactly: the parent quoted below a reply
    // takes it past the limit, where a forward, which quotes nothing, still fits.
    addThreadMessage("m1", "zoe@example.net", 1, {}, std::string(400, 'q'));
    // The attachment limit stays at Gmail's and neither draft has an attachment, so only the
    // message limit can refuse. That limit is the estimate for the 5 bytes of "Noon?" with nothing
    // attached.
    const SendLimits limits{
        .maxAttachmentBytes = SendLimits::gmail.maxAttachmentBytes,
        .maxMessageBytes = MailBuilder::estimatedSize(static_cast<std::int64_t>(sendQueueDraft().bodyText->size()), {})};
    // The refusal is reported in attachment figures even though the quote caused it: 0 bytes
    // attached, against the attachment limit.
    const struct {
        const char* draftID;
        DraftKind kind;
        std::optional<SendFriction> refusal;
    } cases[] = {
        {"reply", DraftKind::reply, SendFriction{SendFriction::AttachmentsTooLarge{0, limits.maxAttachmentBytes}}},
        {"forward", DraftKind::forward, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draftID);
        Draft draft = sendQueueDraft(c.draftID);
        draft.kind = c.kind;
        draft.threadID = "t1";
        saveDraft(draft);
        std::optional<SendFriction> refusal;
        try {
            write([&](Connection& db) {
                return queueSend(db, draft.id, kSendQueueNow, kSendQueueHold, limits, kSendQueueZone, std::nullopt,
                                 std::nullopt);
            });
        } catch (const SendError& error) {
            EXPECT_EQ(error.which(), SendError::Case::blocked);
            refusal = error.friction();
        }
        EXPECT_EQ(refusal, c.refusal);
        // A queued draft leaves the table, so its row must exist exactly when the send was
        // refused.
        EXPECT_EQ(storedDraft(draft.id).has_value(), c.refusal.has_value()) << "a refused draft stays a draft";
    }
}

TEST_F(SendQueueTest, AReplyNamesItsParentByThatParentsOwnHeader) {
    // The store keeps a header's bytes that are not UTF-8 as U+FFFD; an id holding them no longer
    // names its message, and written into a reply it would leave the header ASCII too.
    addThreadMessage("m1", "zoe@example.net", 1, {{"Message-ID", "<m1.x@example.net>"}});
    // The escape ends at the @, which is not a hex digit, so this puts a single byte FF into the
    // id. The References header is valid and must not be used in place of the broken id.
    addThreadMessage("m2", "zoe@example.net", 2, {{"Message-ID", "<m2\xFF@example.net>"}, {"References", "<m1.x@example.net>"}});
    const struct {
        const char* parent;
        std::optional<std::string> inReplyToLine;
    } cases[] = {{"m1", "In-Reply-To: <m1.x@example.net>"}, {"m2", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        Draft draft = sendQueueDraft(std::string("d-") + c.parent);
        draft.kind = DraftKind::reply;
        draft.threadID = "t1";
        // The draft names its parent by the store's message id, not by the Message-ID header. That
        // matters for m1, because m2 is newer and would be chosen otherwise.
        draft.inReplyTo = c.parent;
        saveDraft(draft);
        const std::string message = MailBuilder::build(payloadOf(queue(draft.id).id).mail, kSendQueueZone);
        // The header part ends at the first blank line, so the quoted body below it is not
        // checked.
        const std::string head = message.substr(0, message.find("\r\n\r\n"));
        // A byte of 0x80 or more fails on either kind of char: it is negative where char is
        // signed, and above 0x7F where it is not.
        EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char b) { return b > 0 && b < 0x7F; })) << head;
        std::optional<std::string> inReplyTo;
        // Goes through the header line by line. The last line has no line break after it, so find
        // gives npos and min turns that into the end of the text; start then moves past the end
        // and the loop stops.
        for (std::size_t start = 0; start < head.size();) {
            const std::size_t end = std::min(head.find("\r\n", start), head.size());
            // 13 is the length of "In-Reply-To: ", so the text has to stand at the beginning of a
            // line. The whole line is kept, name included.
            if (head.compare(start, 13, "In-Reply-To: ") == 0) inReplyTo = head.substr(start, end - start);
            start = end + 2;
        }
        EXPECT_EQ(inReplyTo, c.inReplyToLine);
    }
}

TEST(SendQueue, MakesMessageIDsInTheSendersDomain) {
    const struct {
        const char* address;
        const char* domain;
    } cases[] = {
        {"ann@example.com", "example.com"},
        {"", "localhost"},
        {"odd@host@example.org", "example.org"},
        {"trailing@", "trailing"},
        {"nodomain", "nodomain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string id = makeMessageID(c.address);
        // The dots of the domain are escaped, since a bare dot in a pattern would match any
        // character.
        EXPECT_TRUE(std::regex_match(id, std::regex("<[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}@" +
                                                    std::regex_replace(std::string(c.domain), std::regex("\\."), "\\.") +
                                                    ">")))
            << id;
    }
    EXPECT_NE(makeMessageID("ann@example.com"), makeMessageID("ann@example.com"));
}

// Adds a message that asks for a receipt and one that does not, and gives the account a second
// address, so the tests can see which one answers.
class ReadReceiptQueueTest : public SendQueueTest {
protected:
    void SetUp() override {
        // The base class adds account a1, which the rows below belong to, so it runs first.
        SendQueueTest::SetUp();
        write([](Connection& db) {
            MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "ann@example.com", .isPrimary = true,
                                                  .isDefault = true, .isVerified = true});
            MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "Team@Example.com", .displayName = "Ann at Team",
                                                  .isVerified = true, .position = 1});
        });
        // The mail was addressed to a list, so its To line names none of the account's addresses.
        // Only Delivered-To shows that it arrived at the team address, spelled there in lower
        // case.
        addThreadMessage("asks", "zoe@example.net", 1,
                         {{"Message-ID", "<asks@example.net>"}, {"Disposition-Notification-To", "Zoe <zoe@example.net>"},
                          {"Delivered-To", "team@example.com"}},
                         "Hello", std::nullopt, "list@example.org");
        addThreadMessage("silent", "zoe@example.net", 2);
    }
    SendReceipt queueReceipt(const std::string& messageID, const std::string& accountID = "a1") {
        return write([&](Connection& db) { return queueReadReceipt(db, accountID, messageID, kSendQueueNow, kSendQueueHold); });
    }
    std::vector<ReadReceiptRecord> receiptRows() {
        return read([](Connection& db) { return MailRecords::fetchAll<ReadReceiptRecord>(db, "SELECT * FROM read_receipt"); });
    }
};

// Checks the receipt's row, payload and mail, and then what a second request gives before and
// after the send row is gone.
TEST_F(ReadReceiptQueueTest, QueuesOneReceiptFromTheAddressTheMailCameTo) {
    const SendReceipt receipt = queueReceipt("asks");
    EXPECT_TRUE(std::regex_match(receipt.draftID, std::regex("receipt-[0-9A-F-]{36}")));
    EXPECT_EQ(receipt, (SendReceipt{.id = receipt.id, .draftID = receipt.draftID, .accountID = "a1", .threadID = "t1",
                                    .sendsAt = sendQueueAfter(seconds(10))}));
    // This row ties the message to its send, and is how a second request finds the first.
    EXPECT_EQ(receiptRows(), (std::vector<ReadReceiptRecord>{{"a1", "asks", receipt.id, kSendQueueNow}}));

    const SendPayload payload = payloadOf(receipt.id);
    EXPECT_EQ(payload.readReceiptFor, "asks");
    // A receipt has no draft the user wrote, so the payload holds one with little more than ids,
    // and its id starts with "receipt-".
    EXPECT_EQ(payload.draft, (Draft{.id = receipt.draftID, .accountID = "a1", .threadID = "t1", .updatedAt = kSendQueueNow}));
    const OutgoingMail& mail = payload.mail;
    EXPECT_EQ(mail.from, (MailAddress{"Ann at Team", "Team@Example.com"}));
    EXPECT_EQ(mail.to, (std::vector<MailAddress>{{"Zoe", "zoe@example.net"}}));
    EXPECT_TRUE(std::regex_match(mail.messageID, std::regex("<[0-9a-f-]{36}@Example\\.com>")));
    EXPECT_EQ(mail.subject, "Read: Lunch plans");
    EXPECT_EQ(mail.text, "This is a read receipt for your mail \u201CLunch plans\u201D, sent by Team@Example.com.\n\n"
                         "It says the mail was shown on screen. It does not say that it was read or understood.\n");
    EXPECT_EQ(mail.inReplyTo, "<asks@example.net>");
    EXPECT_EQ(mail.disposition, (DispositionNotification{"Team@Example.com", "<asks@example.net>"}));
    // A receipt must not ask for one itself, or two mail programs could go on answering each
    // other.
    EXPECT_EQ(mail.requestsReadReceipt, std::nullopt);
    EXPECT_EQ(outbox().at(0).phase, QueuedMail::Phase{QueuedMail::Phase::Scheduled{sendQueueAfter(seconds(10))}});
    EXPECT_TRUE(outbox().at(0).isReadReceipt);

    // Asking again while it waits gives the same receipt and writes nothing.
    EXPECT_EQ(queueReceipt("asks"), receipt);
    EXPECT_EQ(outbox().size(), 1u);
    // Once the send row is gone the receipt has left.
    write([&](Connection& db) { MailRecords::deleteByKey<PendingAction>(db, {receipt.id}); });
    // Only the send row was deleted. The read_receipt row is still there, and it is what marks the
    // message as already answered.
    EXPECT_EQ(sendQueueErrorCase([&] { queueReceipt("asks"); }), SendError::Case::alreadySent);
}

// The account is checked before the message: "asks" does not belong to a9 either, yet the error
// names the missing account.
TEST_F(ReadReceiptQueueTest, RefusesWhatCannotBeAnswered) {
    const struct {
        const char* name;
        const char* accountID;
        const char* messageID;
        SendError::Case which;
    } cases[] = {
        {"no request", "a1", "silent", SendError::Case::receiptNotRequested},
        {"no such message", "a1", "gone", SendError::Case::receiptNotRequested},
        {"no such account", "a9", "asks", SendError::Case::accountMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendQueueErrorCase([&] { queueReceipt(c.messageID, c.accountID); }), c.which);
    }
    EXPECT_EQ(outbox(), std::vector<QueuedMail>{});
    EXPECT_EQ(receiptRows(), std::vector<ReadReceiptRecord>{});
}

// An ordinary send and a receipt wait side by side, and withdrawing may touch only the receipt,
// and only while it has no attempt behind it.
TEST_F(ReadReceiptQueueTest, WithdrawsOnlyAReceiptTheQueueHasNotTried) {
    saveDraft(sendQueueDraft());
    const std::string ordinary = queue("d1").id;
    const std::string tried = queueReceipt("asks").id;
    // Back in the queue after one attempt, the receipt may already have gone out, so the state
    // alone does not allow it to be withdrawn.
    setState(tried, ActionState::queued, 1);
    const auto withdraw = [&](const std::string& id) {
        return write([&](Connection& db) { return withdrawReadReceipt(db, id); });
    };
    EXPECT_FALSE(withdraw(tried));
    setState(tried, ActionState::running, 1);
    EXPECT_FALSE(withdraw(tried));
    EXPECT_FALSE(withdraw(ordinary));
    EXPECT_FALSE(withdraw("no such row"));
    // The four refused calls must have left both sends and the receipt's own row in place.
    EXPECT_EQ(outbox().size(), 2u);
    EXPECT_EQ(receiptRows().size(), 1u);
    // Nor does undoing a send reach a receipt.
    setState(tried, ActionState::queued, 0);
    // Cancelling would hand back a draft the user never wrote, so it refuses a receipt even when
    // that receipt is untried and could be withdrawn.
    EXPECT_EQ(sendQueueErrorCase([&] { write([&](Connection& db) { cancelQueuedSend(db, tried, kSendQueueNow); }); }),
              SendError::Case::alreadySent);
    // With zero attempts again the withdrawal succeeds, and it removes the read_receipt row too,
    // so the message can be answered later.
    EXPECT_TRUE(withdraw(tried));
    EXPECT_EQ(receiptRows(), std::vector<ReadReceiptRecord>{});
}

// An ordinary failure keeps its row and returns a draft. A receipt must leave neither, nor a
// read_receipt row, which would make the message look answered.
TEST_F(ReadReceiptQueueTest, AFailedReceiptLeavesNothingBehind) {
    const std::string id = queueReceipt("asks").id;
    write([&](Connection& db) { recordSendFailure(db, id, SendFailureReason::refused, kSendQueueNow); });
    EXPECT_FALSE(row(id).has_value());
    EXPECT_EQ(receiptRows(), std::vector<ReadReceiptRecord>{});
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchAll<Draft>(db, "SELECT * FROM draft"); }),
              std::vector<Draft>{});
}

// Lets a reader that shares no code with MailBuilder parse the built message, so a mistake made in
// both writing and expecting it here would still show.
TEST_F(ReadReceiptQueueTest, PythonReadsTheBuiltReceiptAsAReport) {
    const OutgoingMail mail = payloadOf(queueReceipt("asks").id).mail;
    const std::string message = MailBuilder::build(mail, kSendQueueZone);
    const std::optional<ToolResult> result = runPythonTool(sourceTreePath("tools/parse_mail.py"), {}, message);
    // An empty result means that the tool could not be run, which skips the test instead of
    // failing it. The ASSERT after it prints the tool's output, since parsing that as JSON would
    // make no sense once the tool has failed.
    if (!result) GTEST_SKIP() << "Python 3 is not installed";
    ASSERT_EQ(result->exitStatus, 0) << result->output;
    const nlohmann::json got = nlohmann::json::parse(result->output);

    EXPECT_EQ(got["content_type"], "multipart/report");
    EXPECT_EQ(got["report_type"], "disposition-notification");
    EXPECT_EQ(got["subject"], "Read: Lunch plans");
    EXPECT_EQ(got["to"][0]["email"], "zoe@example.net");
    EXPECT_EQ(got["from"][0]["email"], "Team@Example.com");
    EXPECT_EQ(got["in_reply_to"], "<asks@example.net>");
    EXPECT_EQ(got["message_id"], mail.messageID);
    // A header that is absent comes back as JSON null.
    EXPECT_EQ(got["disposition_notification_to"], nullptr);
    // The same text as in the mail, but without its final line break.
    EXPECT_EQ(got["text"], "This is a read receipt for your mail \u201CLunch plans\u201D, sent by Team@Example.com.\n\n"
                           "It says the mail was shown on screen. It does not say that it was read or understood.");
    // The fields are compared as a list of pairs, so their order counts as well as their values.
    EXPECT_EQ(got["report_fields"], nlohmann::json::parse(R"([
        ["Reporting-UA", "Velmo"],
        ["Final-Recipient", "rfc822; Team@Example.com"],
        ["Original-Message-ID", "<asks@example.net>"],
        ["Disposition", "manual-action/MDN-sent-manually; displayed"]])"));
    EXPECT_EQ(got["defects"], nlohmann::json::array());
}

}  // namespace
}  // namespace velmo
