#include "core/store/read_receipt_record.hpp"

#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using ReadReceiptRecordKey = ReadReceiptRecord::CodingKeys;

std::string_view readReceiptRecordColumn(ReadReceiptRecordKey key) { return rawValue(key); }

constexpr std::string_view kReadReceiptAnswered = R"sql(
SELECT message_id FROM read_receipt
WHERE account_id = :accountID AND message_id IN (SELECT value FROM json_each(:messageIDs))
)sql";

constexpr std::string_view kReadReceiptDeleteForAction = R"sql(
DELETE FROM read_receipt WHERE action_id = :actionID
)sql";

}  // namespace

RecordRow ReadReceiptRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<ReadReceiptRecordKey>(
        std::array<SqlValue, 4>{columnValue(accountID), columnValue(messageID), columnValue(actionID), columnValue(sentAt)});
}

ReadReceiptRecord ReadReceiptRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ReadReceiptRecord{.accountID = read.text(readReceiptRecordColumn(ReadReceiptRecordKey::accountID)),
                             .messageID = read.text(readReceiptRecordColumn(ReadReceiptRecordKey::messageID)),
                             .actionID = read.optionalText(readReceiptRecordColumn(ReadReceiptRecordKey::actionID)),
                             .sentAt = read.timestamp(readReceiptRecordColumn(ReadReceiptRecordKey::sentAt))};
}

std::optional<ReadReceiptRecord> ReadReceiptRecord::find(Connection& db, std::string_view accountID,
                                                         std::string_view messageID) {
    return MailRecords::fetchByKey<ReadReceiptRecord>(db, {std::string(accountID), std::string(messageID)});
}

std::set<std::string> ReadReceiptRecord::answered(Connection& db, std::string_view accountID,
                                                  const std::vector<std::string>& messageIDs) {
    std::set<std::string> found;
    if (messageIDs.empty()) return found;
    db.forEachRow(kReadReceiptAnswered,
                  {{":accountID", std::string(accountID)}, {":messageIDs", encodeStringListColumn(messageIDs)}},
                  [&found](const Row& row) { found.insert(row.text(0)); });
    return found;
}

void ReadReceiptRecord::deleteForAction(Connection& db, std::string_view actionID) {
    db.execute(kReadReceiptDeleteForAction, {{":actionID", std::string(actionID)}});
}

}  // namespace velmo

std::size_t std::hash<velmo::ReadReceiptRecord>::operator()(const velmo::ReadReceiptRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.messageID, r.actionID, r.sentAt);
}
