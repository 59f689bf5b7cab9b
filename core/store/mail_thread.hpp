#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/record_row.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One Gmail thread of an account with what the inbox list shows without opening it.
struct MailThread {
    std::string accountID{};
    std::string id{};
    std::optional<std::string> subject{};
    std::optional<std::string> snippet{};
    // The participants as stored: written and read unchanged, parsed only by participants(), so
    // equality compares the text (member order counts).
    std::optional<std::string> participantsJSON{};
    Timestamp lastDate{};
    std::int64_t messageCount = 0;
    bool isUnread = false;
    bool inInbox = false;
    Stack stack = Stack::mustSee;
    bool hasAttachment = false;
    std::optional<std::string> historyID{};

    static constexpr std::string_view tableName = "thread";
    enum class CodingKeys {
        accountID, id, subject, snippet, participantsJSON, lastDate, messageCount, isUnread, inInbox, stack,
        hasAttachment, historyID
    };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::id};

    // The record with `participants` stored as their JSON text; every other field in field order.
    [[nodiscard]] static MailThread withParticipants(std::string accountID, std::string id,
                                                     std::optional<std::string> subject,
                                                     std::optional<std::string> snippet,
                                                     const std::vector<MailAddress>& participants, Timestamp lastDate,
                                                     std::int64_t messageCount, bool isUnread, bool inInbox,
                                                     Stack stack, bool hasAttachment,
                                                     std::optional<std::string> historyID);

    // Empty when the text is absent or is not a JSON list of addresses (including "null"); never fails.
    [[nodiscard]] std::vector<MailAddress> participants() const;
    // Replaces participantsJSON with the list's text ("[]" for none).
    void setParticipants(const std::vector<MailAddress>& participants);

    [[nodiscard]] RecordRow toRow() const;
    // The thread reader: columns by name; "subject", "snippet", "participants" and "history_id"
    // may be missing from the row. Throws RecordDecodingError for a bad required column.
    [[nodiscard]] static MailThread fromRow(const Row& row);

    [[nodiscard]] static std::optional<MailThread> fetchOne(Connection& db, std::string_view accountID,
                                                            std::string_view id);
    // Newest first; without a limit, every thread that carries the label.
    [[nodiscard]] static std::vector<MailThread> fetchInLabel(Connection& db, std::string_view accountID,
                                                              std::string_view labelID,
                                                              std::optional<std::int64_t> limit = std::nullopt);

    // The thread table's writes for the other rooms (the generic record writes aside); each runs
    // in the caller's write transaction.

    // Inserts the thread as the sync fetched it, or replaces every column of the stored row.
    static void writeSynced(Connection& db, const MailThread& thread);
    // True when there was a row to delete.
    static bool deleteOne(Connection& db, std::string_view accountID, std::string_view id);
    // Only a complete fetch gives a thread its history id again (the sync's rule), so a thread
    // without one is fetched whole the next time a listing names it.
    static void forgetHistoryIDs(Connection& db, std::string_view accountID, const std::vector<std::string>& ids);
    // Each writes its column only when the value differs; true when it did.
    static bool setStack(Connection& db, std::string_view accountID, std::string_view id, Stack stack);
    static bool setInInbox(Connection& db, std::string_view accountID, std::string_view id, bool inInbox);
    static bool setHasAttachment(Connection& db, std::string_view accountID, std::string_view id, bool hasAttachment);

    bool operator==(const MailThread&) const = default;
};

template <>
struct RawNames<MailThread::CodingKeys> {
    using K = MailThread::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},
        {K::id, "id"},
        {K::subject, "subject"},
        {K::snippet, "snippet"},
        {K::participantsJSON, "participants"},
        {K::lastDate, "last_date"},
        {K::messageCount, "message_count"},
        {K::isUnread, "is_unread"},
        {K::inInbox, "in_inbox"},
        {K::stack, "stack"},
        {K::hasAttachment, "has_attachment"},
        {K::historyID, "history_id"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::MailThread> {
    std::size_t operator()(const velmo::MailThread& thread) const noexcept;
};
