/*
 * Checks the mailbox profile statements against a second implementation and against small
 * hand-made mailboxes. The reference computes the same profile in plain C++ from the messages the
 * test inserted, so a generated mailbox can be compared whole. The other tests pin single rules:
 * what makes mail the user's own, how list mail is counted, and what an empty store gives. The
 * fixture registers two accounts before each test, and mail goes through the store's write and
 * read paths.
 */
#include "core/queries/mailbox_profile_query.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/list_mail.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/split_mix64.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using ProfileCorrespondent = MailboxProfile::Correspondent;
using ProfileSender = MailboxProfile::Sender;

MailAddress profileAddress(std::string email, std::optional<std::string> name = std::nullopt) {
    return MailAddress{.name = std::move(name), .email = std::move(email)};
}

// The profile computed in memory from the messages written, with the rules the statements must
// follow: own mail is mail labelled SENT, addresses fold in full Unicode (lowercased), names
// are the greatest seen, list mail is ListMail's test.
MailboxProfile profileReference(std::vector<std::string> accounts, const std::vector<Message>& messages) {
    const auto greater = [](std::optional<std::string>& kept, const std::optional<std::string>& seen) {
        if (seen && (!kept || *kept < *seen)) kept = seen;
    };
    std::map<std::string, ProfileCorrespondent> correspondents;
    std::map<std::string, ProfileSender> senders;
    for (const Message& message : messages) {
        // Compares whole elements, so SENT_OLD and XSENT do not count, which is what the quoted
        // search in SQL must reproduce.
        const bool sent = std::find(message.labelIDs.begin(), message.labelIDs.end(), "SENT") != message.labelIDs.end();
        if (sent) {
            // A repeated address in one To list is counted each time, as COUNT(*) over the
            // expanded list does.
            for (const MailAddress& to : message.to) {
                const std::string key = lowercased(to.email);
                auto [entry, fresh] = correspondents.try_emplace(key, ProfileCorrespondent{.address = key});
                greater(entry->second.name, to.name);
                entry->second.sentCount += 1;
                // The first message sets the date whatever value lastSent starts with; later ones
                // replace it only when newer.
                if (fresh || entry->second.lastSent < message.date) entry->second.lastSent = message.date;
            }
        } else if (message.from) {
            const std::string key = lowercased(message.from->email);
            ProfileSender& sender = senders.try_emplace(key, ProfileSender{.address = key}).first->second;
            greater(sender.name, message.from->name);
            sender.messageCount += 1;
            sender.listMailCount += ListMail::isListMail(message.headers) ? 1 : 0;
        }
    }
    MailboxProfile profile;
    std::sort(accounts.begin(), accounts.end());
    profile.accountAddresses = accounts;
    for (auto& entry : correspondents) profile.correspondents.push_back(entry.second);
    for (auto& entry : senders) profile.senders.push_back(entry.second);
    // Ends on the address, which is unique per entry, so the order is total and the comparison
    // with the SQL result cannot hinge on ties.
    std::sort(profile.correspondents.begin(), profile.correspondents.end(), [](const auto& a, const auto& b) {
        if (a.sentCount != b.sentCount) return a.sentCount > b.sentCount;
        if (a.lastSent != b.lastSent) return a.lastSent > b.lastSent;
        return a.address < b.address;
    });
    std::sort(profile.senders.begin(), profile.senders.end(), [](const auto& a, const auto& b) {
        if (a.messageCount != b.messageCount) return a.messageCount > b.messageCount;
        return a.address < b.address;
    });
    // The statements' limits are not applied here, so the reference holds only for mailboxes with
    // at most 200 correspondents and 5000 senders.
    return profile;
}

// Gives each test a store with two accounts, one of them with capitals in its address.
class MailboxProfileQueryTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@corp.example");
        addAccount("a2", "Bob@Home.example");
    }

    // Puts the whole batch into a single write.
    void insertMessages(const std::vector<Message>& messages) {
        write([&](Connection& db) {
            for (const auto& message : messages) MailRecords::insert(db, message);
        });
    }
    MailboxProfile profile() {
        // Calls fetch directly inside the fixture's read; load, which opens its own read, has a
        // separate test.
        return read([](Connection& db) { return MailboxProfileQuery::fetch(db, SystemLabels::gmail()); });
    }
};

TEST_F(MailboxProfileQueryTest, MatchesTheReferenceOnAGeneratedMailbox) {
    // Twelve spellings fold to eight addresses. The three Ömer entries differ in the case of a
    // non-ASCII letter, so folding ASCII alone would split them into two senders.
    const std::vector<MailAddress> people = {
        profileAddress("kim@corp.example", "Kim"),   profileAddress("Kim@Corp.Example", "Kim Lee"),
        profileAddress("pat@example.org"),           profileAddress("PAT@example.org", ""),
        profileAddress("news@shop.example", "Shop"), profileAddress("Ömer@Example.org", "Ömer"),
        profileAddress("ann.alias@corp.example"),    profileAddress("ann@corp.example", "Ann"),
        profileAddress("bob@home.example"),          profileAddress("zed@tools.example", "Zed"),
        profileAddress("ömer@example.ORG"),          profileAddress("ÖMER@example.org", "Ö."),
    };
    // SENT_OLD and XSENT hold "SENT" inside them but are other labels.
    const std::vector<std::string> labels = {"INBOX", "SENT", "SENT_OLD", "XSENT", "UNREAD"};
    // Pairs blank header values with real ones, and bulk precedences in odd case or spacing with
    // one that is not bulk.
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"List-Unsubscribe", "<mailto:leave@shop.example>"}, {"List-Unsubscribe", "   "},
        {"List-Id", "<news.shop.example>"},                   {"List-Id", "  "},
        {"Precedence", " Bulk "},                             {"Precedence", "LIST"},
        {"Precedence", "junk"},                               {"Precedence", "first-class"},
    };
    // The fixed state makes each run generate the same mailbox, so a failure can be repeated.
    SplitMix64 random{.state = 20261216};
    std::vector<Message> messages;
    for (int i = 0; i < 400; ++i) {
        Message message{.accountID = random.next(2) == 0 ? "a1" : "a2",
                        .id = "m" + std::to_string(i),
                        .threadID = "t" + std::to_string(i % 90),
                        .date = Timestamp{static_cast<std::int64_t>(random.next(40))}};
        // Some messages get no From at all; when not sent, they must add no sender.
        if (random.next(10) != 0) message.from = people[random.next(people.size())];
        // Draws up to three recipients with replacement, so one message may name the same person
        // twice, perhaps in different spellings.
        for (auto n = random.next(4); n > 0; --n) message.to.push_back(people[random.next(people.size())]);
        // Each label is drawn on its own, so lookalikes turn up both with and without the real
        // SENT.
        for (const auto& label : labels) {
            if (random.next(3) == 0) message.labelIDs.push_back(label);
        }
        for (auto n = random.next(3); n > 0; --n) {
            const auto& header = headers[random.next(headers.size())];
            // Assignment lets a second draw of the same header name overwrite the first, since the
            // map holds one value per name.
            message.headers[header.first] = header.second;
        }
        messages.push_back(std::move(message));
    }
    insertMessages(messages);
    // Rows no encoder of ours writes: they add nobody.
    write([](Connection& db) {
        // raw1 would break json_each without the validity check, raw2 has a recipient without an
        // email, raw3 has neither sender nor recipients, and raw4 belongs to an account that does
        // not exist, so the join removes it. None of them is in messages, so the reference does
        // not know them.
        db.execute(R"sql(
INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, date, label_ids, body_state) VALUES
  ('a1', 'raw1', 't1', NULL, 'not json', 5, '["SENT"]', 'none'),
  ('a1', 'raw2', 't1', NULL, '[{"name":"No Address"}]', 5, '["SENT"]', 'none'),
  ('a2', 'raw3', 't2', NULL, NULL, 5, NULL, 'none'),
  ('gone', 'raw4', 't3', '{"email":"orphan@example.org"}', NULL, 5, NULL, 'none')
)sql");
    });

    const MailboxProfile expected = profileReference({"ann@corp.example", "Bob@Home.example"}, messages);
    // Guards against a hollow pass: two nearly empty profiles would also compare equal.
    ASSERT_GT(expected.correspondents.size(), 5u);
    ASSERT_GT(expected.senders.size(), 5u);
    EXPECT_EQ(profile(), expected);
}

TEST_F(MailboxProfileQueryTest, OnlyTheSentLabelMakesMailTheUsersOwn) {
    insertMessages({
        // An alias in SENT is the user's mail: its recipient is a correspondent, its From no sender.
        Message{.accountID = "a1", .id = "alias", .threadID = "t1", .from = profileAddress("ann.alias@corp.example"),
                .to = {profileAddress("Kim@Corp.example", "Kim")}, .date = Timestamp{10}, .labelIDs = {"SENT"}},
        // Anyone can write the account's address into From: without SENT it is received mail.
        Message{.accountID = "a1", .id = "forged", .threadID = "t2", .from = profileAddress("ann@corp.example"),
                .to = {profileAddress("victim@example.org")}, .date = Timestamp{20}, .labelIDs = {"INBOX"}},
        // A label that starts with the sent label's id is another label.
        Message{.accountID = "a1", .id = "prefix", .threadID = "t3", .from = profileAddress("pat@example.org"),
                .to = {profileAddress("lee@example.org")}, .date = Timestamp{30}, .labelIDs = {"SENT_OLD"}},
    });
    const MailboxProfile result = profile();
    // Only the alias message contributes, and its recipient comes back lowercased. The recipients
    // of the other two messages must not appear.
    EXPECT_EQ(result.correspondents,
              (std::vector<ProfileCorrespondent>{{.address = "kim@corp.example", .name = "Kim", .sentCount = 1, .lastSent = Timestamp{10}}}));
    // Both senders have one message, so the address decides the order.
    EXPECT_EQ(result.senders, (std::vector<ProfileSender>{{.address = "ann@corp.example", .name = std::nullopt, .messageCount = 1},
                                                   {.address = "pat@example.org", .name = std::nullopt, .messageCount = 1}}));
}

TEST_F(MailboxProfileQueryTest, CountsListMailByTrimmedHeaders) {
    const auto from = profileAddress("news@shop.example");
    insertMessages({
        Message{.accountID = "a1", .id = "1", .threadID = "t1", .from = from, .date = Timestamp{1},
                .headers = {{"Precedence", " Bulk "}}},
        Message{.accountID = "a1", .id = "2", .threadID = "t2", .from = from, .date = Timestamp{2},
                .headers = {{"List-Id", "   "}}},
        Message{.accountID = "a1", .id = "3", .threadID = "t3", .from = from, .date = Timestamp{3},
                .headers = {{"Precedence", "first-class"}}},
    });
    // Three messages from one sender make one entry. Only " Bulk " counts as list mail: the
    // List-Id is blank once trimmed, and first-class is not a bulk precedence.
    ASSERT_EQ(profile().senders.size(), 1u);
    EXPECT_EQ(profile().senders[0].messageCount, 3);
    EXPECT_EQ(profile().senders[0].listMailCount, 1);
    // Pins the exact text, including the sorted precedence list, because the expression is meant
    // to be embedded in other SQL.
    EXPECT_EQ(MailboxProfileQuery::listMailCondition(),
              "(trim(COALESCE(json_extract(message.headers, '$.\"List-Unsubscribe\"'), '')) <> '' OR "
              "trim(COALESCE(json_extract(message.headers, '$.\"List-Id\"'), '')) <> ''\n OR "
              "lower(trim(COALESCE(json_extract(message.headers, '$.\"Precedence\"'), ''))) IN ('bulk', 'junk', 'list'))");
}

TEST_F(MailboxProfileQueryTest, LoadsAnEmptyMailboxAndProposesFromTheStore) {
    const auto workers = AsyncRuntime::shared().workers();
    // Account addresses do not depend on messages, so they are present even when both other lists
    // are empty.
    EXPECT_EQ(blockOn(workers, MailboxProfileQuery::load(store, SystemLabels::gmail())),
              (MailboxProfile{.accountAddresses = {"Bob@Home.example", "ann@corp.example"}, .correspondents = {}, .senders = {}}));

    insertMessages({Message{.accountID = "a1", .id = "1", .threadID = "t1", .from = profileAddress("kim@corp.example"),
                            .date = Timestamp{1}}});
    const SpaceTemplateProposal team =
        blockOn(workers, SpaceTemplates::proposal(SpaceTemplate::myTeam, store, SystemLabels::gmail()));
    ASSERT_EQ(team.options.size(), 2u);
    EXPECT_EQ(team.options[0].id, "home.example");
    EXPECT_EQ(team.options[1].id, "corp.example");
    EXPECT_EQ(team.options[1].volume, 1);
}

}  // namespace
}  // namespace velmo
