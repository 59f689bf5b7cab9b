/*
 * Feeds lists of remote labels to SyncWriter::writeLabels and checks the label, inbox_label and
 * thread_space rows that remain. Each test first stores label rows and pending label actions, then
 * hands over a list and reads the rows back as strings. Seeding, writing and reading are separate
 * database calls, so a list meets whatever the earlier calls left behind. The list stands for the
 * account's whole set of labels: a stored label that it leaves out loses its row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/actions/label_action_payload.hpp"
#include "core/queries/stacking_fixture.hpp"
#include "core/store/pending_action.hpp"
#include "core/sync/remote_label.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LabelListWritingTest : public StackingFixture {
protected:
    // Makes a new writer for each list, so one call can learn about an earlier one through the
    // database alone. The test that writes the same names twice depends on this.
    void writeLabels(const std::vector<RemoteLabel>& labels) {
        write([&](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, "a1", kMe, MailboxTraits::gmail());
            writer.writeLabels(labels);
        });
    }
    // Inserts the row directly instead of going through the writer, so a test can start from roles
    // the writer would not give, such as "space" on a system label. Without a role the column is
    // NULL.
    void storeLabel(const std::string& accountID, const std::string& id, const std::string& name, const char* type,
                    std::optional<std::string> role = std::nullopt) {
        write([&](Connection& db) {
            db.execute("INSERT INTO label (account_id, id, name, type, role) VALUES (:a, :id, :name, :type, :role)",
                       {{":a", accountID}, {":id", id}, {":name", name}, {":type", type}, {":role", role}});
        });
    }
    // createdAt orders the actions: two renames of one label need different values for the later
    // one to win. The state decides whether the action still counts as pending.
    void queueLabelChange(const std::string& id, LabelChange change, ActionState state = ActionState::queued,
                          std::int64_t createdAt = 1) {
        write([&](Connection& db) {
            MailRecords::insert(
                db, PendingAction{.id = id,
                                  .accountID = "a1",
                                  .kind = ActionKind::label,
                                  .payload = encodeLabelActionPayloadColumn(LabelActionPayload{.change = std::move(change)}),
                                  .createdAt = Timestamp{createdAt},
                                  .state = state});
        });
    }
    // "id name type role" per row of the account, by id; "-" for no role.
    std::vector<std::string> labelRows(const std::string& accountID = "a1") {
        // Joining a NULL with || makes the whole string NULL in SQLite, hence the ifnull around
        // role. The ORDER BY gives ElementsAre a fixed order to compare with.
        return read([&](Connection& db) {
            return db.fetchAll(
                "SELECT id || ' ' || name || ' ' || type || ' ' || ifnull(role, '-') FROM label WHERE account_id = :a "
                "ORDER BY id",
                {{":a", accountID}}, [](const Row& row) { return row.text(0); });
        });
    }
    std::int64_t memberships() { return count("SELECT count(*) FROM thread_space"); }
};

// The two roles age differently. "space" follows the current name, so U_WAS_SPACE loses it when it
// becomes "Work", while U_WAS_SNOOZED keeps "snoozed" under the name "Someday". A new role needs
// an exact match: "Spaces/" has to open the name, which rules out "Old/Spaces/Inner", and
// "snoozed" in lower case gets nothing.
TEST_F(LabelListWritingTest, RolesFollowTheNameAndKindOfEachLabel) {
    storeLabel("a1", "SYS_SPACE", "Spaces/Thing", "system", "space");
    storeLabel("a1", "SYS_SNOOZE", "Later", "system", "snoozed");
    storeLabel("a1", "U_WAS_SPACE", "Spaces/Work", "user", "space");
    storeLabel("a1", "U_WAS_SNOOZED", "Snoozed", "user", "snoozed");
    storeLabel("a1", "U_FUTURE", "Pinned", "user", "pinned");

    // The third field separates system labels from user labels, and it ends up in the type column:
    // true gives "system", false gives "user".
    writeLabels({{"INBOX", "INBOX", true},
                 {"SYS_SPACE", "Spaces/Thing", true},
                 {"SYS_SNOOZE", "Later", true},
                 {"U_WAS_SPACE", "Work", false},
                 {"U_WAS_SNOOZED", "Someday", false},
                 {"U_FUTURE", "Pinned", false},
                 {"U_SPACE", "Spaces/Travel", false},
                 {"U_SNOOZED", "Snoozed", false},
                 {"U_LOWER", "snoozed", false},
                 {"U_INNER", "Old/Spaces/Inner", false}});

    EXPECT_THAT(labelRows(), ElementsAre("INBOX INBOX system -",
                                         "SYS_SNOOZE Later system snoozed",    // a system label keeps "snoozed"
                                         "SYS_SPACE Spaces/Thing system -",    // but never has "space"
                                         "U_FUTURE Pinned user pinned",        // a role this build does not know
                                         "U_INNER Old/Spaces/Inner user -",
                                         "U_LOWER snoozed user -",
                                         "U_SNOOZED Snoozed user snoozed",
                                         "U_SPACE Spaces/Travel user space",
                                         "U_WAS_SNOOZED Someday user snoozed",
                                         "U_WAS_SPACE Work user -"));
}

// Queued and running actions both count as pending. For L1 the list says "Old", but the rename
// created at 2 beats the one created at 1, and the role is worked out from that pending name,
// "Spaces/Trips", not from the listed one.
TEST_F(LabelListWritingTest, PendingRenamesAndDeletesWinOverTheListedLabels) {
    storeLabel("a1", "L1", "Old", "user");
    storeLabel("a1", "L2", "Doomed", "user");
    queueLabelChange("r1", LabelChange{LabelChange::Rename{"L1", "Trips"}}, ActionState::queued, 1);
    queueLabelChange("r2", LabelChange{LabelChange::Rename{"L1", "Spaces/Trips"}}, ActionState::running, 2);
    queueLabelChange("d1", LabelChange{LabelChange::Delete{"L2"}});
    // L9 has no stored row, so this checks the other half of a pending deletion: the list must not
    // bring the label back as a new row.
    queueLabelChange("d2", LabelChange{LabelChange::Delete{"L9"}}, ActionState::running);
    // Finished or failed actions no longer hold Gmail's word back.
    queueLabelChange("r3", LabelChange{LabelChange::Rename{"L3", "Not yet"}}, ActionState::done);
    queueLabelChange("d3", LabelChange{LabelChange::Delete{"L4"}}, ActionState::failed);

    writeLabels({{"L1", "Old", false},
                 {"L2", "Doomed at Gmail", false},
                 {"L3", "Listed", false},
                 {"L4", "Kept", false},
                 {"L9", "Deleted here", false}});

    EXPECT_THAT(labelRows(), ElementsAre("L1 Spaces/Trips user space",  // the later rename, with its role
                                         "L2 Doomed user -",            // neither updated nor deleted
                                         "L3 Listed user -", "L4 Kept user -"));
}

TEST_F(LabelListWritingTest, LabelsNoLongerListedLoseTheirRowsAndInboxLabelRows) {
    // Both accounts use the same label ids, so a delete that matched on the id without the account
    // would also remove rows of a2.
    for (const char* account : {"a1", "a2"}) {
        storeLabel(account, "L1", "Kept", "user");
        storeLabel(account, "L2", "Gone", "user");
        write([&](Connection& db) {
            db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES (:a, 'L1', 'fyi'), (:a, 'L2', 'low')",
                       {{":a", account}});
        });
    }

    writeLabels({{"L1", "Kept", false}});

    EXPECT_THAT(labelRows(), ElementsAre("L1 Kept user -"));
    EXPECT_EQ(count("SELECT count(*) FROM inbox_label WHERE account_id = 'a1'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM inbox_label WHERE account_id = 'a1' AND label_id = 'L1'"), 1);
    EXPECT_THAT(labelRows("a2"), ElementsAre("L1 Kept user -", "L2 Gone user -")) << "another account's labels stay";
    EXPECT_EQ(count("SELECT count(*) FROM inbox_label WHERE account_id = 'a2'"), 2);

    // An empty list is taken at its word and removes the account's last label, L1. It is not read
    // as "nothing fetched".
    writeLabels({});
    EXPECT_THAT(labelRows(), IsEmpty());
}

// Removing the membership rows by hand shows whether a write recomputed them.
TEST_F(LabelListWritingTest, SpaceMembershipIsRecomputedWhenANameChanges) {
    // The rule below matches the label's name, not its id. Under the name "Job" the thread t1
    // belongs to no space, and the rename to "Work" alone has to bring it in.
    storeLabel("a1", "L1", "Job", "user");
    addThread("a1", "t1", people({"ann@corp.example"}), Stack::fyi);
    addMessage("a1", "t1", "m1", 100, "ann@corp.example", {"INBOX", "L1"});
    write([](Connection& db) {
        db.execute(R"sql(
            INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'briefcase', 0);
            INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'label', 'Work');
        )sql");
    });
    const auto clearMemberships = [&] { write([](Connection& db) { db.execute("DELETE FROM thread_space"); }); };

    writeLabels({{"L1", "Work", false}});
    EXPECT_EQ(memberships(), 1) << "the renamed label now matches the rule";

    clearMemberships();
    writeLabels({{"L1", "Work", false}});
    EXPECT_EQ(memberships(), 0) << "the same names again: no recomputation";

    // A label whose deletion is pending keeps a row the new names lack, so every write recomputes.
    storeLabel("a1", "L2", "Doomed", "user");
    queueLabelChange("d1", LabelChange{LabelChange::Delete{"L2"}});
    // In the first round L2 is newly stored, which could itself count as a change. The second
    // round repeats the same list to show that the recomputation goes on for as long as the
    // deletion is pending.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clearMemberships();
        writeLabels({{"L1", "Work", false}, {"L2", "Doomed", false}});
        EXPECT_EQ(memberships(), 1);
    }
}

}  // namespace
}  // namespace velmo
