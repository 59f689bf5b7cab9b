#include "core/store/pending_action.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class PendingActionTest : public StoreFixture {};

TEST_F(PendingActionTest, FetchesTheOpenActionsOldestFirst) {
    const auto action = [](const char* id, const char* account, std::optional<std::string> threadID,
                           std::int64_t created, ActionState state) {
        return PendingAction{.id = id, .accountID = account, .kind = ActionKind::archive,
                             .threadID = std::move(threadID), .createdAt = Timestamp{created}, .state = state};
    };
    const std::vector<PendingAction> actions = {
        action("late", "a1", "t1", 30, ActionState::queued),
        action("running", "a1", "t1", 20, ActionState::running),
        action("failed", "a1", "t1", 5, ActionState::failed),
        action("done", "a1", "t1", 6, ActionState::done),
        action("other-thread", "a1", "t2", 25, ActionState::queued),
        action("no-thread", "a1", std::nullopt, 10, ActionState::queued),
        action("other-account", "a2", "t1", 1, ActionState::queued),
    };
    write([&](Connection& db) {
        for (const auto& a : actions) MailRecords::insert(db, a);
    });
    const auto ids = [](const std::vector<PendingAction>& found) {
        std::vector<std::string> texts;
        for (const auto& a : found) texts.push_back(a.id);
        return texts;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(ids(read([](Connection& db) { return PendingAction::fetchOpen(db, "a1"); })),
              (V{"no-thread", "running", "other-thread", "late"}));
    EXPECT_EQ(ids(read([](Connection& db) { return PendingAction::fetchOpen(db, "a1", "t1"); })),
              (V{"running", "late"}));
    EXPECT_EQ(read([](Connection& db) { return PendingAction::fetchOpen(db, "a1", "t1"); }).back(), actions[0]);
}

TEST_F(PendingActionTest, FinishedSendsAreEveryAccountsDoneAndFailedSendsByCreationThenInsertion) {
    const auto action = [](const char* id, const char* account, ActionKind kind, std::int64_t created,
                           ActionState state) {
        return PendingAction{.id = id, .accountID = account, .kind = kind, .createdAt = Timestamp{created},
                             .state = state};
    };
    write([&](Connection& db) {
        for (const auto& a : {action("sent-late", "a1", ActionKind::send, 30, ActionState::done),
                              action("failed", "a2", ActionKind::send, 10, ActionState::failed),
                              action("tie-second", "a1", ActionKind::send, 20, ActionState::failed),
                              action("queued", "a1", ActionKind::send, 1, ActionState::queued),
                              action("running", "a1", ActionKind::send, 2, ActionState::running),
                              action("archive", "a1", ActionKind::archive, 3, ActionState::done),
                              action("tie-first", "a2", ActionKind::send, 20, ActionState::done)}) {
            MailRecords::insert(db, a);
        }
    });
    std::vector<std::string> ids;
    for (const auto& a : read([](Connection& db) { return PendingAction::fetchFinishedSends(db); })) ids.push_back(a.id);
    // Rows of one creation time come in the order they were written.
    EXPECT_EQ(ids, (std::vector<std::string>{"failed", "tie-second", "tie-first", "sent-late"}));
}

}  // namespace
}  // namespace velmo
