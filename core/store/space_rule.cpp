#include "core/store/space_rule.hpp"

#include "core/rules/space_rules.hpp"
#include "core/store/detail/record_columns.hpp"

namespace velmo {

namespace {
using K = SpaceRule::CodingKeys;
}

SpaceRule::SpaceRule(std::string spaceID, SpaceRuleKind kind, std::string_view value)
    : spaceID(std::move(spaceID)), kind(kind), value(SpaceRules::normalizedValue(value, kind)) {}

RecordRow SpaceRule::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(std::array<SqlValue, 3>{columnValue(spaceID), columnValue(kind), columnValue(value)});
}

SpaceRule SpaceRule::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    SpaceRule rule;
    rule.spaceID = read.text(rawValue(K::spaceID));
    rule.kind = read.enumeration<SpaceRuleKind>(rawValue(K::kind));
    rule.value = read.text(rawValue(K::value));
    return rule;
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceRule::Content>::operator()(const velmo::SpaceRule::Content& c) const noexcept {
    return velmo::detail::hashFields(velmo::rawValue(c.kind), c.value);
}

std::size_t std::hash<velmo::SpaceRule>::operator()(const velmo::SpaceRule& r) const noexcept {
    return velmo::detail::hashFields(r.spaceID, velmo::rawValue(r.kind), r.value);
}
