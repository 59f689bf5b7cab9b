#include "core/actions/label_action_planner.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/actions/label_action_payload.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class PendingLabelOverridesTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }

    // Rows are inserted in call order, so rowid follows it.
    void queueRow(const std::string& id, const std::string& accountID, std::optional<std::string> payload,
                  std::int64_t createdAt, ActionState state = ActionState::queued, ActionKind kind = ActionKind::label) {
        write([&](Connection& db) {
            MailRecords::insert(db, PendingAction{.id = id,
                                                  .accountID = accountID,
                                                  .kind = kind,
                                                  .payload = std::move(payload),
                                                  .createdAt = Timestamp{createdAt},
                                                  .state = state});
        });
    }
    static std::string payloadOf(LabelChange change) {
        return encodeLabelActionPayloadColumn(LabelActionPayload{.change = std::move(change), .labelName = "Old"});
    }
    static std::string renameTo(const std::string& labelID, const std::string& name) {
        return payloadOf(LabelChange{LabelChange::Rename{labelID, name}});
    }
};

TEST_F(PendingLabelOverridesTest, FoldsTheAccountsOpenRenamesAndDeletesInQueueOrder) {
    // Inserted out of time order: the later rename wins by created_at, not by insertion.
    queueRow("r2", "a1", renameTo("L1", "Name B"), 200, ActionState::running);
    queueRow("r1", "a1", renameTo("L1", "Name A"), 100);
    // Same millisecond: the row queued later wins, whatever its id.
    queueRow("z", "a1", renameTo("L2", "First"), 300);
    queueRow("a", "a1", renameTo("L2", "Second"), 300);
    queueRow("d1", "a1", payloadOf(LabelChange{LabelChange::Delete{"L3"}}), 400);
    queueRow("m1", "a1", payloadOf(LabelChange{LabelChange::Merge{"L4", "L5"}}), 500);
    queueRow("x1", "a1", payloadOf(LabelChange{LabelChange::Relabel{{ThreadLabelChange{"t1", {"L4"}, {"L5"}}}}}), 600);
    // None of these counts.
    queueRow("done", "a1", renameTo("L6", "Done"), 700, ActionState::done);
    queueRow("failed", "a1", payloadOf(LabelChange{LabelChange::Delete{"L7"}}), 800, ActionState::failed);
    queueRow("other", "a2", renameTo("L1", "Other account"), 900);
    queueRow("broken", "a1", "{\"kind\":", 1'000);
    queueRow("thread", "a1", renameTo("L8", "Not a label action"), 1'100, ActionState::queued, ActionKind::archive);

    const auto overrides = read([](Connection& db) { return LabelActionPlanner::pendingLabelOverrides(db, "a1"); });
    EXPECT_EQ(overrides.renames, (std::map<std::string, std::string>{{"L1", "Name B"}, {"L2", "Second"}}));
    EXPECT_EQ(overrides.deletions, (std::set<std::string>{"L3"}));
}

}  // namespace
}  // namespace velmo
