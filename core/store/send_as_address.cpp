#include "core/store/send_as_address.hpp"

#include "core/store/detail/record_columns.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

using K = SendAsAddress::CodingKeys;

std::string_view column(K key) { return rawValue(key); }

}  // namespace

RecordRow SendAsAddress::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(std::array<SqlValue, 8>{columnValue(accountID), columnValue(email),
                                                    columnValue(displayName), columnValue(replyTo),
                                                    columnValue(isPrimary), columnValue(isDefault),
                                                    columnValue(isVerified), columnValue(position)});
}

SendAsAddress SendAsAddress::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return SendAsAddress{
        .accountID = read.text(column(K::accountID)),
        .email = read.text(column(K::email)),
        .displayName = read.optionalText(column(K::displayName)),
        .replyTo = read.optionalText(column(K::replyTo)),
        .isPrimary = read.boolean(column(K::isPrimary)),
        .isDefault = read.boolean(column(K::isDefault)),
        .isVerified = read.boolean(column(K::isVerified)),
        .position = read.int64(column(K::position)),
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
