/*
 * Keeps mail threads in SQLite, one row for each pair of account and thread id. A sync writes
 * whole rows through `writeSynced`, while the small setters change a single column and report
 * whether a row really changed. The `ArrivalThreads` queries look across all accounts and work on
 * the newest threads by `last_date`. Participants stay encoded as JSON text in the record and are
 * decoded only when asked for.
 */
#include "core/store/mail_thread.hpp"

#include "core/store/arrival_threads.hpp"

#include "core/store/json_column.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using MailThreadKey = MailThread::CodingKeys;

constexpr std::string_view kMailThreadFetchOne = R"sql(
SELECT * FROM thread WHERE account_id = :accountID AND id = :id
)sql";

// Ends with the ORDER BY clause so that `fetchInLabel` can append a limit. The join uses the
// account as well as the thread id, because an id alone does not identify a thread.
constexpr std::string_view kFetchInLabel = R"sql(SELECT thread.* FROM thread_label
JOIN thread ON thread.account_id = thread_label.account_id
           AND thread.id = thread_label.thread_id
WHERE thread_label.account_id = :accountID AND thread_label.label_id = :labelID
ORDER BY thread.last_date DESC)sql";

// The leading space keeps LIMIT apart from the DESC it is appended to.
constexpr std::string_view kMailThreadLimit = " LIMIT :limit";
// An existing thread is updated in place, not deleted and inserted again, so nothing that hangs on
// a delete of the row is set off. Every column outside the key takes the new value, NULL included:
// a thread synced without a history id loses the one it had. A new column has to be added to the
// column list, the values and the update list.
constexpr std::string_view kMailThreadWriteSynced = R"sql(
INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, is_unread, in_inbox,
                    stack, has_attachment, history_id)
VALUES (:accountID, :id, :subject, :snippet, :participants, :lastDate, :messageCount, :isUnread, :inInbox,
        :stack, :hasAttachment, :historyID)
ON CONFLICT (account_id, id) DO UPDATE SET
    subject = excluded.subject, snippet = excluded.snippet, participants = excluded.participants,
    last_date = excluded.last_date, message_count = excluded.message_count, is_unread = excluded.is_unread,
    in_inbox = excluded.in_inbox, stack = excluded.stack, has_attachment = excluded.has_attachment,
    history_id = excluded.history_id
)sql";
constexpr std::string_view kMailThreadDelete = R"sql(
DELETE FROM thread WHERE account_id = :accountID AND id = :threadID
)sql";
// `json_each` turns one bound JSON array into rows, so a list of any length needs a single
// parameter and the statement text stays the same.
constexpr std::string_view kMailThreadForgetHistory = R"sql(
UPDATE thread SET history_id = NULL
WHERE account_id = :accountID AND id IN (SELECT value FROM json_each(:ids))
)sql";
// SQLite counts a row as changed even when an UPDATE writes the value it already had. The last
// condition keeps such rows out, and the result of `setStack` depends on it. The next two
// statements do the same for their columns.
constexpr std::string_view kMailThreadSetStack = R"sql(
UPDATE thread SET stack = :stack WHERE account_id = :accountID AND id = :threadID AND stack <> :stack
)sql";
constexpr std::string_view kMailThreadSetInInbox = R"sql(
UPDATE thread SET in_inbox = :inInbox WHERE account_id = :accountID AND id = :threadID AND in_inbox <> :inInbox
)sql";
constexpr std::string_view kMailThreadSetAttachmentFlag = R"sql(
UPDATE thread SET has_attachment = :flag
WHERE account_id = :accountID AND id = :threadID AND has_attachment <> :flag
)sql";

// No account is given here or in the statements below, so threads of all accounts compete by date.
constexpr std::string_view kMailThreadNewest = "SELECT * FROM thread ORDER BY last_date DESC LIMIT 1";
constexpr std::string_view kMailThreadNewestInInbox =
    "SELECT * FROM thread WHERE in_inbox = 1 ORDER BY last_date DESC LIMIT 1";
// Leaves out ids that begin with "thread-". LIKE ignores the case of ASCII letters by default, so
// "Thread-1" is left out too.
constexpr std::string_view kMailThreadInboxArrivals =
    "SELECT * FROM thread WHERE in_inbox = 1 AND id NOT LIKE 'thread-%' ORDER BY last_date DESC";
// The inner query picks at most one thread and the outer one finds it by the full pair, since
// another account may have a thread with the same id. When nothing is unread, the inner query is
// empty and no row changes.
constexpr std::string_view kMailThreadReadNewestUnread =
    "UPDATE thread SET is_unread = 0 WHERE (account_id, id) IN (SELECT account_id, id FROM thread WHERE is_unread "
    "= 1 ORDER BY last_date DESC LIMIT 1)";
// An archived thread no longer matches the inner query, so repeated calls work down the inbox from
// the newest thread.
constexpr std::string_view kMailThreadArchiveNewestInInbox =
    "UPDATE thread SET in_inbox = 0 WHERE (account_id, id) IN (SELECT account_id, id FROM thread WHERE in_inbox = "
    "1 ORDER BY last_date DESC LIMIT 1)";

std::string_view mailThreadColumn(MailThreadKey key) { return rawValue(key); }

}  // namespace

// Builds a record from a plain address list and does the encoding itself, so callers need not know
// the column's format. Nothing is written to the database.
MailThread MailThread::withParticipants(std::string accountID, std::string id, std::optional<std::string> subject,
                                        std::optional<std::string> snippet,
                                        const std::vector<MailAddress>& participants, Timestamp lastDate,
                                        std::int64_t messageCount, bool isUnread, bool inInbox, Stack stack,
                                        bool hasAttachment, std::optional<std::string> historyID) {
    return MailThread{.accountID = std::move(accountID),
                      .id = std::move(id),
                      .subject = std::move(subject),
                      .snippet = std::move(snippet),
                      .participantsJSON = encodeAddressListColumn(participants),
                      .lastDate = lastDate,
                      .messageCount = messageCount,
                      .isUnread = isUnread,
                      .inInbox = inInbox,
                      .stack = stack,
                      .hasAttachment = hasAttachment,
                      .historyID = std::move(historyID)};
}

// Decodes anew on each call. A column that yields no list gives an empty one, so callers cannot
// tell it from a thread without participants.
std::vector<MailAddress> MailThread::participants() const {
    return decodeAddressListColumn(participantsJSON).value_or(std::vector<MailAddress>{});
}

// Replaces the whole list, in this record only; the table changes once the record is written.
void MailThread::setParticipants(const std::vector<MailAddress>& participants) {
    participantsJSON = encodeAddressListColumn(participants);
}

RecordRow MailThread::toRow() const {
    using detail::columnValue;
    // Twelve values in the order of the columns' keys; position alone ties each value to its
    // column, so two swapped fields of the same type would still compile.
    return detail::rowOf<MailThreadKey>(std::array<SqlValue, 12>{
        columnValue(accountID), columnValue(id), columnValue(subject), columnValue(snippet),
        columnValue(participantsJSON), columnValue(lastDate), columnValue(messageCount), columnValue(isUnread),
        columnValue(inInbox), columnValue(stack), columnValue(hasAttachment), columnValue(historyID)});
}

// Serves every query here that returns threads. They all select the full row, since each of the
// twelve columns is read by name; subject, snippet, participants and history id may be NULL.
MailThread MailThread::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return MailThread{
        .accountID = read.text(mailThreadColumn(MailThreadKey::accountID)),
        .id = read.text(mailThreadColumn(MailThreadKey::id)),
        .subject = read.optionalText(mailThreadColumn(MailThreadKey::subject)),
        .snippet = read.optionalText(mailThreadColumn(MailThreadKey::snippet)),
        .participantsJSON = read.optionalText(mailThreadColumn(MailThreadKey::participantsJSON)),
        .lastDate = read.timestamp(mailThreadColumn(MailThreadKey::lastDate)),
        .messageCount = read.int64(mailThreadColumn(MailThreadKey::messageCount)),
        .isUnread = read.boolean(mailThreadColumn(MailThreadKey::isUnread)),
        .inInbox = read.boolean(mailThreadColumn(MailThreadKey::inInbox)),
        .stack = read.enumeration<Stack>(mailThreadColumn(MailThreadKey::stack)),
        .hasAttachment = read.boolean(mailThreadColumn(MailThreadKey::hasAttachment)),
        .historyID = read.optionalText(mailThreadColumn(MailThreadKey::historyID)),
    };
}

std::optional<MailThread> MailThread::fetchOne(Connection& db, std::string_view accountID, std::string_view id) {
    return db.fetchOne(kMailThreadFetchOne, {{":accountID", accountID}, {":id", id}}, fromRow);
}

// Newest threads first. Without a limit all of the label's threads are returned; 0 returns none,
// and SQLite takes a negative limit as no limit.
std::vector<MailThread> MailThread::fetchInLabel(Connection& db, std::string_view accountID,
                                                 std::string_view labelID, std::optional<std::int64_t> limit) {
    if (!limit) return db.fetchAll(kFetchInLabel, {{":accountID", accountID}, {":labelID", labelID}}, fromRow);
    // Joined once, on the first limited call, and reused. That works because the limit itself is
    // bound as a parameter and is not part of the text.
    static const std::string limited = std::string(kFetchInLabel) + std::string(kMailThreadLimit);
    return db.fetchAll(limited, {{":accountID", accountID}, {":labelID", labelID}, {":limit", *limit}}, fromRow);
}

std::optional<MailThread> ArrivalThreads::newest(Connection& db) {
    return db.fetchOne(kMailThreadNewest, {}, MailThread::fromRow);
}

std::optional<MailThread> ArrivalThreads::newestInInbox(Connection& db) {
    return db.fetchOne(kMailThreadNewestInInbox, {}, MailThread::fromRow);
}

std::vector<MailThread> ArrivalThreads::inboxArrivals(Connection& db) {
    return db.fetchAll(kMailThreadInboxArrivals, {}, MailThread::fromRow);
}

// False means that no thread was unread.
bool ArrivalThreads::markNewestUnreadRead(Connection& db) {
    db.execute(kMailThreadReadNewestUnread);
    // The count belongs to the latest statement on the connection, so it has to be read before
    // anything else runs there.
    return db.changes() > 0;
}

bool ArrivalThreads::archiveNewestInInbox(Connection& db) {
    db.execute(kMailThreadArchiveNewestInInbox);
    return db.changes() > 0;
}

// Inserts the thread or overwrites the row with the same account and id. The stack is stored by
// its raw name and the date in milliseconds, the forms `fromRow` reads back. Each name bound here
// must match a placeholder in the statement.
void MailThread::writeSynced(Connection& db, const MailThread& thread) {
    db.execute(kMailThreadWriteSynced, {{":accountID", thread.accountID},
                                        {":id", thread.id},
                                        {":subject", thread.subject},
                                        {":snippet", thread.snippet},
                                        {":participants", thread.participantsJSON},
                                        {":lastDate", thread.lastDate.milliseconds},
                                        {":messageCount", thread.messageCount},
                                        {":isUnread", thread.isUnread},
                                        {":inInbox", thread.inInbox},
                                        {":stack", std::string(rawValue(thread.stack))},
                                        {":hasAttachment", thread.hasAttachment},
                                        {":historyID", thread.historyID}});
}

// False when the account has no such thread, so deleting twice is harmless and the second call
// tells.
bool MailThread::deleteOne(Connection& db, std::string_view accountID, std::string_view id) {
    db.execute(kMailThreadDelete, {{":accountID", accountID}, {":threadID", id}});
    return db.changes() > 0;
}

void MailThread::forgetHistoryIDs(Connection& db, std::string_view accountID, const std::vector<std::string>& ids) {
    // An empty list would match no row, so the statement is spared.
    if (ids.empty()) return;
    db.execute(kMailThreadForgetHistory, {{":accountID", accountID}, {":ids", encodeStringListColumn(ids)}});
}

// False has two meanings: the thread is unknown, or it is already on that stack. The two setters
// below answer in the same way.
bool MailThread::setStack(Connection& db, std::string_view accountID, std::string_view id, Stack stack) {
    db.execute(kMailThreadSetStack, {{":stack", std::string(rawValue(stack))}, {":accountID", accountID}, {":threadID", id}});
    return db.changes() > 0;
}

bool MailThread::setInInbox(Connection& db, std::string_view accountID, std::string_view id, bool inInbox) {
    // The flag is bound as 1 or 0, the numbers the inbox queries above compare with.
    db.execute(kMailThreadSetInInbox,
               {{":inInbox", std::int64_t{inInbox ? 1 : 0}}, {":accountID", accountID}, {":threadID", id}});
    return db.changes() > 0;
}

bool MailThread::setHasAttachment(Connection& db, std::string_view accountID, std::string_view id, bool hasAttachment) {
    db.execute(kMailThreadSetAttachmentFlag, {{":flag", hasAttachment}, {":accountID", accountID}, {":threadID", id}});
    return db.changes() > 0;
}

}  // namespace velmo

std::size_t std::hash<velmo::MailThread>::operator()(const velmo::MailThread& t) const noexcept {
    // Participants count by their stored JSON text, so the same people encoded in another order
    // hash differently.
    return velmo::detail::hashFields(t.accountID, t.id, t.subject, t.snippet, t.participantsJSON, t.lastDate,
                                     t.messageCount, t.isUnread, t.inInbox, t.stack, t.hasAttachment, t.historyID);
}
