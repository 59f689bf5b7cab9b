#include "core/store/draft.hpp"

#include "core/store/detail/json_column_reading.hpp"
#include "core/store/json_column.hpp"
#include "core/store/json_fields.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using DraftKey = Draft::CodingKeys;

constexpr std::string_view kDraftFetchAll = R"sql(
SELECT * FROM draft WHERE account_id = :accountID ORDER BY updated_at DESC
)sql";
constexpr std::string_view kFetchLatest = R"sql(
SELECT * FROM draft WHERE account_id = :accountID AND thread_id = :threadID ORDER BY updated_at DESC LIMIT 1
)sql";

std::string_view draftColumn(DraftKey draftKey) { return rawValue(draftKey); }
std::string draftKey(DraftKey k) { return std::string(rawValue(k)); }

std::vector<MailAddress> addressesOr(const nlohmann::json& json, DraftKey k) {
    std::vector<MailAddress> addresses;
    if (const nlohmann::json* found = JSONFields::optionalMember(json, draftKey(k))) {
        for (const nlohmann::json& element : JSONFields::array(*found)) addresses.push_back(element.get<MailAddress>());
    }
    return addresses;
}

}  // namespace

RecordRow Draft::toRow() const {
    using detail::columnValue;
    return detail::rowOf<DraftKey>(std::array<SqlValue, 16>{
        columnValue(id), columnValue(accountID), columnValue(threadID), columnValue(inReplyTo),
        encodeAddressListColumn(to), encodeAddressListColumn(cc), encodeAddressListColumn(bcc), columnValue(subject),
        columnValue(bodyText), encodeStringListColumn(attachments), columnValue(updatedAt), columnValue(kind),
        columnValue(sendAt), columnValue(followUpAt), columnValue(fromEmail), columnValue(requestsReadReceipt)});
}

Draft Draft::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return Draft{
        .id = read.text(draftColumn(DraftKey::id)),
        .accountID = read.text(draftColumn(DraftKey::accountID)),
        .threadID = read.optionalText(draftColumn(DraftKey::threadID)),
        .inReplyTo = read.optionalText(draftColumn(DraftKey::inReplyTo)),
        .to = read.jsonOr(draftColumn(DraftKey::to), detail::readAddressListColumn, {}),
        .cc = read.jsonOr(draftColumn(DraftKey::cc), detail::readAddressListColumn, {}),
        .bcc = read.jsonOr(draftColumn(DraftKey::bcc), detail::readAddressListColumn, {}),
        .subject = read.optionalText(draftColumn(DraftKey::subject)),
        .bodyText = read.optionalText(draftColumn(DraftKey::bodyText)),
        .attachments = read.jsonOr(draftColumn(DraftKey::attachments), detail::readStringListColumn, {}),
        .updatedAt = read.timestamp(draftColumn(DraftKey::updatedAt)),
        .kind = read.enumerationOr<DraftKind>(draftColumn(DraftKey::kind), DraftKind::new_),
        .sendAt = read.optionalTimestamp(draftColumn(DraftKey::sendAt)),
        .followUpAt = read.optionalTimestamp(draftColumn(DraftKey::followUpAt)),
        .fromEmail = read.optionalText(draftColumn(DraftKey::fromEmail)),
        .requestsReadReceipt = read.booleanOr(draftColumn(DraftKey::requestsReadReceipt), false),
    };
}

std::vector<Draft> Draft::fetchAll(Connection& db, std::string_view accountID) {
    return db.fetchAll(kDraftFetchAll, {{":accountID", accountID}}, fromRow);
}

std::optional<Draft> Draft::fetchLatest(Connection& db, std::string_view accountID, std::string_view threadID) {
    return db.fetchOne(kFetchLatest, {{":accountID", accountID}, {":threadID", threadID}}, fromRow);
}

void to_json(nlohmann::json& json, const Draft& draft) {
    using JSONFields::putIfPresent;
    json = nlohmann::json::object();
    json[draftKey(DraftKey::id)] = draft.id;
    json[draftKey(DraftKey::accountID)] = draft.accountID;
    putIfPresent(json, draftKey(DraftKey::threadID), draft.threadID);
    putIfPresent(json, draftKey(DraftKey::inReplyTo), draft.inReplyTo);
    json[draftKey(DraftKey::to)] = draft.to;
    json[draftKey(DraftKey::cc)] = draft.cc;
    json[draftKey(DraftKey::bcc)] = draft.bcc;
    putIfPresent(json, draftKey(DraftKey::subject), draft.subject);
    putIfPresent(json, draftKey(DraftKey::bodyText), draft.bodyText);
    json[draftKey(DraftKey::attachments)] = draft.attachments;
    json[draftKey(DraftKey::updatedAt)] = draft.updatedAt;
    json[draftKey(DraftKey::kind)] = draft.kind;
    putIfPresent(json, draftKey(DraftKey::sendAt), draft.sendAt);
    putIfPresent(json, draftKey(DraftKey::followUpAt), draft.followUpAt);
    putIfPresent(json, draftKey(DraftKey::fromEmail), draft.fromEmail);
    json[draftKey(DraftKey::requestsReadReceipt)] = draft.requestsReadReceipt;
}

void from_json(const nlohmann::json& json, Draft& draft) {
    using namespace JSONFields;
    const auto text = [&](DraftKey k) { return optionalValue(json, draftKey(k), JSONFields::string); };
    const auto time = [&](DraftKey k) { return optionalValue(json, draftKey(k), value<Timestamp>); };
    draft = Draft{
        .id = string(member(json, draftKey(DraftKey::id))),
        .accountID = string(member(json, draftKey(DraftKey::accountID))),
        .threadID = text(DraftKey::threadID),
        .inReplyTo = text(DraftKey::inReplyTo),
        .to = addressesOr(json, DraftKey::to),
        .cc = addressesOr(json, DraftKey::cc),
        .bcc = addressesOr(json, DraftKey::bcc),
        .subject = text(DraftKey::subject),
        .bodyText = text(DraftKey::bodyText),
        .attachments = optionalValue(json, draftKey(DraftKey::attachments), strings).value_or(std::vector<std::string>{}),
        .updatedAt = member(json, draftKey(DraftKey::updatedAt)).get<Timestamp>(),
        .kind = optionalValue(json, draftKey(DraftKey::kind), value<DraftKind>).value_or(DraftKind::new_),
        .sendAt = time(DraftKey::sendAt),
        .followUpAt = time(DraftKey::followUpAt),
        .fromEmail = text(DraftKey::fromEmail),
        .requestsReadReceipt = optionalValue(json, draftKey(DraftKey::requestsReadReceipt), boolean).value_or(false),
    };
}

}  // namespace velmo

std::size_t std::hash<velmo::Draft>::operator()(const velmo::Draft& d) const noexcept {
    return velmo::detail::hashFields(d.id, d.accountID, d.threadID, d.inReplyTo, d.to, d.cc, d.bcc, d.subject,
                                     d.bodyText, d.attachments, d.updatedAt, d.kind, d.sendAt, d.followUpAt,
                                     d.fromEmail, d.requestsReadReceipt);
}
