#include "core/store/store_migrations.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/migrator.hpp"

namespace velmo {
namespace {

const std::vector<std::string> kMigrationNames = {
    "001_initial_schema", "002_assist_memory",  "003_spaces_and_sorting", "004_sync_progress",
    "005_snooze",         "007_thread_summary", "009_follow_up",          "010_draft_compose",
    "011_sync_phase",     "012_inbox_labels",   "013_send_as",            "014_planned_spaces",
    "015_settings_sync",  "016_writing_notes",  "017_read_receipts",      "018_label_order",
    "019_todos",          "020_tone_profile",   "021_space_icon_color",   "022_todo_steps",
    "023_inbox_order",
    "024_space_account_order",
    "025_archive_order",
    "026_message_thread_date",
    "027_sync_failures",
    "028_unicode_rule_values",
    "029_action_done_at",
    "030_space_recent",
    "031_rebuild_thread_space",
    "032_body_text_review",
    "033_todo_cloud_identity",
    "034_search_recipients",
    "035_thread_unread_recent",
    "036_search_blocks",
    "037_search_vocabulary",
    "038_search_vocabulary_columns",
    "039_message_account_date",
    "040_action_wait",
};

// The schema as the mail database must hold it, one block per table in name order: columns in
// table order (type, NOT NULL, default, place in the primary key), foreign keys, UNIQUE
// constraints, indexes (DESC columns and partial WHERE clauses shown) and triggers. Written from
// the schema's description, not from the migrations.
constexpr std::string_view kGoldenSchema = R"(account
  id TEXT KEY 1
  email TEXT NOT NULL
  history_id TEXT
  sync_state TEXT NOT NULL
  backfill_page TEXT
  watch_expires INTEGER
  inbox_synced_at INTEGER
  backfill_done_at INTEGER
  sync_phase TEXT
  threads_total INTEGER
  inbox_total INTEGER
  sync_error TEXT
  UNIQUE (email)
assist_space_memory
  space_id TEXT NOT NULL KEY 1
  body TEXT NOT NULL
  updated_at INTEGER NOT NULL
  tags TEXT
  tone TEXT
assist_thread_memory
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  body TEXT NOT NULL
  updated_at INTEGER NOT NULL
  tags TEXT
  tone TEXT
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
assist_tone_profile
  account_id TEXT NOT NULL KEY 1
  body TEXT NOT NULL
  learned_at INTEGER
  sample_count INTEGER NOT NULL DEFAULT 0
  updated_at INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
assist_workspace_memory
  account_id TEXT NOT NULL KEY 1
  body TEXT NOT NULL
  updated_at INTEGER NOT NULL
  tags TEXT
  tone TEXT
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
attachment
  account_id TEXT NOT NULL KEY 1
  message_id TEXT NOT NULL KEY 2
  attachment_id TEXT NOT NULL KEY 3
  filename TEXT
  mime_type TEXT
  size INTEGER
  content_id TEXT
  local_path TEXT
body_text_review
  account_id TEXT NOT NULL KEY 1
  message_id TEXT NOT NULL KEY 2
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
draft
  id TEXT KEY 1
  account_id TEXT NOT NULL
  thread_id TEXT
  in_reply_to TEXT
  to_addrs TEXT
  cc_addrs TEXT
  bcc_addrs TEXT
  subject TEXT
  body_text TEXT
  attachments TEXT
  updated_at INTEGER NOT NULL
  kind TEXT NOT NULL DEFAULT 'new'
  send_at INTEGER
  follow_up_at INTEGER
  from_email TEXT
  read_receipt INTEGER NOT NULL DEFAULT 0
follow_up
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  message_id TEXT NOT NULL
  sent_at INTEGER NOT NULL
  remind_at INTEGER NOT NULL
  fired_at INTEGER
  notified_at INTEGER
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
  INDEX follow_up_remind (remind_at)
inbox_label
  account_id TEXT NOT NULL KEY 1
  label_id TEXT NOT NULL KEY 2
  stack TEXT NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
label
  account_id TEXT NOT NULL KEY 1
  id TEXT NOT NULL KEY 2
  name TEXT NOT NULL
  type TEXT NOT NULL
  role TEXT
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
label_order
  account_id TEXT NOT NULL KEY 1
  label_id TEXT NOT NULL KEY 2
  position INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
label_review
  account_id TEXT NOT NULL KEY 1
  reviewed_at INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
message
  account_id TEXT NOT NULL KEY 1
  id TEXT NOT NULL KEY 2
  thread_id TEXT NOT NULL
  from_addr TEXT
  to_addrs TEXT
  cc_addrs TEXT
  date INTEGER NOT NULL
  headers TEXT
  label_ids TEXT
  body_state TEXT NOT NULL
  INDEX message_account_date (account_id, date)
  INDEX message_thread (account_id, thread_id, date)
  TRIGGER message_thread_date_message_added: CREATE TRIGGER message_thread_date_message_added AFTER INSERT ON message BEGIN INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date) SELECT NEW.rowid, t.rowid, t.last_date FROM thread t WHERE t.account_id = NEW.account_id AND t.id = NEW.thread_id; INSERT INTO search_block (block, last_date) SELECT NEW.rowid >> 10, d.last_date FROM message_thread_date d WHERE d.message_rowid = NEW.rowid ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date; END
  TRIGGER message_thread_date_message_moved: CREATE TRIGGER message_thread_date_message_moved AFTER UPDATE OF account_id, thread_id ON message WHEN OLD.account_id IS NOT NEW.account_id OR OLD.thread_id IS NOT NEW.thread_id BEGIN DELETE FROM message_thread_date WHERE message_rowid = OLD.rowid; INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date) SELECT NEW.rowid, t.rowid, t.last_date FROM thread t WHERE t.account_id = NEW.account_id AND t.id = NEW.thread_id; INSERT INTO search_block (block, last_date) SELECT NEW.rowid >> 10, d.last_date FROM message_thread_date d WHERE d.message_rowid = NEW.rowid ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date; END
  TRIGGER message_thread_date_message_removed: CREATE TRIGGER message_thread_date_message_removed AFTER DELETE ON message BEGIN DELETE FROM message_thread_date WHERE message_rowid = OLD.rowid; END
message_body
  account_id TEXT NOT NULL KEY 1
  message_id TEXT NOT NULL KEY 2
  html TEXT
  text TEXT
message_thread_date
  message_rowid INTEGER KEY 1
  thread_rowid INTEGER NOT NULL
  last_date INTEGER NOT NULL
  INDEX message_thread_date_thread (thread_rowid)
pending_action
  id TEXT KEY 1
  account_id TEXT NOT NULL
  kind TEXT NOT NULL
  thread_id TEXT
  payload TEXT
  created_at INTEGER NOT NULL
  not_before INTEGER
  attempts INTEGER NOT NULL DEFAULT 0
  state TEXT NOT NULL
  done_at INTEGER
  wait_ms INTEGER
planned_space
  id TEXT KEY 1
  name TEXT NOT NULL
  icon TEXT NOT NULL
  sort_order INTEGER NOT NULL
  template TEXT
  rules TEXT NOT NULL DEFAULT ''
  space_id TEXT
read_receipt
  account_id TEXT NOT NULL KEY 1
  message_id TEXT NOT NULL KEY 2
  action_id TEXT
  sent_at INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
search_block
  block INTEGER KEY 1
  last_date INTEGER NOT NULL
search_index
  VIRTUAL CREATE VIRTUAL TABLE search_index USING fts5( subject, sender, body, account_id UNINDEXED, thread_id UNINDEXED, message_id UNINDEXED, tokenize = 'unicode61 remove_diacritics 2' )
  subject
  sender
  body
  account_id
  thread_id
  message_id
search_index_vocabulary
  VIRTUAL CREATE VIRTUAL TABLE search_index_vocabulary USING fts5vocab(search_index, col)
  term
  col
  doc
  cnt
search_recipients
  VIRTUAL CREATE VIRTUAL TABLE search_recipients USING fts5(recipients, tokenize = 'trigram', detail = 'none')
  recipients
send_as
  account_id TEXT NOT NULL KEY 1
  email TEXT NOT NULL KEY 2
  display_name TEXT
  reply_to TEXT
  is_primary INTEGER NOT NULL
  is_default INTEGER NOT NULL
  is_verified INTEGER NOT NULL
  position INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
sender_override
  email TEXT KEY 1
  stack TEXT NOT NULL
  updated_at INTEGER NOT NULL
settings_sync
  document TEXT NOT NULL KEY 1
  entry TEXT NOT NULL KEY 2
  stamp INTEGER NOT NULL
  device TEXT NOT NULL
  value TEXT
  pending INTEGER NOT NULL
settings_sync_state
  name TEXT NOT NULL KEY 1
  value TEXT NOT NULL
snooze
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  wake_at INTEGER NOT NULL
  restore_label_ids TEXT
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
  INDEX snooze_wake (wake_at)
space
  id TEXT KEY 1
  name TEXT NOT NULL
  icon TEXT NOT NULL
  sort_order INTEGER NOT NULL
  icon_color TEXT
space_exception
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  space_id TEXT NOT NULL KEY 3
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
  FOREIGN KEY (space_id) REFERENCES space (id) ON DELETE CASCADE
space_rule
  space_id TEXT NOT NULL KEY 1
  kind TEXT NOT NULL KEY 2
  value TEXT NOT NULL KEY 3
  FOREIGN KEY (space_id) REFERENCES space (id) ON DELETE CASCADE
  INDEX space_rule_match (kind, value, space_id)
sync_failure
  account_id TEXT NOT NULL KEY 1
  pass TEXT NOT NULL KEY 2
  item TEXT NOT NULL KEY 3
  runs INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
thread
  account_id TEXT NOT NULL KEY 1
  id TEXT NOT NULL KEY 2
  subject TEXT
  snippet TEXT
  participants TEXT
  last_date INTEGER NOT NULL
  message_count INTEGER NOT NULL
  is_unread INTEGER NOT NULL
  in_inbox INTEGER NOT NULL
  stack TEXT NOT NULL
  has_attachment INTEGER NOT NULL
  history_id TEXT
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
  INDEX thread_archive_account_date (account_id, last_date DESC, id, in_inbox) WHERE in_inbox = 0
  INDEX thread_inbox (account_id, in_inbox, stack, last_date DESC)
  INDEX thread_inbox_account_date (account_id, last_date DESC) WHERE in_inbox = 1
  INDEX thread_inbox_stack_date (stack, last_date DESC, account_id, in_inbox) WHERE in_inbox = 1
  INDEX thread_recent (last_date DESC, account_id, id)
  INDEX thread_unread (account_id, stack) WHERE in_inbox = 1 AND is_unread = 1
  INDEX thread_unread_recent (last_date DESC, account_id, id) WHERE is_unread = 1
  INDEX thread_without_history (account_id) WHERE history_id IS NULL
  TRIGGER message_thread_date_thread_added: CREATE TRIGGER message_thread_date_thread_added AFTER INSERT ON thread BEGIN INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date) SELECT m.rowid, NEW.rowid, NEW.last_date FROM message m WHERE m.account_id = NEW.account_id AND m.thread_id = NEW.id; INSERT INTO search_block (block, last_date) SELECT d.message_rowid >> 10, NEW.last_date FROM message_thread_date d WHERE d.thread_rowid = NEW.rowid ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date; END
  TRIGGER message_thread_date_thread_dated: CREATE TRIGGER message_thread_date_thread_dated AFTER UPDATE OF last_date ON thread WHEN OLD.last_date IS NOT NEW.last_date BEGIN UPDATE message_thread_date SET last_date = NEW.last_date WHERE thread_rowid = NEW.rowid; INSERT INTO search_block (block, last_date) SELECT d.message_rowid >> 10, NEW.last_date FROM message_thread_date d WHERE d.thread_rowid = NEW.rowid AND NEW.last_date > OLD.last_date ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date; END
  TRIGGER message_thread_date_thread_moved: CREATE TRIGGER message_thread_date_thread_moved AFTER UPDATE OF account_id, id ON thread WHEN OLD.account_id IS NOT NEW.account_id OR OLD.id IS NOT NEW.id BEGIN DELETE FROM message_thread_date WHERE thread_rowid = OLD.rowid; INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date) SELECT m.rowid, NEW.rowid, NEW.last_date FROM message m WHERE m.account_id = NEW.account_id AND m.thread_id = NEW.id; INSERT INTO search_block (block, last_date) SELECT d.message_rowid >> 10, NEW.last_date FROM message_thread_date d WHERE d.thread_rowid = NEW.rowid ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date; END
  TRIGGER message_thread_date_thread_removed: CREATE TRIGGER message_thread_date_thread_removed AFTER DELETE ON thread BEGIN DELETE FROM message_thread_date WHERE thread_rowid = OLD.rowid; END
  TRIGGER thread_space_follows_thread: CREATE TRIGGER thread_space_follows_thread AFTER UPDATE OF in_inbox, stack, last_date, is_unread ON thread WHEN OLD.in_inbox IS NOT NEW.in_inbox OR OLD.stack IS NOT NEW.stack OR OLD.last_date IS NOT NEW.last_date OR OLD.is_unread IS NOT NEW.is_unread BEGIN UPDATE thread_space SET in_inbox = NEW.in_inbox, stack = NEW.stack, last_date = NEW.last_date, is_unread = NEW.is_unread WHERE account_id = NEW.account_id AND thread_id = NEW.id; END
  TRIGGER thread_space_leaves_with_thread: CREATE TRIGGER thread_space_leaves_with_thread AFTER DELETE ON thread BEGIN DELETE FROM thread_space WHERE account_id = OLD.account_id AND thread_id = OLD.id; END
thread_label
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  label_id TEXT NOT NULL KEY 3
  INDEX thread_label_by_label (account_id, label_id, thread_id)
thread_space
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  space_id TEXT NOT NULL KEY 3
  in_inbox INTEGER NOT NULL
  stack TEXT NOT NULL
  last_date INTEGER NOT NULL
  is_unread INTEGER NOT NULL
  FOREIGN KEY (space_id) REFERENCES space (id) ON DELETE CASCADE
  INDEX thread_space_account_date (account_id, space_id, in_inbox, last_date DESC, stack, is_unread, thread_id)
  INDEX thread_space_inbox (space_id, in_inbox, stack, last_date DESC, is_unread, account_id, thread_id)
  INDEX thread_space_recent (space_id, last_date DESC, account_id, thread_id)
thread_stack_override
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  stack TEXT NOT NULL
  updated_at INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
thread_summary
  account_id TEXT NOT NULL KEY 1
  thread_id TEXT NOT NULL KEY 2
  message_id TEXT NOT NULL
  summary TEXT
  asks_action INTEGER
  is_receipt INTEGER
  from_person INTEGER
  created_at INTEGER NOT NULL
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
todo
  id TEXT KEY 1
  title TEXT
  account_email TEXT
  thread_id TEXT
  subject_local TEXT
  due_day TEXT
  due_minute INTEGER
  created_at INTEGER NOT NULL
  completed_at INTEGER
  updated_at INTEGER NOT NULL
  deleted_at INTEGER
  note TEXT
  parent_id TEXT
  sort_key REAL
  cloud_identity TEXT
  INDEX todo_open (completed_at, due_day, due_minute)
  INDEX todo_parent (parent_id, sort_key)
  INDEX todo_thread (account_email, thread_id)
todo_sync_pending
  id TEXT KEY 1
  updated_at INTEGER NOT NULL
written_to
  email TEXT NOT NULL KEY 1
  account_id TEXT NOT NULL KEY 2
  FOREIGN KEY (account_id) REFERENCES account (id) ON DELETE CASCADE
)";

std::string collapseWhitespace(const std::string& text) {
    std::istringstream words(text);
    std::string word, result;
    while (words >> word) result += (result.empty() ? "" : " ") + word;
    return result;
}

struct SchemaObject {
    std::string name;
    std::string table;
    std::string sql;
};

// The ordinary and virtual tables of the main schema, leaving out SQLite's own, the full-text
// index's shadow tables and the migrator's bookkeeping.
std::map<std::string, std::string> tables(Connection& db) {
    std::map<std::string, std::string> found;  // name -> type
    db.forEachRow("PRAGMA main.table_list", {}, [&](const Row& row) {
        const auto name = row.text("name"), type = row.text("type");
        if (name.starts_with("sqlite_") || name == "applied_migration" || type == "shadow") return;
        found.emplace(name, type);
    });
    return found;
}

std::vector<std::string> columnNames(Connection& db, const std::string& table) {
    return db.fetchAll("SELECT name FROM pragma_table_info(:table) ORDER BY cid", {{":table", table}},
                       [](const Row& row) { return row.text(0); });
}

std::string describeSchema(Connection& db) {
    std::ostringstream out;
    for (const auto& [table, type] : tables(db)) {
        out << table << "\n";
        const SqlArguments byTable = {{":table", table}};
        if (type == "virtual") {
            out << "  VIRTUAL "
                << collapseWhitespace(*db.fetchText("SELECT sql FROM sqlite_master WHERE name = :table", byTable)) << "\n";
        }
        db.forEachRow("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:table) ORDER BY cid",
                      byTable, [&](const Row& row) {
                          out << "  " << row.text(0);
                          if (!row.text(1).empty()) out << " " << row.text(1);
                          if (row.int64(2) != 0) out << " NOT NULL";
                          if (!row.isNull(3)) out << " DEFAULT " << row.text(3);
                          if (row.int64(4) != 0) out << " KEY " << row.int64(4);
                          out << "\n";
                      });
        // In the order of the referencing columns, as SQLite numbers foreign keys backwards.
        db.forEachRow("SELECT f.\"from\", f.\"table\", f.\"to\", f.on_delete FROM pragma_foreign_key_list(:table) AS f "
                      "JOIN pragma_table_info(:table) AS c ON c.name = f.\"from\" ORDER BY c.cid",
                      byTable, [&](const Row& row) {
                          out << "  FOREIGN KEY (" << row.text(0) << ") REFERENCES " << row.text(1) << " ("
                              << row.text(2) << ") ON DELETE " << row.text(3) << "\n";
                      });
        // Primary-key indexes are shown by the KEY marks above.
        db.forEachRow("SELECT name, \"unique\", origin, partial FROM pragma_index_list(:table) WHERE origin != 'pk' "
                      "ORDER BY origin DESC, name",
                      byTable, [&](const Row& row) {
                          const auto index = row.text(0);
                          std::string columns;
                          db.forEachRow("SELECT name, \"desc\" FROM pragma_index_xinfo(:index) WHERE key = 1 ORDER BY seqno",
                                        {{":index", index}}, [&](const Row& column) {
                                            columns += (columns.empty() ? "" : ", ") + column.text(0);
                                            if (column.int64(1) != 0) columns += " DESC";
                                        });
                          if (row.text(2) == "u") {
                              out << "  UNIQUE (" << columns << ")\n";
                              return;
                          }
                          out << "  " << (row.int64(1) != 0 ? "UNIQUE INDEX " : "INDEX ") << index << " (" << columns
                              << ")";
                          if (row.int64(3) != 0) {
                              const auto sql = collapseWhitespace(
                                  *db.fetchText("SELECT sql FROM sqlite_master WHERE name = :index", {{":index", index}}));
                              out << sql.substr(sql.find(" WHERE "));
                          }
                          out << "\n";
                      });
        db.forEachRow("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = :table ORDER BY name",
                      byTable, [&](const Row& row) {
                          out << "  TRIGGER " << row.text(0) << ": " << collapseWhitespace(row.text(1)) << "\n";
                      });
    }
    return out.str();
}

std::vector<Migration> firstMigrations(std::size_t count) {
    const auto& all = storeMigrations();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Every migration before the named one, so a test of one migration stays one when more follow.
std::vector<Migration> migrationsBefore(std::string_view name) {
    const auto& all = storeMigrations();
    const auto found = std::find_if(all.begin(), all.end(), [name](const Migration& m) { return m.name == name; });
    return {all.begin(), found};
}

class StoreMigrations : public ::testing::Test {
protected:
    void SetUp() override { Migrator(storeMigrations()).migrate(db); }

    std::int64_t count(const std::string& sql, const SqlArguments& arguments = {}) {
        return db.fetchInt64(sql, arguments).value_or(-1);
    }

    Connection db{":memory:", Connection::Mode::readWrite};
};

TEST(StoreMigrationList, NamesTwentyMigrationsInOrder) {
    std::vector<std::string> names;
    for (const auto& migration : storeMigrations()) names.push_back(migration.name);
    EXPECT_EQ(names, kMigrationNames);
}

TEST(StoreMigrationList, FreshFileGetsAllTwentyAndReopeningAppliesNothing) {
    TemporaryDirectory directory;
    const auto path = directory.file("mail.sqlite").string();
    std::string schema;
    {
        Connection db(path, Connection::Mode::readWrite);
        Migrator(storeMigrations()).migrate(db);
        EXPECT_EQ(Migrator::appliedNames(db), kMigrationNames);
        schema = describeSchema(db);
    }
    // A second run would fail on the first CREATE TABLE, as no text uses IF NOT EXISTS.
    Connection db(path, Connection::Mode::readWrite);
    Migrator(storeMigrations()).migrate(db);
    EXPECT_EQ(Migrator::appliedNames(db), kMigrationNames);
    EXPECT_EQ(describeSchema(db), schema);
}

TEST_F(StoreMigrations, BuildTheGoldenSchema) { EXPECT_EQ(describeSchema(db), std::string(kGoldenSchema)); }

TEST(StoreMigrationList, OldRowsGetTheNewRoleAndColumnDefaults) {
    Connection db(":memory:", Connection::Mode::readWrite);
    Migrator(firstMigrations(2)).migrate(db);
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
        INSERT INTO label (account_id, id, name, type, role) VALUES
            ('a1', 'L1', 'Work', 'user', 'room'),
            ('a1', 'L2', 'Home', 'user', 'space'),
            ('a1', 'L3', 'Snoozed', 'system', 'snoozed'),
            ('a1', 'L4', 'Plain', 'user', NULL),
            ('a1', 'L5', 'Odd', 'user', 'Room');
        INSERT INTO draft (id, account_id, updated_at) VALUES ('d1', 'a1', 5);
    )sql");

    Migrator(storeMigrations()).migrate(db);

    const auto roles = db.fetchAll("SELECT id, role FROM label ORDER BY id", {}, [](const Row& row) {
        return row.text(0) + "=" + row.optionalText(1).value_or("NULL");
    });
    // Only the exact old text is rewritten.
    EXPECT_THAT(roles, ::testing::ElementsAre("L1=space", "L2=space", "L3=snoozed", "L4=NULL", "L5=Room"));
    const auto draft = db.fetchOne("SELECT kind, read_receipt, send_at, from_email FROM draft WHERE id = 'd1'", {},
                                   [](const Row& row) {
                                       return row.text(0) + "/" + std::to_string(row.int64(1)) + "/" +
                                              (row.isNull(2) ? "NULL" : "set") + "/" + (row.isNull(3) ? "NULL" : "set");
                                   });
    EXPECT_EQ(draft, "new/0/NULL/NULL");
    EXPECT_EQ(Migrator::appliedNames(db), kMigrationNames);
}

// Threads t1 (in two spaces) and t2 (in one); the membership copies start out stale, so an
// update that does reach them shows.
class ThreadSpaceTriggers : public StoreMigrations {
protected:
    void SetUp() override {
        StoreMigrations::SetUp();
        db.execute(R"sql(
            INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
            INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'briefcase', 0), ('s2', 'Home', 'house', 1);
            INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
                VALUES ('a1', 't1', 100, 1, 0, 1, 'fyi', 0), ('a1', 't2', 200, 1, 1, 1, 'low', 0);
            INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) VALUES
                ('a1', 't1', 's1', 0, 'low', 1, 1),
                ('a1', 't1', 's2', 0, 'low', 1, 1),
                ('a1', 't2', 's1', 0, 'fyi', 2, 0);
            INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'sender', 'boss@example.com'), ('s2', 'domain', 'home.example');
            INSERT INTO space_exception (account_id, thread_id, space_id) VALUES ('a1', 't9', 's1'), ('a1', 't9', 's2');
            INSERT INTO assist_space_memory (space_id, body, updated_at) VALUES ('s1', 'Keep it short.', 1);
        )sql");
    }

    std::vector<std::string> memberships() {
        return db.fetchAll(
            "SELECT thread_id, space_id, in_inbox, stack, last_date, is_unread FROM thread_space ORDER BY thread_id, space_id",
            {}, [](const Row& row) {
                return row.text(0) + "/" + row.text(1) + " inbox=" + std::to_string(row.int64(2)) + " " + row.text(3) +
                       " " + std::to_string(row.int64(4)) + " unread=" + std::to_string(row.int64(5));
            });
    }

    const std::vector<std::string> stale = {"t1/s1 inbox=0 low 1 unread=1", "t1/s2 inbox=0 low 1 unread=1",
                                            "t2/s1 inbox=0 fyi 2 unread=0"};
};

TEST_F(ThreadSpaceTriggers, CopyTheFourColumnsOnlyWhenOneOfThemChanges) {
    struct Case {
        const char* what;
        const char* update;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"subject only", "UPDATE thread SET subject = 'Hello' WHERE id = 't1'", stale},
        {"the same four values", "UPDATE thread SET in_inbox = 1, stack = 'fyi', last_date = 100, is_unread = 0 WHERE id = 't1'",
         stale},
        {"stack fyi to mustSee", "UPDATE thread SET stack = 'mustSee' WHERE id = 't1'",
         {"t1/s1 inbox=1 mustSee 100 unread=0", "t1/s2 inbox=1 mustSee 100 unread=0", stale[2]}},
        {"last date only", "UPDATE thread SET last_date = 300 WHERE id = 't1'",
         {"t1/s1 inbox=1 fyi 300 unread=0", "t1/s2 inbox=1 fyi 300 unread=0", stale[2]}},
        {"in inbox only", "UPDATE thread SET in_inbox = 0 WHERE id = 't2'",
         {stale[0], stale[1], "t2/s1 inbox=0 low 200 unread=1"}},
        {"unread only", "UPDATE thread SET is_unread = 1 WHERE id = 't1'",
         {"t1/s1 inbox=1 fyi 100 unread=1", "t1/s2 inbox=1 fyi 100 unread=1", stale[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.execute("SAVEPOINT probe");
        db.execute(c.update);
        EXPECT_EQ(memberships(), c.expected);
        db.execute("ROLLBACK TO probe; RELEASE probe");
    }
}

TEST_F(ThreadSpaceTriggers, DeletingAThreadTakesItsMembershipsAlong) {
    db.execute("DELETE FROM thread WHERE account_id = 'a1' AND id = 't1'");
    EXPECT_EQ(memberships(), std::vector<std::string>{stale[2]});
}

TEST_F(ThreadSpaceTriggers, DeletingASpaceTakesItsRulesExceptionsAndMembershipsButNotItsNote) {
    db.execute("DELETE FROM space WHERE id = 's1'");
    EXPECT_EQ(memberships(), std::vector<std::string>{stale[1]});
    EXPECT_EQ(count("SELECT count(*) FROM space_rule WHERE space_id = 's1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM space_exception WHERE space_id = 's1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM space_rule WHERE space_id = 's2'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM space_exception WHERE space_id = 's2'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM assist_space_memory WHERE space_id = 's1'"), 1);
}

// Each message's row names its thread and that thread's last date, whichever of the two is
// written first and however either changes; the rows are checked against the join they copy.
class MessageThreadDates : public StoreMigrations {
protected:
    void SetUp() override {
        StoreMigrations::SetUp();
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
    }

    std::vector<std::string> stored() {
        const auto rows = db.fetchAll(R"sql(
            SELECT m.id, t.id, d.last_date FROM message_thread_date d
            JOIN message m ON m.rowid = d.message_rowid JOIN thread t ON t.rowid = d.thread_rowid ORDER BY m.id)sql",
                                      {}, describeMessageThreadDate);
        EXPECT_EQ(static_cast<std::int64_t>(rows.size()), count("SELECT count(*) FROM message_thread_date"));
        return rows;
    }

    std::vector<std::string> joined() {
        return db.fetchAll(R"sql(
            SELECT m.id, t.id, t.last_date FROM message m
            JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id ORDER BY m.id)sql",
                           {}, describeMessageThreadDate);
    }

    static std::string describeMessageThreadDate(const Row& row) {
        return row.text(0) + " " + row.text(1) + " " + std::to_string(row.int64(2));
    }
};

constexpr std::string_view kMessageThreadDateUpsertThread = R"sql(
INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
VALUES ('a1', :id, :date, 1, 0, 1, 'fyi', 0)
ON CONFLICT (account_id, id) DO UPDATE SET last_date = excluded.last_date
)sql";
constexpr std::string_view kMessageThreadDateUpsertMessage = R"sql(
INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a1', :id, :thread, 1, 'none')
ON CONFLICT (account_id, id) DO UPDATE SET thread_id = excluded.thread_id, date = 2
)sql";

TEST_F(MessageThreadDates, FollowTheirMessagesAndThreads) {
    const auto thread = [this](const char* id, std::int64_t date) {
        db.execute(kMessageThreadDateUpsertThread, {{":id", id}, {":date", date}});
    };
    const auto message = [this](const char* id, const char* threadID) {
        db.execute(kMessageThreadDateUpsertMessage, {{":id", id}, {":thread", threadID}});
    };
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> expected;
    } steps[] = {
        {"a message before its thread", [&] { message("m1", "t1"); }, {}},
        {"its thread arrives", [&] { thread("t1", 100); }, {"m1 t1 100"}},
        {"a second message", [&] { message("m2", "t1"); }, {"m1 t1 100", "m2 t1 100"}},
        {"the thread's date moves", [&] { thread("t1", 200); }, {"m1 t1 200", "m2 t1 200"}},
        {"a message written again", [&] { message("m1", "t1"); }, {"m1 t1 200", "m2 t1 200"}},
        {"a message moves to a new thread", [&] { thread("t2", 300); message("m2", "t2"); }, {"m1 t1 200", "m2 t2 300"}},
        {"a thread's id changes", [&] { db.execute("UPDATE thread SET id = 't3' WHERE id = 't1'"); }, {"m2 t2 300"}},
        {"and changes back", [&] { db.execute("UPDATE thread SET id = 't1' WHERE id = 't3'"); },
         {"m1 t1 200", "m2 t2 300"}},
        {"a message goes", [&] { db.execute("DELETE FROM message WHERE id = 'm1'"); }, {"m2 t2 300"}},
        {"a thread goes", [&] { db.execute("DELETE FROM thread WHERE id = 't2'"); }, {}},
        {"and comes back", [&] { thread("t2", 400); }, {"m2 t2 400"}},
        {"the account goes", [&] { db.execute("DELETE FROM message; DELETE FROM account"); }, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(stored(), s.expected);
        EXPECT_EQ(stored(), joined());
    }
}

// "block date" for each row of search_block, in block order.
std::vector<std::string> searchBlockDates(Connection& db) {
    return db.fetchAll("SELECT block, last_date FROM search_block ORDER BY block", {}, [](const Row& row) { return std::to_string(row.int64(0)) + " " + std::to_string(row.int64(1)); });
}

// Each block of 1,024 message rowids is dated no older than the thread of any of its messages,
// however messages and threads are written, moved or dated; nothing makes a block's date older.
TEST_F(MessageThreadDates, DateEachBlockOfMessagesNoOlderThanTheirThreads) {
    const auto thread = [this](const char* id, std::int64_t date) {
        db.execute(kMessageThreadDateUpsertThread, {{":id", id}, {":date", date}});
    };
    const auto message = [this](const char* id, const char* threadID, std::int64_t rowid) {
        db.execute("INSERT INTO message (rowid, account_id, id, thread_id, date, body_state) "
                   "VALUES (:rowid, 'a1', :id, :thread, 1, 'none')",
                   {{":rowid", rowid}, {":id", id}, {":thread", threadID}});
    };
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> expected;  // block and date
    } steps[] = {
        {"a thread with messages in two blocks", [&] { thread("t1", 100); message("m1", "t1", 5); message("m2", "t1", 5000); },
         {"0 100", "4 100"}},
        {"a message before its thread", [&] { message("m3", "t2", 2100); }, {"0 100", "4 100"}},
        {"its thread arrives", [&] { thread("t2", 50); }, {"0 100", "2 50", "4 100"}},
        {"a thread's date moves on", [&] { thread("t1", 300); }, {"0 300", "2 50", "4 300"}},
        {"and back", [&] { thread("t1", 80); }, {"0 300", "2 50", "4 300"}},
        {"a message moves to a newer thread", [&] { thread("t3", 400); db.execute("UPDATE message SET thread_id = 't3' WHERE id = 'm3'"); },
         {"0 300", "2 400", "4 300"}},
        {"a message names a thread not yet known", [&] { db.execute("UPDATE message SET thread_id = 't4' WHERE id = 'm3'"); },
         {"0 300", "2 400", "4 300"}},
        {"a thread takes that id", [&] { db.execute("UPDATE thread SET id = 't4', last_date = 500 WHERE id = 't3'"); },
         {"0 300", "2 500", "4 300"}},
        {"a message goes", [&] { db.execute("DELETE FROM message WHERE id = 'm2'"); }, {"0 300", "2 500", "4 300"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(searchBlockDates(db), s.expected);
        EXPECT_EQ(count(R"sql(
            SELECT count(*) FROM message_thread_date d LEFT JOIN search_block b ON b.block = d.message_rowid >> 10
            WHERE b.last_date IS NULL OR b.last_date < d.last_date)sql"),
                  0);
    }
}

TEST(StoreMigrationList, MessageThreadDatesAreFilledForStoredMail) {
    Connection db(":memory:", Connection::Mode::readWrite);
    Migrator(migrationsBefore("026_message_thread_date")).migrate(db);
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
        INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment)
            VALUES ('a1', 't1', 100, 2, 0, 1, 'fyi', 0), ('a1', 't2', 200, 1, 0, 1, 'fyi', 0);
        INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES
            ('a1', 'm1', 't1', 1, 'none'), ('a1', 'm2', 't1', 2, 'none'), ('a1', 'm3', 't2', 3, 'none'),
            ('a1', 'm4', 't-missing', 4, 'none');
        INSERT INTO message (rowid, account_id, id, thread_id, date, body_state) VALUES
            (3000, 'a1', 'm5', 't1', 5, 'none');
    )sql");
    Migrator(storeMigrations()).migrate(db);
    EXPECT_EQ(db.fetchAll(R"sql(
        SELECT m.id, t.id, d.last_date FROM message_thread_date d
        JOIN message m ON m.rowid = d.message_rowid JOIN thread t ON t.rowid = d.thread_rowid ORDER BY m.id)sql",
                          {}, [](const Row& row) { return row.text(0) + " " + row.text(1) + " " + std::to_string(row.int64(2)); }),
              (std::vector<std::string>{"m1 t1 100", "m2 t1 100", "m3 t2 200", "m5 t1 100"}));
    EXPECT_EQ(db.fetchInt64("SELECT count(*) FROM message_thread_date"), 4);
    // Each block of message rowids gets the newest date of its messages' threads.
    EXPECT_EQ(searchBlockDates(db), (std::vector<std::string>{"0 200", "2 100"}));
}

TEST(StoreMigrationList, RuleValuesStoredLoweredInASCIIAreLoweredInFull) {
    Connection db(":memory:", Connection::Mode::readWrite);
    Migrator(migrationsBefore("028_unicode_rule_values")).migrate(db);
    db.execute(R"sql(
        INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'One', 'i', 0), ('s2', 'Two', 'i', 1);
        INSERT INTO space_rule (space_id, kind, value) VALUES
            ('s1', 'sender', 'jÖrg@example.de'), ('s1', 'sender', 'jörg@example.de'),
            ('s1', 'domain', 'Ärzte.example'), ('s1', 'account', 'Øystein@example.no'),
            ('s2', 'sender', 'jÖrg@example.de'), ('s1', 'label', 'Ärzte'), ('s1', 'subject', 'Ä');
    )sql");
    Migrator(storeMigrations()).migrate(db);
    EXPECT_EQ(db.fetchAll("SELECT space_id, kind, value FROM space_rule ORDER BY space_id, kind, value", {},
                          [](const Row& row) { return row.text(0) + " " + row.text(1) + " " + row.text(2); }),
              (std::vector<std::string>{"s1 account øystein@example.no", "s1 domain ärzte.example",
                                        "s1 label Ärzte", "s1 sender jörg@example.de",
                                        "s1 subject Ä", "s2 sender jörg@example.de"}));
}

// Memberships were decided by rule values and addresses lowered in ASCII; once the values are
// lowered in full, every thread the rules now name is a member, whether the file ran that lowering
// before the rebuild came or runs both at once.
TEST(StoreMigrationList, SpaceMembershipsAreRebuiltOnceRuleValuesAreLoweredInFull) {
    const struct {
        const char* name;
        bool ranTheLoweringFirst;
    } cases[] = {{"from before the lowering", false}, {"lowered by an earlier program", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const std::string path = directory.file("mail.sqlite").string();
        {
            Connection db(path, Connection::Mode::readWrite);
            Migrator(migrationsBefore("028_unicode_rule_values")).migrate(db);
            // t1 matched the ASCII-lowered sender before; t2 and t3 differ from the values only in
            // the case of a letter outside ASCII. t4 is no member of anything.
            db.execute(R"sql(
                INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
                INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Jörg', 'i', 0), ('s2', 'Ärzte', 'i', 1);
                INSERT INTO space_rule (space_id, kind, value) VALUES
                    ('s1', 'sender', 'jÖrg@example.de'), ('s2', 'domain', 'Ärzte.example');
                INSERT INTO thread (account_id, id, participants, last_date, message_count, is_unread, in_inbox, stack, has_attachment) VALUES
                    ('a1', 't1', '[{"email":"JÖRG@example.de"}]', 10, 1, 1, 1, 'fyi', 0),
                    ('a1', 't2', '[{"email":"jörg@example.de"}]', 20, 1, 0, 1, 'low', 0),
                    ('a1', 't3', '[{"name":"Praxis","email":"team@ärzte.example"}]', 30, 1, 0, 0, 'fyi', 0),
                    ('a1', 't4', '[{"email":"eve@example.org"}]', 40, 1, 0, 1, 'fyi', 0);
                INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) VALUES
                    ('a1', 't1', 's1', 1, 'fyi', 10, 1);
            )sql");
        }
        if (c.ranTheLoweringFirst) {
            Connection db(path, Connection::Mode::readWrite);
            Migrator(migrationsBefore("031_rebuild_thread_space")).migrate(db);
        }
        Connection db(path, Connection::Mode::readWrite);
        Migrator(storeMigrations()).migrate(db);
        EXPECT_EQ(db.fetchAll("SELECT thread_id, space_id, in_inbox, stack, last_date, is_unread FROM thread_space "
                              "ORDER BY thread_id, space_id",
                              {},
                              [](const Row& row) {
                                  return row.text(0) + "/" + row.text(1) + " " + std::to_string(row.int64(2)) + " " +
                                         row.text(3) + " " + std::to_string(row.int64(4)) + " " +
                                         std::to_string(row.int64(5));
                              }),
                  (std::vector<std::string>{"t1/s1 1 fyi 10 1", "t2/s1 1 low 20 0", "t3/s2 0 fyi 30 0"}));
    }
}

// Only a body whose text came from HTML and may still hold a reference is listed: a text without
// HTML is the message's own, and a body of no stored account could not be listed.
TEST(StoreMigrationList, BodyTextsThatMayHoldAReferenceAreListedForReview) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    {
        Connection db(path, Connection::Mode::readWrite);
        Migrator(migrationsBefore("032_body_text_review")).migrate(db);
        db.execute(R"sql(
            INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
            INSERT INTO message_body (account_id, message_id, html, text) VALUES
                ('a1', 'm-left-names', '<p>caf&eacute; &aacute;rbol</p>', 'café &aacute;rbol'),
                ('a1', 'm-read-alike', '<p>caf&eacute;</p>', 'café'),
                ('a1', 'm-own-text', NULL, 'AT&T; see &aacute;'),
                ('a1', 'm-no-text', '<p>&check;</p>', NULL),
                ('a0', 'm-no-account', '<p>&check;</p>', '&check;');
        )sql");
    }
    Connection db(path, Connection::Mode::readWrite);
    Migrator(storeMigrations()).migrate(db);
    EXPECT_EQ(db.fetchAll("SELECT account_id, message_id FROM body_text_review", {},
                          [](const Row& row) { return row.text(0) + "/" + row.text(1); }),
              std::vector<std::string>{"a1/m-left-names"});
}

// Each stored message gets its recipients' line in the trigram table, To then Cc, a name before
// its address; an address list that is not JSON, or holds no objects, writes no line and fails
// nothing, and a search by part of a word finds the rows whatever their case.
TEST(StoreMigrationList, EveryStoredMessagesRecipientsAreIndexed) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    {
        Connection db(path, Connection::Mode::readWrite);
        Migrator(migrationsBefore("034_search_recipients")).migrate(db);
        db.execute(R"sql(
            INSERT INTO message (rowid, account_id, id, thread_id, to_addrs, cc_addrs, date, body_state) VALUES
                (5, 'a1', 'm-both', 't1', '[{"email":"runa@example.com","name":"Runa Lind"}]',
                 '[{"email":"bo@example.com"}]', 1, 'loaded'),
                (6, 'a1', 'm-broken', 't1', 'not json', '[1, "x"]', 2, 'loaded'),
                (7, 'a1', 'm-none', 't2', NULL, NULL, 3, 'loaded');
        )sql");
    }
    Connection db(path, Connection::Mode::readWrite);
    Migrator(storeMigrations()).migrate(db);
    EXPECT_EQ(db.fetchAll("SELECT rowid, IFNULL(recipients, '-') FROM search_recipients ORDER BY rowid", {},
                          [](const Row& row) { return std::to_string(row.int64(0)) + " " + row.text(1); }),
              (std::vector<std::string>{"5 Runa Lind runa@example.com\nbo@example.com", "6 -", "7 -"}));
    EXPECT_EQ(db.fetchAll("SELECT rowid FROM search_recipients WHERE recipients LIKE '%UNA LIN%'", {},
                          [](const Row& row) { return row.int64(0); }),
              std::vector<std::int64_t>{5});
}

// Every table with an account_id column gets one row for each of two accounts, with every column
// filled; then the first account's row alone is deleted, as by itself (without account removal's
// per-table deletes).
TEST_F(StoreMigrations, DeletingAnAccountCascadesToEveryTableThatReferencesIt) {
    const std::set<std::string> referencing = {
        "assist_thread_memory", "assist_tone_profile", "assist_workspace_memory", "body_text_review", "follow_up", "inbox_label",
        "label", "label_order", "label_review", "read_receipt", "send_as", "snooze", "space_exception",
        "sync_failure", "thread", "thread_stack_override", "thread_summary", "written_to"};
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle'), ('a2', 'bob@example.com', 'idle');
        INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'briefcase', 0);
    )sql");

    std::vector<std::string> perAccountTables;
    std::set<std::string> foundReferencing;
    for (const auto& [table, type] : tables(db)) {
        const auto columns = columnNames(db, table);
        if (table == "account" || std::find(columns.begin(), columns.end(), "account_id") == columns.end()) continue;
        perAccountTables.push_back(table);
        if (count("SELECT count(*) FROM pragma_foreign_key_list(:table) WHERE \"table\" = 'account' AND \"from\" = "
                  "'account_id' AND on_delete = 'CASCADE'",
                  {{":table", table}}) > 0) {
            foundReferencing.insert(table);
        }
        const auto foreignToSpace = db.fetchAll("SELECT \"from\" FROM pragma_foreign_key_list(:table) WHERE \"table\" = 'space'",
                                                {{":table", table}}, [](const Row& row) { return row.text(0); });
        const auto types = db.fetchAll("SELECT type FROM pragma_table_info(:table) ORDER BY cid", {{":table", table}},
                                       [](const Row& row) { return row.text(0); });
        for (const std::string account : {"a1", "a2"}) {
            std::string names, values;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                names += (i ? ", " : "") + columns[i];
                std::string value;
                if (columns[i] == "account_id") {
                    value = "'" + account + "'";
                } else if (std::find(foreignToSpace.begin(), foreignToSpace.end(), columns[i]) != foreignToSpace.end()) {
                    value = "'s1'";
                } else if (types[i] == "INTEGER" || types[i] == "REAL") {
                    value = "1";
                } else {
                    // One text for every other column, so thread_space's thread_id names the thread row's id.
                    value = "'v-" + account + "'";
                }
                values += (i ? ", " : "") + value;
            }
            db.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
        }
    }
    EXPECT_EQ(foundReferencing, referencing);

    db.execute("DELETE FROM account WHERE id = 'a1'");

    for (const auto& table : perAccountTables) {
        SCOPED_TRACE(table);
        // thread_space has no reference of its own; its rows leave with the account's threads.
        const bool goes = referencing.contains(table) || table == "thread_space";
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE account_id = 'a1'"), goes ? 0 : 1);
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE account_id = 'a2'"), 1);
    }
    EXPECT_THAT(perAccountTables, ::testing::IsSupersetOf({"message", "thread_label", "message_body", "attachment",
                                                           "pending_action", "draft", "search_index", "thread_space"}));
}

TEST_F(StoreMigrations, FullTextSearchFoldsCaseAndDiacritics) {
    db.execute(R"sql(
        INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) VALUES
            (7, 'Café au lait on Friday', 'Ann', 'See you there', 'a1', 't1', 'm-cafe'),
            (8, 'Tea', 'Bob', 'Green or black?', 'a1', 't2', 'm-tea');
    )sql");
    const auto search = [&](const std::string& query) {
        return db.fetchAll("SELECT rowid FROM search_index WHERE search_index MATCH :query ORDER BY rowid",
                           {{":query", query}}, [](const Row& row) { return row.int64(0); });
    };
    for (const std::string query : {"cafe", "CAFE", "Café", "CAFÉ", "caf*"}) {
        EXPECT_THAT(search(query), ::testing::ElementsAre(7)) << query;
    }
    EXPECT_THAT(search("bob"), ::testing::ElementsAre(8));
    // The stored ids are not indexed words.
    EXPECT_THAT(search("\"m-cafe\""), ::testing::IsEmpty());
}

TEST_F(StoreMigrations, AccountAddressesAreUniqueButProviderIdsOnlyPerAccount) {
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle'), ('a2', 'bob@example.com', 'idle');
        INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'INBOX', 'INBOX', 'system'), ('a2', 'INBOX', 'INBOX', 'system');
        INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a1', 'm1', 't1', 1, 'none'), ('a2', 'm1', 't1', 1, 'none');
    )sql");
    EXPECT_THROW(db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a3', 'ann@example.com', 'idle')"),
                 std::exception);
}

}  // namespace
}  // namespace velmo
