/*
 * Checks the store's side of settings sync against a SQLite database: which documents it names,
 * what text it reads out of the tables, and what an applied cloud value leaves behind. The fixture
 * seeds two accounts and one filled space; its helpers build a short-lived side inside a write and
 * pass on a single call. Reads are compared as exact strings, because devices share that encoding.
 * Applying runs as a table of cases over one database, so a reset puts the seed back before each
 * case, and then the returned flag and a SQL check are judged separately.
 */
#include "core/settingssync/store_sync_side.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/settingssync/settings_sync_key.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The case table repeats this number as a literal inside its SQL checks on `updated_at`, so a
// change here must be made there too.
constexpr std::int64_t kStoreSyncSideNow = 1'767'225'600'000;

// The fallback is itself one of the accepted names. The cases use "rocket" and "../../x" as icons
// outside the set, so neither may be added to it.
SyncSpaceIcons storeSyncSideIcons() { return SyncSpaceIcons{.names = {"label", "mail", "snooze"}, .fallback = "label"}; }

// Accounts a1 (ann@example.com) and a2 (bob@example.com); user label L1 "Work" and a system label
// "Receipts" of a1; space s1 "Team" with a sender rule holding thread t1 of a1.
class StoreSyncSideTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        write([](Connection& db) {
            // "Receipts" exists only with type 'system', which the waiting-label case needs. The
            // INBOX row is there so that a snooze may name it and have it kept, unlike the unknown
            // "Elsewhere".
            db.execute(
                "INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L1', 'Work', 'user'), "
                "('a1', 'SYS_R', 'Receipts', 'system'), ('a1', 'INBOX', 'INBOX', 'system')");
            db.execute(
                "INSERT INTO thread (account_id, id, participants, last_date, message_count, is_unread, in_inbox, stack, "
                "has_attachment) VALUES ('a1', 't1', '[{\"email\":\"x@y.com\"}]', 5, 0, 0, 1, 'low', 0)");
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Team', 'mail', 0)");
            db.execute("INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'sender', 'x@y.com')");
            db.execute(
                "INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) "
                "VALUES ('a1', 't1', 's1', 1, 'low', 5, 0)");
        });
    }

    // Account documents are named by kind, a dot and the entry key of the address, so the tests
    // derive the hash instead of spelling it out.
    static std::string document(const char* kind, const char* email) {
        return std::string(kind) + "." + SettingsSyncKey::entryKey(email);
    }
    // The side keeps references to the connection and the icons, so it is built inside the
    // callback and dropped before the write ends. Each call gets a new side.
    bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& name) {
        return write([&](Connection& db) {
            StoreSyncSide side(db, SystemLabels::gmail(), icons, kStoreSyncSideNow);
            return side.apply(value, entry, name);
        });
    }
    // Goes through a write although it only reads, because the side is meant to work on the
    // connection of a write transaction.
    std::map<std::string, std::string> values(const std::string& name) {
        return write([&](Connection& db) {
            StoreSyncSide side(db, SystemLabels::gmail(), icons, kStoreSyncSideNow);
            return side.localValues(name);
        });
    }
    std::optional<std::string> text(const char* sql) {
        return read([sql](Connection& db) { return db.fetchText(sql); });
    }
    // A fetch without a value becomes -1, which differs from a real count of 0 and fails a
    // comparison with 1 without throwing.
    std::int64_t count(const char* sql) {
        return read([sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }

    // A member and not a temporary, because the side holds it by reference for as long as it
    // lives.
    SyncSpaceIcons icons = storeSyncSideIcons();
};

// With two accounts the list has 2 + 2 * 5 = 12 names. The time passed is 0 because naming
// documents stamps nothing.
TEST_F(StoreSyncSideTest, NamesTheSharedDocumentsThenFivePerAccountBySmallerHash) {
    const auto names = write([&](Connection& db) { return StoreSyncSide(db, SystemLabels::gmail(), icons, 0).documentNames(); });
    std::string first = SettingsSyncKey::entryKey("ann@example.com");
    std::string second = SettingsSyncKey::entryKey("bob@example.com");
    // The order of the hashes need not follow that of the addresses, so the test sorts them before
    // building the expected list.
    if (second < first) std::swap(first, second);
    std::vector<std::string> expected{"spaces", "senders"};
    for (const auto& hash : {first, second}) {
        for (const char* kind : {"exceptions", "labels", "snoozes", "threads", "notes"}) expected.push_back(std::string(kind) + "." + hash);
    }
    EXPECT_EQ(names, expected);
}

// One side of the round trip: rows go in as plain SQL and must come out in the text form that
// other devices read.
TEST_F(StoreSyncSideTest, ReadsEachDocumentFromItsTable) {
    write([](Connection& db) {
        // Inserted after the seeded sender rule but expected before it, so the order of insertion
        // must not show in the encoded rules.
        db.execute("INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'label', 'y')");
        // An empty colour here and the unset colour of s1 must both leave "c" out of the JSON;
        // only the "plum" of s3 produces it.
        db.execute("INSERT INTO space (id, name, icon, sort_order, icon_color) VALUES ('s2', 'Home', 'snooze', 1, '')");
        db.execute("INSERT INTO space (id, name, icon, sort_order, icon_color) VALUES ('s3', 'Trips', 'mail', 2, 'plum')");
        db.execute("INSERT INTO sender_override (email, stack, updated_at) VALUES ('ann@x.com', 'fyi', 1)");
        db.execute("INSERT INTO space_exception (account_id, thread_id, space_id) VALUES ('a1', 't1', 's1')");
        db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES ('a1', 'L1', 'low')");
        db.execute("INSERT INTO snooze (account_id, thread_id, wake_at, restore_label_ids) VALUES ('a1', 't1', 42, '[\"INBOX\"]')");
        // There is no thread row t2 and no restore labels are given: the snooze must still be
        // read, with "l" left out.
        db.execute("INSERT INTO snooze (account_id, thread_id, wake_at) VALUES ('a1', 't2', 43)");
        db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) VALUES ('a1', 't1', 'mustSee', 1)");
        db.execute("INSERT INTO assist_workspace_memory (account_id, body, updated_at) VALUES ('a1', 'Be brief.', 1), ('a2', '   ', 1)");
    });
    // The comparison is on the text itself, so key order, spacing and number form all count, not
    // just the JSON's meaning.
    EXPECT_EQ(values("spaces"),
              (std::map<std::string, std::string>{
                  {"s1", R"({"i":"mail","n":"Team","o":0,"r":[["label","y"],["sender","x@y.com"]]})"},
                  {"s2", R"({"i":"snooze","n":"Home","o":1,"r":[]})"},
                  {"s3", R"({"c":"plum","i":"mail","n":"Trips","o":2,"r":[]})"}}));
    EXPECT_EQ(values("senders"), (std::map<std::string, std::string>{{"ann@x.com", "fyi"}}));
    EXPECT_EQ(values(document("exceptions", "ann@example.com")), (std::map<std::string, std::string>{{"t1 s1", "1"}}));
    EXPECT_EQ(values(document("labels", "ann@example.com")), (std::map<std::string, std::string>{{"Work", "low"}}));
    EXPECT_EQ(values(document("snoozes", "ann@example.com")),
              (std::map<std::string, std::string>{{"t1", R"({"l":["INBOX"],"w":42})"}, {"t2", R"({"w":43})"}}));
    EXPECT_EQ(values(document("threads", "ann@example.com")), (std::map<std::string, std::string>{{"t1", "mustSee"}}));
    EXPECT_EQ(values(document("notes", "ann@example.com")), (std::map<std::string, std::string>{{"note", "Be brief."}}));
    // A blank note is no note.
    EXPECT_TRUE(values(document("notes", "bob@example.com")).empty());
    // Two ways to get nothing: a hash that belongs to neither seeded account, and a shared
    // document's name with a suffix it does not take.
    EXPECT_TRUE(values("labels.00000000000000000000").empty());
    EXPECT_TRUE(values("spaces.x").empty());
}

// Covers both meanings of the result: true also for entries that change nothing because they can
// never be read, false only where a later round may succeed.
TEST_F(StoreSyncSideTest, AppliesEachKindAsNamed) {
    const std::string exceptions = document("exceptions", "ann@example.com");
    const std::string labels = document("labels", "ann@example.com");
    const std::string threads = document("threads", "ann@example.com");
    const std::string notes = document("notes", "ann@example.com");
    const std::string snoozes = document("snoozes", "ann@example.com");
    const struct {
        const char* name;
        // Extra rows for a single case; an empty function means the seed is enough.
        std::function<void(Connection&)> before;
        // No value stands for a deletion, which differs from an empty or blank text.
        std::optional<std::string> value;
        // Entry first, then document, as in `apply`. Both are strings, so swapping them would
        // still compile.
        std::string entry, document;
        bool settled;
        const char* check;  // a query that gives 1 when the database holds what the row expects
    } cases[] = {
        {"a spaces deletion removes the space and its members", {}, std::nullopt, "s1", "spaces", true,
         "SELECT (SELECT COUNT(*) FROM space) + (SELECT COUNT(*) FROM thread_space) + (SELECT COUNT(*) FROM space_rule) = 0"},
        {"an undecodable space settles with no change", {}, "{\"n\":1}", "s1", "spaces", true,
         "SELECT COUNT(*) FROM space WHERE id = 's1' AND name = 'Team'"},
        {"a space's rules are replaced, normalised and its members rebuilt", {},
         R"({"i":"mail","n":"Team","o":4,"r":[["domain","@Y.com"],["sender",""],["colour","x"],["label"]],"c":"sage"})", "s1", "spaces",
         true,
         "SELECT (SELECT group_concat(kind || ':' || value) FROM space_rule) = 'domain:y.com' AND "
         "(SELECT sort_order || icon_color FROM space) = '4sage' AND (SELECT COUNT(*) FROM thread_space) = 1"},
        {"an icon outside the set keeps the space's icon", {}, R"({"i":"../../x","n":"Team","o":0,"r":[]})", "s1", "spaces", true,
         "SELECT COUNT(*) FROM space WHERE id = 's1' AND icon = 'mail'"},
        {"a new space with an icon outside the set gets the default", {}, R"({"i":"rocket","n":"New","o":1,"r":[]})", "s9", "spaces",
         true, "SELECT COUNT(*) FROM space WHERE id = 's9' AND icon = 'label' AND icon_color IS NULL"},
        {"a sender is stored trimmed and lowercased", {}, "fyi", " Ann@X.COM ", "senders", true,
         "SELECT COUNT(*) FROM sender_override WHERE email = 'ann@x.com' AND stack = 'fyi' AND updated_at = 1767225600000"},
        {"a stack text that names no stack settles with no change", {}, "urgent", "ann@x.com", "senders", true,
         "SELECT COUNT(*) = 0 FROM sender_override"},
        {"an exception before its space stays pending", {}, "1", "t1 s9", exceptions, false,
         "SELECT COUNT(*) = 0 FROM space_exception"},
        {"an exception takes the thread out of its space", {}, "1", "t1 s1", exceptions, true,
         "SELECT (SELECT COUNT(*) FROM space_exception) = 1 AND (SELECT COUNT(*) FROM thread_space) = 0"},
        {"an exception without both parts settles", {}, "1", "t1 ", exceptions, true, "SELECT COUNT(*) = 0 FROM space_exception"},
        {"a label that exists only as a system label waits", {}, "fyi", "Receipts", labels, false,
         "SELECT COUNT(*) = 0 FROM inbox_label"},
        {"a deletion for a label not here settles", {}, std::nullopt, "Receipts", labels, true, "SELECT COUNT(*) = 0 FROM inbox_label"},
        {"a user label gets its inbox stack", {}, "mustSee", "Work", labels, true,
         "SELECT COUNT(*) FROM inbox_label WHERE label_id = 'L1' AND stack = 'mustSee'"},
        {"a document of an account not here waits", {}, "fyi", "Work", "labels.00000000000000000000", false,
         "SELECT COUNT(*) = 0 FROM inbox_label"},
        {"a name that does not parse waits", {}, "fyi", "Work", "labels", false, "SELECT COUNT(*) = 0 FROM inbox_label"},
        {"a snooze keeps only the account's labels", {}, R"({"l":["INBOX","L1","Elsewhere"],"w":99})", "t1", snoozes, true,
         "SELECT COUNT(*) FROM snooze WHERE thread_id = 't1' AND wake_at = 99 AND restore_label_ids = '[\"INBOX\",\"L1\"]'"},
        {"a snooze deletion removes the row",
         [](Connection& db) { db.execute("INSERT INTO snooze (account_id, thread_id, wake_at) VALUES ('a1', 't1', 3)"); },
         std::nullopt, "t1", snoozes, true, "SELECT COUNT(*) = 0 FROM snooze"},
        {"a thread override moves the thread without stored signals", {}, "mustSee", "t1", threads, true,
         "SELECT COUNT(*) FROM thread WHERE id = 't1' AND stack = 'mustSee'"},
        {"a thread deletion without stored signals leaves its stack",
         [](Connection& db) {
             // The override says fyi while the thread itself is low. After the deletion the thread
             // must still be low, which shows that the removed override is not copied into it.
             db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) VALUES ('a1', 't1', 'fyi', 1)");
         },
         std::nullopt, "t1", threads, true,
         "SELECT (SELECT COUNT(*) FROM thread_stack_override) = 0 AND (SELECT stack FROM thread) = 'low'"},
        {"a note of three spaces empties the note and keeps its tags and tone",
         [](Connection& db) {
             // Tags, tone and the old time are filled so that the check can tell an update of the
             // row from its deletion or replacement: the body becomes empty, the time moves from 1
             // to the round's, the rest stays.
             db.execute("INSERT INTO assist_workspace_memory (account_id, body, updated_at, tags, tone) VALUES ('a1', 'Old', 1, 'T', 'warm')");
         },
         "   ", "note", notes, true,
         "SELECT COUNT(*) FROM assist_workspace_memory WHERE body = '' AND tags = 'T' AND tone = 'warm' AND updated_at = 1767225600000"},
        {"a note replaces only the body",
         [](Connection& db) {
             db.execute("INSERT INTO assist_workspace_memory (account_id, body, updated_at, tags, tone) VALUES ('a1', 'Old', 1, 'T', 'warm')");
         },
         "Be brief.", "note", notes, true,
         "SELECT COUNT(*) FROM assist_workspace_memory WHERE body = 'Be brief.' AND tags = 'T' AND tone = 'warm'"},
        {"a note under another key settles with no change", {}, "Hi", "other", notes, true,
         "SELECT COUNT(*) = 0 FROM assist_workspace_memory"},
    };
    // Because of the reset, a case depends on no earlier one and can be moved, added or removed
    // freely.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write([](Connection& db) {
            // Spaces other than s1 go, such as the s9 one case creates. The checks and the update
            // below read `space` without naming a row and rely on s1 being the only one.
            db.execute("DELETE FROM sender_override; DELETE FROM inbox_label; DELETE FROM snooze; DELETE FROM space_exception; "
                       "DELETE FROM thread_stack_override; DELETE FROM assist_workspace_memory; DELETE FROM space WHERE id <> 's1'");
            // The deletion case removes s1 altogether, so it has to be created again; where it
            // survived, the insert is ignored and the update that follows restores its fields.
            db.execute("INSERT OR IGNORE INTO space (id, name, icon, sort_order) VALUES ('s1', 'Team', 'mail', 0)");
            db.execute("UPDATE space SET name = 'Team', icon = 'mail', sort_order = 0, icon_color = NULL");
            // Rules are replaced outright, since a case may have left others, such as the domain
            // rule. This follows the insert of s1, which the rule names.
            db.execute("DELETE FROM space_rule; INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'sender', 'x@y.com')");
            db.execute("UPDATE thread SET stack = 'low'");
            // Puts the membership back after cases that remove it, such as the exception and the
            // space deletion.
            db.execute(
                "INSERT OR IGNORE INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) "
                "VALUES ('a1', 't1', 's1', 1, 'low', 5, 0)");
        });
        // Runs after the reset, which would otherwise delete the rows it adds.
        if (c.before) write(c.before);
        // An expectation that fails does not stop the loop, so the database check and the later
        // cases still run.
        EXPECT_EQ(apply(c.value, c.entry, c.document), c.settled);
        EXPECT_EQ(count(c.check), 1);
    }
}

}  // namespace
}  // namespace velmo
