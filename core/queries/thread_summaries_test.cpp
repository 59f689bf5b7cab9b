/*
 * Exercises the rule that a summary lives only as long as its message is the newest, on the single
 * thread t1 of account a1. Each test stores messages and a summary in the order it needs, then
 * asks through the record, the connection form of the answers and, in some tests, the store form.
 * The two forms of the answers take different paths through the code, so checking both guards
 * against their drifting apart.
 */
#include "core/queries/thread_summaries.hpp"

#include <gtest/gtest.h>

#include "core/queries/stacking_fixture.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

// Holds both true and false answers, so a mix-up between a no and a missing answer, or between
// some of the columns, shows up.
constexpr OnDeviceSignals kAsks{.asksForAction = true, .isReceipt = false, .isFromPerson = true};

class ThreadSummaries : public StackingFixture {
protected:
    // The base SetUp comes first because the thread belongs to account a1, which it creates.
    void SetUp() override {
        StackingFixture::SetUp();
        addThread("a1", "t1", std::nullopt, Stack::fyi);
    }
    // Upserts, so a second call replaces the summary of t1 instead of adding a row. Passing no
    // answers leaves all three unset.
    void summarise(const std::string& messageID, const std::optional<OnDeviceSignals>& answers,
                   std::optional<std::string> text = "Lunch on Friday?") {
        write([&](Connection& db) {
            MailRecords::upsert(db, ThreadSummaryRecord::made("a1", "t1", messageID, text, answers, Timestamp{5}));
        });
    }
    std::optional<ThreadSummaryRecord> current() {
        return read([](Connection& db) { return currentSummary(db, "a1", "t1"); });
    }
    std::optional<OnDeviceSignals> answers() {
        return read([](Connection& db) { return onDeviceSignals(db, "a1", "t1"); });
    }
    std::optional<OnDeviceSignals> answersByStoreRead() {
        return run(onDeviceSignals(store, "a1", "t1"));
    }
};

TEST_F(ThreadSummaries, CountOnlyWhileTheirMessageIsTheNewest) {
    addMessage("a1", "t1", "m1", 100, "bob@corp.example", {"INBOX"});
    summarise("m1", kAsks);
    EXPECT_EQ(current().value().summary, "Lunch on Friday?");
    EXPECT_EQ(answers(), kAsks);
    EXPECT_EQ(answersByStoreRead(), kAsks);

    // Date 200 beats 100, so m2 becomes the newest while the summary still names m1.
    addMessage("a1", "t1", "m2", 200, "bob@corp.example", {"INBOX"});
    EXPECT_EQ(current(), std::nullopt);
    EXPECT_EQ(answers(), std::nullopt);
    EXPECT_EQ(answersByStoreRead(), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread_summary"), 1) << "the row stays for the summariser to replace";
}

TEST_F(ThreadSummaries, TakeTheGreaterIdAsNewestAmongEqualDates) {
    // The greater id is stored first, so a lookup that went by insertion order would pick m-a and
    // fail the test.
    addMessage("a1", "t1", "m-b", 100, "bob@corp.example", {"INBOX"});
    addMessage("a1", "t1", "m-a", 100, "bob@corp.example", {"INBOX"});
    summarise("m-a", kAsks);
    EXPECT_EQ(answers(), std::nullopt);
    // Replaces the summary for m-a; now the stored id matches the newest message and the answers
    // count.
    summarise("m-b", kAsks);
    EXPECT_EQ(answers(), kAsks);
}

TEST_F(ThreadSummaries, IncompleteAnswersStillShowTheSummaryText) {
    addMessage("a1", "t1", "m1", 100, "bob@corp.example", {"INBOX"});
    write([](Connection& db) {
        auto record = ThreadSummaryRecord::made("a1", "t1", "m1", "Invoice attached", kAsks, Timestamp{5});
        // made() takes the answers all together or not at all, so a partly answered record is
        // built by clearing one field afterwards.
        record.isFromPerson = std::nullopt;
        MailRecords::upsert(db, record);
    });
    EXPECT_EQ(current().value().summary, "Invoice attached");
    EXPECT_EQ(current().value().signals(), std::nullopt);
    EXPECT_EQ(answers(), std::nullopt);
    EXPECT_EQ(answersByStoreRead(), std::nullopt);
}

TEST_F(ThreadSummaries, AThreadWithoutMessagesHasNone) {
    // The summary names m1, but no such message is stored, so the thread has no newest message to
    // match it.
    summarise("m1", kAsks);
    EXPECT_EQ(current(), std::nullopt);
    EXPECT_EQ(answers(), std::nullopt);
}

TEST_F(ThreadSummaries, ARecordMadeWithoutAnswersStoresNullInEachAnswerColumn) {
    addMessage("a1", "t1", "m1", 100, "bob@corp.example", {"INBOX"});
    // The first nullopt leaves out the answers, the second the text.
    summarise("m1", std::nullopt, std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread_summary WHERE summary IS NULL AND asks_action IS NULL AND "
                    "is_receipt IS NULL AND from_person IS NULL"),
              1);
    // The record is still current, because being current depends on the message id alone and not
    // on what the summary holds.
    EXPECT_EQ(current(), ThreadSummaryRecord::made("a1", "t1", "m1", std::nullopt, std::nullopt, Timestamp{5}));
}

}  // namespace
}  // namespace velmo
