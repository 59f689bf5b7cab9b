#include "core/store/search_index_row.hpp"

#include <vector>

#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kSearchIndexOwner = R"sql(
SELECT account_id, message_id FROM search_index WHERE rowid = :rowid
)sql";
constexpr std::string_view kSearchIndexDelete = R"sql(
DELETE FROM search_index WHERE rowid = :rowid
)sql";
constexpr std::string_view kSearchIndexInsert = R"sql(
INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
VALUES (:rowid, :subject, :sender, :body, :accountID, :threadID, :messageID)
)sql";
constexpr std::string_view kSearchIndexDeleteMessage = R"sql(
DELETE FROM search_index WHERE rowid = (SELECT rowid FROM message WHERE account_id = :accountID AND id = :id)
)sql";
constexpr std::string_view kSearchIndexReplaceBody = R"sql(
UPDATE search_index SET body = :body
WHERE rowid = (SELECT rowid FROM message WHERE account_id = :accountID AND id = :id AND body_state = 'loaded')
    AND account_id = :accountID AND message_id = :id
)sql";
constexpr std::string_view kSearchIndexDeleteAccount = R"sql(
DELETE FROM search_index WHERE account_id = :id
)sql";
// One statement: a row another message left at this rowid goes with the write.
constexpr std::string_view kRecipientsReplace = R"sql(
INSERT OR REPLACE INTO search_recipients (rowid, recipients) VALUES (:rowid, :recipients)
)sql";
constexpr std::string_view kRecipientsDeleteMessage = R"sql(
DELETE FROM search_recipients WHERE rowid = (SELECT rowid FROM message WHERE account_id = :accountID AND id = :id)
)sql";
// Before the account's messages go: their rowids name the rows.
constexpr std::string_view kRecipientsDeleteAccount = R"sql(
DELETE FROM search_recipients WHERE rowid IN (SELECT rowid FROM message WHERE account_id = :id)
)sql";

// A row whose rowid is no message's, or whose ids name another message than the one of its rowid,
// would otherwise survive the rebuild and answer searches with the wrong message.
constexpr std::string_view kRebuildDropForeignRows = R"sql(
DELETE FROM search_index WHERE NOT EXISTS (
    SELECT 1 FROM message m
    WHERE m.rowid = search_index.rowid AND m.account_id IS search_index.account_id AND m.id IS search_index.message_id)
)sql";
constexpr std::string_view kRebuildAccounts = "SELECT id FROM account";
constexpr std::string_view kRebuildDeleteRows = R"sql(
DELETE FROM search_index WHERE rowid IN (SELECT rowid FROM message WHERE account_id = :accountID)
)sql";
constexpr std::string_view kRebuildInsertRows = R"sql(
INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT message.rowid, thread.subject,
       trim(IFNULL(json_extract(message.from_addr, '$.name'), '') || ' ' ||
            IFNULL(json_extract(message.from_addr, '$.email'), '')),
       CASE WHEN message.body_state = 'loaded' THEN message_body.text END,
       message.account_id, message.thread_id, message.id
FROM message
LEFT JOIN thread ON thread.account_id = message.account_id AND thread.id = message.thread_id
LEFT JOIN message_body ON message_body.account_id = message.account_id AND message_body.message_id = message.id
WHERE message.account_id = :accountID
)sql";
// The lines recipientText writes, from the stored address lists, for every message; a list that
// is not valid JSON counts as empty rather than failing the rebuild.
constexpr std::string_view kRebuildClearRecipients = "DELETE FROM search_recipients";
constexpr std::string_view kRebuildRecipients = R"sql(
INSERT INTO search_recipients (rowid, recipients)
SELECT m.rowid, (
    SELECT group_concat(trim(IFNULL(json_extract(entry.value, '$.name'), '') || ' ' ||
                             IFNULL(json_extract(entry.value, '$.email'), '')), char(10))
    FROM (SELECT value, type FROM json_each(CASE WHEN json_valid(m.to_addrs) THEN m.to_addrs ELSE '[]' END)
          UNION ALL
          SELECT value, type FROM json_each(CASE WHEN json_valid(m.cc_addrs) THEN m.cc_addrs ELSE '[]' END)) AS entry
    WHERE entry.type = 'object')
FROM message m;
)sql";

void insertSearchRow(Connection& db, const SearchIndexRow& row) {
    db.execute(kSearchIndexInsert, {{":rowid", row.rowid},
                                    {":subject", row.subject},
                                    {":sender", row.sender},
                                    {":body", row.body},
                                    {":accountID", row.accountID},
                                    {":threadID", row.threadID},
                                    {":messageID", row.messageID}});
    if (row.recipients) db.execute(kRecipientsReplace, {{":rowid", row.rowid}, {":recipients", row.recipients}});
}

}  // namespace

std::optional<std::string> SearchIndexRow::senderText(const std::optional<MailAddress>& from) {
    if (!from) return std::nullopt;
    if (!from->name || from->name->empty()) return from->email;
    return *from->name + " " + from->email;
}

std::string SearchIndexRow::recipientText(const std::vector<MailAddress>& to, const std::vector<MailAddress>& cc) {
    std::string text;
    for (const auto* list : {&to, &cc}) {
        for (const MailAddress& address : *list) {
            if (!text.empty()) text += '\n';
            text += *senderText(address);
        }
    }
    return text;
}

void SearchIndexRow::replace(Connection& db, const SearchIndexRow& row) {
    db.execute(kSearchIndexDelete, {{":rowid", row.rowid}});
    insertSearchRow(db, row);
}

void SearchIndexRow::add(Connection& db, const SearchIndexRow& row) {
    const auto owner = db.fetchOne(kSearchIndexOwner, {{":rowid", row.rowid}}, [](const Row& stored) {
        return std::pair(stored.optionalText(0), stored.optionalText(1));
    });
    if (!owner) {
        insertSearchRow(db, row);  // a new message: no row to take out first
    } else if (owner->first != row.accountID || owner->second != row.messageID) {
        replace(db, row);
    }
}

void SearchIndexRow::replaceBody(Connection& db, std::string_view accountID, std::string_view messageID,
                                 const std::optional<std::string>& body) {
    db.execute(kSearchIndexReplaceBody, {{":body", body}, {":accountID", accountID}, {":id", messageID}});
}

void SearchIndexRow::deleteMessage(Connection& db, std::string_view accountID, std::string_view messageID) {
    db.execute(kSearchIndexDeleteMessage, {{":accountID", accountID}, {":id", messageID}});
    db.execute(kRecipientsDeleteMessage, {{":accountID", accountID}, {":id", messageID}});
}

void SearchIndexRow::deleteAccount(Connection& db, std::string_view accountID) {
    db.execute(kSearchIndexDeleteAccount, {{":id", accountID}});
    db.execute(kRecipientsDeleteAccount, {{":id", accountID}});
}

std::int64_t SearchIndexRow::rebuild(Connection& db) {
    db.execute(kRebuildDropForeignRows, {});
    const std::vector<std::string> accountIDs =
        db.fetchAll(kRebuildAccounts, {}, [](const Row& row) { return row.text(0); });
    std::int64_t written = 0;
    for (const std::string& accountID : accountIDs) {
        db.execute(kRebuildDeleteRows, {{":accountID", accountID}});
        db.execute(kRebuildInsertRows, {{":accountID", accountID}});
        written += db.changes();
    }
    rebuildRecipients(db);
    return written;
}

void SearchIndexRow::rebuildRecipients(Connection& db) {
    db.execute(kRebuildClearRecipients, {});
    db.execute(kRebuildRecipients, {});
}

}  // namespace velmo
