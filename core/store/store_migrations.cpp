#include "core/store/store_migrations.hpp"

#include <optional>
#include <string_view>

#include "core/store/search_index_row.hpp"
#include "core/store/space_membership.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

// Conventions every text follows: TEXT provider ids, INTEGER millisecond times, INTEGER 0/1
// booleans, TEXT raw enum values, JSON text for addresses and lists, and a column named
// account_id in every per-account table, because account removal clears tables by that name.
// No text uses IF NOT EXISTS: a migration meeting an object it would create fails instead.

constexpr std::string_view kInitialSchema = R"sql(
CREATE TABLE account (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    history_id TEXT,
    sync_state TEXT NOT NULL,
    backfill_page TEXT,
    watch_expires INTEGER
);

CREATE TABLE label (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    id TEXT NOT NULL,
    name TEXT NOT NULL,
    type TEXT NOT NULL,
    role TEXT,
    PRIMARY KEY (account_id, id)
);

CREATE TABLE thread (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    id TEXT NOT NULL,
    subject TEXT,
    snippet TEXT,
    participants TEXT,
    last_date INTEGER NOT NULL,
    message_count INTEGER NOT NULL,
    is_unread INTEGER NOT NULL,
    in_inbox INTEGER NOT NULL,
    stack TEXT NOT NULL,
    has_attachment INTEGER NOT NULL,
    history_id TEXT,
    PRIMARY KEY (account_id, id)
);

CREATE INDEX thread_inbox ON thread (account_id, in_inbox, stack, last_date DESC);

CREATE TABLE thread_label (
    account_id TEXT NOT NULL,
    thread_id TEXT NOT NULL,
    label_id TEXT NOT NULL,
    PRIMARY KEY (account_id, thread_id, label_id)
);

CREATE TABLE message (
    account_id TEXT NOT NULL,
    id TEXT NOT NULL,
    thread_id TEXT NOT NULL,
    from_addr TEXT,
    to_addrs TEXT,
    cc_addrs TEXT,
    date INTEGER NOT NULL,
    headers TEXT,
    label_ids TEXT,
    body_state TEXT NOT NULL,
    PRIMARY KEY (account_id, id)
);

CREATE INDEX message_thread ON message (account_id, thread_id, date);

CREATE TABLE message_body (
    account_id TEXT NOT NULL,
    message_id TEXT NOT NULL,
    html TEXT,
    text TEXT,
    PRIMARY KEY (account_id, message_id)
);

CREATE TABLE attachment (
    account_id TEXT NOT NULL,
    message_id TEXT NOT NULL,
    attachment_id TEXT NOT NULL,
    filename TEXT,
    mime_type TEXT,
    size INTEGER,
    content_id TEXT,
    local_path TEXT,
    PRIMARY KEY (account_id, message_id, attachment_id)
);

CREATE TABLE pending_action (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    thread_id TEXT,
    payload TEXT,
    created_at INTEGER NOT NULL,
    not_before INTEGER,
    attempts INTEGER NOT NULL DEFAULT 0,
    state TEXT NOT NULL
);

CREATE TABLE draft (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    thread_id TEXT,
    in_reply_to TEXT,
    to_addrs TEXT,
    cc_addrs TEXT,
    bcc_addrs TEXT,
    subject TEXT,
    body_text TEXT,
    attachments TEXT,
    updated_at INTEGER NOT NULL
);

-- The rowid of each row is the rowid of its message row; searches join on it.
CREATE VIRTUAL TABLE search_index USING fts5(
    subject,
    sender,
    body,
    account_id UNINDEXED,
    thread_id UNINDEXED,
    message_id UNINDEXED,
    tokenize = 'unicode61 remove_diacritics 2'
);
)sql";

constexpr std::string_view kAssistMemory = R"sql(
CREATE TABLE assist_thread_memory (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    body TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, thread_id)
);

CREATE TABLE assist_workspace_memory (
    account_id TEXT NOT NULL PRIMARY KEY REFERENCES account(id) ON DELETE CASCADE,
    body TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
)sql";

constexpr std::string_view kSpacesAndSorting = R"sql(
-- Spaces were once called rooms.
UPDATE label SET role = 'space' WHERE role = 'room';

CREATE INDEX thread_recent ON thread (last_date DESC, account_id, id);
CREATE INDEX thread_unread ON thread (account_id, stack) WHERE in_inbox = 1 AND is_unread = 1;
CREATE INDEX thread_label_by_label ON thread_label (account_id, label_id, thread_id);

CREATE TABLE space (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    icon TEXT NOT NULL,
    sort_order INTEGER NOT NULL
);

CREATE TABLE space_rule (
    space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (space_id, kind, value)
);

CREATE INDEX space_rule_match ON space_rule (kind, value, space_id);

CREATE TABLE space_exception (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
    PRIMARY KEY (account_id, thread_id, space_id)
);

-- Copies of four thread columns, so that a space's list reads from one index; the triggers
-- below keep them true.
CREATE TABLE thread_space (
    account_id TEXT NOT NULL,
    thread_id TEXT NOT NULL,
    space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
    in_inbox INTEGER NOT NULL,
    stack TEXT NOT NULL,
    last_date INTEGER NOT NULL,
    is_unread INTEGER NOT NULL,
    PRIMARY KEY (account_id, thread_id, space_id)
);

CREATE INDEX thread_space_inbox ON thread_space (space_id, in_inbox, stack, last_date DESC, is_unread, account_id, thread_id);

CREATE TRIGGER thread_space_follows_thread
AFTER UPDATE OF in_inbox, stack, last_date, is_unread ON thread
WHEN OLD.in_inbox IS NOT NEW.in_inbox
    OR OLD.stack IS NOT NEW.stack
    OR OLD.last_date IS NOT NEW.last_date
    OR OLD.is_unread IS NOT NEW.is_unread
BEGIN
    UPDATE thread_space
    SET in_inbox = NEW.in_inbox, stack = NEW.stack, last_date = NEW.last_date, is_unread = NEW.is_unread
    WHERE account_id = NEW.account_id AND thread_id = NEW.id;
END;

CREATE TRIGGER thread_space_leaves_with_thread
AFTER DELETE ON thread
BEGIN
    DELETE FROM thread_space WHERE account_id = OLD.account_id AND thread_id = OLD.id;
END;

CREATE TABLE sender_override (
    email TEXT PRIMARY KEY,
    stack TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);

CREATE TABLE thread_stack_override (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    stack TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, thread_id)
);

CREATE TABLE written_to (
    email TEXT NOT NULL,
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    PRIMARY KEY (email, account_id)
);
)sql";

constexpr std::string_view kSyncProgress = R"sql(
ALTER TABLE account ADD COLUMN inbox_synced_at INTEGER;
ALTER TABLE account ADD COLUMN backfill_done_at INTEGER;
)sql";

constexpr std::string_view kSnooze = R"sql(
CREATE TABLE snooze (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    wake_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, thread_id)
);

CREATE INDEX snooze_wake ON snooze (wake_at);
)sql";

constexpr std::string_view kThreadSummary = R"sql(
CREATE TABLE thread_summary (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    message_id TEXT NOT NULL,
    summary TEXT,
    asks_action INTEGER,
    is_receipt INTEGER,
    from_person INTEGER,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, thread_id)
);
)sql";

constexpr std::string_view kFollowUp = R"sql(
CREATE TABLE follow_up (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL,
    message_id TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    remind_at INTEGER NOT NULL,
    fired_at INTEGER,
    notified_at INTEGER,
    PRIMARY KEY (account_id, thread_id)
);

CREATE INDEX follow_up_remind ON follow_up (remind_at);
)sql";

constexpr std::string_view kDraftCompose = R"sql(
ALTER TABLE draft ADD COLUMN kind TEXT NOT NULL DEFAULT 'new';
ALTER TABLE draft ADD COLUMN send_at INTEGER;
ALTER TABLE draft ADD COLUMN follow_up_at INTEGER;
)sql";

constexpr std::string_view kSyncPhase = R"sql(
ALTER TABLE account ADD COLUMN sync_phase TEXT;
ALTER TABLE account ADD COLUMN threads_total INTEGER;
ALTER TABLE account ADD COLUMN inbox_total INTEGER;
ALTER TABLE account ADD COLUMN sync_error TEXT;
)sql";

constexpr std::string_view kInboxLabels = R"sql(
CREATE TABLE inbox_label (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    label_id TEXT NOT NULL,
    stack TEXT NOT NULL,
    PRIMARY KEY (account_id, label_id)
);

CREATE TABLE label_review (
    account_id TEXT NOT NULL PRIMARY KEY REFERENCES account(id) ON DELETE CASCADE,
    reviewed_at INTEGER NOT NULL
);

ALTER TABLE snooze ADD COLUMN restore_label_ids TEXT;
)sql";

constexpr std::string_view kSendAs = R"sql(
CREATE TABLE send_as (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    display_name TEXT,
    reply_to TEXT,
    is_primary INTEGER NOT NULL,
    is_default INTEGER NOT NULL,
    is_verified INTEGER NOT NULL,
    position INTEGER NOT NULL,
    PRIMARY KEY (account_id, email)
);

ALTER TABLE draft ADD COLUMN from_email TEXT;
)sql";

constexpr std::string_view kPlannedSpaces = R"sql(
CREATE TABLE planned_space (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    icon TEXT NOT NULL,
    sort_order INTEGER NOT NULL,
    template TEXT,
    rules TEXT NOT NULL DEFAULT '',
    space_id TEXT
);
)sql";

constexpr std::string_view kSettingsSync = R"sql(
CREATE TABLE settings_sync (
    document TEXT NOT NULL,
    entry TEXT NOT NULL,
    stamp INTEGER NOT NULL,
    device TEXT NOT NULL,
    value TEXT,
    pending INTEGER NOT NULL,
    PRIMARY KEY (document, entry)
);

CREATE TABLE settings_sync_state (
    name TEXT NOT NULL PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

constexpr std::string_view kWritingNotes = R"sql(
ALTER TABLE assist_thread_memory ADD COLUMN tags TEXT;
ALTER TABLE assist_thread_memory ADD COLUMN tone TEXT;
ALTER TABLE assist_workspace_memory ADD COLUMN tags TEXT;
ALTER TABLE assist_workspace_memory ADD COLUMN tone TEXT;

-- No foreign key: a space's note outlives the space.
CREATE TABLE assist_space_memory (
    space_id TEXT NOT NULL PRIMARY KEY,
    body TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    tags TEXT,
    tone TEXT
);
)sql";

constexpr std::string_view kReadReceipts = R"sql(
ALTER TABLE draft ADD COLUMN read_receipt INTEGER NOT NULL DEFAULT 0;

CREATE TABLE read_receipt (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    message_id TEXT NOT NULL,
    action_id TEXT,
    sent_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, message_id)
);
)sql";

constexpr std::string_view kLabelOrder = R"sql(
CREATE TABLE label_order (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    label_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    PRIMARY KEY (account_id, label_id)
);
)sql";

// To-dos link to threads by account address, not by account row, so they outlive an account.
constexpr std::string_view kTodos = R"sql(
CREATE TABLE todo (
    id TEXT PRIMARY KEY,
    title TEXT,
    account_email TEXT,
    thread_id TEXT,
    subject_local TEXT,
    due_day TEXT,
    due_minute INTEGER,
    created_at INTEGER NOT NULL,
    completed_at INTEGER,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER
);

CREATE INDEX todo_open ON todo (completed_at, due_day, due_minute);
CREATE INDEX todo_thread ON todo (account_email, thread_id);

CREATE TABLE todo_sync_pending (
    id TEXT PRIMARY KEY,
    updated_at INTEGER NOT NULL
);
)sql";

constexpr std::string_view kToneProfile = R"sql(
CREATE TABLE assist_tone_profile (
    account_id TEXT NOT NULL PRIMARY KEY REFERENCES account(id) ON DELETE CASCADE,
    body TEXT NOT NULL,
    learned_at INTEGER,
    sample_count INTEGER NOT NULL DEFAULT 0,
    updated_at INTEGER NOT NULL
);
)sql";

constexpr std::string_view kSpaceIconColor = R"sql(
ALTER TABLE space ADD COLUMN icon_color TEXT;
)sql";

constexpr std::string_view kTodoSteps = R"sql(
ALTER TABLE todo ADD COLUMN note TEXT;
ALTER TABLE todo ADD COLUMN parent_id TEXT;
ALTER TABLE todo ADD COLUMN sort_key REAL;

CREATE INDEX todo_parent ON todo (parent_id, sort_key);
)sql";

// The inbox of a stack over several accounts, and the threads of one account that may wait for
// a reply, are read newest first with a limit or a date window: with these indexes SQLite walks
// inbox rows in date order and stops, instead of sorting every inbox thread. The stack index also
// carries account_id and in_inbox, so counting inbox threads per stack reads the index alone.
constexpr std::string_view kInboxOrder = R"sql(
CREATE INDEX thread_inbox_stack_date ON thread (stack, last_date DESC, account_id, in_inbox) WHERE in_inbox = 1;
CREATE INDEX thread_inbox_account_date ON thread (account_id, last_date DESC) WHERE in_inbox = 1;
)sql";

// A space's threads of one account are read newest first for the thread list, whatever their
// stack: this index walks them in date order per account, space and inbox state, and carries the
// columns the list filters on and the thread id it joins on.
constexpr std::string_view kSpaceAccountOrder = R"sql(
CREATE INDEX thread_space_account_date ON thread_space (account_id, space_id, in_inbox, last_date DESC, stack, is_unread, thread_id);
)sql";

// The snoozed threads of one account are read newest first for the thread list's first page: this
// index walks the account's archived threads in date order and carries the thread id the walk looks
// the thread's labels up by, so the walk never reads the thread rows.
constexpr std::string_view kArchiveOrder = R"sql(
CREATE INDEX thread_archive_account_date ON thread (account_id, last_date DESC, id, in_inbox) WHERE in_inbox = 0;
)sql";

// For each message, its thread's rowid and last date, so that a search can order full-text matches
// (keyed by message rowid) by their threads' dates from one small table, without reading a message
// or thread row per match. Messages and threads are written in either order; the triggers keep
// each row true whichever comes first, and drop it with its message or thread.
constexpr std::string_view kMessageThreadDate = R"sql(
CREATE TABLE message_thread_date (
    message_rowid INTEGER PRIMARY KEY,
    thread_rowid INTEGER NOT NULL,
    last_date INTEGER NOT NULL
);

CREATE INDEX message_thread_date_thread ON message_thread_date (thread_rowid);

INSERT INTO message_thread_date (message_rowid, thread_rowid, last_date)
SELECT m.rowid, t.rowid, t.last_date
FROM message m CROSS JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id;

CREATE TRIGGER message_thread_date_message_added
AFTER INSERT ON message
BEGIN
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT NEW.rowid, t.rowid, t.last_date FROM thread t WHERE t.account_id = NEW.account_id AND t.id = NEW.thread_id;
END;

CREATE TRIGGER message_thread_date_message_moved
AFTER UPDATE OF account_id, thread_id ON message
WHEN OLD.account_id IS NOT NEW.account_id OR OLD.thread_id IS NOT NEW.thread_id
BEGIN
    DELETE FROM message_thread_date WHERE message_rowid = OLD.rowid;
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT NEW.rowid, t.rowid, t.last_date FROM thread t WHERE t.account_id = NEW.account_id AND t.id = NEW.thread_id;
END;

CREATE TRIGGER message_thread_date_message_removed
AFTER DELETE ON message
BEGIN
    DELETE FROM message_thread_date WHERE message_rowid = OLD.rowid;
END;

CREATE TRIGGER message_thread_date_thread_added
AFTER INSERT ON thread
BEGIN
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT m.rowid, NEW.rowid, NEW.last_date FROM message m WHERE m.account_id = NEW.account_id AND m.thread_id = NEW.id;
END;

CREATE TRIGGER message_thread_date_thread_dated
AFTER UPDATE OF last_date ON thread
WHEN OLD.last_date IS NOT NEW.last_date
BEGIN
    UPDATE message_thread_date SET last_date = NEW.last_date WHERE thread_rowid = NEW.rowid;
END;

CREATE TRIGGER message_thread_date_thread_moved
AFTER UPDATE OF account_id, id ON thread
WHEN OLD.account_id IS NOT NEW.account_id OR OLD.id IS NOT NEW.id
BEGIN
    DELETE FROM message_thread_date WHERE thread_rowid = OLD.rowid;
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT m.rowid, NEW.rowid, NEW.last_date FROM message m WHERE m.account_id = NEW.account_id AND m.thread_id = NEW.id;
END;

CREATE TRIGGER message_thread_date_thread_removed
AFTER DELETE ON thread
BEGIN
    DELETE FROM message_thread_date WHERE thread_rowid = OLD.rowid;
END;
)sql";

// How many runs in a row a thread (or, for the walk of older mail, a page) failed in, per pass:
// a restart must not begin again the count that decides when it is passed over. The index finds
// the threads whose stored copy is known to miss changes, fetched again by every change pass.
constexpr std::string_view kSyncFailures = R"sql(
CREATE TABLE sync_failure (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    pass TEXT NOT NULL,
    item TEXT NOT NULL,
    runs INTEGER NOT NULL,
    PRIMARY KEY (account_id, pass, item)
);

CREATE INDEX thread_without_history ON thread (account_id) WHERE history_id IS NULL;
)sql";

// Account, sender and domain rule values were lowered in ASCII only; they are compared lowered in
// full Unicode now (the connection's lowercased()). A value whose lowered form is already stored
// for its space and kind simply goes.
constexpr std::string_view kUnicodeRuleValues = R"sql(
INSERT OR IGNORE INTO space_rule (space_id, kind, value)
SELECT space_id, kind, lowercased(value) FROM space_rule
WHERE kind IN ('account', 'sender', 'domain') AND value IS NOT lowercased(value);
DELETE FROM space_rule WHERE kind IN ('account', 'sender', 'domain') AND value IS NOT lowercased(value);
)sql";

// When an action was carried to Gmail: a sync answer fetched before then must not undo it.
constexpr std::string_view kActionDoneAt = R"sql(
ALTER TABLE pending_action ADD COLUMN done_at INTEGER;
)sql";

// A space's threads newest first, whatever their inbox state and stack: a search within a space
// walks its members in date order and stops at its page, where it read and sorted every member.
constexpr std::string_view kSpaceRecent = R"sql(
CREATE INDEX thread_space_recent ON thread_space (space_id, last_date DESC, account_id, thread_id);
)sql";

// thread_space still held what the rules said while values and addresses were lowered in ASCII;
// 028 lowered the values in full and had shipped without a rebuild, so every space is decided
// again here, on files that ran 028 already as on those that run it now.
void rebuildThreadSpace(Connection& db) { recomputeSpaceMembership(db, std::nullopt); }

// Texts read from HTML were stored while the reader knew 40 named references, where the renderer
// knows 106: a text may hold "&aacute;" that the mail shows as "á". The reader lives above the
// store, so this step lists each body whose text may still hold a reference ("&" and a later
// ";") and the account runtime's start reads it again from its HTML (BodyTextReview).
constexpr std::string_view kBodyTextReview = R"sql(
CREATE TABLE body_text_review (
    account_id TEXT NOT NULL REFERENCES account(id) ON DELETE CASCADE,
    message_id TEXT NOT NULL,
    PRIMARY KEY (account_id, message_id)
);

INSERT INTO body_text_review (account_id, message_id)
SELECT account_id, message_id FROM message_body
WHERE html IS NOT NULL AND text LIKE '%&%;%' AND account_id IN (SELECT id FROM account)
ORDER BY account_id, message_id;
)sql";

// Each message's recipients (every To and Cc entry's name and address, a line each) in a
// trigram table keyed by the message's rowid: a search by a recipient few messages have reads its
// matches from there, where it scanned every message's address lists. It keeps no positions
// (detail none), which a LIKE needs none of, since SQLite tests each row's text again: the sync
// writer pays about half as much for each row. The stored messages get their rows as the search
// index's rebuild writes them.
constexpr std::string_view kSearchRecipients = R"sql(
CREATE VIRTUAL TABLE search_recipients USING fts5(recipients, tokenize = 'trigram', detail = 'none');
)sql";

void fillSearchRecipients(Connection& db) { SearchIndexRow::rebuildRecipients(db); }

}  // namespace

// The unread threads newest first: a search for unread mail with a word walks them, testing each
// against the word's matched threads, where walking every thread read each one's row to find the
// few percent unread, and reading every matched thread's row cost as much at 100,000 threads.
constexpr std::string_view kThreadUnreadRecent = R"sql(
CREATE INDEX thread_unread_recent ON thread (last_date DESC, account_id, id) WHERE is_unread = 1;
)sql";

// For each block of 1,024 message rowids, a date no thread of its messages is newer than: a broad
// search walks the blocks newest first and reads only the matches of the blocks that can still
// hold a thread of its page, where reading every match grew with the mailbox. The triggers that
// keep message_thread_date raise the block's date with it; nothing lowers it, so a block whose
// messages went or whose thread got older keeps a date that is too new, which costs a search a
// block read in vain and never a thread missed.
constexpr std::string_view kSearchBlocks = R"sql(
CREATE TABLE search_block (
    block INTEGER PRIMARY KEY,
    last_date INTEGER NOT NULL
);

INSERT INTO search_block (block, last_date)
SELECT message_rowid >> 10, MAX(last_date) FROM message_thread_date GROUP BY message_rowid >> 10;

DROP TRIGGER message_thread_date_message_added;
DROP TRIGGER message_thread_date_message_moved;
DROP TRIGGER message_thread_date_thread_added;
DROP TRIGGER message_thread_date_thread_dated;
DROP TRIGGER message_thread_date_thread_moved;
)sql";

// The row of the message NEW from its thread, and its block raised to the thread's date.
constexpr std::string_view kMessageDatedRow = R"sql(
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT NEW.rowid, t.rowid, t.last_date FROM thread t WHERE t.account_id = NEW.account_id AND t.id = NEW.thread_id;
    INSERT INTO search_block (block, last_date)
    SELECT NEW.rowid >> 10, d.last_date FROM message_thread_date d WHERE d.message_rowid = NEW.rowid
    ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date;
)sql";

// The rows of the messages of the thread NEW, and their blocks raised to its date.
constexpr std::string_view kThreadDatedRows = R"sql(
    INSERT OR REPLACE INTO message_thread_date (message_rowid, thread_rowid, last_date)
    SELECT m.rowid, NEW.rowid, NEW.last_date FROM message m WHERE m.account_id = NEW.account_id AND m.thread_id = NEW.id;
    INSERT INTO search_block (block, last_date)
    SELECT d.message_rowid >> 10, NEW.last_date FROM message_thread_date d WHERE d.thread_rowid = NEW.rowid
    ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date;
)sql";

constexpr std::string_view kThreadRedated = R"sql(
CREATE TRIGGER message_thread_date_thread_dated
AFTER UPDATE OF last_date ON thread
WHEN OLD.last_date IS NOT NEW.last_date
BEGIN
    UPDATE message_thread_date SET last_date = NEW.last_date WHERE thread_rowid = NEW.rowid;
    INSERT INTO search_block (block, last_date)
    SELECT d.message_rowid >> 10, NEW.last_date FROM message_thread_date d
    WHERE d.thread_rowid = NEW.rowid AND NEW.last_date > OLD.last_date
    ON CONFLICT (block) DO UPDATE SET last_date = excluded.last_date WHERE excluded.last_date > last_date;
END;
)sql";

namespace {

std::string searchBlocksMigration() {
    std::string sql(kSearchBlocks);
    sql += "\nCREATE TRIGGER message_thread_date_message_added\nAFTER INSERT ON message\nBEGIN";
    sql += kMessageDatedRow;
    sql += "END;\n\nCREATE TRIGGER message_thread_date_message_moved\nAFTER UPDATE OF account_id, thread_id ON message\n"
           "WHEN OLD.account_id IS NOT NEW.account_id OR OLD.thread_id IS NOT NEW.thread_id\nBEGIN\n"
           "    DELETE FROM message_thread_date WHERE message_rowid = OLD.rowid;";
    sql += kMessageDatedRow;
    sql += "END;\n\nCREATE TRIGGER message_thread_date_thread_added\nAFTER INSERT ON thread\nBEGIN";
    sql += kThreadDatedRows;
    sql += "END;\n";
    sql += kThreadRedated;
    sql += "\nCREATE TRIGGER message_thread_date_thread_moved\nAFTER UPDATE OF account_id, id ON thread\n"
           "WHEN OLD.account_id IS NOT NEW.account_id OR OLD.id IS NOT NEW.id\nBEGIN\n"
           "    DELETE FROM message_thread_date WHERE thread_rowid = OLD.rowid;";
    sql += kThreadDatedRows;
    return sql + "END;\n";
}

}  // namespace

// The words of the full-text index, so a search can spell out the few words a typed prefix
// stands for: the index gathers a prefix's matches whole before its first row, in every
// statement, where a word's matches are read only as far as a statement asks.
constexpr std::string_view kSearchVocabulary = R"sql(
CREATE VIRTUAL TABLE search_index_vocabulary USING fts5vocab(search_index, row);
)sql";

// The vocabulary by column: a word's rows in each column bound both a search's matches and its
// subject and sender matches. It stores nothing, so it is made anew.
constexpr std::string_view kSearchVocabularyColumns = R"sql(
DROP TABLE search_index_vocabulary;
CREATE VIRTUAL TABLE search_index_vocabulary USING fts5vocab(search_index, col);
)sql";

// The cloud a to-do was sent to or came from: after the user switches clouds the old cloud's
// to-dos stay on this computer and are never sent to the new one. None: not synced yet.
constexpr std::string_view kTodoCloudIdentity = R"sql(
ALTER TABLE todo ADD COLUMN cloud_identity TEXT;
)sql";

// An account's mail by date, newest first: tone learning reads the newest sent messages, which
// otherwise meant sorting every message of the account.
constexpr std::string_view kMessageAccountDate = R"sql(
CREATE INDEX message_account_date ON message (account_id, date);
)sql";

// A wait the user started (an undo time, a retry's back-off) runs on the monotonic clock, so a
// clock set back or forward neither holds nor hurries it; rows stored before keep waiting for
// their not_before as a time of day.
constexpr std::string_view kActionWait = R"sql(
ALTER TABLE pending_action ADD COLUMN wait_ms INTEGER;
)sql";

const std::vector<Migration>& storeMigrations() {
    // There are no migrations 006 and 008; the names are recorded per database exactly as written.
    static const std::vector<Migration> migrations = {
        {"001_initial_schema", std::string(kInitialSchema)},
        {"002_assist_memory", std::string(kAssistMemory)},
        {"003_spaces_and_sorting", std::string(kSpacesAndSorting)},
        {"004_sync_progress", std::string(kSyncProgress)},
        {"005_snooze", std::string(kSnooze)},
        {"007_thread_summary", std::string(kThreadSummary)},
        {"009_follow_up", std::string(kFollowUp)},
        {"010_draft_compose", std::string(kDraftCompose)},
        {"011_sync_phase", std::string(kSyncPhase)},
        {"012_inbox_labels", std::string(kInboxLabels)},
        {"013_send_as", std::string(kSendAs)},
        {"014_planned_spaces", std::string(kPlannedSpaces)},
        {"015_settings_sync", std::string(kSettingsSync)},
        {"016_writing_notes", std::string(kWritingNotes)},
        {"017_read_receipts", std::string(kReadReceipts)},
        {"018_label_order", std::string(kLabelOrder)},
        {"019_todos", std::string(kTodos)},
        {"020_tone_profile", std::string(kToneProfile)},
        {"021_space_icon_color", std::string(kSpaceIconColor)},
        {"022_todo_steps", std::string(kTodoSteps)},
        {"023_inbox_order", std::string(kInboxOrder)},
        {"024_space_account_order", std::string(kSpaceAccountOrder)},
        {"025_archive_order", std::string(kArchiveOrder)},
        {"026_message_thread_date", std::string(kMessageThreadDate)},
        {"027_sync_failures", std::string(kSyncFailures)},
        {"028_unicode_rule_values", std::string(kUnicodeRuleValues)},
        {"029_action_done_at", std::string(kActionDoneAt)},
        {"030_space_recent", std::string(kSpaceRecent)},
        {"031_rebuild_thread_space", std::string(), rebuildThreadSpace},
        {"032_body_text_review", std::string(kBodyTextReview)},
        {"033_todo_cloud_identity", std::string(kTodoCloudIdentity)},
        {"034_search_recipients", std::string(kSearchRecipients), fillSearchRecipients},
        {"035_thread_unread_recent", std::string(kThreadUnreadRecent)},
        {"036_search_blocks", searchBlocksMigration()},
        {"037_search_vocabulary", std::string(kSearchVocabulary)},
        {"038_search_vocabulary_columns", std::string(kSearchVocabularyColumns)},
        {"039_message_account_date", std::string(kMessageAccountDate)},
        {"040_action_wait", std::string(kActionWait)},
    };
    return migrations;
}

}  // namespace velmo
