#include "core/store/space_rule.hpp"

#include "core/store/record_columns.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/space_rules.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using SpaceRuleKey = SpaceRule::CodingKeys;

constexpr std::string_view kSpaceRuleInsertIgnoring = R"sql(
INSERT OR IGNORE INTO space_rule (space_id, kind, value) VALUES (:spaceID, :kind, :value)
)sql";

constexpr std::string_view kSpaceRuleDelete = R"sql(
DELETE FROM space_rule WHERE space_id = :spaceID AND kind = :kind AND value = :value
)sql";

SqlArguments arguments(const SpaceRule& rule) {
    return {{":spaceID", rule.spaceID}, {":kind", rawValue(rule.kind)}, {":value", rule.value}};
}

}  // namespace

SpaceRule::SpaceRule(std::string spaceID, SpaceRuleKind kind, std::string_view value)
    : spaceID(std::move(spaceID)), kind(kind), value(SpaceRules::normalizedValue(value, kind)) {}

RecordRow SpaceRule::toRow() const {
    using detail::columnValue;
    return detail::rowOf<SpaceRuleKey>(std::array<SqlValue, 3>{columnValue(spaceID), columnValue(kind), columnValue(value)});
}

void SpaceRule::add(Connection& db) const {
    db.execute(kSpaceRuleInsertIgnoring, arguments(*this));
    recomputeSpaceMembership(db, spaceID);
}

void SpaceRule::remove(Connection& db) const {
    db.execute(kSpaceRuleDelete, arguments(*this));
    recomputeSpaceMembership(db, spaceID);
}

SpaceRule SpaceRule::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    SpaceRule rule;
    rule.spaceID = read.text(rawValue(SpaceRuleKey::spaceID));
    rule.kind = read.enumeration<SpaceRuleKind>(rawValue(SpaceRuleKey::kind));
    rule.value = read.text(rawValue(SpaceRuleKey::value));
    return rule;
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceRule::Content>::operator()(const velmo::SpaceRule::Content& c) const noexcept {
    return velmo::detail::hashFields(velmo::rawValue(c.kind), c.value);
}

std::size_t std::hash<velmo::SpaceRule>::operator()(const velmo::SpaceRule& r) const noexcept {
    return velmo::detail::hashFields(r.spaceID, velmo::rawValue(r.kind), r.value);
}
