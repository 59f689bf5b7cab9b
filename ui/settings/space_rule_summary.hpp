#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "core/store/space_rule_kind.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One rule of a space as the settings and the space editor show and edit it.
struct SpaceRuleSummary {
    // The store's rule kinds, with the same raw texts.
    using Kind = SpaceRuleKind;

    Kind kind = Kind::sender;
    std::string value{};  // the account address, sender, domain or label name matched

    bool operator==(const SpaceRuleSummary&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceRuleSummary> {
    std::size_t operator()(const velmo::SpaceRuleSummary& rule) const noexcept {
        return velmo::hashFields(velmo::rawValue(rule.kind), rule.value);
    }
};
