#include "core/store/message_body.hpp"

#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using MessageBodyKey = MessageBody::CodingKeys;

constexpr std::string_view kMessageBodyFetchOne = R"sql(
SELECT * FROM message_body WHERE account_id = :accountID AND message_id = :messageID
)sql";

}  // namespace

RecordRow MessageBody::toRow() const {
    return detail::rowOf<MessageBodyKey>(std::array<SqlValue, 4>{detail::columnValue(accountID), detail::columnValue(messageID),
                                                    detail::columnValue(html), detail::columnValue(text)});
}

MessageBody MessageBody::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return MessageBody{.accountID = read.text(rawValue(MessageBodyKey::accountID)),
                       .messageID = read.text(rawValue(MessageBodyKey::messageID)),
                       .html = read.optionalText(rawValue(MessageBodyKey::html)),
                       .text = read.optionalText(rawValue(MessageBodyKey::text))};
}

std::optional<MessageBody> MessageBody::fetchOne(Connection& db, std::string_view accountID,
                                                 std::string_view messageID) {
    return db.fetchOne(kMessageBodyFetchOne, {{":accountID", accountID}, {":messageID", messageID}}, fromRow);
}

}  // namespace velmo

std::size_t std::hash<velmo::MessageBody>::operator()(const velmo::MessageBody& b) const noexcept {
    return velmo::detail::hashFields(b.accountID, b.messageID, b.html, b.text);
}
