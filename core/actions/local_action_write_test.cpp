/*
 * Checks that a written action leaves the receipt, the queued rows and the stored threads in
 * agreement. The fixture tests store threads, write an action and compare all three, including
 * when some targets are skipped or the request fails. Two plain tests call undoAction and rowKind
 * directly and need no store. Table tests name each case through SCOPED_TRACE, so a failure tells
 * which one broke.
 */
#include "core/actions/local_action_write.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_error.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/store/json_column.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {
namespace {

using WriteTestLabels = std::optional<std::vector<std::string>>;

class LocalActionWriteTest : public LocalActionFixture {};

// Parses the payload and writes it out again before comparing, so that key order and spacing in
// the column do not matter. The row must have a payload.
std::string writeTestPayloadText(const PendingAction& row) {
    return columnWriter().write(nlohmann::json::parse(*row.payload));
}

// Mixes threads that change with threads that do not, to show which are queued, which are skipped
// and which labels each row remembers.
TEST_F(LocalActionWriteTest, ArchiveRemembersTheInboxLabelsItTakesAway) {
    // Holds the system label and no inbox label of the account, so its row carries no label list.
    storeThread("a1", "plain", true, {"INBOX", "UNREAD"});
    // L3 is no inbox label of the account; L1 sorts before L2 whatever the stored order.
    storeThread("a1", "labelled", true, {"L3", "L2", "INBOX", "L1"});
    // Already out of the inbox and holding no inbox label, so archiving it would change nothing.
    storeThread("a1", "archived", false, {"L3"});
    storeThread("a1", "labels only", true, {"L2"});

    // The thread "missing" is never stored. It stands between others to show that a skipped target
    // does not stop those after it.
    const ActionReceipt receipt = writeAction({MailAction::Archive{}}, {{"a1", "plain"}, {"a1", "missing"},
                                                                        {"a1", "labelled"}, {"a1", "archived"},
                                                                        {"a1", "labels only"}});
    EXPECT_EQ(receipt.id, "request-1");
    EXPECT_EQ(receipt.undoableUntil, Timestamp{kLocalActionNow.milliseconds + 10'000});
    // Skipped for two different reasons, no stored row and nothing to change, yet listed together
    // in request order.
    EXPECT_EQ(receipt.skipped, (std::vector<ThreadRef>{{"a1", "missing"}, {"a1", "archived"}}));
    ASSERT_EQ(receipt.targets(), (std::vector<ThreadRef>{{"a1", "plain"}, {"a1", "labelled"}, {"a1", "labels only"}}));

    const std::vector<PendingAction> rows = pendingRows();
    // Stops the test here on a wrong count, since the checks below index the rows.
    ASSERT_EQ(rows.size(), 3u);
    // The whole text is compared to show that absent fields leave no key: there is no labelIDs,
    // inboxLabelIDs, snoozeLabelID, unsubscribe or sender. With no list to remove, the forward
    // patch says just that the thread leaves the inbox.
    EXPECT_EQ(writeTestPayloadText(rows[0]),
              R"({"action":{"archive":{}},"forward":{"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[]},)"
              R"("group":"request-1","inverse":{"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]},)"
              R"("undo":{"moveToInbox":{}}})");
    // The system label comes first and the rest follow sorted, while L3 is left out although the
    // thread holds it.
    const std::vector<std::string> inboxThenSorted{"INBOX", "L1", "L2"};
    const ActionPayload labelled = *actionPayload(rows[1]);
    EXPECT_EQ(labelled.inboxLabelIDs, inboxThenSorted);
    EXPECT_EQ(labelled.labelIDs, inboxThenSorted);
    EXPECT_EQ(labelled.forward.removeLabelIDs, inboxThenSorted);
    EXPECT_EQ(receipt.entries[1].inboxLabelIDs, inboxThenSorted);
    // The ordinary label survives the archive.
    EXPECT_EQ(threadLabels("a1", "labelled"), (std::vector<std::string>{"L3"}));
    // Not holding the system label, the thread is still in the inbox through L2.
    EXPECT_EQ(actionPayload(rows[2])->inboxLabelIDs, (std::vector<std::string>{"L2"}));

    // Rows come back in the order written and entries were added in the same loop, so equal
    // positions describe the same thread.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, receipt.entries[i].actionID);
        EXPECT_EQ(rows[i].kind, ActionKind::archive);
        EXPECT_EQ(rows[i].state, ActionState::queued);
        EXPECT_EQ(rows[i].attempts, 0);
        EXPECT_EQ(rows[i].createdAt, kLocalActionNow);
        // An archive can be taken back, so its row does not have to wait for the undo window to
        // end.
        EXPECT_EQ(rows[i].notBefore, std::nullopt);
        EXPECT_EQ(actionPayload(rows[i])->group, receipt.id);
        EXPECT_EQ(actionPayload(rows[i])->inverse, receipt.entries[i].inverse);
    }
    // Row ids are random, so the test can check just that they differ from each other and from the
    // request's id.
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_NE(rows[0].id, receipt.id);
}

// Runs each case on a thread of its own and checks the kind, the undo and the label ids stored in
// the row.
TEST_F(LocalActionWriteTest, EachActionQueuesItsKindAndUndo) {
    const struct {
        const char* name;
        MailAction action;
        // This and the labels describe the thread before the action; the fields after them are
        // what the write should produce.
        bool inInbox;
        std::vector<std::string> labels;
        ActionKind kind;
        std::optional<MailAction> undo;
        // Absent where the action names no label and no inbox labels were collected. A restore
        // into the inbox lists TRASH before INBOX, in the order the action names them.
        WriteTestLabels payloadLabels;
    } cases[] = {
        {"trash from the inbox", {MailAction::Trash{}}, true, {"INBOX"}, ActionKind::trash,
         MailAction{MailAction::RestoreFromTrash{.toInbox = true}}, std::nullopt},
        {"trash from elsewhere", {MailAction::Trash{}}, false, {"L3"}, ActionKind::trash,
         MailAction{MailAction::RestoreFromTrash{.toInbox = false}}, std::nullopt},
        {"restore into the inbox", {MailAction::RestoreFromTrash{.toInbox = true}}, false, {"TRASH"},
         ActionKind::removeLabel, MailAction{MailAction::Trash{}}, std::vector<std::string>{"TRASH", "INBOX"}},
        {"move to the inbox", {MailAction::MoveToInbox{}}, false, {}, ActionKind::addLabel,
         MailAction{MailAction::Archive{}}, std::vector<std::string>{"INBOX"}},
        {"mark read", {MailAction::MarkRead{}}, true, {"UNREAD"}, ActionKind::markRead,
         MailAction{MailAction::MarkUnread{}}, std::nullopt},
        {"add a label", {MailAction::AddLabel{"L3"}}, true, {}, ActionKind::addLabel,
         MailAction{MailAction::RemoveLabel{"L3"}}, std::vector<std::string>{"L3"}},
        {"snooze from the inbox", {MailAction::Snooze{Timestamp{9}}}, true, {"INBOX"}, ActionKind::snooze,
         MailAction{MailAction::Unsnooze{}}, std::nullopt},
        {"snooze out of the inbox", {MailAction::Snooze{Timestamp{9}}}, false, {}, ActionKind::snooze,
         MailAction{MailAction::RemoveLabel{"Label_Snoozed"}}, std::nullopt},
        {"unsnooze", {MailAction::Unsnooze{}}, false, {"Label_Snoozed"}, ActionKind::unsnooze,
         MailAction{MailAction::Archive{}}, std::nullopt},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh thread per case, t0, t1 and so on, keeps one case's changes away from the next,
        // since all share one store.
        const std::string threadID = "t" + std::to_string(number++);
        // Each thread is stored unread, so that marking it read has something to change; otherwise
        // it would be skipped and no entry made.
        storeThread("a1", threadID, c.inInbox, c.labels, true);
        const ActionReceipt receipt = writeAction(c.action, {{"a1", threadID}}, "request-" + threadID);
        // A skipped thread would leave no entry to look at below.
        ASSERT_EQ(receipt.entries.size(), 1u);
        EXPECT_EQ(receipt.entries[0].undo, c.undo);
        // Rows of earlier cases are still there; the last one written belongs to this case.
        const PendingAction row = pendingRows().back();
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.threadID, threadID);
        EXPECT_EQ(actionPayload(row)->labelIDs, c.payloadLabels);
        // The snooze label id belongs in the payload for these two actions and must stay absent
        // for the others.
        const bool snoozing = std::holds_alternative<MailAction::Snooze>(c.action.value) ||
                              std::holds_alternative<MailAction::Unsnooze>(c.action.value);
        EXPECT_EQ(actionPayload(row)->snoozeLabelID, snoozing ? std::optional<std::string>("Label_Snoozed") : std::nullopt);
    }
}

// Databases in use hold these texts in pending_action.kind: each case, named by its case name, keeps
// its kind whatever the order of MailAction's cases, and a case added without a line here fails.
TEST(LocalActionRowKind, StoresEveryActionUnderItsKindByName) {
    // Maps each case name to the text in the column. Three pairs differ in name and kind:
    // moveToInbox, restoreFromTrash and unsubscribe.
    const std::map<std::string_view, std::string_view> stored = {
        {"archive", "archive"},        {"moveToInbox", "addLabel"},     {"trash", "trash"},
        {"restoreFromTrash", "removeLabel"}, {"markRead", "markRead"}, {"markUnread", "markUnread"},
        {"addLabel", "addLabel"},      {"removeLabel", "removeLabel"},  {"snooze", "snooze"},
        {"unsnooze", "unsnooze"},      {"unsubscribe", "archive"},
    };
    using Cases = decltype(MailAction::value);
    // Expands over the indexes of the variant and checks one default-made value of each
    // alternative, so a new case is covered without being listed here. It must be possible to
    // create each case without arguments.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto check = [&](const auto& c) {
            const std::string_view name = std::decay_t<decltype(c)>::caseName;
            SCOPED_TRACE(name);
            // On failure this leaves the lambda alone, so the remaining cases are still checked,
            // and it keeps the lookup below from throwing on an unknown name.
            ASSERT_TRUE(stored.contains(name)) << "no stored kind listed";
            EXPECT_EQ(rawValue(LocalActionWrite::rowKind(MailAction{c})), stored.at(name));
        };
        (check(std::variant_alternative_t<I, Cases>{}), ...);
    }(std::make_index_sequence<std::variant_size_v<Cases>>{});
    // Catches the opposite mistake, a line in the table whose case no longer exists.
    EXPECT_EQ(stored.size(), std::variant_size_v<Cases>);
}

// Passes hand-made inverses to undoAction, which reaches combinations without having to build
// threads that would lead to them.
TEST(LocalActionUndo, FollowsTheInverse) {
    // Sets the two patch fields undoAction reads and leaves the rest at their defaults.
    const auto inverse = [](std::optional<bool> inInbox, std::optional<ThreadPatch::Wake> wake) {
        return ThreadPatch{.inInbox = inInbox, .wake = wake};
    };
    // Snoozes until 5 while the first inverse holds 3, so the expected 3 can come from nowhere but
    // the inverse.
    const MailAction snooze{MailAction::Snooze{Timestamp{5}}};
    const struct {
        const char* name;
        MailAction action;
        ThreadPatch inverse;
        std::optional<std::string> snoozeLabel;
        std::optional<MailAction> expected;
    } cases[] = {
        {"snooze moved from another time", snooze, inverse(std::nullopt, ThreadPatch::Wake::at(Timestamp{3})),
         "S", MailAction{MailAction::Snooze{Timestamp{3}}}},
        {"snooze from the inbox", snooze, inverse(true, ThreadPatch::Wake::never()), "S",
         MailAction{MailAction::Unsnooze{}}},
        {"snooze from elsewhere", snooze, inverse(std::nullopt, ThreadPatch::Wake::never()), "S",
         MailAction{MailAction::RemoveLabel{"S"}}},
        {"snooze from elsewhere without a label", snooze, inverse(std::nullopt, ThreadPatch::Wake::never()),
         std::nullopt, std::nullopt},
        {"unsnooze of a snoozed thread", {MailAction::Unsnooze{}}, inverse(false, ThreadPatch::Wake::at(Timestamp{7})),
         "S", MailAction{MailAction::Snooze{Timestamp{7}}}},
        {"unsnooze of a thread without a snooze", {MailAction::Unsnooze{}}, inverse(false, std::nullopt), "S",
         MailAction{MailAction::Archive{}}},
        {"remove label", {MailAction::RemoveLabel{"L1"}}, ThreadPatch{}, std::nullopt,
         MailAction{MailAction::AddLabel{"L1"}}},
        {"restore from the trash", {MailAction::RestoreFromTrash{}}, ThreadPatch{}, std::nullopt,
         MailAction{MailAction::Trash{}}},
        {"mark unread", {MailAction::MarkUnread{}}, ThreadPatch{}, std::nullopt, MailAction{MailAction::MarkRead{}}},
        {"unsubscribe", {MailAction::Unsubscribe{}}, inverse(true, std::nullopt), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalActionWrite::undoAction(c.action, c.inverse, c.snoozeLabel), c.expected);
    }
}

// The first account can snooze and the second cannot, so the error comes after the first thread
// has already been changed.
TEST_F(LocalActionWriteTest, SnoozeFailsWholeWhenAnAccountHasNoSnoozeLabel) {
    storeThread("a1", "t1", true, {"INBOX"});
    storeThread("a2", "t2", true, {"INBOX"});
    try {
        (void)writeAction({MailAction::Snooze{Timestamp{9}}}, {{"a1", "t1"}, {"a2", "t2"}});
        // Reached when nothing was thrown, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "the snooze was written";
    } catch (const ActionError& error) {
        EXPECT_EQ(error, ActionError::snoozeLabelMissing("a2"));
        EXPECT_STREQ(error.what(), "The account has no snooze label yet. Sync it once first.");
    }
    // The thread of a1 was already patched and queued when a2 failed. Its row, snooze, inbox flag
    // and labels must all be back as they were, which shows that the failed write was rolled back.
    EXPECT_TRUE(pendingRows().empty());
    EXPECT_EQ(snooze("a1", "t1"), std::nullopt);
    EXPECT_TRUE(thread("a1", "t1")->inInbox);
    EXPECT_EQ(threadLabels("a1", "t1"), (std::vector<std::string>{"INBOX"}));
}

// Follows the inbox labels from the thread into the snooze row and back again.
TEST_F(LocalActionWriteTest, SnoozeKeepsTheInboxLabelsForItsWake) {
    storeThread("a1", "t1", true, {"INBOX", "L3", "L1"});
    const ActionReceipt receipt = writeAction({MailAction::Snooze{Timestamp{9'000}}}, {{"a1", "t1"}});
    ASSERT_EQ(receipt.entries.size(), 1u);
    // L3 is missing from the saved list because it is no inbox label; it never leaves the thread,
    // as the next check shows.
    EXPECT_EQ(snooze("a1", "t1"), (SnoozeRecord{.accountID = "a1", .threadID = "t1", .wakeAt = Timestamp{9'000},
                                                .restoreLabelIDs = std::vector<std::string>{"INBOX", "L1"}}));
    EXPECT_EQ(threadLabels("a1", "t1"), (std::vector<std::string>{"L3", "Label_Snoozed"}));

    // Unsnoozing gives them back, read from the snooze row.
    (void)writeAction({MailAction::Unsnooze{}}, {{"a1", "t1"}}, "request-2");
    // The unsnooze deletes the row, so the labels in the payload below must have been read from it
    // before that.
    EXPECT_EQ(snooze("a1", "t1"), std::nullopt);
    // INBOX and L1 are back and the snooze label is gone, although the caller passed no labels.
    EXPECT_EQ(threadLabels("a1", "t1"), (std::vector<std::string>{"INBOX", "L1", "L3"}));
    EXPECT_EQ(actionPayload(pendingRows().back())->inboxLabelIDs, (std::vector<std::string>{"INBOX", "L1"}));
}

// Covers one thread with a way to unsubscribe and one without, then a request where no thread has
// one, then a request without threads.
TEST_F(LocalActionWriteTest, UnsubscribeWaitsOutTheUndoWindowAndSkipsThreadsWithoutAWay) {
    // Already out of the inbox, so the local change is empty; an archive would skip this thread,
    // but the unsubscribe must still be queued.
    storeThread("a1", "list", false, {"L3"});
    storeMessage("a1", "list", "m1", {{"List-Unsubscribe", "<mailto:leave@list.example>"}});
    storeThread("a1", "plain", true, {"INBOX"});
    storeMessage("a1", "plain", "m2", {{"Subject", "Hi"}});

    const ActionReceipt receipt = writeAction({MailAction::Unsubscribe{}}, {{"a1", "list"}, {"a1", "plain"}});
    EXPECT_EQ(receipt.skipped, (std::vector<ThreadRef>{{"a1", "plain"}}));
    ASSERT_EQ(receipt.entries.size(), 1u);
    // A sent unsubscribe cannot be reversed, so the entry offers no action for it.
    EXPECT_EQ(receipt.entries[0].undo, std::nullopt);
    const PendingAction row = pendingRows().at(0);
    EXPECT_EQ(row.kind, ActionKind::archive);
    // Waits until 1'700'000'010'000, the same moment the receipt's undo time ends.
    EXPECT_EQ(row.notBefore, Timestamp{kLocalActionNow.milliseconds + 10'000});
    EXPECT_EQ(row.waitMs, 10'000) << "the undo time runs on the monotonic clock";
    const ActionPayload payload = *actionPayload(row);
    // The address of the account that owns the thread, not the sender of the list's mail.
    EXPECT_EQ(payload.sender, "ann@example.com");
    // The link in the header names no subject, so "unsubscribe" is filled in.
    EXPECT_EQ(payload.unsubscribe, (UnsubscribeMethod{UnsubscribeMethod::Mail{.to = "leave@list.example",
                                                                               .subject = "unsubscribe"}}));
    // Looks at the text itself, to show that an absent undo leaves out the key and is not written
    // as null.
    EXPECT_EQ(columnWriter().write(nlohmann::json::parse(*row.payload)).find("\"undo\""), std::string::npos);
    // The skipped thread was not archived along the way.
    EXPECT_TRUE(thread("a1", "plain")->inInbox);

    // Neither target can be unsubscribed, one for lack of a header and one for lack of a stored
    // thread, so the request fails instead of returning a receipt full of skipped threads.
    try {
        (void)writeAction({MailAction::Unsubscribe{}}, {{"a1", "plain"}, {"a1", "missing"}}, "request-2");
        ADD_FAILURE() << "an unsubscribe without a way was written";
    } catch (const ActionError& error) {
        EXPECT_STREQ(error.what(), "This mail offers no way to unsubscribe.");
    }
    const ActionReceipt none = writeAction({MailAction::Unsubscribe{}}, {}, "request-3");
    // Entries and skipped are left at their empty defaults, while the undo time is set even though
    // nothing was queued.
    EXPECT_EQ(none, (ActionReceipt{.id = "request-3", .action = {MailAction::Unsubscribe{}},
                                   .undoableUntil = Timestamp{kLocalActionNow.milliseconds + 10'000}}));
    // The one row is from the first request; the failed and the empty one added none.
    EXPECT_EQ(pendingRows().size(), 1u);
}

TEST_F(LocalActionWriteTest, UndoDeadlineDropsTheRestOfAMillisecond) {
    const ActionReceipt receipt = write([](Connection& db) {
        // Called directly because the fixture's helper fixes the time and the window. No targets
        // are needed, as the deadline is worked out before the loop.
        return LocalActionWrite::writeAction(db, {MailAction::MarkRead{}}, {}, ActionLabels::gmail(), Timestamp{100},
                                             std::chrono::microseconds{2'999}, "r");
    });
    // 2'999 microseconds are 2.999 milliseconds; cutting gives 100 + 2 = 102, where rounding would
    // give 103.
    EXPECT_EQ(receipt.undoableUntil, Timestamp{102});
}

}  // namespace
}  // namespace velmo
