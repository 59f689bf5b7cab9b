#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/mail_address.hpp"
#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Row;

// One address an account may send under: its own, or an alias set up at Gmail.
struct SendAsAddress {
    std::string accountID{};
    std::string email{};  // as the server spells it
    std::optional<std::string> displayName{};
    std::optional<std::string> replyTo{};
    bool isPrimary = false;   // the account's own address
    bool isDefault = false;   // the server's default From address
    bool isVerified = false;  // may be used to send
    std::int64_t position = 0;  // in the server's list, from 0

    static constexpr std::string_view tableName = "send_as";
    enum class CodingKeys { accountID, email, displayName, replyTo, isPrimary, isDefault, isVerified, position };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::email};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static SendAsAddress fromRow(const Row& row);

    // The address with the display name trimmed of spaces and tabs (line breaks stay); no name when
    // nothing is left.
    [[nodiscard]] MailAddress mailAddress() const;

    bool operator==(const SendAsAddress&) const = default;
};

template <>
struct RawNames<SendAsAddress::CodingKeys> {
    using K = SendAsAddress::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},   {K::email, "email"},           {K::displayName, "display_name"},
        {K::replyTo, "reply_to"},       {K::isPrimary, "is_primary"},  {K::isDefault, "is_default"},
        {K::isVerified, "is_verified"}, {K::position, "position"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::SendAsAddress> {
    std::size_t operator()(const velmo::SendAsAddress& address) const noexcept;
};
