#include "core/store/thread_protection.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_payload.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ThreadProtectionLabels = std::set<std::string>;

// A thread action's payload as the action queue stores it, naming these labels.
std::string threadPayload(std::vector<std::string> labelIDs) {
    return encodeActionPayloadColumn(ActionPayload{.labelIDs = std::move(labelIDs), .group = "g"});
}

// A label action's payload as the action queue stores it.
std::string protectionLabelPayload(std::vector<std::string> labelIDs, std::optional<std::vector<std::string>> threadIDs) {
    return encodeLabelActionPayloadColumn(LabelActionPayload{
        .kind = LabelActionKind::merge,
        .change = {LabelChange::Merge{.from = "Label_1", .into = "Label_2"}},
        .group = "g",
        .labelName = "Trips",
        .labelIDs = std::move(labelIDs),
        .threadIDs = std::move(threadIDs),
    });
}

TEST(ThreadProtection, ReadsTheLabelIDsAPayloadNames) {
    const struct {
        const char* name;
        std::optional<std::string> payload;
        ThreadProtectionLabels expected;
    } cases[] = {
        {"no payload", std::nullopt, {}},
        {"not JSON", "{labelIDs", {}},
        {"not an object", R"(["INBOX"])", {}},
        {"a stored thread payload", threadPayload({"INBOX", "Label_1"}), {"INBOX", "Label_1"}},
        {"a single label id", R"({"labelID": "Label_7"})", {"Label_7"}},
        {"both members", R"({"labelIDs": ["A", "B"], "labelID": "C"})", {"A", "B", "C"}},
        {"a list with a number is no list of texts", R"({"labelIDs": ["A", 1], "labelID": "C"})", {"C"}},
        {"a label id that is no text", R"({"labelIDs": ["A"], "labelID": 7})", {"A"}},
        {"a list that is no list", R"({"labelIDs": "A"})", {}},
        {"null members", R"({"labelIDs": null, "labelID": null})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(payloadLabelIDs(c.payload), c.expected);
    }
}

class ThreadProtectionLoad : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "a1@example.com");
        addAccount("a2", "a2@example.com");
        write([](Connection& db) {
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_S", .name = "Snoozed",
                                              .role = LabelRole::snoozed});
            MailRecords::insert(db, MailLabel{.accountID = "a2", .id = "Label_Other", .name = "Snoozed",
                                              .role = LabelRole::snoozed});
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Space", .name = "Spaces/Work",
                                              .role = LabelRole::space});
        });
    }

    void add(ActionKind kind, std::optional<std::string> threadID, std::optional<std::string> payload,
             ActionState state = ActionState::queued, std::string accountID = "a1") {
        const PendingAction action{.id = "p" + std::to_string(++count_), .accountID = std::move(accountID),
                                   .kind = kind, .threadID = std::move(threadID), .payload = std::move(payload),
                                   .createdAt = Timestamp{1000 + count_}, .state = state};
        write([&](Connection& db) { MailRecords::insert(db, action); });
    }

    ThreadProtections load() {
        return write([](Connection& db) { return ThreadProtection::load(db, "a1", SystemLabels::gmail()); });
    }

private:
    std::int64_t count_ = 0;
};

TEST_F(ThreadProtectionLoad, ProtectsWhatEachKindOfActionChanges) {
    using P = ThreadProtection;
    const struct {
        const char* thread;
        ActionKind kind;
        std::optional<std::string> payload;
        std::optional<ThreadProtection> expected;
    } cases[] = {
        {"archive", ActionKind::archive, threadPayload({"INBOX"}), P{.inbox = true, .labelIDs = {"INBOX"}}},
        {"label on a thread", ActionKind::label, R"({"labelIDs": ["Label_1"]})",
         P{.inbox = true, .labelIDs = {"Label_1"}}},
        {"trash", ActionKind::trash, threadPayload({"INBOX", "Label_1"}), P{.inbox = true, .labelIDs = {"TRASH"}}},
        {"markRead", ActionKind::markRead, threadPayload({"UNREAD"}), P{.unread = true}},
        {"markUnread", ActionKind::markUnread, std::nullopt, P{.unread = true}},
        {"addLabel without labels", ActionKind::addLabel, R"({"group": "g"})",
         P{.inbox = true, .unread = true, .allLabels = true}},
        {"addLabel with a broken payload", ActionKind::addLabel, "not json",
         P{.inbox = true, .unread = true, .allLabels = true}},
        {"addLabel to inbox", ActionKind::addLabel, threadPayload({"INBOX", "Label_1"}),
         P{.inbox = true, .labelIDs = {"INBOX", "Label_1"}}},
        {"removeLabel unread", ActionKind::removeLabel, R"({"labelID": "UNREAD"})",
         P{.unread = true, .labelIDs = {"UNREAD"}}},
        {"snooze", ActionKind::snooze, threadPayload({"INBOX"}), P{.inbox = true, .labelIDs = {"INBOX", "Label_S"}}},
        {"unsnooze", ActionKind::unsnooze, std::nullopt, P{.inbox = true, .labelIDs = {"Label_S"}}},
        {"send", ActionKind::send, R"({"labelIDs": ["SENT"]})", std::nullopt},
    };
    for (const auto& c : cases) add(c.kind, c.thread, c.payload);

    const ThreadProtections protections = load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        const auto found = protections.find(c.thread);
        ASSERT_EQ(found != protections.end(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(found->second, *c.expected);
        }
    }
    EXPECT_EQ(protections.size(), std::size(cases) - 1);
}

// A thread action's payload as the local write stores it: the labels it names and the change it applied.
std::string changedPayload(std::vector<std::string> labelIDs, ThreadPatch forward) {
    return encodeActionPayloadColumn(ActionPayload{.labelIDs = std::move(labelIDs), .forward = std::move(forward), .group = "g"});
}

TEST_F(ThreadProtectionLoad, AThreadActionProtectsWhatItsStoredChangeChanged) {
    using P = ThreadProtection;
    using Patch = ThreadPatch;
    const struct {
        const char* thread;
        ActionKind kind;
        std::string payload;
        ThreadProtection expected;
    } cases[] = {
        {"the change, not the named labels", ActionKind::archive,
         changedPayload({"Label_9"}, Patch{.inInbox = false, .removeLabelIDs = {"INBOX", "Label_1"}}),
         P{.inbox = true, .labelIDs = {"INBOX", "Label_1"}}},
        {"a flag and a label the kind knows nothing of", ActionKind::markRead,
         changedPayload({}, Patch{.isUnread = false, .addLabelIDs = {"Label_2"}}),
         P{.unread = true, .labelIDs = {"Label_2"}}},
        {"a label added leaves the flags", ActionKind::addLabel, changedPayload({"INBOX"}, Patch{.addLabelIDs = {"INBOX"}}),
         P{.labelIDs = {"INBOX"}}},
        {"a snooze keeps every snoozed label as well", ActionKind::snooze,
         changedPayload({}, Patch{.inInbox = false, .addLabelIDs = {"Label_S"}, .wake = Patch::Wake::at(Timestamp{9})}),
         P{.inbox = true, .labelIDs = {"Label_S"}}},
        {"a change of nothing leaves it to the kind", ActionKind::trash, changedPayload({}, Patch{}),
         P{.inbox = true, .labelIDs = {"TRASH"}}},
        {"a change that is no patch leaves it to the kind", ActionKind::addLabel,
         R"({"labelIDs": ["Label_3"], "forward": {"addLabelIDs": "Label_4", "removeLabelIDs": []}})",
         P{.labelIDs = {"Label_3"}}},
    };
    for (const auto& c : cases) add(c.kind, c.thread, c.payload);

    const ThreadProtections protections = load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        ASSERT_TRUE(protections.contains(c.thread));
        EXPECT_EQ(protections.at(c.thread), c.expected);
    }
}

TEST_F(ThreadProtectionLoad, MergesTheActionsOfOneThread) {
    add(ActionKind::markRead, "t1", threadPayload({"UNREAD"}));
    add(ActionKind::archive, "t1", threadPayload({"INBOX"}));
    add(ActionKind::addLabel, "t2", threadPayload({"Label_1"}));
    add(ActionKind::removeLabel, "t2", std::nullopt);

    const ThreadProtections protections = load();
    ASSERT_EQ(protections.size(), 2u);
    EXPECT_EQ(protections.at("t1"), (ThreadProtection{.inbox = true, .unread = true, .labelIDs = {"INBOX"}}));
    EXPECT_EQ(protections.at("t2"),
              (ThreadProtection{.inbox = true, .unread = true, .labelIDs = {"Label_1"}, .allLabels = true}));
}

TEST_F(ThreadProtectionLoad, ALabelActionWithoutAThreadProtectsTheThreadsItPlanned) {
    add(ActionKind::label, std::nullopt, protectionLabelPayload({"Label_1", "Label_2"}, std::vector<std::string>{"t1", "t2", "t3"}));
    add(ActionKind::markUnread, "t3", std::nullopt);
    // Neither planned threads nor the shape of a label action: nothing to protect.
    add(ActionKind::label, std::nullopt, protectionLabelPayload({"Label_4"}, std::nullopt));
    add(ActionKind::label, std::nullopt, R"({"threadIDs": ["t4"]})");
    add(ActionKind::label, std::nullopt, R"({"labelIDs": ["Label_5"], "threadIDs": ["t5", 5]})");
    add(ActionKind::label, std::nullopt, "[]");
    // Only label actions act on threads they do not name.
    add(ActionKind::archive, std::nullopt, R"({"labelIDs": ["INBOX"], "threadIDs": ["t6"]})");

    const ThreadProtection planned{.inbox = true, .labelIDs = {"Label_1", "Label_2"}};
    ThreadProtection plannedAndRead = planned;
    plannedAndRead.unread = true;
    EXPECT_EQ(load(), (ThreadProtections{{"t1", planned}, {"t2", planned}, {"t3", plannedAndRead}}));
}

TEST_F(ThreadProtectionLoad, OnlyTheAccountsQueuedAndRunningActionsProtect) {
    add(ActionKind::archive, "t1", threadPayload({"INBOX"}), ActionState::failed);
    add(ActionKind::markRead, "t2", std::nullopt, ActionState::done);
    add(ActionKind::markRead, "t3", std::nullopt, ActionState::queued, "a2");
    EXPECT_TRUE(load().empty());

    add(ActionKind::snooze, "t4", std::nullopt, ActionState::running);
    EXPECT_EQ(load(), (ThreadProtections{{"t4", ThreadProtection{.inbox = true, .labelIDs = {"Label_S"}}}}));
}

TEST_F(ThreadProtectionLoad, ActionsCarriedSinceATimeProtectLikeOpenOnes) {
    add(ActionKind::archive, "t1", threadPayload({"INBOX"}), ActionState::done);
    add(ActionKind::markRead, "t2", std::nullopt, ActionState::done);
    add(ActionKind::markUnread, "t3", std::nullopt, ActionState::queued);
    add(ActionKind::markRead, "t4", std::nullopt, ActionState::failed);
    add(ActionKind::markRead, "t5", std::nullopt, ActionState::done, "a2");
    add(ActionKind::markRead, "t6", std::nullopt, ActionState::done);
    write([](Connection& db) {
        db.execute("UPDATE pending_action SET done_at = CASE thread_id WHEN 't1' THEN 5000 WHEN 't2' THEN 4999 "
                   "ELSE 6000 END WHERE state IN ('done', 'failed')");
        db.execute("UPDATE pending_action SET done_at = NULL WHERE thread_id = 't6'");
    });
    const ThreadProtections carried = write([](Connection& db) {
        return ThreadProtection::loadCarried(db, "a1", SystemLabels::gmail(), Timestamp{5000});
    });
    // t2 was carried before, t3 is still open, t4 failed, t5 is another account's and t6 was done
    // before its time was kept.
    EXPECT_EQ(carried, (ThreadProtections{{"t1", ThreadProtection{.inbox = true, .labelIDs = {"INBOX"}}}}));
}

TEST_F(ThreadProtectionLoad, FindsTheAccountsSnoozedLabels) {
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_S2", .name = "Later",
                                          .role = LabelRole::snoozed});
    });
    const auto ids = write([](Connection& db) { return snoozedLabelIDs(db, "a1"); });
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (ThreadProtectionLabels{"Label_S", "Label_S2"}));
    EXPECT_EQ(ids.size(), 2u);
}

}  // namespace
}  // namespace velmo
