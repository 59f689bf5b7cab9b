/*
 * Checks a thread patch through its whole life: built from a mail action, written to JSON and read
 * back, masked by another patch, and applied to a stored thread. Most expectations compare the
 * patch's exact JSON text, so a change in key names, key order or omitted keys shows up here. The
 * plain tests need no store. The fixture tests store a thread, apply a patch, then apply the
 * inverse that call returned and expect the first state again.
 */
#include "core/actions/thread_patch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_labels.hpp"
#include "core/actions/mail_action.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "core/store/thread_space.hpp"

namespace velmo {
namespace {

using PatchTestWake = ThreadPatch::Wake;
using PatchTestLabels = std::optional<std::vector<std::string>>;

// Goes through the column writer, so the expected strings below are exact. Keys come out sorted,
// unset optional fields are left out, and both label lists are written even when empty.
std::string patchText(const ThreadPatch& patch) { return columnWriter().write(nlohmann::json(patch)); }

// Throws a `nlohmann::json::exception` for text that is not JSON and for JSON that is no patch;
// the `failure` helper below relies on that.
ThreadPatch patchFromText(std::string_view text) { return nlohmann::json::parse(text).get<ThreadPatch>(); }

// The thread as the store holds it: row, labels, snooze and spaces.
struct PatchedThreadState {
    // Empty when the store has no such thread, which is how the skipped-thread test tells that no
    // row was made.
    std::optional<MailThread> thread;
    // Compared in order. The expected lists follow the order the store reads labels in, not the
    // order they were given: a thread holding "Label_2" that gains "INBOX" and "Label_1" reads
    // back as INBOX, Label_1, Label_2.
    std::vector<std::string> labelIDs;
    std::optional<SnoozeRecord> snooze;
    std::vector<std::string> spaceIDs;
    // Compares the four parts together, so one comparison with an earlier snapshot proves that
    // row, labels, snooze and spaces all came back.
    bool operator==(const PatchedThreadState&) const = default;
};

// Runs each action through `forward` and pins the patch as text. An absent key means the patch
// leaves that property alone, which differs from a key that is false: "restore from trash only"
// has no `inInbox`, while archive has it as false.
TEST(ThreadPatchForward, EachActionMakesItsPatch) {
    const ActionLabels& gmail = ActionLabels::gmail();
    // Passed to each case of the table, though only snooze and unsnooze put it in their patch;
    // snooze adds it and unsnooze removes it.
    const std::optional<std::string> snoozeLabel = "Label_Snoozed";
    // Labels that stand for the inbox in place of the system label alone. Archive, unsubscribe and
    // snooze remove them, and move to inbox and unsnooze add them back with `setsInboxLabel`
    // false. Trash and add label are given them too and must ignore them.
    const PatchTestLabels inboxLabels = std::vector<std::string>{"INBOX", "Label_1"};
    const struct {
        const char* name;
        MailAction action;
        // Without a list the patch carries just the `inInbox` flag and names no inbox label. An
        // empty list gives the same patch for a move to the inbox, so `setsInboxLabel` appears
        // only when there are labels to restore.
        PatchTestLabels inboxLabelIDs;
        std::string expected;
    } cases[] = {
        {"archive through the system label", {MailAction::Archive{}}, std::nullopt,
         R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[]})"},
        {"archive through inbox labels", {MailAction::Archive{}}, inboxLabels,
         R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":["INBOX","Label_1"]})"},
        {"unsubscribe", {MailAction::Unsubscribe{}}, inboxLabels,
         R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":["INBOX","Label_1"]})"},
        {"move to inbox", {MailAction::MoveToInbox{}}, std::nullopt,
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]})"},
        {"move to inbox with an empty list", {MailAction::MoveToInbox{}}, std::vector<std::string>{},
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]})"},
        {"move to inbox restoring labels", {MailAction::MoveToInbox{}}, inboxLabels,
         R"({"addLabelIDs":["INBOX","Label_1"],"inInbox":true,"removeLabelIDs":[],"setsInboxLabel":false})"},
        {"trash", {MailAction::Trash{}}, inboxLabels, R"({"addLabelIDs":["TRASH"],"inInbox":false,"removeLabelIDs":[]})"},
        {"restore from trash to the inbox", {MailAction::RestoreFromTrash{.toInbox = true}}, std::nullopt,
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":["TRASH"]})"},
        {"restore from trash only", {MailAction::RestoreFromTrash{.toInbox = false}}, std::nullopt,
         R"({"addLabelIDs":[],"removeLabelIDs":["TRASH"]})"},
        {"mark read", {MailAction::MarkRead{}}, std::nullopt, R"({"addLabelIDs":[],"isUnread":false,"removeLabelIDs":[]})"},
        {"mark unread", {MailAction::MarkUnread{}}, std::nullopt,
         R"({"addLabelIDs":[],"isUnread":true,"removeLabelIDs":[]})"},
        {"add label", {MailAction::AddLabel{.labelID = "Label_2"}}, inboxLabels,
         R"({"addLabelIDs":["Label_2"],"removeLabelIDs":[]})"},
        {"remove label", {MailAction::RemoveLabel{.labelID = "Label_2"}}, std::nullopt,
         R"({"addLabelIDs":[],"removeLabelIDs":["Label_2"]})"},
        {"snooze", {MailAction::Snooze{.until = Timestamp{1'700'000'000'000}}}, inboxLabels,
         R"({"addLabelIDs":["Label_Snoozed"],"inInbox":false,"removeLabelIDs":["INBOX","Label_1"],)"
         R"("wake":{"at":{"_0":1700000000000}}})"},
        {"unsnooze restoring labels", {MailAction::Unsnooze{}}, inboxLabels,
         R"({"addLabelIDs":["INBOX","Label_1"],"inInbox":true,"removeLabelIDs":["Label_Snoozed"],)"
         R"("setsInboxLabel":false,"wake":{"never":{}}})"},
        {"unsnooze through the system label", {MailAction::Unsnooze{}}, std::nullopt,
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":["Label_Snoozed"],"wake":{"never":{}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares text and not patches, so a field that is written under a wrong key or wrongly
        // left out fails as well.
        EXPECT_EQ(patchText(ThreadPatch::forward(c.action, gmail, snoozeLabel, c.inboxLabelIDs)), c.expected);
    }
    // Without a snooze label the snooze and unsnooze patches name no label of it.
    EXPECT_EQ(patchText(ThreadPatch::forward({MailAction::Snooze{.until = Timestamp{5}}}, gmail, std::nullopt,
                                             std::nullopt)),
              R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[],"wake":{"at":{"_0":5}}})");
    // The wake is still written as "never" without a snooze label, because ending the snooze does
    // not depend on having a label for it.
    EXPECT_EQ(patchText(ThreadPatch::forward({MailAction::Unsnooze{}}, gmail, std::nullopt, std::nullopt)),
              R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[],"wake":{"never":{}}})");
}

// Covers both kinds of duplicate: "INBOX" is already in the patch, and "Label_1" comes twice in
// the list. Three given labels therefore add one entry, leaving two.
TEST(ThreadPatchForward, RestoringInboxLabelsAddsEachOnce) {
    ThreadPatch patch{.addLabelIDs = {"INBOX"}};
    patch.restoreInboxLabels(std::vector<std::string>{"INBOX", "Label_1", "Label_1"});
    EXPECT_EQ(patch.addLabelIDs, (std::vector<std::string>{"INBOX", "Label_1"}));
    // False even though "INBOX" is among the labels, since the list now says by itself which
    // labels come back.
    EXPECT_EQ(patch.setsInboxLabel, false);
}

TEST(ThreadPatchJSON, ReadsBackAndRefusesWhatIsNoPatch) {
    // Sets each field, with `isUnread` and `setsInboxLabel` false to show that a false flag is
    // still written, and a time below zero to show that the sign survives.
    const ThreadPatch full{.inInbox = true, .isUnread = false, .addLabelIDs = {"A"}, .removeLabelIDs = {"B", "C"},
                           .wake = PatchTestWake::at(Timestamp{-3}), .setsInboxLabel = false};
    EXPECT_EQ(patchText(full), R"({"addLabelIDs":["A"],"inInbox":true,"isUnread":false,"removeLabelIDs":["B","C"],)"
                               R"("setsInboxLabel":false,"wake":{"at":{"_0":-3}}})");
    // Covers a patch with everything set, one with nothing set, and the wake case that carries no
    // time.
    for (const ThreadPatch& patch : {full, ThreadPatch{}, ThreadPatch{.wake = PatchTestWake::never()}}) {
        EXPECT_EQ(patchFromText(patchText(patch)), patch);
    }
    // Keys that name no case do not count; null reads as absent.
    EXPECT_EQ(patchFromText(R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{"_0":1},"soon":{}},"inInbox":null})"),
              (ThreadPatch{.wake = PatchTestWake::at(Timestamp{1})}));

    // Returns the error text, or "decoded" when nothing was thrown. Just JSON exceptions are
    // caught, so another exception type escapes and fails the test.
    const auto failure = [](std::string_view text) -> std::string {
        try {
            (void)patchFromText(text);
        } catch (const nlohmann::json::exception& error) {
            return error.what();
        }
        return "decoded";
    };
    // Searched for within the message and not compared whole, because the library puts its own
    // prefix before the text.
    const std::string oneKey = "Invalid number of keys found, expected one.";
    // A wake must name exactly one known case. Here it names none; the next check names two. The
    // unknown "soon" above was ignored in that count, so "at" beside it still decoded.
    EXPECT_NE(failure(R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{}})").find(oneKey), std::string::npos);
    EXPECT_NE(failure(R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{"_0":1},"never":{}}})").find(oneKey),
              std::string::npos);
    // In order: a missing add list, a missing remove list, "at" without its time, a fractional
    // time, a label that is a number, a flag that is a number, and an array in place of the
    // object. Both lists are required even when empty, unlike the optional fields.
    for (const char* text : {R"({"removeLabelIDs":[]})", R"({"addLabelIDs":[]})",
                             R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{}}})",
                             R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{"_0":1.5}}})",
                             R"({"addLabelIDs":[1],"removeLabelIDs":[]})", R"({"addLabelIDs":[],"removeLabelIDs":[],"inInbox":1})",
                             "[]"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(failure(text), "decoded");
    }
}

// Masking drops from a patch whatever the other patch also touches, whichever value the other
// gives it. A label goes when the other names it in either list: removing A, B, C masked by a
// patch that adds B leaves A and C.
TEST(ThreadPatchMask, KeepsOnlyWhatTheOtherPatchLeavesAlone) {
    // Has the shape of an undo for an archive that took "Label_1" away. `setsInboxLabel` belongs
    // to `inInbox`: the later move to the inbox sets `inInbox`, so both go and just the label
    // stays, while a later label removal leaves both in place.
    const ThreadPatch archiveInverse{.inInbox = true, .addLabelIDs = {"Label_1"}, .setsInboxLabel = false};
    const ActionLabels& gmail = ActionLabels::gmail();
    const struct {
        const char* name;
        ThreadPatch patch;
        // Only the fields this patch sets matter. In the third case it sets a wake but no read
        // flag, so the wake at 9 is dropped and `isUnread` stays.
        ThreadPatch other;
        ThreadPatch expected;
    } cases[] = {
        {"a later removal of the label", archiveInverse,
         ThreadPatch::forward({MailAction::RemoveLabel{.labelID = "Label_1"}}, gmail, std::nullopt, std::nullopt),
         ThreadPatch{.inInbox = true, .setsInboxLabel = false}},
        {"a later move to the inbox", archiveInverse,
         ThreadPatch::forward({MailAction::MoveToInbox{}}, gmail, std::nullopt, std::nullopt),
         ThreadPatch{.addLabelIDs = {"Label_1"}}},
        {"flags and wake each by their own", ThreadPatch{.isUnread = true, .removeLabelIDs = {"A", "B", "C"},
                                                         .wake = PatchTestWake::at(Timestamp{9})},
         ThreadPatch{.addLabelIDs = {"B"}, .wake = PatchTestWake::never()},
         ThreadPatch{.isUnread = true, .removeLabelIDs = {"A", "C"}}},
        {"an empty patch masks nothing", archiveInverse, ThreadPatch{}, archiveInverse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.patch.masked(c.other), c.expected);
    }
}

// Gives the apply tests a store with one account, "a1", which the helpers below assume throughout.
class ThreadPatchApplyTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        // The space rule matches the label's name, "Travel", while threads carry its ID,
        // "Label_7". A thread with "Label_7" thus belongs to a space and one without it belongs to
        // none, which the tests use to see that applying a patch also updates spaces.
        write([](Connection& db) {
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_7", .name = "Travel",
                                              .type = LabelType::user});
            SpaceDefinition(MailSpace{.id = "trips", .name = "Trips", .icon = "", .sortOrder = 0},
                            std::vector<SpaceRule::Content>{{.kind = SpaceRuleKind::label, .value = "Travel"}})
                .save(db);
        });
    }

    // Stores a thread with consistent labels, flag and spaces. The caller must pass matching
    // values, such as "UNREAD" together with `isUnread`, as nothing here derives one from the
    // other.
    void storeThread(const std::string& id, bool inInbox, bool isUnread, const std::vector<std::string>& labelIDs,
                     std::optional<SnoozeRecord> snooze = std::nullopt) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a1", .id = id, .subject = "Hello",
                                               .lastDate = Timestamp{1'000}, .messageCount = 2,
                                               .isUnread = isUnread, .inInbox = inInbox});
            ThreadLabel::replaceLabels(db, "a1", id, labelIDs);
            // Has to follow the labels, since membership is worked out from them. Run earlier, a
            // thread stored with "Label_7" would start outside its space, and the snapshot taken
            // before the patch would not match the state after the undo.
            SpaceMembership::refreshThread(db, "a1", id);
            if (snooze) MailRecords::insert(db, *snooze);
        });
    }

    // Returns the inverse patch, or nothing when the thread is not stored.
    std::optional<ThreadPatch> apply(const ThreadPatch& patch, const std::string& threadID) {
        return write([&](Connection& db) { return patch.apply(db, "a1", threadID, ActionLabels::gmail()); });
    }

    // Reads the four parts inside one `read` call, to be compared as a single value.
    PatchedThreadState state(const std::string& threadID) {
        return read([&](Connection& db) {
            return PatchedThreadState{MailThread::fetchOne(db, "a1", threadID), ThreadLabel::labelIDs(db, "a1", threadID),
                                      SnoozeRecord::fetch(db, "a1", threadID),
                                      ThreadSpace::spaceIDs(db, "a1", threadID)};
        });
    }
};

// Each case states the thread before, the patch, the inverse it must yield and the labels it must
// leave. The inverse names just what really changed, so applying a patch that the thread already
// satisfies yields an inverse that does nothing.
TEST_F(ThreadPatchApplyTest, InverseUndoesExactlyWhatChanged) {
    const ActionLabels& gmail = ActionLabels::gmail();
    // Fixes the snooze label for the whole table, so a case gives just its action and, where it
    // matters, its inbox labels.
    const auto forward = [&gmail](MailAction action, PatchTestLabels inboxLabelIDs = std::nullopt) {
        return ThreadPatch::forward(action, gmail, "Label_Snoozed", inboxLabelIDs);
    };
    // Has labels to give back, so that moving the snooze from 50 to 90 can show that they are
    // kept.
    const SnoozeRecord kept{.accountID = "a1", .threadID = "t", .wakeAt = Timestamp{50},
                            .restoreLabelIDs = std::vector<std::string>{"INBOX"}};
    // Has no labels to give back. The inverse of unsnooze holds a wake time but no such list, so
    // the row it brings back can equal this one.
    const SnoozeRecord plain{.accountID = "a1", .threadID = "t", .wakeAt = Timestamp{50}};
    const struct {
        const char* name;
        bool inInbox;
        bool isUnread;
        std::vector<std::string> labelIDs;
        std::optional<SnoozeRecord> snooze;
        // Flags and labels move together when it is applied: marking read also takes "UNREAD"
        // away, and a plain move to the inbox also adds "INBOX", unless the thread is in the inbox
        // already.
        ThreadPatch patch;
        // Archiving through "Label_1" and "Label_9" a thread with INBOX, Label_1 and Label_2 gives
        // back just "Label_1": "Label_9" was never held, and "INBOX" returns with `inInbox`. A
        // thread that was in the inbox without "INBOX" gets `setsInboxLabel` false, so that the
        // undo does not add a label it never had.
        std::string inverse;
        // The labels after the patch and before the undo.
        std::vector<std::string> labelsAfter;
    } cases[] = {
        {"archive through the system label", true, true, {"INBOX", "UNREAD"}, std::nullopt,
         forward({MailAction::Archive{}}), R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]})", {"UNREAD"}},
        {"archive of an inbox thread without the system label", true, false, {"Label_1"}, std::nullopt,
         forward({MailAction::Archive{}}),
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[],"setsInboxLabel":false})", {"Label_1"}},
        {"archive through inbox labels", true, false, {"INBOX", "Label_1", "Label_2"}, std::nullopt,
         forward({MailAction::Archive{}}, std::vector<std::string>{"Label_1", "Label_9"}),
         R"({"addLabelIDs":["Label_1"],"inInbox":true,"removeLabelIDs":[]})", {"Label_2"}},
        {"archive of an archived thread", false, false, {"Label_1"}, std::nullopt, forward({MailAction::Archive{}}),
         R"({"addLabelIDs":[],"removeLabelIDs":[]})", {"Label_1"}},
        {"move to inbox restoring labels", false, false, {"Label_2"}, std::nullopt,
         forward({MailAction::MoveToInbox{}}, std::vector<std::string>{"INBOX", "Label_1"}),
         R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":["INBOX","Label_1"]})",
         {"INBOX", "Label_1", "Label_2"}},
        {"move to inbox through the system label", false, false, {}, std::nullopt, forward({MailAction::MoveToInbox{}}),
         R"({"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[]})", {"INBOX"}},
        {"move to inbox of an inbox thread lacking the label", true, false, {}, std::nullopt,
         forward({MailAction::MoveToInbox{}}), R"({"addLabelIDs":[],"removeLabelIDs":[]})", {}},
        {"trash", true, false, {"INBOX"}, std::nullopt, forward({MailAction::Trash{}}),
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":["TRASH"]})", {"TRASH"}},
        {"restore from trash", false, false, {"TRASH"}, std::nullopt, forward({MailAction::RestoreFromTrash{true}}),
         R"({"addLabelIDs":["TRASH"],"inInbox":false,"removeLabelIDs":[]})", {"INBOX"}},
        {"mark read", true, true, {"INBOX", "UNREAD"}, std::nullopt, forward({MailAction::MarkRead{}}),
         R"({"addLabelIDs":[],"isUnread":true,"removeLabelIDs":[]})", {"INBOX"}},
        {"mark read of a read thread", true, false, {"INBOX"}, std::nullopt, forward({MailAction::MarkRead{}}),
         R"({"addLabelIDs":[],"removeLabelIDs":[]})", {"INBOX"}},
        {"mark unread", false, false, {}, std::nullopt, forward({MailAction::MarkUnread{}}),
         R"({"addLabelIDs":[],"isUnread":false,"removeLabelIDs":[]})", {"UNREAD"}},
        {"add a held label", true, false, {"Label_1"}, std::nullopt, forward({MailAction::AddLabel{"Label_1"}}),
         R"({"addLabelIDs":[],"removeLabelIDs":[]})", {"Label_1"}},
        {"add a label into a space", true, false, {}, std::nullopt, forward({MailAction::AddLabel{"Label_7"}}),
         R"({"addLabelIDs":[],"removeLabelIDs":["Label_7"]})", {"Label_7"}},
        {"remove a label out of a space", true, false, {"Label_7"}, std::nullopt,
         forward({MailAction::RemoveLabel{"Label_7"}}), R"({"addLabelIDs":["Label_7"],"removeLabelIDs":[]})", {}},
        {"snooze", true, false, {"INBOX"}, std::nullopt, forward({MailAction::Snooze{Timestamp{90}}}),
         R"({"addLabelIDs":[],"inInbox":true,"removeLabelIDs":["Label_Snoozed"],"wake":{"never":{}}})",
         {"Label_Snoozed"}},
        {"snooze to another time", false, false, {"Label_Snoozed"}, kept, forward({MailAction::Snooze{Timestamp{90}}}),
         R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{"_0":50}}})", {"Label_Snoozed"}},
        {"snooze to the same time", false, false, {"Label_Snoozed"}, kept, forward({MailAction::Snooze{Timestamp{50}}}),
         R"({"addLabelIDs":[],"removeLabelIDs":[]})", {"Label_Snoozed"}},
        {"unsnooze", false, false, {"Label_Snoozed"}, plain,
         forward({MailAction::Unsnooze{}}, std::vector<std::string>{"INBOX"}),
         R"({"addLabelIDs":["Label_Snoozed"],"inInbox":false,"removeLabelIDs":["INBOX"],"wake":{"at":{"_0":50}}})",
         {"INBOX"}},
        {"unsnooze without a snooze row", false, false, {"Label_Snoozed"}, std::nullopt,
         forward({MailAction::Unsnooze{}}),
         R"({"addLabelIDs":["Label_Snoozed"],"inInbox":false,"removeLabelIDs":[]})",
         {"INBOX"}},
    };
    // Gives each case its own thread, t0, t1 and so on, so that the cases share one store without
    // touching each other's rows.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "t" + std::to_string(number++);
        std::optional<SnoozeRecord> snooze = c.snooze;
        // The records in the table carry a placeholder thread ID; the stored row must point to
        // this case's thread.
        if (snooze) snooze->threadID = id;
        storeThread(id, c.inInbox, c.isUnread, c.labelIDs, snooze);
        // Taken after storing and before the patch, as the state the undo has to reach.
        const PatchedThreadState before = state(id);

        const std::optional<ThreadPatch> inverse = apply(c.patch, id);
        // Stops here on failure, as the lines below dereference the result.
        ASSERT_TRUE(inverse);
        EXPECT_EQ(patchText(*inverse), c.inverse);
        const PatchedThreadState after = state(id);
        EXPECT_EQ(after.labelIDs, c.labelsAfter);
        // A flag that the patch does not set must keep its starting value, hence the fallback to
        // the case's own.
        EXPECT_EQ(after.thread->inInbox, c.patch.inInbox.value_or(c.inInbox));
        EXPECT_EQ(after.thread->isUnread, c.patch.isUnread.value_or(c.isUnread));
        // The thread is in a space exactly when it ends with "Label_7", because the fixture's one
        // space has that label as its rule.
        EXPECT_EQ(after.spaceIDs.empty(), !std::count(c.labelsAfter.begin(), c.labelsAfter.end(), "Label_7"));
        // Patches without a wake are left to the full comparison after the undo.
        if (c.patch.wake) {
            const bool snoozed = std::holds_alternative<PatchTestWake::At>(c.patch.wake->value);
            // A wake time leaves a row and "never" leaves none, also when there was none to begin
            // with. It is an assertion because the row is dereferenced next.
            ASSERT_EQ(after.snooze.has_value(), snoozed);
            if (snoozed) {
                EXPECT_EQ(after.snooze->wakeAt, std::get<PatchTestWake::At>(c.patch.wake->value).time);
                // Moving a snooze keeps the labels it gives back.
                EXPECT_EQ(after.snooze->restoreLabelIDs, snooze ? snooze->restoreLabelIDs : std::nullopt);
            }
        }

        // Applying an inverse gives an inverse in turn, so an undo goes through the same path as
        // the action it undoes.
        const std::optional<ThreadPatch> again = apply(*inverse, id);
        ASSERT_TRUE(again);
        EXPECT_EQ(state(id), before);
        // If the first application changed nothing, undoing it must change nothing either.
        if (inverse->changesNothing()) {
            EXPECT_TRUE(again->changesNothing());
        }
    }
}

TEST_F(ThreadPatchApplyTest, AThreadThatIsNotStoredIsSkippedWithNothingWritten) {
    // Uses "Label_7" as the snooze label, so a stray write could show as a label, a snooze row or
    // a space membership.
    const ThreadPatch snooze =
        ThreadPatch::forward({MailAction::Snooze{Timestamp{10}}}, ActionLabels::gmail(), "Label_7", std::nullopt);
    EXPECT_EQ(apply(snooze, "missing"), std::nullopt);
    // The default state has no row, no snooze and empty lists.
    EXPECT_EQ(state("missing"), PatchedThreadState{});
}

TEST(ThreadPatchChanges, OnlyFlagsListsAndWakeCount) {
    EXPECT_TRUE(ThreadPatch{}.changesNothing());
    // `setsInboxLabel` just qualifies how `inInbox` is carried out, so alone it has nothing to act
    // on.
    EXPECT_TRUE(ThreadPatch{.setsInboxLabel = false}.changesNothing());
    // Being set is what counts, not the value: a flag of false and a wake of "never" are both
    // changes.
    for (const ThreadPatch& patch : {ThreadPatch{.inInbox = false}, ThreadPatch{.isUnread = false},
                                     ThreadPatch{.addLabelIDs = {"A"}}, ThreadPatch{.removeLabelIDs = {"A"}},
                                     ThreadPatch{.wake = PatchTestWake::never()}}) {
        EXPECT_FALSE(patch.changesNothing()) << patchText(patch);
    }
    // "Never" and a wake at time zero are different patches, and this pins that their hashes
    // differ, so the hash must take in which wake case is held.
    EXPECT_NE(std::hash<ThreadPatch>{}(ThreadPatch{.wake = PatchTestWake::never()}),
              std::hash<ThreadPatch>{}(ThreadPatch{.wake = PatchTestWake::at(Timestamp{0})}));
}

}  // namespace
}  // namespace velmo
