/*
 * Tests how the recipient index is loaded, scored and searched, and how automated senders are
 * recognised. The load tests write rows through the store fixture and read the index back, while
 * the others call static functions or search an index built by hand and need no database. Ages are
 * counted back from one fixed instant, so the expected scores do not depend on the clock.
 */
#include "core/sending/recipient_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kRecipientTestDay = 86'400'000;
constexpr Timestamp kRecipientTestNow{1'800'000'000'000};

Timestamp recipientDaysAgo(std::int64_t days) { return Timestamp{kRecipientTestNow.milliseconds - days * kRecipientTestDay}; }

RecipientSuggestion recipientEntry(std::string email, std::optional<std::string> name, std::int64_t sent,
                                   std::int64_t received, Timestamp lastSeen) {
    return RecipientSuggestion{.address = {.name = std::move(name), .email = std::move(email)},
                               .sent = sent,
                               .received = received,
                               .lastSeen = lastSeen};
}

class RecipientIndexLoadTest : public StoreFixture {
protected:
    // Columns go in as raw texts so that a test can store what does not decode.
    void addMessage(const std::string& id, std::optional<std::string> from, std::optional<std::string> to,
                    std::optional<std::string> cc, Timestamp date) {
        write([&](Connection& db) {
            // Every row is stored under account a1, even mail sent from a2's address. That does
            // not disturb the counts, because load tells sent from received by the sender's
            // address and never reads account_id.
            db.execute(
                "INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, cc_addrs, date, body_state) "
                "VALUES ('a1', :id, 't1', :from, :to, :cc, :date, 'none')",
                {{":id", id}, {":from", from}, {":to", to}, {":cc", cc}, {":date", date.milliseconds}});
        });
    }
    std::vector<RecipientSuggestion> loadedByAddress() {
        // load returns the entries in the unspecified order of a hash map, so they are sorted
        // before the tests compare them element by element.
        std::vector<RecipientSuggestion> entries = read([](Connection& db) { return RecipientIndex::load(db); }).entries;
        std::ranges::sort(entries, [](const auto& l, const auto& r) { return l.address.email < r.address.email; });
        return entries;
    }
};

TEST_F(RecipientIndexLoadTest, CountsMailWrittenToAndReceivedPerLowerCasedAddress) {
    addAccount("a1", "Me@Example.com");
    addAccount("a2", "other-me@example.com");
    // Sent: To then Cc, a repeated address counted twice, the user's own addresses and an empty one left out.
    addMessage("m1", R"({"email":"me@example.com"})",
               R"([{"email":"ann@x.org","name":"Ann"},{"email":"ANN@x.org"},{"email":"OTHER-ME@example.com"}])",
               R"([{"email":"bo@y.org"},{"email":""}])", recipientDaysAgo(10));
    // Received: a newer name wins, an older one does not; the spelling first seen stays.
    addMessage("m2", R"({"email":"Ann@X.org","name":"Ann Smith"})", std::nullopt, std::nullopt, recipientDaysAgo(5));
    // Fifteen days older than m2: it adds one to `received` but must leave both the name and
    // lastSeen alone.
    addMessage("m3", R"({"email":"ann@x.org","name":"Old Name"})", std::nullopt, std::nullopt, recipientDaysAgo(20));
    // A send-as address of the user is not an account address: its mail counts as received.
    addMessage("m4", R"({"email":"alias@example.com","name":"Me Too"})", R"([{"email":"me@example.com"}])",
               std::nullopt, recipientDaysAgo(1));
    // Recipients that do not decode count as none; a sender that is absent or does not decode skips the row.
    addMessage("m5", R"({"email":"other-me@example.com"})", "not json", R"([{"email":"cy@z.org"}])",
               recipientDaysAgo(2));
    addMessage("m6", std::nullopt, R"([{"email":"dee@z.org"}])", std::nullopt, recipientDaysAgo(2));
    addMessage("m7", "{\"name\":\"no email\"}", std::nullopt, std::nullopt, recipientDaysAgo(2));
    // An empty sender address must not create an entry, or all such mail would gather under one
    // empty key.
    addMessage("m8", R"({"email":""})", std::nullopt, std::nullopt, recipientDaysAgo(2));

    EXPECT_EQ(loadedByAddress(), (std::vector<RecipientSuggestion>{
                                     recipientEntry("alias@example.com", "Me Too", 0, 1, recipientDaysAgo(1)),
                                     recipientEntry("ann@x.org", "Ann Smith", 2, 2, recipientDaysAgo(5)),
                                     recipientEntry("bo@y.org", std::nullopt, 1, 0, recipientDaysAgo(10)),
                                     recipientEntry("cy@z.org", std::nullopt, 1, 0, recipientDaysAgo(2)),
                                 }));
}

TEST_F(RecipientIndexLoadTest, AnEmptyStoreGivesAnEmptyIndexAndAMissingTableThrows) {
    EXPECT_EQ(read([](Connection& db) { return RecipientIndex::load(db); }), RecipientIndex{});
    // A new in-memory database has no tables, so the first query already fails. The error has to
    // reach the caller; an empty index would look like a store without mail.
    Connection bare(":memory:", Connection::Mode::readWrite);
    EXPECT_THROW((void)RecipientIndex::load(bare), SqliteError);
}

TEST(RecipientIndexScore, WeighsSentThreeTimesAndFadesOverThirtyDays) {
    struct ScoreCase {
        std::int64_t sent, received;
        Timestamp lastSeen;
        double expected;
    };
    // The first case works out as 3 × 2 ÷ (60 ÷ 30 + 1) = 2 and the third as (3 × 1 + 1) ÷ (30 ÷
    // 30 + 1) = 2. The last shows that an entry without any mail scores zero.
    const ScoreCase cases[] = {
        {2, 0, recipientDaysAgo(60), 2.0},
        {0, 3, kRecipientTestNow, 3.0},
        {1, 1, recipientDaysAgo(30), 2.0},
        {0, 4, Timestamp{kRecipientTestNow.milliseconds + kRecipientTestDay}, 4.0},  // in the future: no decay
        {0, 0, kRecipientTestNow, 0.0},
    };
    for (const ScoreCase& c : cases) {
        EXPECT_DOUBLE_EQ(RecipientIndex::score(recipientEntry("a@b.c", std::nullopt, c.sent, c.received, c.lastSeen),
                                               kRecipientTestNow),
                         c.expected)
            << c.sent << " sent, " << c.received << " received";
    }
}

TEST(RecipientIndexAutomated, ReadsOnlyTheLettersOfTheLocalPart) {
    const std::pair<std::string_view, bool> cases[] = {
        {"noreply@x.org", true},       {"no-reply@x.org", true},        {"no_reply@x.org", true},
        {"mailer-daemon@x.org", true}, {"bounces+123@x.org", true},     {"@@notifications@x.org", true},
        {"do.not.reply@x.org", true},  {"noreplyplease@x.org", false},  {"ann@noreply.org", false},
        {"notes@x.org", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RecipientIndex::isAutomatedAddress(c.first), c.second) << c.first;
}

// One search and its outcome. `expected` is in ranked order, so a case checks the sorting as well
// as the matching.
struct RecipientQueryCase {
    std::string typed;
    std::set<std::string> excluding;
    std::size_t limit;
    std::vector<std::string> expected;
};

TEST(RecipientIndexSuggestions, MatchesFoldedPrefixesOfAddressDomainAndNameWordsBestFirst) {
    // Both ties score 1, and Dee.Case, a day old, scores 1 ÷ (1/30 + 1), about 0.97. It therefore
    // comes after them, although its capital D would sort first if the scores were equal. The shop
    // has the highest score of all, 9, so only the rule for automated senders can keep it out.
    const RecipientIndex index{{
        recipientEntry("jo@web.de", "Jürgen Müller", 0, 1, kRecipientTestNow),
        recipientEntry("old@example.com", "Old Friend", 2, 0, recipientDaysAgo(60)),       // scores 2
        recipientEntry("fresh@example.com", "Fresh Sender", 0, 3, kRecipientTestNow),      // scores 3
        recipientEntry("b-tie@example.com", std::nullopt, 0, 1, kRecipientTestNow),
        recipientEntry("a-tie@example.com", std::nullopt, 0, 1, kRecipientTestNow),
        recipientEntry("no-reply@shop.com", "Shop", 0, 9, kRecipientTestNow),
        recipientEntry("noreply@bank.com", "Bank", 1, 0, kRecipientTestNow),
        recipientEntry("Dee.Case@Example.com", "O'Brien-Smith Dee", 0, 1, recipientDaysAgo(1)),
    }};
    // The queries vary case, diacritics and surrounding blanks, then exclusions and limits. "smith
    // d" finds nothing because the name as a whole begins with "O'Brien" and no single word
    // contains a space. "bank" is found through its domain and name, as the user wrote there once.
    const RecipientQueryCase cases[] = {
        {"", {}, 10, {}},
        {" \t ", {}, 10, {}},
        {"mü", {}, 10, {"jo@web.de"}},
        {"MU", {}, 10, {"jo@web.de"}},
        {" jür", {}, 10, {"jo@web.de"}},
        {"example", {}, 10,
         {"fresh@example.com", "old@example.com", "a-tie@example.com", "b-tie@example.com", "Dee.Case@Example.com"}},
        {"example", {"FRESH@example.com", "a-TIE@example.com"}, 10,
         {"old@example.com", "b-tie@example.com", "Dee.Case@Example.com"}},
        {"example", {}, 2, {"fresh@example.com", "old@example.com"}},
        {"example", {}, 0, {}},
        {"shop", {}, 10, {}},  // an automated sender the user never wrote to
        {"bank", {}, 10, {"noreply@bank.com"}},
        {"dee.c", {}, 10, {"Dee.Case@Example.com"}},
        {"brien", {}, 10, {"Dee.Case@Example.com"}},
        {"o'b", {}, 10, {"Dee.Case@Example.com"}},  // the name as a whole
        {"smith d", {}, 10, {}},
        {"case", {}, 10, {}},  // words of the address are not searched
    };
    // Only the email addresses are compared; the typed text is printed on failure to tell the
    // cases apart.
    for (const RecipientQueryCase& c : cases) {
        std::vector<std::string> emails;
        for (const MailAddress& address : index.suggestions(c.typed, kRecipientTestNow, c.limit, c.excluding)) {
            emails.push_back(address.email);
        }
        EXPECT_EQ(emails, c.expected) << '"' << c.typed << '"';
    }
}

}  // namespace
}  // namespace velmo
