#include "core/store/follow_up_record.hpp"

#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using FollowUpRecordKey = FollowUpRecord::CodingKeys;

std::string_view followUpRecordColumn(FollowUpRecordKey key) { return rawValue(key); }

constexpr std::string_view kDue = R"sql(
SELECT * FROM follow_up WHERE remind_at <= :now AND fired_at IS NULL ORDER BY remind_at
)sql";

constexpr std::string_view kFired = R"sql(
SELECT * FROM follow_up WHERE fired_at IS NOT NULL
)sql";

constexpr std::string_view kNextRemindAt = R"sql(
SELECT MIN(remind_at) FROM follow_up WHERE fired_at IS NULL
)sql";

constexpr std::string_view kFollowUpRecordNewerMessage = R"sql(
SELECT EXISTS (SELECT 1 FROM message WHERE account_id = :accountID AND thread_id = :threadID AND date > :sentAt)
)sql";

}  // namespace

RecordRow FollowUpRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<FollowUpRecordKey>(std::array<SqlValue, 7>{columnValue(accountID), columnValue(threadID),
                                                    columnValue(messageID), columnValue(sentAt),
                                                    columnValue(remindAt), columnValue(firedAt),
                                                    columnValue(notifiedAt)});
}

FollowUpRecord FollowUpRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return FollowUpRecord{.accountID = read.text(followUpRecordColumn(FollowUpRecordKey::accountID)),
                          .threadID = read.text(followUpRecordColumn(FollowUpRecordKey::threadID)),
                          .messageID = read.text(followUpRecordColumn(FollowUpRecordKey::messageID)),
                          .sentAt = read.timestamp(followUpRecordColumn(FollowUpRecordKey::sentAt)),
                          .remindAt = read.timestamp(followUpRecordColumn(FollowUpRecordKey::remindAt)),
                          .firedAt = read.optionalTimestamp(followUpRecordColumn(FollowUpRecordKey::firedAt)),
                          .notifiedAt = read.optionalTimestamp(followUpRecordColumn(FollowUpRecordKey::notifiedAt))};
}

std::optional<FollowUpRecord> FollowUpRecord::find(Connection& db, std::string_view accountID,
                                                   std::string_view threadID) {
    return MailRecords::fetchByKey<FollowUpRecord>(db, {std::string(accountID), std::string(threadID)});
}

std::vector<FollowUpRecord> FollowUpRecord::due(Connection& db, Timestamp now) {
    return MailRecords::fetchAll<FollowUpRecord>(db, kDue, {{":now", now.milliseconds}});
}

std::vector<FollowUpRecord> FollowUpRecord::fired(Connection& db) {
    return MailRecords::fetchAll<FollowUpRecord>(db, kFired);
}

std::optional<Timestamp> FollowUpRecord::nextRemindAt(Connection& db) {
    const auto earliest = db.fetchInt64(kNextRemindAt);
    if (!earliest) return std::nullopt;
    return Timestamp{*earliest};
}

bool FollowUpRecord::isAnswered(Connection& db, const OwnAddresses& own) const {
    for (const Message& message : Message::fetchThreadMessages(db, accountID, threadID)) {
        if (message.date.milliseconds <= sentAt.milliseconds || !message.from) continue;
        if (own.empty() || !own.contains(message.from->email)) return true;
    }
    return false;
}

bool FollowUpRecord::awaitsReply(Connection& db, std::string_view accountID, std::string_view threadID) {
    const std::optional<FollowUpRecord> record = find(db, accountID, threadID);
    if (!record || !record->firedAt) return false;
    const auto newer = db.fetchInt64(kFollowUpRecordNewerMessage, {{":accountID", accountID},
                                                                   {":threadID", threadID},
                                                                   {":sentAt", record->sentAt.milliseconds}});
    return newer.value_or(0) == 0;
}

}  // namespace velmo

std::size_t std::hash<velmo::FollowUpRecord>::operator()(const velmo::FollowUpRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.threadID, r.messageID, r.sentAt, r.remindAt, r.firedAt, r.notifiedAt);
}
