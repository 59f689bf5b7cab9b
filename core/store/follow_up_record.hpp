#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class OwnAddresses;
class Row;

// A reminder about a sent message that nobody has answered yet: at most one per thread, so saving
// another one for the thread (an upsert) replaces it whole.
struct FollowUpRecord {
    std::string accountID{};
    std::string threadID{};
    std::string messageID{};  // the sent message
    Timestamp sentAt{};
    Timestamp remindAt{};
    std::optional<Timestamp> firedAt{};     // absent until the reminder fired
    std::optional<Timestamp> notifiedAt{};  // absent until a notice was posted

    static constexpr std::string_view tableName = "follow_up";
    enum class CodingKeys { accountID, threadID, messageID, sentAt, remindAt, firedAt, notifiedAt };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static FollowUpRecord fromRow(const Row& row);

    // Each runs in the caller's transaction and throws the database's and the decoding's errors.
    [[nodiscard]] static std::optional<FollowUpRecord> find(Connection& db, std::string_view accountID,
                                                            std::string_view threadID);
    // The reminders not fired yet whose time is `now` or earlier, earliest first.
    [[nodiscard]] static std::vector<FollowUpRecord> due(Connection& db, Timestamp now);
    // Every reminder that fired, in no particular order.
    [[nodiscard]] static std::vector<FollowUpRecord> fired(Connection& db);
    // The earliest time among the reminders not fired yet, which may lie in the past.
    [[nodiscard]] static std::optional<Timestamp> nextRemindAt(Connection& db);

    // Someone answered in the thread: a message dated strictly after sentAt whose sender is not
    // one of `own` (any sender counts while there are none). A message without a sender answers
    // nothing.
    [[nodiscard]] bool isAnswered(Connection& db, const OwnAddresses& own) const;
    // The thread's reminder fired and the message it waits on is still the thread's latest: nobody
    // answered, and the user wrote nothing more (from another device, say). The thread belongs in
    // Must see until then, or until the user clears the reminder.
    [[nodiscard]] static bool awaitsReply(Connection& db, std::string_view accountID, std::string_view threadID);

    bool operator==(const FollowUpRecord&) const = default;
};

template <>
struct RawNames<FollowUpRecord::CodingKeys> {
    using K = FollowUpRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::threadID, "thread_id"}, {K::messageID, "message_id"},
        {K::sentAt, "sent_at"},       {K::remindAt, "remind_at"}, {K::firedAt, "fired_at"},
        {K::notifiedAt, "notified_at"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::FollowUpRecord> {
    std::size_t operator()(const velmo::FollowUpRecord& record) const noexcept;
};
