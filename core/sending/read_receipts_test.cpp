/*
 * Tests the reading of receipt requests, the wording of receipts and the choice of messages that
 * still wait for one. The first two need no store and run through tables of cases. The others use
 * a store fixture with two accounts and a send-as address, and the last follows one message
 * through queueing, withdrawal and failure.
 */
#include "core/sending/read_receipts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/sending/send_queue.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/send_as_address.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ReadReceiptHeaders = std::map<std::string, std::string>;
using ReadReceiptMessageIDs = std::set<std::string>;

TEST(ReadReceipts, FindsTheRequestInAnyLetterCase) {
    // The last two cases have no requester for different reasons: one has the header but no
    // address in it, the other carries only Return-Receipt-To, which is a different header.
    const struct {
        const char* name;
        ReadReceiptHeaders headers;
        std::optional<MailAddress> expected;
    } cases[] = {
        {"the usual spelling", {{"Disposition-Notification-To", "Zoe <zoe@example.com>"}},
         MailAddress{"Zoe", "zoe@example.com"}},
        {"all lower case", {{"disposition-notification-to", "zoe@example.com"}}, MailAddress{std::nullopt, "zoe@example.com"}},
        {"the first of several addresses", {{"DISPOSITION-NOTIFICATION-TO", "a@example.com, b@example.com"}},
         MailAddress{std::nullopt, "a@example.com"}},
        {"a value without an address", {{"Disposition-Notification-To", "  "}}, std::nullopt},
        {"no such header", {{"Return-Receipt-To", "zoe@example.com"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since all cases share the same assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadReceipts::requester(c.headers), c.expected);
    }
}

TEST(ReadReceipts, WritesTheSubjectAndTextOfAReceipt) {
    // The subject is trimmed but the text quotes it as it came, so "  Lunch \t" gives "Read:
    // Lunch" while its spaces and tab stay between the quotation marks. A subject of only spaces
    // reads the same as an empty one in both.
    const struct {
        const char* name;
        const char* asking;
        const char* subject;
        const char* text;
    } cases[] = {
        {"a plain subject", "Lunch", "Read: Lunch",
         "This is a read receipt for your mail \u201CLunch\u201D, sent by ann@example.com.\n\n"
         "It says the mail was shown on screen. It does not say that it was read or understood.\n"},
        {"spaces around the subject stay in the text", "  Lunch \t", "Read: Lunch",
         "This is a read receipt for your mail \u201C  Lunch \t\u201D, sent by ann@example.com.\n\n"
         "It says the mail was shown on screen. It does not say that it was read or understood.\n"},
        {"only spaces", "   ", "Read receipt",
         "This is a read receipt for your mail, sent by ann@example.com.\n\n"
         "It says the mail was shown on screen. It does not say that it was read or understood.\n"},
        {"no subject", "", "Read receipt",
         "This is a read receipt for your mail, sent by ann@example.com.\n\n"
         "It says the mail was shown on screen. It does not say that it was read or understood.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadReceipts::subject(c.asking), c.subject);
        EXPECT_EQ(ReadReceipts::text(c.asking, "ann@example.com"), c.text);
    }
}

// Gives the user three addresses of their own, two from accounts and one send-as, and runs the
// search for account a1 inside a read transaction.
class ReadReceiptsTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        // The capitals here and in the send-as address below are deliberate: they match the
        // lower-case senders in the tests only if the stored addresses are lower-cased when read.
        addAccount("a2", "Work@Example.org");
        write([](Connection& db) {
            MailRecords::insert(db, SendAsAddress{.accountID = "a1", .email = "Alias@Example.com", .isVerified = true});
        });
    }

    static Message receiptAskingMessage(const std::string& id, std::optional<std::string> from, bool asks) {
        Message message{.accountID = "a1", .id = id, .threadID = "t1", .date = Timestamp{1}};
        if (from) message.from = MailAddress{std::nullopt, *from};
        // The header names an address other than the sender's, so the tests show that the sender
        // decides whose mail it is, not the address asking for the receipt.
        if (asks) message.headers = {{"Disposition-Notification-To", "someone@example.net"}};
        return message;
    }

    // Without a second argument the user's addresses come from the store; any set given, even an
    // empty one, is used in their place.
    ReadReceiptMessageIDs awaiting(const std::vector<Message>& messages,
                        const std::optional<std::set<std::string>>& own = std::nullopt) {
        return read([&](Connection& db) { return ReadReceipts::awaitingReceipt(db, "a1", messages, own); });
    }
};

TEST_F(ReadReceiptsTest, LeavesOutTheUsersOwnMailAndMailWithoutSender) {
    // Each id says why its message is kept or left out. The three own senders are spelled in a
    // different letter case from the stored addresses, and "other account" belongs to a2 although
    // the search is for a1.
    const std::vector<Message> messages{
        receiptAskingMessage("open", "zoe@example.net", true),
        receiptAskingMessage("not asking", "zoe@example.net", false),
        receiptAskingMessage("own account", "ANN@example.com", true),
        receiptAskingMessage("other account", "work@example.org", true),
        receiptAskingMessage("send-as", "alias@EXAMPLE.com", true),
        receiptAskingMessage("no sender", std::nullopt, true),
    };
    EXPECT_EQ(awaiting(messages), ReadReceiptMessageIDs{"open"});
    // A given set replaces the stored addresses; an empty one keeps every message with a sender.
    EXPECT_EQ(awaiting(messages, std::set<std::string>{"zoe@example.net"}),
              (ReadReceiptMessageIDs{"other account", "own account", "send-as"}));
    EXPECT_EQ(awaiting(messages, std::set<std::string>{}),
              (ReadReceiptMessageIDs{"open", "other account", "own account", "send-as"}));
}

TEST_F(ReadReceiptsTest, AMessageWaitsAgainOnceItsReceiptIsWithdrawnOrFails) {
    const Message asking = receiptAskingMessage("m1", "zoe@example.net", true);
    // The message has to be in the store as well, because queueReadReceipt is given only its
    // account and id.
    write([&](Connection& db) { MailRecords::insert(db, asking); });
    const Timestamp now{1'000'000};
    // Each call queues a new receipt in a write transaction of its own, so the reads that follow
    // see it committed.
    const auto queue = [&] {
        return write([&](Connection& db) { return queueReadReceipt(db, "a1", "m1", now, std::chrono::seconds(10)); });
    };

    const SendReceipt first = queue();
    // Queueing is enough to stop the wait; the receipt does not have to be sent first.
    EXPECT_EQ(awaiting({asking}), ReadReceiptMessageIDs{});
    EXPECT_TRUE(write([&](Connection& db) { return withdrawReadReceipt(db, first.id); }));
    // Withdrawing removes the claim on the message, so it can be asked about and queued a second
    // time.
    EXPECT_EQ(awaiting({asking}), ReadReceiptMessageIDs{"m1"});

    const SendReceipt second = queue();
    EXPECT_EQ(awaiting({asking}), ReadReceiptMessageIDs{});
    // The failure is recorded against the second receipt, since the first one was withdrawn above.
    write([&](Connection& db) { recordSendFailure(db, second.id, SendFailureReason::refused, now); });
    // A refused receipt no longer counts as an answer, so the message is open again just as after
    // the withdrawal.
    EXPECT_EQ(awaiting({asking}), ReadReceiptMessageIDs{"m1"});
}

}  // namespace
}  // namespace velmo
