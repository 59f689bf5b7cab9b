#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rules/space_template.hpp"
#include "core/store/record_row.hpp"
#include "core/store/space_rule.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;
struct MailboxProfile;
struct SpaceDefinition;

// The outcome for one planned row: the space it created or joined.
struct CreatedPlannedSpace {
    std::string plannedID{};
    std::string spaceID{};

    bool operator==(const CreatedPlannedSpace&) const = default;
};

// One starting space the user chose before the mailbox was synced. It carries rules, names a
// template, or both; the template counts only when there are no rules. Pending until creation
// records the space it made or joined.
struct PlannedSpaceRecord {
    std::string id{};  // proposed as the id of the space it creates
    std::string name{};
    std::string icon{};
    std::int64_t sortOrder = 0;
    std::optional<SpaceTemplate> spaceTemplate{};  // column `template`; an unknown text reads as none
    std::vector<SpaceRule::Content> rules{};       // column `rules`, in the rules text below
    std::optional<std::string> spaceID{};

    static constexpr std::string_view tableName = "planned_space";
    enum class CodingKeys { id, name, icon, sortOrder, spaceTemplate, rules, spaceID };
    static constexpr std::array primaryKey{CodingKeys::id};

    [[nodiscard]] bool isPending() const noexcept { return !spaceID; }

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static PlannedSpaceRecord fromRow(const Row& row);

    // One line per rule, "<kind> <value>", joined by "\n"; in a value a line feed is written as a
    // backslash and "n", and a backslash is doubled. No rules give the empty text.
    [[nodiscard]] static std::string rulesText(const std::vector<SpaceRule::Content>& rules);
    // The rules of a stored text in line order, repeats kept. A line is read from its first
    // non-space: the kind up to the next space, the value everything after it, normalised for the
    // kind. A line without a value, with a value that normalises to nothing, or with a kind text
    // that is not exactly one of the four is dropped.
    [[nodiscard]] static std::vector<SpaceRule::Content> parseRules(std::string_view text);

    // Each runs in the caller's transaction and throws the database's errors.
    // Replaces the whole plan: the records in the given order numbered from 0, all pending; of
    // two records with one id the first stays.
    static void replacePlan(Connection& db, const std::vector<PlannedSpaceRecord>& records);
    // The plan by `sort_order`, then `id`.
    [[nodiscard]] static std::vector<PlannedSpaceRecord> fetchAll(Connection& db);
    // Records each entry's space id in its planned row; the first error stops and is thrown.
    static void markCreated(Connection& db, const std::vector<CreatedPlannedSpace>& created);

    // The own rules when there are any; otherwise the rules of the preselected options of the
    // template's proposal for the profile, each once; otherwise none.
    [[nodiscard]] std::vector<SpaceRule::Content> effectiveRules(const MailboxProfile& profile) const;
    // The first space with the same name in full Unicode lowercasing, else (only with rules) the
    // first whose normalised rules form the same set; its position.
    [[nodiscard]] std::optional<std::size_t> matchingSpace(const std::vector<SpaceDefinition>& spaces,
                                                           const std::vector<SpaceRule::Content>& rules) const;
    // The space keeps id, name and position; it takes the row's icon when it has none, and gains
    // the rules it lacks, appended after its own.
    [[nodiscard]] SpaceDefinition merged(const SpaceDefinition& space, const std::vector<SpaceRule::Content>& rules) const;
    // The row's id when free, else the id followed by "-2", "-3" ..., the first that is free.
    [[nodiscard]] std::string uniqueSpaceID(const std::vector<SpaceDefinition>& spaces) const;

    bool operator==(const PlannedSpaceRecord&) const = default;
};

template <>
struct RawNames<PlannedSpaceRecord::CodingKeys> {
    using K = PlannedSpaceRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::id, "id"},       {K::name, "name"},   {K::icon, "icon"},         {K::sortOrder, "sort_order"},
        {K::spaceTemplate, "template"}, {K::rules, "rules"}, {K::spaceID, "space_id"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::CreatedPlannedSpace> {
    std::size_t operator()(const velmo::CreatedPlannedSpace& created) const noexcept;
};
template <>
struct std::hash<velmo::PlannedSpaceRecord> {
    std::size_t operator()(const velmo::PlannedSpaceRecord& record) const noexcept;
};
