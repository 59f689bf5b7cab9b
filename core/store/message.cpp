#include "core/store/message.hpp"

#include "core/store/detail/json_column_reading.hpp"
#include "core/store/json_column.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

using MessageKey = Message::CodingKeys;

constexpr std::string_view kMessageFetchOne = R"sql(
SELECT * FROM message WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kFetchThreadMessages = R"sql(
SELECT * FROM message WHERE account_id = :accountID AND thread_id = :threadID ORDER BY date
)sql";

std::string_view messageColumn(MessageKey key) { return rawValue(key); }

}  // namespace

RecordRow Message::toRow() const {
    using detail::columnValue;
    return detail::rowOf<MessageKey>(std::array<SqlValue, 10>{
        columnValue(accountID),
        columnValue(id),
        columnValue(threadID),
        from ? SqlValue(encodeAddressColumn(*from)) : SqlValue(nullptr),
        encodeAddressListColumn(to),
        encodeAddressListColumn(cc),
        columnValue(date),
        encodeHeadersColumn(headers),
        encodeStringListColumn(labelIDs),
        columnValue(bodyState),
    });
}

Message Message::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return Message{
        .accountID = read.text(messageColumn(MessageKey::accountID)),
        .id = read.text(messageColumn(MessageKey::id)),
        .threadID = read.text(messageColumn(MessageKey::threadID)),
        .from = read.optionalJSON(messageColumn(MessageKey::from), detail::readAddressColumn),
        .to = read.jsonOr(messageColumn(MessageKey::to), detail::readAddressListColumn, {}),
        .cc = read.jsonOr(messageColumn(MessageKey::cc), detail::readAddressListColumn, {}),
        .date = read.timestamp(messageColumn(MessageKey::date)),
        .headers = read.jsonOr(messageColumn(MessageKey::headers), detail::readHeadersColumn, {}),
        .labelIDs = read.jsonOr(messageColumn(MessageKey::labelIDs), detail::readStringListColumn, {}),
        .bodyState = read.enumeration<BodyState>(messageColumn(MessageKey::bodyState)),
    };
}

std::optional<Message> Message::fetchOne(Connection& db, std::string_view accountID, std::string_view id) {
    return db.fetchOne(kMessageFetchOne, {{":accountID", accountID}, {":id", id}}, fromRow);
}

std::optional<std::string> Message::header(const std::map<std::string, std::string>& headers,
                                           std::string_view name) {
    const std::string wanted = asciiLowercased(name);
    for (const auto& [field, value] : headers) {
        if (asciiLowercased(field) == wanted) return value;
    }
    return std::nullopt;
}

std::vector<Message> Message::fetchThreadMessages(Connection& db, std::string_view accountID,
                                                  std::string_view threadID) {
    return db.fetchAll(kFetchThreadMessages, {{":accountID", accountID}, {":threadID", threadID}}, fromRow);
}

}  // namespace velmo

std::size_t std::hash<velmo::Message>::operator()(const velmo::Message& m) const noexcept {
    return velmo::detail::hashFields(m.accountID, m.id, m.threadID, m.from, m.to, m.cc, m.date, m.headers, m.labelIDs,
                                     m.bodyState);
}
