#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/space_rule_kind.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One rule of a space as the settings and the space editor show and edit it.
struct SpaceRuleSummary {
    // The store's rule kinds, with the same raw texts.
    using Kind = SpaceRuleKind;

    Kind kind = Kind::sender;
    std::string value{};  // the account address, sender, domain or label name matched

    // The rule a typed line reads as: a keyword (account; from or sender; domain; label, in any
    // letter case), a space and the value, or a bare word that is an address (sender) or a dotted
    // name (domain). The value is normalised for its kind; a line that reads as no rule, or whose
    // value normalises to nothing, gives none.
    [[nodiscard]] static std::optional<SpaceRuleSummary> fromLine(std::string_view line);

    // The rule as one line, as its chip shows it: "account a", "from a", "domain a", "label a".
    [[nodiscard]] std::string text() const;

    bool operator==(const SpaceRuleSummary&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceRuleSummary> {
    std::size_t operator()(const velmo::SpaceRuleSummary& rule) const noexcept {
        return velmo::hashFields(velmo::rawValue(rule.kind), rule.value);
    }
};
