/*
 * Checks how history records are folded into a change set and how that set is turned into a plan.
 * Small builders make wire records, with absent lists left unset, and the tests feed them to the
 * constructor and compare the result with whole expected values. The label rules and the planning
 * rules run as tables of named cases, where a field left out of an expected value stands for its
 * default, so anything extra in the result fails the case.
 */
#include "core/sync/change_set.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/gmail/gmail_wire.hpp"
#include "core/store/system_labels.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

using ChangeSetLabels = std::vector<std::string>;

// Thread and labels stay optional so that a test can leave either out; a reference without a
// thread is how the skipping of entries is exercised.
GmailMessageRef messageRef(std::string id, std::optional<std::string> thread, std::optional<ChangeSetLabels> labels) {
    GmailMessageRef ref;
    ref.id = std::move(id);
    ref.threadId = std::move(thread);
    ref.labelIds = std::move(labels);
    return ref;
}

GmailHistoryMessage changeSetMessage(std::string id, std::optional<std::string> thread,
                            std::optional<ChangeSetLabels> labels = std::nullopt) {
    return {messageRef(std::move(id), std::move(thread), std::move(labels))};
}

// The message's labels as Gmail lists them with a label change are not read: only the ids changed.
GmailHistoryLabelChange labelChange(std::string id, std::optional<std::string> thread, ChangeSetLabels changed) {
    GmailHistoryLabelChange change;
    // If these labels were ever read, "IGNORED" would turn up in a change's labels or label
    // changes and break the exact comparisons below.
    change.message = messageRef(std::move(id), std::move(thread), ChangeSetLabels{"IGNORED"});
    change.labelIds = std::move(changed);
    return change;
}

// The empty defaults let a test name just the lists it needs in a designated initializer. The
// fields must be named in this order, so `.deleted` comes before `.labelsAdded` even though the
// constructor reads deletions last.
struct Entries {
    std::vector<GmailHistoryMessage> added{}, deleted{};
    std::vector<GmailHistoryLabelChange> labelsAdded{}, labelsRemoved{};
};

// A record with the lists that have entries; the others are absent, as Gmail leaves them out.
GmailHistoryRecord record(std::string marker, Entries entries = {}) {
    GmailHistoryRecord record;
    record.id = std::move(marker);
    // An empty list leaves the optional unset, so `record("10")` has an id and no lists at all,
    // which exercises the constructor's fallback to an empty vector.
    if (!entries.added.empty()) record.messagesAdded = std::move(entries.added);
    if (!entries.deleted.empty()) record.messagesDeleted = std::move(entries.deleted);
    if (!entries.labelsAdded.empty()) record.labelsAdded = std::move(entries.labelsAdded);
    if (!entries.labelsRemoved.empty()) record.labelsRemoved = std::move(entries.labelsRemoved);
    return record;
}

GmailHistoryRecord added(std::string marker, std::vector<GmailHistoryMessage> messages) {
    return record(std::move(marker), {.added = std::move(messages)});
}
GmailHistoryRecord deleted(std::string marker, std::vector<GmailHistoryMessage> messages) {
    return record(std::move(marker), {.deleted = std::move(messages)});
}
GmailHistoryRecord labelsAdded(std::string marker, std::vector<GmailHistoryLabelChange> changes) {
    return record(std::move(marker), {.labelsAdded = std::move(changes)});
}
GmailHistoryRecord labelsRemoved(std::string marker, std::vector<GmailHistoryLabelChange> changes) {
    return record(std::move(marker), {.labelsRemoved = std::move(changes)});
}

// Goes through the index instead of searching the list, so each use also checks that the index
// points at the right entry. `at` throws on an unknown id or a bad position, which fails the test.
// The result is a copy.
ChangeSet::Change change(const ChangeSet& set, const std::string& messageID) {
    return set.changes.at(static_cast<std::size_t>(set.indexByMessage.at(messageID)));
}

const SystemLabels& gmail = SystemLabels::gmail();

TEST(ChangeSet, FromNoRecordsIsEmpty) {
    // The vector type is spelled out so that the constructor taking a history runs, to be compared
    // with the default one.
    const ChangeSet set(std::vector<GmailHistoryRecord>{});
    EXPECT_EQ(set, ChangeSet());
    EXPECT_EQ(set.lastMarker, std::nullopt);
    EXPECT_EQ(set.recordCount, 0);
}

TEST(ChangeSet, CountsEveryRecordButKeepsOnlyEntriesWithAThread) {
    const ChangeSet set({
        record("10"),
        labelsAdded("11", {labelChange("m1", "t1", {"STARRED"}), labelChange("m2", std::nullopt, {"INBOX"})}),
        added("12", {changeSetMessage("m3", std::nullopt, ChangeSetLabels{"INBOX"})}),
    });
    // Record 10 has no entries and the only entry of record 12 lacks a thread, yet both count, and
    // 12 is still the last marker.
    EXPECT_EQ(set.recordCount, 3);
    EXPECT_EQ(set.lastMarker, "12");
    ASSERT_EQ(set.changes.size(), 1u);
    // m2 sits in the same record as m1 but has no thread, so it leaves no change, no index entry
    // and no thread marker. The marker of m1 is 11, its own record's, not the set's last one.
    EXPECT_EQ(set.changes[0], (ChangeSet::Change{.messageID = "m1",
                                                 .threadID = "t1",
                                                 .labelChanges = {{.add = true, .labelIDs = {"STARRED"}}},
                                                 .marker = "11"}));
    EXPECT_EQ(set.indexByMessage, (std::map<std::string, std::int64_t>{{"m1", 0}}));
    EXPECT_EQ(set.lastMarkerByThread, (std::map<std::string, std::string>{{"t1", "11"}}));
}

TEST(ChangeSet, ReadsEachRecordAsAddedThenLabelsThenDeleted) {
    const ChangeSet set({
        // One record: m1 added and deleted (listed deleted first, still read added first), m2's
        // labels removed before they are added in the listing.
        record("20", {.added = {changeSetMessage("m1", "t1", ChangeSetLabels{"INBOX", "UNREAD"})},
                      .deleted = {changeSetMessage("m1", "t1")},
                      .labelsAdded = {labelChange("m2", "t2", {"A"})},
                      .labelsRemoved = {labelChange("m2", "t2", {"B"})}}),
        // m1 reported again under another thread: the first thread stays, the marker moves on.
        added("21", {changeSetMessage("m1", "t9", ChangeSetLabels{"SENT"})}),
    });
    ASSERT_EQ(set.changes.size(), 2u);
    const auto m1 = change(set, "m1");
    EXPECT_TRUE(m1.added);
    // The flag set by record 20 survives the addition in record 21: flags are only ever switched
    // on while the records are read.
    EXPECT_TRUE(m1.deleted);
    EXPECT_EQ(m1.threadID, "t1");
    EXPECT_EQ(m1.addedLabelIDs, ChangeSetLabels{"SENT"});  // a later addition replaces the labels
    EXPECT_EQ(m1.marker, "21");
    EXPECT_EQ(set.changes[0].messageID, "m1");

    const auto m2 = change(set, "m2");
    // Additions are read before removals within a record, so A comes first. The two stay separate
    // changes and are not merged into one.
    EXPECT_EQ(m2.labelChanges, (std::vector<ChangeSet::LabelChange>{{.add = true, .labelIDs = {"A"}},
                                                                    {.add = false, .labelIDs = {"B"}}}));
    EXPECT_EQ(m2.marker, "20");
    // Record 21 names t9 for m1, so t9 gets marker 21 and t1 stays at 20, although the change of
    // m1 still belongs to t1 and carries marker 21 itself.
    EXPECT_EQ(set.lastMarkerByThread, (std::map<std::string, std::string>{{"t1", "20"}, {"t2", "20"}, {"t9", "21"}}));
    EXPECT_EQ(set.labelIDs(), (std::set<std::string>{"A", "B", "SENT"}));  // the replaced labels are gone
}

TEST(ChangeSet, FinalLabelsFollowTheChangesInOrder) {
    using LC = ChangeSet::LabelChange;
    // Order matters in the expected lists, since the comparison is between vectors. In the second
    // case STARRED is appended at index 1 while INBOX, already held at index 0, is left alone. In
    // the last case removing Y, which was never held, changes nothing.
    const struct {
        const char* name;
        ChangeSetLabels addedWith;
        std::vector<LC> changes;
        ChangeSetLabels expected;
    } cases[] = {
        {"unread removed later", {"INBOX", "UNREAD"}, {{false, {"UNREAD"}}}, {"INBOX"}},
        {"an addition keeps held ids in place", {"INBOX"}, {{true, {"STARRED", "INBOX"}}}, {"INBOX", "STARRED"}},
        {"a removal drops every occurrence", {"A", "B", "A"}, {{false, {"A"}}}, {"B"}},
        {"removed then added back goes last", {"A", "B"}, {{false, {"A"}}, {true, {"A"}}}, {"B", "A"}},
        {"label changes without an addition", {}, {{true, {"X"}}, {false, {"Y"}}}, {"X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `added` stays false here: the final labels depend on the two lists alone, not on the
        // flags.
        const ChangeSet::Change subject{.messageID = "m", .threadID = "t", .addedLabelIDs = c.addedWith,
                                        .labelChanges = c.changes};
        EXPECT_EQ(subject.finalLabelIDs(), c.expected);
    }
}

TEST(ChangeSet, AppliesChangesOfHundredsOfThousandsOfLabels) {
    // Each id used to be searched for in the list it grows, and each change to copy the list.
    const std::size_t count = bySize<std::size_t>(250'000, 2'000);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back("L" + std::to_string(i));
    const std::vector<std::string> firstHalf(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count / 2));
    std::vector<ChangeSet::LabelChange> changes{{.add = true, .labelIDs = ids}, {.add = false, .labelIDs = firstHalf}};
    for (const std::string& id : firstHalf) changes.push_back({.add = true, .labelIDs = {id}});

    // The ids that were never removed keep their places, and those added back follow them: for
    // 2,000 that is L1000 to L1999, then L0 to L999.
    std::vector<std::string> expected(ids.begin() + static_cast<std::ptrdiff_t>(count / 2), ids.end());
    expected.insert(expected.end(), firstHalf.begin(), firstHalf.end());
    // INBOX is still held at this point, which accounts for the one label beyond the count. The
    // exact order is compared below, once INBOX has been removed as well.
    EXPECT_EQ(ChangeSet::labelsAfter({"INBOX"}, changes).size(), count + 1);
    changes.push_back({.add = false, .labelIDs = {"INBOX"}});
    EXPECT_EQ(ChangeSet::labelsAfter({"INBOX"}, changes), expected);
}

TEST(ChangeSet, BringsIntoMailboxOnlyThroughLabelChanges) {
    using LC = ChangeSet::LabelChange;
    // Inbox and sent count only when added, trash and spam only when removed, so the table also
    // holds the opposite direction for inbox and trash. The last case shows that a change which
    // decides nothing does not end the search.
    const struct {
        const char* name;
        std::vector<LC> changes;
        bool expected;
    } cases[] = {
        {"no label changes", {}, false},
        {"inbox added", {{true, {"STARRED", "INBOX"}}}, true},
        {"sent added", {{true, {"SENT"}}}, true},
        {"trash removed", {{false, {"TRASH"}}}, true},
        {"spam removed", {{false, {"SPAM"}}}, true},
        {"inbox removed", {{false, {"INBOX"}}}, false},
        {"trash added", {{true, {"TRASH"}}}, false},
        {"user label removed", {{false, {"Label_7"}}}, false},
        {"a later change decides", {{false, {"Label_7"}}, {true, {"INBOX"}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither `added` nor any starting labels are set, so the answer can come only from the
        // label changes.
        const ChangeSet::Change subject{.messageID = "m", .threadID = "t", .labelChanges = c.changes};
        EXPECT_EQ(subject.bringsIntoMailbox(gmail), c.expected);
    }
}

TEST(ChangeSet, PlansAgainstWhatTheStoreHolds) {
    using Plan = ChangeSet::Plan;
    // Each case names the stored messages first and the stored threads second. In the draft case
    // the removal of DRAFT leaves m1 with no labels, and it is planned, where its labels on
    // arrival are not what is judged. In the covering case m1 and m2 are held back until the
    // deletion of m3 queues t1, after which both are left out and only the deletion is listed
    // beside the thread. In the last case t2 is needed by m1 and m3 but queued once, ahead of t1.
    const struct {
        const char* name;
        std::vector<GmailHistoryRecord> records;
        // Both sets have the same type, so swapping them in a case would still compile and quietly
        // test something else.
        std::set<std::string> storedMessages, storedThreads;
        Plan expected;
    } cases[] = {
        {"new message of a stored thread", {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"INBOX"})})}, {}, {"t1"},
         Plan{.messagesToFetch = {"m1"}}},
        {"new message of an unstored thread", {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"INBOX"})})}, {}, {},
         Plan{.threadsToFetch = {"t1"}}},
        {"new spam is dropped", {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"SPAM"})})}, {}, {}, Plan{}},
        {"new trash is planned like any other", {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"TRASH"})})}, {}, {"t1"},
         Plan{.messagesToFetch = {"m1"}}},
        {"a draft that became mail is fetched",
         {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"DRAFT"})}), labelsRemoved("6", {labelChange("m1", "t1", {"DRAFT"})})},
         {},
         {},
         Plan{.threadsToFetch = {"t1"}}},
        {"a queued thread covers its single messages and label updates",
         {added("5", {changeSetMessage("m1", "t1", ChangeSetLabels{"INBOX"})}), labelsAdded("6", {labelChange("m2", "t1", {"STARRED"})}),
          deleted("7", {changeSetMessage("m3", "t1")})},
         {"m2", "m3"},
         {"t1"},
         Plan{.threadsToFetch = {"t1"}, .deletedMessageIDs = {"m3"}}},
        {"deleted stored message", {deleted("5", {changeSetMessage("m1", "t1")})}, {"m1"}, {"t1"},
         Plan{.threadsToFetch = {"t1"}, .deletedMessageIDs = {"m1"}}},
        {"deleted unstored message of a stored thread", {deleted("5", {changeSetMessage("m1", "t1")})}, {}, {"t1"}, Plan{}},
        {"deleted unstored message of an unstored thread",
         {deleted("5", {changeSetMessage("m1", "t1")}), labelsAdded("6", {labelChange("m9", "t1", {"Label_1"})})},
         {},
         {},
         Plan{.unknownThreads = {{"t1", "6"}}}},
        {"added and deleted in one record, stored",
         {record("5", {.added = {changeSetMessage("m1", "t1", ChangeSetLabels{"INBOX"})}, .deleted = {changeSetMessage("m1", "t1")}})},
         {"m1"},
         {"t1"},
         Plan{.threadsToFetch = {"t1"}, .deletedMessageIDs = {"m1"}}},
        {"label change of a stored message", {labelsAdded("5", {labelChange("m1", "t1", {"STARRED"})})}, {"m1"},
         {"t1"},
         Plan{.labelUpdates = {ChangeSet::Change{.messageID = "m1",
                                                 .threadID = "t1",
                                                 .labelChanges = {{.add = true, .labelIDs = {"STARRED"}}},
                                                 .marker = "5"}}}},
        {"trash removed from an unstored message", {labelsRemoved("5", {labelChange("m1", "t1", {"TRASH"})})}, {},
         {}, Plan{.threadsToFetch = {"t1"}}},
        {"user label removed from an unstored message", {labelsRemoved("5", {labelChange("m1", "t1", {"Label_1"})})},
         {},
         {},
         Plan{.unknownThreads = {{"t1", "5"}}}},
        {"user label removed from an unstored message of a stored thread",
         {labelsRemoved("5", {labelChange("m1", "t1", {"Label_1"})})},
         {},
         {"t1"},
         Plan{}},
        {"threads queued once, in the order first needed",
         {added("5", {changeSetMessage("m1", "t2", ChangeSetLabels{"INBOX"}), changeSetMessage("m2", "t1", ChangeSetLabels{"INBOX"}),
                      changeSetMessage("m3", "t2", ChangeSetLabels{"INBOX"})})},
         {},
         {},
         Plan{.threadsToFetch = {"t2", "t1"}}},
    };
    for (const auto& c : cases) {
        // Puts the case name into any failure message, since all cases share the one comparison
        // below.
        SCOPED_TRACE(c.name);
        // Runs the constructor and the planning together, so a case covers the path from wire
        // records to plan. The whole plan is compared: an expected `Plan{}` means that nothing is
        // fetched, deleted, relabelled or noted as unknown.
        EXPECT_EQ(ChangeSet(c.records).plan(c.storedMessages, c.storedThreads, gmail), c.expected);
    }
}

}  // namespace
}  // namespace velmo
