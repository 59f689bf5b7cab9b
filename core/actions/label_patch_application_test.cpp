/*
 * Runs label patches against a real store and compares both the returned inverse and the rows left
 * behind. The fixture stores a small account with labels, spaces and threads and derives its inbox
 * and space state, so that later differences come from the patch alone. A snapshot of seven tables
 * as sorted text lets a test compare the whole reachable state before, after and after undoing.
 * Further tests cover the empty patch, rename order, message lists, unknown stacks and when spaces
 * are recomputed.
 */
#include "core/actions/label_patch.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/detail/labelled_thread.hpp"
#include "core/queries/restacking.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_label.hpp"

namespace velmo {
namespace {

// Every row a label patch reaches, directly or through spaces and re-derivation, one text a row.
using LabelPatchTables = std::map<std::string, std::vector<std::string>>;

// The role keeps its default, which shows as the empty last field in the label snapshot.
MailLabel labelPatchLabel(const std::string& id, const std::string& name) {
    return MailLabel{.accountID = "a1", .id = id, .name = name, .type = LabelType::user};
}

class LabelPatchApplyTest : public StoreFixture {
protected:
    // Starts with L1 in two threads and the rule of trips, L2 as a low inbox label, and L3 on no
    // thread. Labels and spaces are stored before the threads that refer to them.
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            for (const MailLabel& label : {labelPatchLabel("L1", "Travel"), labelPatchLabel("L2", "Work"),
                                           labelPatchLabel("L3", "Old")}) {
                MailRecords::insert(db, label);
            }
            MailRecords::insert(db, InboxLabelRecord{.accountID = "a1", .labelID = "L2", .stack = Stack::low});
            SpaceDefinition(MailSpace{.id = "trips", .name = "Trips", .icon = "", .sortOrder = 0},
                            std::vector<SpaceRule::Content>{{.kind = SpaceRuleKind::label, .value = "Travel"}})
                .save(db);
            SpaceDefinition(MailSpace{.id = "work", .name = "Work", .icon = "", .sortOrder = 1},
                            std::vector<SpaceRule::Content>{})
                .save(db);
        });
        storeThread("t1", {"INBOX", "L1"});
        storeThread("t2", {"L2"});
        storeThread("t3", {"L1"});
        // The stored flags and stacks are the derived ones, so that re-deriving alone changes nothing.
        write([](Connection& db) {
            // Restacking takes the inbox itself and both labels in use, so each of the three
            // threads is reached through at least one of them.
            restackInboxLabels(db, "a1", {"INBOX", "L1", "L2"}, SystemLabels::gmail());
            recomputeSpaceMembership(db, std::nullopt);
        });
    }

    void storeThread(const std::string& id, const std::vector<std::string>& labelIDs) {
        write([&](Connection& db) { writeLabelledThread(db, id, labelIDs); });
    }

    // The patch runs inside the write transaction, as apply expects its caller to provide one.
    LabelPatch apply(const LabelPatch& patch) {
        return write([&](Connection& db) { return patch.apply(db, "a1", SystemLabels::gmail()); });
    }

    LabelPatchTables tables() {
        // In SQL, joining text with NULL gives NULL, so the columns that may be NULL are wrapped
        // in ifnull to keep the row readable.
        const std::map<std::string, std::string> queries{
            {"label", "SELECT account_id || '|' || id || '|' || name || '|' || type || '|' || ifnull(role, '') FROM label"},
            {"thread_label", "SELECT thread_id || '|' || label_id FROM thread_label"},
            {"message", "SELECT id || '|' || ifnull(label_ids, 'NULL') FROM message"},
            {"inbox_label", "SELECT label_id || '|' || stack FROM inbox_label"},
            {"space_rule", "SELECT space_id || '|' || kind || '|' || value FROM space_rule"},
            {"thread_space", "SELECT thread_id || '|' || space_id FROM thread_space"},
            {"thread", "SELECT id || '|' || in_inbox || '|' || stack FROM thread"},
        };
        return read([&queries](Connection& db) {
            LabelPatchTables result;
            for (const auto& [table, sql] : queries) {
                // Sorting by the joined text makes two snapshots equal whenever their rows are,
                // whatever order they were inserted in.
                result[table] = db.fetchAll(sql + " ORDER BY 1", {}, [](const Row& row) { return row.text(0); });
            }
            return result;
        });
    }
};

TEST_F(LabelPatchApplyTest, InverseUndoesExactlyTheEffectiveChanges) {
    // Each list mixes entries that take effect with ones that must be skipped. L1 already exists,
    // L9 does, not so its rename is dropped, t2 already holds L2 and lacks L9, and the last rule
    // repeats one added two entries before.
    const LabelPatch forward{
        .restoreLabels = {labelPatchLabel("L4", "Receipts"), labelPatchLabel("L1", "Another name")},
        .names = {{"L2", "Jobs"}, {"L9", "Missing"}},
        .threads = {ThreadLabelChange{"t1", {"L2"}, {"L1"}}, ThreadLabelChange{"t2", {"L2"}, {"L9"}},
                    ThreadLabelChange{"missing", {"L1"}, {}}},
        .messages = {MessageLabelChange{"m-t1", {"L2"}, {"L1"}}, MessageLabelChange{"m-missing", {"L1"}, {}}},
        .inbox = {InboxChoice{"L2", Stack::fyi}, InboxChoice{"L1", Stack::mustSee}, InboxChoice{"L3", std::nullopt}},
        .rules = {RuleChange{"trips", "Travel", " Jobs\n"}, RuleChange{"work", std::nullopt, "Jobs"},
                  RuleChange{"nowhere", std::nullopt, "Jobs"}, RuleChange{"work", std::nullopt, "Jobs"}},
        .removeLabelIDs = {"L3", "L8"},
    };
    const LabelPatchTables before = tables();

    const LabelPatch inverse = apply(forward);
    // Only effective entries come back, each reversed. L1 gets an inbox choice without a stack
    // because it had no row before, while L2 gets its old low stack back.
    EXPECT_EQ(inverse, (LabelPatch{
                           .restoreLabels = {labelPatchLabel("L3", "Old")},
                           .names = {{"L2", "Work"}},
                           .threads = {ThreadLabelChange{"t1", {"L1"}, {"L2"}}},
                           .messages = {MessageLabelChange{"m-t1", {"L1"}, {"L2"}}},
                           .inbox = {InboxChoice{"L2", Stack::low}, InboxChoice{"L1", std::nullopt}},
                           // The name added is the one stored, trimmed.
                           .rules = {RuleChange{"trips", "Jobs", "Travel"}, RuleChange{"work", "Jobs", std::nullopt}},
                           .removeLabelIDs = {"L4"},
                       }));
    const LabelPatchTables after = tables();
    EXPECT_EQ(after.at("label"), (std::vector<std::string>{"a1|L1|Travel|user|", "a1|L2|Jobs|user|",
                                                          "a1|L4|Receipts|user|"}));
    // The space nowhere does not exist, so its rule was dropped, and the repeated rule for work
    // was stored once.
    EXPECT_EQ(after.at("space_rule"), (std::vector<std::string>{"trips|label|Jobs", "work|label|Jobs"}));
    // Spaces follow the renamed label and the new rules.
    EXPECT_EQ(after.at("thread_space"), (std::vector<std::string>{"t1|trips", "t1|work", "t2|trips", "t2|work"}));
    // t3 carries L1, an inbox label now, and is derived into the inbox.
    EXPECT_EQ(before.at("thread")[2].substr(0, 5), "t3|0|");
    EXPECT_EQ(after.at("thread")[2].substr(0, 5), "t3|1|");

    // The inverse of the inverse serves as a redo: it must lead to the same rows as the first run
    // and return the same inverse again.
    const LabelPatch again = apply(inverse);
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(apply(again), inverse);
    EXPECT_EQ(tables(), after);
}

TEST_F(LabelPatchApplyTest, AnEmptyPatchChangesNothing) {
    const LabelPatchTables before = tables();
    // The inverse must be empty as well, so undoing a patch without effect does nothing either.
    EXPECT_EQ(apply(LabelPatch{}), LabelPatch{});
    EXPECT_EQ(tables(), before);
}

TEST_F(LabelPatchApplyTest, RenamesInAscendingIdOrder) {
    write([](Connection& db) {
        MailRecords::insert(db, labelPatchLabel("Label_9", "Nine"));
        MailRecords::insert(db, labelPatchLabel("Label_10", "Ten"));
        // The trigger logs each renamed id as it happens, since the label rows alone would not
        // show the order of the updates.
        db.execute("CREATE TEMP TABLE label_patch_renames (id TEXT)");
        db.execute("CREATE TEMP TRIGGER label_patch_renamed AFTER UPDATE OF name ON label "
                   "BEGIN INSERT INTO label_patch_renames VALUES (new.id); END");
    });
    // Ids compare byte by byte, and 1 sorts before 9, so Label_10 is renamed before Label_9
    // although it is written second here.
    const LabelPatch inverse = apply(LabelPatch{.names = {{"Label_9", "Nine!"}, {"Label_10", "Ten!"}}});
    EXPECT_EQ(inverse.names, (std::map<std::string, std::string>{{"Label_10", "Ten"}, {"Label_9", "Nine"}}));
    EXPECT_EQ(read([](Connection& db) {
                  // Rows were only appended to the log, so rowid order is the order of the
                  // renames.
                  return db.fetchAll("SELECT id FROM label_patch_renames ORDER BY rowid", {},
                                     [](const Row& row) { return row.text(0); });
              }),
              (std::vector<std::string>{"Label_10", "Label_9"}));
}

TEST_F(LabelPatchApplyTest, MessageListsKeepTheirOrderAndReadUnreadableListsAsEmpty) {
    // Sets up one ordered list, one NULL and one JSON value that is no list.
    write([](Connection& db) {
        db.execute("UPDATE message SET label_ids = '[\"A\",\"B\",\"C\"]' WHERE id = 'm-t1'");
        db.execute("UPDATE message SET label_ids = NULL WHERE id = 'm-t2'");
        db.execute("UPDATE message SET label_ids = '{\"not\":\"a list\"}' WHERE id = 'm-t3'");
    });
    // For m-t1, C is already held and only D is added, while A leaves. For m-t3 the unreadable
    // text counts as empty, so there is no X to remove.
    const LabelPatch inverse = apply(LabelPatch{.messages = {MessageLabelChange{"m-t1", {"C", "D"}, {"A"}},
                                                             MessageLabelChange{"m-t2", {"X"}, {}},
                                                             MessageLabelChange{"m-t3", {}, {"X"}}}});
    // m-t3 has no inverse entry because nothing was changed there.
    EXPECT_EQ(inverse.messages, (std::vector<MessageLabelChange>{{"m-t1", {"A"}, {"D"}}, {"m-t2", {}, {"X"}}}));
    // The text of m-t3 survives as it was, since a message without effective changes is not
    // rewritten.
    EXPECT_EQ(tables().at("message"), (std::vector<std::string>{"m-t1|[\"B\",\"C\",\"D\"]", "m-t2|[\"X\"]",
                                                               "m-t3|{\"not\":\"a list\"}"}));
}

TEST_F(LabelPatchApplyTest, InboxChoicesTreatAnUnknownStackAsNone) {
    write([](Connection& db) {
        // Writes the text directly, as the Stack type has no value for it.
        db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES ('a1', 'L3', 'someday')");
    });
    // The row counts as having no stack already, so asking for none is no change and the row
    // stays.
    EXPECT_EQ(apply(LabelPatch{.inbox = {InboxChoice{"L3", std::nullopt}}}), LabelPatch{});
    EXPECT_EQ(tables().at("inbox_label"), (std::vector<std::string>{"L2|low", "L3|someday"}));

    // A real stack replaces the unknown text. The inverse says none, because the old text cannot
    // be expressed as a stack.
    EXPECT_EQ(apply(LabelPatch{.inbox = {InboxChoice{"L3", Stack::fyi}}}).inbox,
              (std::vector<InboxChoice>{{"L3", std::nullopt}}));
    EXPECT_EQ(tables().at("inbox_label"), (std::vector<std::string>{"L2|low", "L3|fyi"}));
}

TEST_F(LabelPatchApplyTest, RecomputesSpacesOnlyForLabelAndRuleChanges) {
    // A membership the rules earn but that is missing shows whether every space was recomputed.
    const auto dropMembership = [this] {
        // t3 holds L1, whose name matches the rule of trips, so a full recomputation brings this
        // row back. No case below changes t3 itself, so an update limited to one thread would
        // leave it missing.
        write([](Connection& db) { db.execute("DELETE FROM thread_space WHERE thread_id = 't3'"); });
    };
    const auto hasMembership = [this] {
        const std::vector<std::string> rows = tables().at("thread_space");
        return std::find(rows.begin(), rows.end(), "t3|trips") != rows.end();
    };
    // The cases run one after another on the same rows, so each starts from what the earlier ones
    // left.
    const struct {
        const char* name;
        LabelPatch patch;
        bool recomputes;
    } cases[] = {
        {"threads", LabelPatch{.threads = {ThreadLabelChange{"t2", {"L3"}, {}}}}, false},
        {"messages", LabelPatch{.messages = {MessageLabelChange{"m-t2", {"L3"}, {}}}}, false},
        {"inbox", LabelPatch{.inbox = {InboxChoice{"L3", Stack::low}}}, false},
        {"rules", LabelPatch{.rules = {RuleChange{"work", std::nullopt, "Old"}}}, true},
        {"a rule already there", LabelPatch{.rules = {RuleChange{"trips", std::nullopt, "Travel"}}}, false},
        {"a rename", LabelPatch{.names = {{"L3", "Older"}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped again before each case, since a case that recomputes puts the row back.
        dropMembership();
        (void)apply(c.patch);
        // The rule that already exists is the telling case: a rule entry alone is not enough, it
        // has to change something before spaces are recomputed.
        EXPECT_EQ(hasMembership(), c.recomputes);
    }
}

}  // namespace
}  // namespace velmo
