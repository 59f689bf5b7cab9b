#include "core/store/send_as_address.hpp"

#include "core/store/record_columns.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

using SendAsAddressKey = SendAsAddress::CodingKeys;

std::string_view sendAsAddressColumn(SendAsAddressKey key) { return rawValue(key); }

}  // namespace

RecordRow SendAsAddress::toRow() const {
    using detail::columnValue;
    return detail::rowOf<SendAsAddressKey>(std::array<SqlValue, 8>{columnValue(accountID), columnValue(email),
                                                    columnValue(displayName), columnValue(replyTo),
                                                    columnValue(isPrimary), columnValue(isDefault),
                                                    columnValue(isVerified), columnValue(position)});
}

SendAsAddress SendAsAddress::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return SendAsAddress{
        .accountID = read.text(sendAsAddressColumn(SendAsAddressKey::accountID)),
        .email = read.text(sendAsAddressColumn(SendAsAddressKey::email)),
        .displayName = read.optionalText(sendAsAddressColumn(SendAsAddressKey::displayName)),
        .replyTo = read.optionalText(sendAsAddressColumn(SendAsAddressKey::replyTo)),
        .isPrimary = read.boolean(sendAsAddressColumn(SendAsAddressKey::isPrimary)),
        .isDefault = read.boolean(sendAsAddressColumn(SendAsAddressKey::isDefault)),
        .isVerified = read.boolean(sendAsAddressColumn(SendAsAddressKey::isVerified)),
        .position = read.int64(sendAsAddressColumn(SendAsAddressKey::position)),
    };
}

MailAddress SendAsAddress::mailAddress() const {
    std::optional<std::string> name;
    if (displayName) {
        const std::string_view trimmed = trimSpacesAndTabs(*displayName);
        if (!trimmed.empty()) name = std::string(trimmed);
    }
    return MailAddress{.name = std::move(name), .email = email};
}

}  // namespace velmo

std::size_t std::hash<velmo::SendAsAddress>::operator()(const velmo::SendAsAddress& a) const noexcept {
    return velmo::hashFields(a.accountID, a.email, a.displayName, a.replyTo, a.isPrimary, a.isDefault, a.isVerified,
                             a.position);
}
