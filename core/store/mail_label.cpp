/*
 * Carries a label between its struct, a row of the label table and a JSON object. Both directions
 * take their field names from the same coding keys, so a field's column name and its JSON key are
 * one text. The queries are fixed SQL with bound values, and the ones that return whole labels
 * pass each result row through fromRow.
 */
#include "core/store/mail_label.hpp"

#include "core/store/json_fields.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using MailLabelKey = MailLabel::CodingKeys;

constexpr std::string_view kFetchByAccount = R"sql(
SELECT * FROM label WHERE account_id = :accountID ORDER BY name
)sql";
constexpr std::string_view kFetchByRole = R"sql(
SELECT * FROM label WHERE role = :role ORDER BY name
)sql";
// Both conditions are needed because the same role can occur in several accounts.
constexpr std::string_view kIDsWithRole = R"sql(
SELECT id FROM label WHERE account_id = :accountID AND role = :role
)sql";
constexpr std::string_view kMailLabelFetchOne = R"sql(
SELECT * FROM label WHERE account_id = :accountID AND id = :id
)sql";

std::string mailLabelKey(MailLabelKey k) { return std::string(rawValue(k)); }

}  // namespace

RecordRow MailLabel::toRow() const {
    // The array holds bare values without names, so their order must follow CodingKeys: accountID,
    // id, name, type, role.
    return detail::rowOf<MailLabelKey>(std::array<SqlValue, 5>{detail::columnValue(accountID), detail::columnValue(id),
                                                    detail::columnValue(name), detail::columnValue(type),
                                                    detail::columnValue(role)});
}

MailLabel MailLabel::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    // A NULL role leaves the optional empty, while a text that names no role, such as 'archive',
    // fails the read.
    return MailLabel{
        .accountID = read.text(rawValue(MailLabelKey::accountID)),
        .id = read.text(rawValue(MailLabelKey::id)),
        .name = read.text(rawValue(MailLabelKey::name)),
        .type = read.enumeration<LabelType>(rawValue(MailLabelKey::type)),
        .role = read.optionalEnumeration<LabelRole>(rawValue(MailLabelKey::role)),
    };
}

std::vector<MailLabel> MailLabel::fetchAll(Connection& db, std::string_view accountID) {
    return db.fetchAll(kFetchByAccount, {{":accountID", accountID}}, fromRow);
}

std::vector<MailLabel> MailLabel::fetchAll(Connection& db, LabelRole role) {
    return db.fetchAll(kFetchByRole, {{":role", rawValue(role)}}, fromRow);
}

std::vector<std::string> MailLabel::idsWithRole(Connection& db, std::string_view accountID, LabelRole role) {
    // The query selects id alone, so column 0 is the whole result and no MailLabel has to be
    // decoded.
    return db.fetchAll(kIDsWithRole, {{":accountID", accountID}, {":role", rawValue(role)}},
                       [](const Row& row) { return row.text(0); });
}

std::optional<MailLabel> MailLabel::fetchOne(Connection& db, std::string_view accountID, std::string_view id) {
    return db.fetchOne(kMailLabelFetchOne, {{":accountID", accountID}, {":id", id}}, fromRow);
}

void to_json(nlohmann::json& json, const MailLabel& label) {
    // Starting from a new object drops whatever the caller's json held before.
    json = nlohmann::json::object();
    json[mailLabelKey(MailLabelKey::accountID)] = label.accountID;
    json[mailLabelKey(MailLabelKey::id)] = label.id;
    json[mailLabelKey(MailLabelKey::name)] = label.name;
    json[mailLabelKey(MailLabelKey::type)] = label.type;
    JSONFields::putIfPresent(json, mailLabelKey(MailLabelKey::role), label.role);
}

void from_json(const nlohmann::json& json, MailLabel& label) {
    // The new label is complete before it is assigned, so a member that throws leaves the caller's
    // label as it was.
    label = MailLabel{
        .accountID = JSONFields::string(JSONFields::member(json, mailLabelKey(MailLabelKey::accountID))),
        .id = JSONFields::string(JSONFields::member(json, mailLabelKey(MailLabelKey::id))),
        .name = JSONFields::string(JSONFields::member(json, mailLabelKey(MailLabelKey::name))),
        .type = JSONFields::member(json, mailLabelKey(MailLabelKey::type)).get<LabelType>(),
        .role = JSONFields::optionalValue(json, mailLabelKey(MailLabelKey::role), JSONFields::value<LabelRole>),
    };
}

}  // namespace velmo

std::size_t std::hash<velmo::MailLabel>::operator()(const velmo::MailLabel& l) const noexcept {
    // Covers the same five fields that operator== compares, so equal labels hash alike.
    return velmo::detail::hashFields(l.accountID, l.id, l.name, l.type, l.role);
}
