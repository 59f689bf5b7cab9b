#include "core/store/tone_profile_record.hpp"

#include <gtest/gtest.h>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class ToneProfileRecordStore : public StoreFixture {};

TEST_F(ToneProfileRecordStore, AnUpsertWithoutALearningTimeLeavesTheStoredOneAndAnInsertLeavesItNull) {
    addAccount("a1", "ann@example.com");
    const ToneProfileRecord learned{
        .accountID = "a1", .body = "Short.", .learnedAt = Timestamp{5}, .sampleCount = 12, .updatedAt = Timestamp{5}};
    const ToneProfileRecord edited{.accountID = "a1", .body = "Shorter.", .sampleCount = 12, .updatedAt = Timestamp{9}};
    write([&](Connection& db) { MailRecords::upsert(db, learned); });
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<ToneProfileRecord>(db, {"a1"}); }), learned);

    write([&](Connection& db) { MailRecords::upsert(db, edited); });
    ToneProfileRecord expected = edited;
    expected.learnedAt = Timestamp{5};
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<ToneProfileRecord>(db, {"a1"}); }), expected);

    write([](Connection& db) { db.execute("DELETE FROM assist_tone_profile"); });
    write([&](Connection& db) { MailRecords::upsert(db, edited); });
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<ToneProfileRecord>(db, {"a1"}); }), edited);
    EXPECT_TRUE(read([](Connection& db) {
        return db.fetchOne("SELECT learned_at FROM assist_tone_profile", {}, [](const Row& row) { return row.isNull(0); });
    }).value_or(false));
}

}  // namespace
}  // namespace velmo
