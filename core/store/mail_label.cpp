#include "core/store/mail_label.hpp"

#include "core/store/detail/record_columns.hpp"
#include "core/store/json_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using K = MailLabel::CodingKeys;

constexpr std::string_view kFetchByAccount = R"sql(
SELECT * FROM label WHERE account_id = :accountID ORDER BY name
)sql";
constexpr std::string_view kFetchByRole = R"sql(
SELECT * FROM label WHERE role = :role ORDER BY name
)sql";
constexpr std::string_view kIDsWithRole = R"sql(
SELECT id FROM label WHERE account_id = :accountID AND role = :role
)sql";
constexpr std::string_view kFetchOne = R"sql(
SELECT * FROM label WHERE account_id = :accountID AND id = :id
)sql";

std::string key(K k) { return std::string(rawValue(k)); }

}  // namespace

RecordRow MailLabel::toRow() const {
    return detail::rowOf<K>(std::array<SqlValue, 5>{detail::columnValue(accountID), detail::columnValue(id),
                                                    detail::columnValue(name), detail::columnValue(type),
                                                    detail::columnValue(role)});
}

MailLabel MailLabel::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return MailLabel{
        .accountID = read.text(rawValue(K::accountID)),
        .id = read.text(rawValue(K::id)),
        .name = read.text(rawValue(K::name)),
        .type = read.enumeration<LabelType>(rawValue(K::type)),
        .role = read.optionalEnumeration<LabelRole>(rawValue(K::role)),
    };
}

std::vector<MailLabel> MailLabel::fetchAll(Connection& db, std::string_view accountID) {
    return db.fetchAll(kFetchByAccount, {{":accountID", accountID}}, fromRow);
}

std::vector<MailLabel> MailLabel::fetchAll(Connection& db, LabelRole role) {
    return db.fetchAll(kFetchByRole, {{":role", rawValue(role)}}, fromRow);
}

std::vector<std::string> MailLabel::idsWithRole(Connection& db, std::string_view accountID, LabelRole role) {
    return db.fetchAll(kIDsWithRole, {{":accountID", accountID}, {":role", rawValue(role)}},
                       [](const Row& row) { return row.text(0); });
}

std::optional<MailLabel> MailLabel::fetchOne(Connection& db, std::string_view accountID, std::string_view id) {
    return db.fetchOne(kFetchOne, {{":accountID", accountID}, {":id", id}}, fromRow);
}

void to_json(nlohmann::json& json, const MailLabel& label) {
    json = nlohmann::json::object();
    json[key(K::accountID)] = label.accountID;
    json[key(K::id)] = label.id;
    json[key(K::name)] = label.name;
    json[key(K::type)] = label.type;
    JSONFields::putIfPresent(json, key(K::role), label.role);
}

void from_json(const nlohmann::json& json, MailLabel& label) {
    label = MailLabel{
        .accountID = JSONFields::string(JSONFields::member(json, key(K::accountID))),
        .id = JSONFields::string(JSONFields::member(json, key(K::id))),
        .name = JSONFields::string(JSONFields::member(json, key(K::name))),
        .type = JSONFields::member(json, key(K::type)).get<LabelType>(),
        .role = JSONFields::optionalValue(json, key(K::role), JSONFields::value<LabelRole>),
    };
}

}  // namespace velmo

std::size_t std::hash<velmo::MailLabel>::operator()(const velmo::MailLabel& l) const noexcept {
    return velmo::detail::hashFields(l.accountID, l.id, l.name, l.type, l.role);
}
