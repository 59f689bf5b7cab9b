#include "core/store/stack_override.hpp"

#include "core/store/record_columns.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

std::string normalizedEmail(std::string_view address) {
    return lowercased(trimWhitespaceAndNewlines(address));
}

SenderOverride::SenderOverride(std::string_view email, Stack stack, Timestamp updatedAt)
    : email(normalizedEmail(email)), stack(stack), updatedAt(updatedAt) {}

RecordRow SenderOverride::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 3>{columnValue(email), columnValue(stack),
                                                             columnValue(updatedAt)});
}

SenderOverride SenderOverride::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    SenderOverride override;
    override.email = read.text(rawValue(K::email));
    override.stack = read.enumeration<Stack>(rawValue(K::stack));
    override.updatedAt = read.timestamp(rawValue(K::updatedAt));
    return override;
}

RecordRow ThreadStackOverride::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 4>{columnValue(accountID), columnValue(threadID),
                                                             columnValue(stack), columnValue(updatedAt)});
}

ThreadStackOverride ThreadStackOverride::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return ThreadStackOverride{.accountID = read.text(rawValue(K::accountID)),
                               .threadID = read.text(rawValue(K::threadID)),
                               .stack = read.enumeration<Stack>(rawValue(K::stack)),
                               .updatedAt = read.timestamp(rawValue(K::updatedAt))};
}

}  // namespace velmo

std::size_t std::hash<velmo::SenderOverride>::operator()(const velmo::SenderOverride& o) const noexcept {
    return velmo::detail::hashFields(o.email, o.stack, o.updatedAt);
}

std::size_t std::hash<velmo::ThreadStackOverride>::operator()(const velmo::ThreadStackOverride& o) const noexcept {
    return velmo::detail::hashFields(o.accountID, o.threadID, o.stack, o.updatedAt);
}
