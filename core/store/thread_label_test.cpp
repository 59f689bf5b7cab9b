#include "core/store/thread_label.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using ThreadLabelLabels = std::vector<std::string>;

class ThreadLabelTest : public StoreFixture {
protected:
    ThreadLabelLabels labelsOf(const char* threadID) {
        return read([&](Connection& db) { return ThreadLabel::labelIDs(db, "a1", threadID); });
    }
    void replace(const char* threadID, const ThreadLabelLabels& labels) {
        write([&](Connection& db) { ThreadLabel::replaceLabels(db, "a1", threadID, labels); });
    }
};

TEST_F(ThreadLabelTest, ReplacesAThreadsLabelsWithTheDistinctIdsGiven) {
    replace("t1", {"UNREAD", "INBOX", "Label_2"});
    replace("t2", {"INBOX"});
    EXPECT_EQ(labelsOf("t1"), (ThreadLabelLabels{"INBOX", "Label_2", "UNREAD"}));

    replace("t1", {"Label_7", "STARRED", "Label_7"});
    EXPECT_EQ(labelsOf("t1"), (ThreadLabelLabels{"Label_7", "STARRED"}));

    replace("t1", {});
    EXPECT_EQ(labelsOf("t1"), ThreadLabelLabels{});
    EXPECT_EQ(labelsOf("t2"), ThreadLabelLabels{"INBOX"});
}

TEST_F(ThreadLabelTest, AFailedReplacementLeavesTheOldLabels) {
    replace("t1", {"INBOX"});
    // A trigger that refuses one id stands for any statement failing midway.
    write([](Connection& db) {
        db.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON thread_label WHEN NEW.label_id = 'BAD' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    EXPECT_THROW(replace("t1", {"Label_1", "BAD"}), SqliteError);
    EXPECT_EQ(labelsOf("t1"), ThreadLabelLabels{"INBOX"});
}

TEST_F(ThreadLabelTest, InsertingTheSameLabelTwiceFails) {
    const ThreadLabel label{.accountID = "a1", .threadID = "t1", .labelID = "INBOX"};
    write([&](Connection& db) { MailRecords::insert(db, label); });
    EXPECT_THROW(write([&](Connection& db) { MailRecords::insert(db, label); }), SqliteError);
    EXPECT_NE(label, (ThreadLabel{.accountID = "a1", .threadID = "t1", .labelID = "INBOX2"}));
}

}  // namespace
}  // namespace velmo
