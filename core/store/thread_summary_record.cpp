#include "core/store/thread_summary_record.hpp"

#include "core/store/detail/record_columns.hpp"

namespace velmo {

namespace {

using K = ThreadSummaryRecord::CodingKeys;

std::optional<bool> optionalFlag(const detail::RowReader& read, K key) {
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

RecordRow ThreadSummaryRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(std::array<SqlValue, 8>{columnValue(accountID), columnValue(threadID),
                                                    columnValue(messageID), columnValue(summary),
                                                    columnValue(asksForAction), columnValue(isReceipt),
                                                    columnValue(isFromPerson), columnValue(createdAt)});
}

ThreadSummaryRecord ThreadSummaryRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ThreadSummaryRecord{.accountID = read.text(rawValue(K::accountID)),
                               .threadID = read.text(rawValue(K::threadID)),
                               .messageID = read.text(rawValue(K::messageID)),
                               .summary = read.optionalText(rawValue(K::summary)),
                               .asksForAction = optionalFlag(read, K::asksForAction),
                               .isReceipt = optionalFlag(read, K::isReceipt),
                               .isFromPerson = optionalFlag(read, K::isFromPerson),
                               .createdAt = read.timestamp(rawValue(K::createdAt))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadSummaryRecord>::operator()(const velmo::ThreadSummaryRecord& r) const noexcept {
    return velmo::detail::hashFields(r.accountID, r.threadID, r.messageID, r.summary, r.asksForAction, r.isReceipt,
                                     r.isFromPerson, r.createdAt);
}
