#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "core/store/space_rule_kind.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One rule of a space: threads it matches belong to the space (SpaceRules::matches).
struct SpaceRule {
    // A rule without its space, as templates, planned spaces, editors and settings sync pass
    // rules around before a space exists. Its value is normalised by whoever makes it.
    struct Content {
        SpaceRuleKind kind = SpaceRuleKind::sender;
        std::string value{};
        bool operator==(const Content&) const = default;
    };

    std::string spaceID{};
    SpaceRuleKind kind = SpaceRuleKind::sender;
    std::string value{};  // normalised by SpaceRules::normalizedValue

    SpaceRule() = default;
    // Stores the value normalised for its kind.
    SpaceRule(std::string spaceID, SpaceRuleKind kind, std::string_view value);

    static constexpr std::string_view tableName = "space_rule";
    enum class CodingKeys { spaceID, kind, value };
    static constexpr std::array primaryKey{CodingKeys::spaceID, CodingKeys::kind, CodingKeys::value};

    [[nodiscard]] Content content() const { return Content{.kind = kind, .value = value}; }

    // Both recompute the rule's space, also when nothing was inserted or deleted. Adding keeps an
    // existing identical rule as it is.
    void add(Connection& db) const;
    void remove(Connection& db) const;

    [[nodiscard]] RecordRow toRow() const;
    // The row as stored, value unchanged; a kind text that names no case is a RecordDecodingError.
    [[nodiscard]] static SpaceRule fromRow(const Row& row);

    bool operator==(const SpaceRule&) const = default;
};

template <>
struct RawNames<SpaceRule::CodingKeys> {
    using K = SpaceRule::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::spaceID, "space_id"}, {K::kind, "kind"}, {K::value, "value"}};
};

}  // namespace velmo

// The kind hashes as its raw text.
template <>
struct std::hash<velmo::SpaceRule::Content> {
    std::size_t operator()(const velmo::SpaceRule::Content& content) const noexcept;
};
template <>
struct std::hash<velmo::SpaceRule> {
    std::size_t operator()(const velmo::SpaceRule& rule) const noexcept;
};
