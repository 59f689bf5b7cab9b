#include "core/store/snooze_record.hpp"

#include "core/store/detail/json_column_reading.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using SnoozeRecordKey = SnoozeRecord::CodingKeys;

std::string_view snoozeRecordColumn(SnoozeRecordKey key) { return rawValue(key); }

constexpr std::string_view kSnoozeRecordDue = R"sql(
SELECT * FROM snooze WHERE wake_at <= :at ORDER BY wake_at
)sql";

constexpr std::string_view kSnoozeRecordNextWake = R"sql(
SELECT MIN(wake_at) FROM snooze
)sql";

}  // namespace

RecordRow SnoozeRecord::toRow() const {
    using detail::columnValue;
    SqlValue restore = nullptr;
    if (restoreLabelIDs) restore = encodeStringListColumn(*restoreLabelIDs);
    return detail::rowOf<SnoozeRecordKey>(
        std::array<SqlValue, 4>{columnValue(accountID), columnValue(threadID), columnValue(wakeAt), std::move(restore)});
}

SnoozeRecord SnoozeRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return SnoozeRecord{
        .accountID = read.text(snoozeRecordColumn(SnoozeRecordKey::accountID)),
        .threadID = read.text(snoozeRecordColumn(SnoozeRecordKey::threadID)),
        .wakeAt = read.timestamp(snoozeRecordColumn(SnoozeRecordKey::wakeAt)),
        .restoreLabelIDs =
            read.optionalJSON(snoozeRecordColumn(SnoozeRecordKey::restoreLabelIDs), detail::readStringListColumn),
    };
}

std::optional<SnoozeRecord> SnoozeRecord::fetch(Connection& db, std::string_view accountID,
                                                std::string_view threadID) {
    return MailRecords::fetchByKey<SnoozeRecord>(db, {std::string(accountID), std::string(threadID)});
}

std::vector<SnoozeRecord> SnoozeRecord::due(Connection& db, Timestamp at) {
    return MailRecords::fetchAll<SnoozeRecord>(db, kSnoozeRecordDue, {{":at", at.milliseconds}});
}

std::optional<Timestamp> SnoozeRecord::nextWakeAt(Connection& db) {
    const auto earliest = db.fetchInt64(kSnoozeRecordNextWake);
    if (!earliest) return std::nullopt;
    return Timestamp{*earliest};
}

}  // namespace velmo

std::size_t std::hash<velmo::SnoozeRecord>::operator()(const velmo::SnoozeRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.threadID, r.wakeAt, r.restoreLabelIDs);
}
