#include "core/store/thread_summary_record.hpp"

#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using ThreadSummaryRecordKey = ThreadSummaryRecord::CodingKeys;

std::optional<bool> optionalFlag(const detail::RowReader& read, ThreadSummaryRecordKey key) {
    if (const auto number = read.optionalInt64(rawValue(key))) return *number != 0;
    return std::nullopt;
}

}  // namespace

ThreadSummaryRecord ThreadSummaryRecord::made(std::string accountID, std::string threadID, std::string messageID,
                                              std::optional<std::string> summary,
                                              const std::optional<OnDeviceSignals>& answers, Timestamp createdAt) {
    ThreadSummaryRecord record{.accountID = std::move(accountID),
                               .threadID = std::move(threadID),
                               .messageID = std::move(messageID),
                               .summary = std::move(summary),
                               .createdAt = createdAt};
    if (answers) {
        record.asksForAction = answers->asksForAction;
        record.isReceipt = answers->isReceipt;
        record.isFromPerson = answers->isFromPerson;
    }
    return record;
}

std::optional<OnDeviceSignals> ThreadSummaryRecord::signals() const noexcept {
    if (!asksForAction || !isReceipt || !isFromPerson) return std::nullopt;
    return OnDeviceSignals{.asksForAction = *asksForAction, .isReceipt = *isReceipt, .isFromPerson = *isFromPerson};
}

void ThreadSummaryRecord::deleteAll(Connection& db) { db.execute("DELETE FROM thread_summary"); }

RecordRow ThreadSummaryRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<ThreadSummaryRecordKey>(std::array<SqlValue, 8>{columnValue(accountID), columnValue(threadID),
                                                    columnValue(messageID), columnValue(summary),
                                                    columnValue(asksForAction), columnValue(isReceipt),
                                                    columnValue(isFromPerson), columnValue(createdAt)});
}

ThreadSummaryRecord ThreadSummaryRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ThreadSummaryRecord{.accountID = read.text(rawValue(ThreadSummaryRecordKey::accountID)),
                               .threadID = read.text(rawValue(ThreadSummaryRecordKey::threadID)),
                               .messageID = read.text(rawValue(ThreadSummaryRecordKey::messageID)),
                               .summary = read.optionalText(rawValue(ThreadSummaryRecordKey::summary)),
                               .asksForAction = optionalFlag(read, ThreadSummaryRecordKey::asksForAction),
                               .isReceipt = optionalFlag(read, ThreadSummaryRecordKey::isReceipt),
                               .isFromPerson = optionalFlag(read, ThreadSummaryRecordKey::isFromPerson),
                               .createdAt = read.timestamp(rawValue(ThreadSummaryRecordKey::createdAt))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadSummaryRecord>::operator()(const velmo::ThreadSummaryRecord& r) const noexcept {
    return velmo::detail::hashFields(r.accountID, r.threadID, r.messageID, r.summary, r.asksForAction, r.isReceipt,
                                     r.isFromPerson, r.createdAt);
}
