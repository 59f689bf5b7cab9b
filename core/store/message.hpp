#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/body_state.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// The header facts of one Gmail message. The recipient, header and label columns are read
// leniently: NULL or a missing column is an empty list or map, while text that is not JSON of the
// field's type still fails the read.
struct Message {
    std::string accountID{};
    std::string id{};
    std::string threadID{};
    std::optional<MailAddress> from{};
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    Timestamp date{};
    // Which header fields it holds, and how their names are written, is the sync writer's choice.
    std::map<std::string, std::string> headers{};
    std::vector<std::string> labelIDs{};
    BodyState bodyState = BodyState::none;

    static constexpr std::string_view tableName = "message";
    enum class CodingKeys { accountID, id, threadID, from, to, cc, date, headers, labelIDs, bodyState };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::id};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static Message fromRow(const Row& row);

    [[nodiscard]] static std::optional<Message> fetchOne(Connection& db, std::string_view accountID, std::string_view id);
    // The value of the first header, in the map's order, whose name equals `name` ignoring ASCII
    // letter case (RFC 5322 section 1.2.2); absent when there is none.
    [[nodiscard]] static std::optional<std::string> header(const std::map<std::string, std::string>& headers,
                                                           std::string_view name);
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const { return header(headers, name); }

    // Oldest first.
    [[nodiscard]] static std::vector<Message> fetchThreadMessages(Connection& db, std::string_view accountID,
                                                                  std::string_view threadID);

    bool operator==(const Message&) const = default;
};

template <>
struct RawNames<Message::CodingKeys> {
    using K = Message::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},
        {K::id, "id"},
        {K::threadID, "thread_id"},
        {K::from, "from_addr"},
        {K::to, "to_addrs"},
        {K::cc, "cc_addrs"},
        {K::date, "date"},
        {K::headers, "headers"},
        {K::labelIDs, "label_ids"},
        {K::bodyState, "body_state"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::Message> {
    std::size_t operator()(const velmo::Message& message) const noexcept;
};
