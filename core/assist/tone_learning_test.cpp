/*
 * Runs the learning against a store: rows are written through the fixture, read back by
 * StoreSentMail and cleaned by ToneLearning, so the query, the recipients and the cleaning are
 * checked together. Messages in a test have distinct dates, which lets a list of dates show which
 * ones were chosen and in what order. Columns that are NULL or malformed are made by SQL after the
 * insert.
 */
#include "core/assist/tone_learning.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_sent_mail.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"

namespace velmo {
namespace {

// One message with its body. The defaults make it sent mail of account "a1", so a test names only
// what differs. An absent text still writes a body row, one without text.
struct SentRow {
    std::string id;
    std::int64_t date = 0;
    std::optional<std::string> text;
    std::vector<std::string> labels{"SENT"};
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    std::string accountID = "a1";
};

class ToneLearningTest : public NoteRowsTest {
protected:
    void add(const std::vector<SentRow>& rows) {
        // Holds `rows` by reference, which is sound because the write is run to its end before add
        // returns.
        auto work = [&rows](Connection& db) {
            for (const SentRow& row : rows) {
                MailRecords::insert(db, Message{.accountID = row.accountID,
                                                .id = row.id,
                                                .threadID = "t-" + row.id,
                                                .to = row.to,
                                                .cc = row.cc,
                                                .date = Timestamp{row.date},
                                                .labelIDs = row.labels});
                MailRecords::insert(db, MessageBody{.accountID = row.accountID, .messageID = row.id, .text = row.text});
            }
        };
        run(store.write(work));
    }
    // `count` sent messages dated 1 to count, each with the text `text(i)`.
    void addNumbered(int count, const std::function<std::string(int)>& text) {
        std::vector<SentRow> rows;
        for (int i = 1; i <= count; ++i) rows.push_back({.id = "m" + std::to_string(i), .date = i, .text = text(i)});
        add(rows);
    }
    // The default limit equals ToneLearning::sentMailRead, so sent() shows the very mails that
    // samples() starts from.
    std::vector<SentToneMail> sent(std::string accountID = "a1", std::int64_t limit = 150) {
        return run(reading->recentSentMail(std::move(accountID), limit));
    }
    std::vector<ToneSample> samples(std::vector<std::string> signatures = {}) {
        return run(learning.samples("a1", std::move(signatures)));
    }

    // Must stay declared before `learning`, which is initialised from it.
    std::shared_ptr<StoreSentMail> reading = std::make_shared<StoreSentMail>(store);
    ToneLearning learning{reading};
};

// Takes sent mails and samples alike, as both carry a `date`.
std::vector<std::int64_t> datesOf(const auto& items) {
    std::vector<std::int64_t> dates;
    for (const auto& item : items) dates.push_back(item.date.milliseconds);
    return dates;
}

// Both ends are included: from 200 to 51 gives 150 dates.
std::vector<std::int64_t> countingDown(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> dates;
    for (std::int64_t date = from; date >= to; --date) dates.push_back(date);
    return dates;
}

TEST_F(ToneLearningTest, ReadsTheNewest150SentMessagesAndKeepsTheNewest50Samples) {
    addNumbered(200, [](int i) { return "Mail " + std::to_string(i) + "."; });
    EXPECT_EQ(datesOf(sent()), countingDown(200, 51));
    EXPECT_EQ(datesOf(sent("a1", 3)), countingDown(200, 198));
    // SQLite itself takes a negative LIMIT as no limit, so this pins down that such a limit reads
    // nothing.
    EXPECT_TRUE(sent("a1", -1).empty());

    const std::vector<ToneSample> kept = samples();
    EXPECT_EQ(datesOf(kept), countingDown(200, 151));
    EXPECT_EQ(kept.front(), (ToneSample{.text = "Mail 200.", .date = Timestamp{200}}));
}

TEST_F(ToneLearningTest, OnlyTheUsableOfThe150NewestGiveSamplesAndOlderMailIsNeverRead) {
    // Of the newest 150 only every fifteenth has words of its own; the 50 older ones all would.
    addNumbered(200, [](int i) {
        if (i <= 50) return std::string("Older mail.");
        if (i % 15 == 0) return "Own words " + std::to_string(i) + ".";
        // Neither text leaves anything after cleaning: the odd ones are all quote, the even ones
        // begin with the signature separator, which goes with every line below it.
        return i % 2 ? std::string("> only a quote\n> of earlier mail") : std::string("-- \nAnn Berg");
    });
    // The multiples of 15 from 51 to 200 are ten, 60 to 195. Fewer than 50 samples does not make
    // the learning reach back to the older messages.
    EXPECT_EQ(datesOf(samples()), (std::vector<std::int64_t>{195, 180, 165, 150, 135, 120, 105, 90, 75, 60}));
    // As a signature, "Own words" is found at the start of each usable text and cuts everything
    // from there on, so no sample remains.
    EXPECT_EQ(samples({"Own words"}), std::vector<ToneSample>{});
}

TEST_F(ToneLearningTest, RecipientsAreTheToThenTheCcAddressesAndAColumnThatDoesNotReadAddsNone) {
    const MailAddress mary{.name = "Mary", .email = "mary@example.com"};
    const MailAddress bob{.name = "Bob", .email = "bob@example.com"};
    const MailAddress cleo{.name = std::nullopt, .email = "cleo@example.com"};
    add({{.id = "both", .date = 3, .text = "Mary, Bob and Cleo: yes.", .to = {mary}, .cc = {bob, cleo}},
         {.id = "noCc", .date = 2, .text = "Thanks Mary and Bob.", .to = {mary}, .cc = {bob}},
         {.id = "badTo", .date = 1, .text = "Thanks Mary and Bob.", .to = {mary}, .cc = {bob}}});
    execute("UPDATE message SET cc_addrs = NULL WHERE id = 'noCc'");
    // The array is left unclosed, so the column does not parse. The cc column is read on its own
    // and still gives Bob.
    execute("UPDATE message SET to_addrs = '[{\"name\": 5}' WHERE id = 'badTo'");

    const std::vector<SentToneMail> mail = sent();
    ASSERT_EQ(mail.size(), 3u);
    EXPECT_EQ(mail[0].recipients, (std::vector<MailAddress>{mary, bob, cleo}));
    EXPECT_EQ(mail[1].recipients, std::vector<MailAddress>{mary});
    EXPECT_EQ(mail[2].recipients, std::vector<MailAddress>{bob});
    EXPECT_EQ(mail[0].text, "Mary, Bob and Cleo: yes.");

    const std::vector<ToneSample> kept = samples();
    ASSERT_EQ(kept.size(), 3u);
    // Cleo is a recipient without a display name, so there is no term to mask and the word stays.
    // In the two texts below, the name that stays is the one whose column was lost.
    EXPECT_EQ(kept[0].text, "[name], [name] and Cleo: yes.");
    EXPECT_EQ(kept[1].text, "Thanks [name] and Bob.");
    EXPECT_EQ(kept[2].text, "Thanks Mary and [name].");
}

TEST_F(ToneLearningTest, OnlyTheAccountsSentMessagesWithAStoredTextAreRead) {
    // The labels of "likeSent" contain SENT only as part of a longer name, so a search for the
    // bare letters would wrongly take it.
    add({{.id = "sent", .date = 1, .text = "Mine."},
         {.id = "sentToo", .date = 2, .text = "Also mine.", .labels = {"INBOX", "SENT", "IMPORTANT"}},
         {.id = "inbox", .date = 3, .text = "Theirs.", .labels = {"INBOX"}},
         {.id = "likeSent", .date = 4, .text = "Not sent.", .labels = {"SENT_LATER", "Label_SENT"}},
         {.id = "noLabels", .date = 5, .text = "Unlabelled."},
         {.id = "noText", .date = 6, .text = std::nullopt},
         {.id = "other", .date = 7, .text = "Another account's.", .accountID = "a2"}});
    // The row was inserted with the default SENT label; a NULL column has to count as having no
    // labels.
    execute("UPDATE message SET label_ids = NULL WHERE id = 'noLabels'");
    // A message without any body row, as opposed to "noText" above, whose body row exists but
    // holds no text.
    auto noBody = [](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "noBody", .threadID = "t", .date = Timestamp{8},
                                        .labelIDs = {"SENT"}});
    };
    run(store.write(noBody));

    EXPECT_EQ(datesOf(sent()), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(datesOf(sent("a2")), std::vector<std::int64_t>{7});
    EXPECT_TRUE(sent("nobody").empty());
}

// The newest sent mail comes from an index by date, not from sorting all of the account's mail.
TEST_F(ToneLearningTest, ReadsTheNewestSentMailWithoutSortingTheAccountsMail) {
    const std::vector<std::string> plan = run(store.read([](Connection& db) {
        // The plans are taken from the statements the reading really runs, so the test follows the
        // query when it changes.
        const std::vector<std::string> statements =
            detail::statementsRun(db, [&db] { (void)StoreSentMail::recentSentMail(db, "a1", 150); });
        std::vector<std::string> details;
        for (const std::string& statement : statements) {
            for (const auto& step : detail::queryPlan(db, statement)) details.push_back(step.detail);
        }
        return details;
    }));
    // An empty plan would let the loop below pass without checking anything.
    ASSERT_FALSE(plan.empty());
    // SQLite names a temporary B-tree in the plan when it has to sort rows that no index delivers
    // in order.
    for (const std::string& step : plan) EXPECT_THAT(step, ::testing::Not(::testing::HasSubstr("TEMP B-TREE")));
}

TEST_F(ToneLearningTest, AFailingReadFailsTheLearning) {
    addNumbered(3, [](int) { return std::string("Fine."); });
    // Dropped after the rows are in, so the failure comes from the reading and must reach the
    // caller instead of looking like an account without samples.
    execute("DROP TABLE message_body");
    EXPECT_THROW(samples(), std::exception);
}

}  // namespace
}  // namespace velmo
