/*
 * Checks the generator through the rows it leaves in a store, read back with the record types.
 * GeneratedMailbox populates two accounts once and its tests compare the loaded copy with rules
 * restated here: kinds and labels, conversation headers, and bodies. AccountGeneratorTest drives
 * the generator directly on one account, so it can jump to chosen indices and vary the inbox
 * fraction. Each batch there must continue from the generator the previous one returned.
 */
#include "core/store/account_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/store/attachment.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"

namespace velmo {
namespace {

using SyntheticMailbox::Options;
using Key = std::pair<std::string, std::string>;  // account id and thread or message id

// Drops the leading letter and the given number of trailing digits, then reads the rest as hex:
// "m00000a03" with two digits cut gives 10.
std::int64_t indexOf(const std::string& id, std::size_t digitsAfter = 0) {
    return std::stoll(id.substr(1, id.size() - 1 - digitsAfter), nullptr, 16);
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    // The test is <= so that text ending in a space yields a final empty word; a doubled space or
    // an empty text shows up as an empty word as well.
    for (std::size_t start = 0; start <= text.size();) {
        // find returns npos for the last word; min turns that into the end of the text, and the
        // next start then lies past it and ends the loop.
        const auto end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Restates the joining rule here because the generator's own helper is local to its source file.
std::string accountGeneratorRepeated(const std::string& text, int copies) {
    std::string result = text;
    for (int i = 1; i < copies; ++i) result += " " + text;
    return result;
}

// Every row the generator writes, read back through the record types.
struct Mailbox {
    // Sorting by id equals sorting by index, as the ids in this mailbox have the same number of
    // digits.
    std::vector<MailThread> threads;  // by account, then index
    std::map<Key, std::vector<Message>> messages;
    std::map<Key, std::vector<std::string>> threadLabels;
    std::map<Key, MessageBody> bodies;
    std::map<Key, Attachment> attachments;
    std::set<Key> writtenTo;  // address, account id

    static Mailbox read(Store& store) {
        return store.readSync([](Connection& db) {
            Mailbox box;
            box.threads = MailRecords::fetchAll<MailThread>(db, "SELECT * FROM thread ORDER BY account_id, id");
            // The id order puts a thread's messages in conversation order, so position m in the
            // vector is message number m.
            for (auto& message : MailRecords::fetchAll<Message>(db, "SELECT * FROM message ORDER BY account_id, id")) {
                // The key is built from copies of the two ids before push_back moves the message
                // out.
                box.messages[{message.accountID, message.threadID}].push_back(std::move(message));
            }
            // rowid order is the order of insertion, which the checks on the leading base labels
            // need.
            for (auto& label : MailRecords::fetchAll<ThreadLabel>(db, "SELECT * FROM thread_label ORDER BY rowid")) {
                box.threadLabels[{label.accountID, label.threadID}].push_back(label.labelID);
            }
            for (auto& body : MailRecords::fetchAll<MessageBody>(db, "SELECT * FROM message_body")) {
                box.bodies.emplace(Key{body.accountID, body.messageID}, std::move(body));
            }
            // Keyed by message id, which holds one attachment per message; the generator writes no
            // more than that.
            for (auto& attachment : MailRecords::fetchAll<Attachment>(db, "SELECT * FROM attachment")) {
                box.attachments.emplace(Key{attachment.accountID, attachment.messageID}, std::move(attachment));
            }
            db.forEachRow("SELECT email, account_id FROM written_to", {},
                          [&](const Row& row) { box.writtenTo.insert({row.text(0), row.text(1)}); });
            return box;
        });
    }

    // Knows just the two accounts of the populated store: an id other than the first gets the
    // second address.
    MailAddress owner(const std::string& accountID) const {
        return {"Fixture User", accountID == "fixture-account-1" ? "fixture.one@example.com" : "fixture.two@example.net"};
    }
};

// The application's fixture options at 1,000 threads: written once, only read by the tests.
class GeneratedMailbox : public ::testing::Test {
protected:
    // Runs once for the suite, since populating is the costly part and the tests do not change the
    // result.
    static void SetUpTestSuite() {
        Store store = Store::inMemory();
        // 1,000 threads, two accounts, seed 1, an inbox fraction of 0.8 and bodies for thread
        // indices below 250.
        blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(store, Options(1000, 2, 1, 0.8, 250)));
        // The mailbox owns copies of the rows, so it outlives the local store, which goes away at
        // the end of this function.
        mailbox = new Mailbox(Mailbox::read(store));
    }
    static void TearDownTestSuite() {
        delete mailbox;
        mailbox = nullptr;
    }
    static const Mailbox* mailbox;
};
const Mailbox* GeneratedMailbox::mailbox = nullptr;

TEST_F(GeneratedMailbox, EveryThreadHasTheShapeOfItsKind) {
    // The label lists a stack may start with, in stored order. A vector inside the set makes the
    // order count, not just the content.
    const std::map<Stack, std::set<std::vector<std::string>>> baseLabels{
        {Stack::mustSee, {{"IMPORTANT", "CATEGORY_PERSONAL"}, {"CATEGORY_PERSONAL"}}},
        {Stack::fyi, {{"CATEGORY_UPDATES"}, {"CATEGORY_FORUMS"}}},
        {Stack::low, {{"CATEGORY_PROMOTIONS"}, {"CATEGORY_SOCIAL"}}},
    };
    // One date per account, as each account steps back from the reference time on its own. This
    // works only because the threads arrive in index order.
    std::map<std::string, std::int64_t> previousDate;
    std::set<Key> expectedWrittenTo;
    std::set<Stack> stacksSeen;
    for (const auto& thread : mailbox->threads) {
        SCOPED_TRACE(thread.accountID + " " + thread.id);
        const std::int64_t index = indexOf(thread.id);
        const Key key{thread.accountID, thread.id};
        const auto& labels = mailbox->threadLabels.at(key);
        const auto participants = thread.participants();
        stacksSeen.insert(thread.stack);

        // Dates step back from the reference time by one to about two hours a thread.
        const auto before = previousDate.try_emplace(thread.accountID, SyntheticMailbox::referenceTime.milliseconds).first;
        // The draw adds 0 to 7,200,000 ms to a fixed 60,000, which gives the two limits below.
        const std::int64_t gap = before->second - thread.lastDate.milliseconds;
        EXPECT_GE(gap, 60'000);
        EXPECT_LE(gap, 7'260'000);
        before->second = thread.lastDate.milliseconds;

        EXPECT_EQ(thread.historyID, std::to_string(1'000'000 - index));
        // Two base labels occur only as IMPORTANT followed by CATEGORY_PERSONAL, so the second
        // entry decides. In a thread with CATEGORY_PERSONAL first, the second entry is a state or
        // space label and the count is 1.
        const std::size_t baseCount = labels.size() > 1 && labels[1] == "CATEGORY_PERSONAL" ? 2 : 1;
        EXPECT_TRUE(baseLabels.at(thread.stack).contains({labels.begin(), labels.begin() + baseCount}));
        const std::set<std::string> labelSet(labels.begin(), labels.end());
        EXPECT_EQ(labelSet.contains("INBOX"), thread.inInbox);
        EXPECT_EQ(labelSet.contains("UNREAD"), thread.isUnread);
        if (thread.isUnread) {
            EXPECT_TRUE(thread.inInbox);
        }
        // Checked in one direction only: a thread outside the inbox need not be snoozed.
        if (labelSet.contains("Label_snoozed")) {
            EXPECT_FALSE(thread.inInbox);
        }

        // ASSERT rather than EXPECT, because the next line reads the first participant.
        ASSERT_FALSE(participants.empty());
        const MailAddress& sender = participants[0];
        const bool personal = thread.stack == Stack::mustSee;
        EXPECT_EQ(participants.size(), personal && thread.messageCount >= 2 ? 2u : 1u);
        if (participants.size() == 2) {
            EXPECT_EQ(participants[1], mailbox->owner(thread.accountID));
        }
        // Collected from the threads and compared as a whole after the loop, so both missing and
        // surplus rows in written_to fail.
        if (personal && thread.messageCount >= 2) expectedWrittenTo.insert({sender.email, thread.accountID});

        // The suffix "00" is the first message, the only one that may carry the attachment. The
        // comparison also catches an attachment row on a thread whose flag is off.
        const auto attachment = mailbox->attachments.find({thread.accountID, "m" + thread.id.substr(1) + "00"});
        EXPECT_EQ(attachment != mailbox->attachments.end(), thread.hasAttachment);
        if (thread.hasAttachment) {
            EXPECT_EQ(attachment->second.attachmentID, "a" + thread.id.substr(1));
        }

        if (thread.stack == Stack::low) {
            EXPECT_EQ(thread.messageCount, 1);
            EXPECT_FALSE(thread.hasAttachment);
            for (const auto& label : labels) EXPECT_FALSE(label.starts_with("Label_space_")) << label;
        }
        EXPECT_EQ(static_cast<std::int64_t>(mailbox->messages.at(key).size()), thread.messageCount);
    }
    // Without all three stacks the checks tied to one stack might have passed without running.
    EXPECT_EQ(stacksSeen.size(), 3u);
    EXPECT_EQ(mailbox->writtenTo, expectedWrittenTo);
}

TEST_F(GeneratedMailbox, MessagesOfAThreadFormOneConversation) {
    // These record that the rare cases occurred; a data set without them would leave the header
    // checks below untested.
    bool sawTwoMessagePersonalThread = false, sawReferenceCap = false;
    for (const auto& thread : mailbox->threads) {
        SCOPED_TRACE(thread.accountID + " " + thread.id);
        const auto& messages = mailbox->messages.at({thread.accountID, thread.id});
        const MailAddress sender = thread.participants().at(0);
        const MailAddress owner = mailbox->owner(thread.accountID);
        const bool personal = thread.stack == Stack::mustSee;
        sawTwoMessagePersonalThread |= personal && messages.size() == 2;
        for (std::size_t m = 0; m < messages.size(); ++m) {
            const Message& message = messages[m];
            SCOPED_TRACE(message.id);
            // Cutting the two digits of the message number leaves the thread's index.
            EXPECT_EQ(indexOf(message.id, 2), indexOf(thread.id));
            EXPECT_EQ(message.date.milliseconds,
                      thread.lastDate.milliseconds - static_cast<std::int64_t>(messages.size() - 1 - m) * 5'400'000);

            // Builds the expected header value from the stored message id, with the first example
            // domain written out.
            const auto messageIDOf = [&](std::size_t n) { return "<" + thread.accountID + "." + messages[n].id + "@example.com>"; };
            EXPECT_EQ(message.headers.at("Message-ID"), messageIDOf(m));
            if (m == 0) {
                EXPECT_FALSE(message.headers.contains("In-Reply-To"));
                EXPECT_FALSE(message.headers.contains("References"));
            } else {
                EXPECT_EQ(message.headers.at("In-Reply-To"), messageIDOf(m - 1));
                std::vector<std::string> expected;
                // The ten messages before m, oldest first: m = 12 expects 2 to 11, m = 4 expects 0
                // to 3.
                for (std::size_t n = m > 10 ? m - 10 : 0; n < m; ++n) expected.push_back(messageIDOf(n));
                EXPECT_EQ(split(message.headers.at("References")), expected);
                sawReferenceCap |= m > 10;
            }
            EXPECT_EQ(message.headers.contains("List-Unsubscribe"), thread.stack == Stack::low);
            if (thread.stack == Stack::low) {
                EXPECT_EQ(message.headers.at("List-Unsubscribe"), "<https://example.com/unsubscribe/" + message.id + ">");
            }

            // Numbering starts at 0 with the sender, so the odd messages of a personal thread are
            // the owner's.
            const bool fromMe = personal && m % 2 == 1;
            EXPECT_EQ(message.from, fromMe ? owner : sender);
            EXPECT_EQ(message.to, std::vector<MailAddress>{fromMe ? sender : owner});
            EXPECT_TRUE(message.cc.empty());
            const std::set<std::string> labels(message.labelIDs.begin(), message.labelIDs.end());
            EXPECT_EQ(labels.contains("SENT"), fromMe);
            EXPECT_EQ(labels.contains("INBOX"), thread.inInbox);
            EXPECT_EQ(labels.contains("UNREAD"), thread.isUnread && m + 1 == messages.size());
            // Snoozed is a label of the thread row alone.
            EXPECT_FALSE(labels.contains("Label_snoozed"));
        }
    }
    EXPECT_TRUE(sawTwoMessagePersonalThread);
    EXPECT_TRUE(sawReferenceCap);
}

TEST_F(GeneratedMailbox, ThreadsBelowTheLimitHaveBodiesOnEveryMessage) {
    std::set<std::string> accountsPastTheLimit;
    for (const auto& thread : mailbox->threads) {
        SCOPED_TRACE(thread.accountID + " " + thread.id);
        const bool withBodies = indexOf(thread.id) < 250;
        if (!withBodies) accountsPastTheLimit.insert(thread.accountID);
        for (const auto& message : mailbox->messages.at({thread.accountID, thread.id})) {
            EXPECT_EQ(message.bodyState, withBodies ? BodyState::loaded : BodyState::none);
            const auto body = mailbox->bodies.find({thread.accountID, message.id});
            // Must stop the test on a mismatch, since the iterator is dereferenced further down.
            ASSERT_EQ(body != mailbox->bodies.end(), withBodies);
            if (!withBodies) continue;
            const std::string& text = body->second.text.value();
            // Paragraphs are separated by two newlines and contain none themselves: four newlines
            // mean three paragraphs.
            const auto paragraphs = std::count(text.begin(), text.end(), '\n') / 2 + 1;
            EXPECT_GE(paragraphs, 2);
            EXPECT_LE(paragraphs, 6);
            if (thread.stack == Stack::low) {
                std::string html = text;
                // Resuming at the same position is enough, as the inserted tags contain no newline
                // to be found again.
                for (auto at = html.find("\n\n"); at != std::string::npos; at = html.find("\n\n", at)) {
                    html.replace(at, 2, "</p><p>");
                }
                EXPECT_EQ(body->second.html,
                          "<html><body><h1>" + thread.subject.value_or("") + "</h1><p>" + html + "</p></body></html>");
            } else {
                EXPECT_EQ(body->second.html, std::nullopt);
            }
        }
    }
    // Both accounts must reach past index 250, or the case without bodies would go unchecked for
    // one of them.
    EXPECT_EQ(accountsPastTheLimit.size(), 2u);
}

class AccountGeneratorTest : public StoreFixture {
protected:
    void SetUp() override {
        // The account row goes in first, so the generated rows belong to an account that exists.
        write([this](Connection& db) { MailRecords::insert(db, owner); });
    }
    AccountGenerator generator(double inboxFraction, std::int64_t threadsWithBodies, std::uint64_t seed = 7) const {
        // The generator reads only the last two options; the thread count of 0 has no effect here
        // because each test names its own ranges. The draws come from the SplitMix64 argument.
        return AccountGenerator(owner, Options(0, 1, seed, inboxFraction, threadsWithBodies), SplitMix64{seed});
    }
    AccountGenerator writeThreads(AccountGenerator generator, std::int64_t from, std::int64_t to) {
        // A generator has no empty state, so it comes out of the transaction through an optional.
        std::optional<AccountGenerator> advanced;
        // Returns the advanced generator, which the caller must pass on to the next batch; reusing
        // the old one would repeat the same draws and dates.
        write([&](Connection& db) { advanced.emplace(generator.writeThreads({from, to}, db)); });
        return std::move(*advanced);
    }
    std::optional<MailThread> thread(std::int64_t index) {
        char id[32];
        // Same form as the stored ids: index 21 gives "t000015".
        std::snprintf(id, sizeof id, "t%06llx", static_cast<unsigned long long>(index));
        return read([&](Connection& db) { return MailThread::fetchOne(db, owner.id, id); });
    }

    Account owner{.id = "acct", .email = "owner@example.org"};
};

TEST_F(AccountGeneratorTest, FixedIndicesOfEveryThousandCarryTheirEdgeCases) {
    // Both ranges lie below the body limit of 2000, so every thread written here has a body to
    // inspect.
    auto next = writeThreads(generator(0.8, 2000), 0, 30);
    // Skipping 30 to 999 is harmless: the state moves on with the threads written, not with the
    // index.
    next = writeThreads(next, 1000, 1030);
    bool sawBulkLongSubject = false;
    for (const std::int64_t base : {0, 1000}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(thread(base + 7)->subject, std::nullopt);

        const auto longSubject = thread(base + 13);
        const auto words = split(longSubject->subject.value());
        // Guards the division by 12 below. A two-word subject gives 24 words, from which the loop
        // rebuilds the first two as a single copy.
        ASSERT_EQ(words.size() % 12, 0u);
        std::string once;
        for (std::size_t i = 0; i < words.size() / 12; ++i) once += (i ? " " : "") + words[i];
        EXPECT_EQ(longSubject->subject, accountGeneratorRepeated(once, 12));
        // Only bulk mail has HTML, so the heading can be checked only when the draw made this
        // thread bulk.
        if (longSubject->stack == Stack::low) {
            sawBulkLongSubject = true;
            const auto body = read([&](Connection& db) {
                return MessageBody::fetchOne(db, owner.id, "m" + longSubject->id.substr(1) + "00");
            });
            EXPECT_TRUE(body->html->starts_with("<html><body><h1>" + *longSubject->subject + "</h1><p>"));
        }

        EXPECT_EQ(thread(base + 21)->subject, "Übersicht für März: Größe, Maße und Änderungen");

        const auto longName = thread(base + 29);
        const MailAddress sender = longName->participants().at(0);
        const auto names = split(sender.name.value());
        ASSERT_EQ(names.size(), 12u);  // first and last name, six times
        EXPECT_EQ(sender.name, accountGeneratorRepeated(names[0] + " " + names[1], 6));
        const auto messages = read([&](Connection& db) { return Message::fetchThreadMessages(db, owner.id, longName->id); });
        for (const auto& message : messages) {
            // The long-named sender must stand on one side of each message, whichever way it goes.
            EXPECT_TRUE(message.from == sender || message.to == std::vector<MailAddress>{sender});
        }
    }
    // The seed is chosen so that the 12-fold subjects head bulk threads' HTML.
    EXPECT_TRUE(sawBulkLongSubject);
}

TEST_F(AccountGeneratorTest, IdentifiersAndHistoryIdsFollowTheIndex) {
    auto next = writeThreads(generator(0.8, 0), 0, 1);
    next = writeThreads(next, 999'999, 1'000'000);
    next = writeThreads(next, 1'000'001, 1'000'002);
    // The first index that needs seven hex digits. The result is dropped because no further batch
    // follows.
    writeThreads(next, 0x1000000, 0x1000001);
    const struct {
        std::int64_t index;
        const char* threadID;
        const char* historyID;
    } cases[] = {
        {0, "t000000", "1000000"},
        {999'999, "t0f423f", "1"},
        {1'000'001, "t0f4241", "-1"},
        {0x1000000, "t1000000", "-15777216"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threadID);
        const auto stored = read([&](Connection& db) { return MailThread::fetchOne(db, owner.id, c.threadID); });
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->historyID, c.historyID);
        const auto messages = read([&](Connection& db) { return Message::fetchThreadMessages(db, owner.id, c.threadID); });
        ASSERT_FALSE(messages.empty());
        // Adding 1 to the C string skips the letter "t" and leaves the digits that both ids share.
        EXPECT_EQ(messages[0].id, "m" + std::string(c.threadID + 1) + "00");
        EXPECT_EQ(messages[0].headers.at("Message-ID"), "<acct.m" + std::string(c.threadID + 1) + "00@example.com>");
    }
}

TEST_F(AccountGeneratorTest, TheInboxFractionDecidesInboxUnreadAndSnoozed) {
    const struct {
        const char* name;
        double inboxFraction;
        std::int64_t inInbox, unreadAtMost, snoozedAtLeast, snoozedAtMost;
    } cases[] = {
        {"never in the inbox", 0.0, 0, 0, 8, 35},
        {"always in the inbox", 1.0, 400, 400, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write([](Connection& db) {
            // Each case writes indices 0 to 399 again with the same ids, so the earlier rows have
            // to go. The account row is not in the list and stays.
            for (const char* table : {"thread", "thread_label", "message", "message_body", "attachment", "written_to"}) {
                db.execute(std::string("DELETE FROM ") + table);
            }
        });
        writeThreads(generator(c.inboxFraction, 0), 0, 400);
        // Dereferencing the result is fine for these queries, as COUNT(*) returns one row even
        // over an empty table.
        const auto number = [&](const char* sql) { return read([&](Connection& db) { return *db.fetchInt64(sql); }); };
        EXPECT_EQ(number("SELECT COUNT(*) FROM thread WHERE in_inbox = 1"), c.inInbox);
        EXPECT_EQ(number("SELECT COUNT(*) FROM thread_label WHERE label_id = 'INBOX'"), c.inInbox);
        // label_ids is JSON text; the quotes in the pattern make it match the whole label and not
        // part of a longer one.
        EXPECT_EQ(number("SELECT COUNT(*) FROM message WHERE instr(label_ids, '\"INBOX\"') > 0"),
                  c.inInbox == 0 ? 0 : number("SELECT COUNT(*) FROM message"));
        EXPECT_LE(number("SELECT COUNT(*) FROM thread WHERE is_unread = 1"), c.unreadAtMost);
        const auto snoozed = number("SELECT COUNT(*) FROM thread_label WHERE label_id = 'Label_snoozed'");
        EXPECT_GE(snoozed, c.snoozedAtLeast);
        EXPECT_LE(snoozed, c.snoozedAtMost);
        // A body limit of 0 puts even index 0 outside, so no body may exist and each message must
        // say so.
        EXPECT_EQ(number("SELECT COUNT(*) FROM message_body"), 0);
        EXPECT_EQ(number("SELECT COUNT(*) FROM message WHERE body_state != 'none'"), 0);
    }
}

}  // namespace
}  // namespace velmo
