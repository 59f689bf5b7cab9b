/*
 * Converts planned rows between the database and memory, and holds the decisions that turn a row
 * into a space. Rules travel as one text column, written by rulesText and read back by parseRules;
 * the two share an escaping scheme and must change together. When a plan is carried out,
 * effectiveRules picks the rules, matchingSpace looks for a space to join, and then either merged
 * completes that space or uniqueSpaceID picks the id of a new one. These four run no SQL: their
 * caller passes in the current spaces.
 */
#include "core/queries/planned_space_record.hpp"

#include <set>

#include "core/rules/mailbox_profile.hpp"
#include "core/rules/space_templates.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_rules.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

using PlannedSpaceKey = PlannedSpaceRecord::CodingKeys;

std::string_view plannedSpaceColumn(PlannedSpaceKey key) { return rawValue(key); }

constexpr std::string_view kDeletePlan = "DELETE FROM planned_space";

// Of two records with one id the first stays.
constexpr std::string_view kInsertPending = R"sql(
INSERT OR IGNORE INTO planned_space (id, name, icon, sort_order, template, rules, space_id)
VALUES (:id, :name, :icon, :sortOrder, :template, :rules, NULL)
)sql";

constexpr std::string_view kFetchPlan = "SELECT * FROM planned_space ORDER BY sort_order, id";

// An id without a planned row changes nothing and raises no error.
constexpr std::string_view kMarkCreated = "UPDATE planned_space SET space_id = :spaceID WHERE id = :id";

using RuleKey = std::pair<SpaceRuleKind, std::string>;

// Rules count as equal when kind and normalised value agree: domain "Corp.Example" and domain
// "corp.example" give one key.
RuleKey normalizedKey(SpaceRuleKind kind, std::string_view value) {
    return {kind, SpaceRules::normalizedValue(value, kind)};
}

// A backslash and "n" is a line feed and two backslashes are one; any other backslash stands for
// itself, as in texts stored before values were escaped.
std::string unescapedRuleValue(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner, so the bound check sends it to the branch
        // that keeps it.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            // Stepping past the partner consumes both characters: of two backslashes and an "n",
            // the pair becomes one backslash and the "n" stays a letter.
            value += text[++i] == 'n' ? '\n' : '\\';
        } else {
            value += text[i];
        }
    }
    return value;
}

// Order and repeats are lost here, which lets matchingSpace compare two rule lists by content
// alone.
std::set<RuleKey> ruleSet(const std::vector<SpaceRule::Content>& rules) {
    std::set<RuleKey> keys;
    for (const auto& rule : rules) keys.insert(normalizedKey(rule.kind, rule.value));
    return keys;
}

}  // namespace

RecordRow PlannedSpaceRecord::toRow() const {
    using detail::columnValue;
    // The values stand in the order of the CodingKeys enumerators and carry no column names, so a
    // new column needs its place in both.
    return detail::rowOf<PlannedSpaceKey>(std::array<SqlValue, 7>{columnValue(id), columnValue(name), columnValue(icon),
                                                    columnValue(sortOrder), columnValue(spaceTemplate),
                                                    columnValue(rulesText(rules)), columnValue(spaceID)});
}

PlannedSpaceRecord PlannedSpaceRecord::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    const auto templateText = read.optionalText(plannedSpaceColumn(PlannedSpaceKey::spaceTemplate));
    return PlannedSpaceRecord{
        .id = read.text(plannedSpaceColumn(PlannedSpaceKey::id)),
        .name = read.text(plannedSpaceColumn(PlannedSpaceKey::name)),
        .icon = read.text(plannedSpaceColumn(PlannedSpaceKey::icon)),
        .sortOrder = read.int64(plannedSpaceColumn(PlannedSpaceKey::sortOrder)),
        .spaceTemplate = templateText ? fromRaw<SpaceTemplate>(*templateText) : std::nullopt,
        .rules = parseRules(read.optionalText(plannedSpaceColumn(PlannedSpaceKey::rules)).value_or(std::string{})),
        .spaceID = read.optionalText(plannedSpaceColumn(PlannedSpaceKey::spaceID)),
    };
}

// Doubling backslashes keeps a value that really holds a backslash and an "n" apart from one that
// holds a line feed.
std::string PlannedSpaceRecord::rulesText(const std::vector<SpaceRule::Content>& rules) {
    std::string text;
    for (const auto& rule : rules) {
        if (!text.empty()) text += '\n';
        text.append(rawValue(rule.kind)).append(" ");
        // A line feed in a value would end its line and start another rule.
        for (const char c : rule.value) {
            if (c == '\\') text += "\\\\";
            else if (c == '\n') text += "\\n";
            else text += c;
        }
    }
    return text;
}

std::vector<SpaceRule::Content> PlannedSpaceRecord::parseRules(std::string_view text) {
    std::vector<SpaceRule::Content> rules;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On the last line `end` is npos, so the whole rest is removed and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        const auto space = line.find(' ');
        // "domain" with one trailing space stops here; with three, the value is two spaces and is
        // dropped below, once normalising leaves nothing.
        if (space == std::string_view::npos || space + 1 == line.size()) continue;
        const auto kind = fromRaw<SpaceRuleKind>(line.substr(0, space));
        if (!kind) continue;
        // Lines are split before unescaping, so an escaped line feed cannot start a new rule, and
        // normalising sees the real characters.
        std::string value = SpaceRules::normalizedValue(unescapedRuleValue(line.substr(space + 1)), *kind);
        if (!value.empty()) rules.push_back(SpaceRule::Content{.kind = *kind, .value = std::move(value)});
    }
    return rules;
}

void PlannedSpaceRecord::replacePlan(Connection& db, const std::vector<PlannedSpaceRecord>& records) {
    // With the old rows gone first, an id can clash only with a repeat inside `records`.
    db.execute(kDeletePlan);
    std::int64_t position = 0;
    for (const auto& record : records) {
        // The position advances even when the insert is ignored: ids c, a, c, b are stored at 0, 1
        // and 3. The record's own sortOrder and spaceID are not used.
        db.execute(kInsertPending, {{":id", record.id},
                                    {":name", record.name},
                                    {":icon", record.icon},
                                    {":sortOrder", position++},
                                    {":template", detail::columnValue(record.spaceTemplate)},
                                    {":rules", rulesText(record.rules)}});
    }
}

std::vector<PlannedSpaceRecord> PlannedSpaceRecord::fetchAll(Connection& db) {
    return MailRecords::fetchAll<PlannedSpaceRecord>(db, kFetchPlan);
}

void PlannedSpaceRecord::markCreated(Connection& db, const std::vector<CreatedPlannedSpace>& created) {
    for (const auto& entry : created) db.execute(kMarkCreated, {{":spaceID", entry.spaceID}, {":id", entry.plannedID}});
}

std::vector<SpaceRule::Content> PlannedSpaceRecord::effectiveRules(const MailboxProfile& profile) const {
    if (!rules.empty()) return rules;
    if (!spaceTemplate) return {};
    // The profile is used only here, so a default one will do for a row that has rules or no
    // template.
    return SpaceTemplates::proposal(*spaceTemplate, profile).rules(std::nullopt);
}

// The parameter `rules` hides the field of that name: callers pass the result of effectiveRules,
// and the row's stored rules are not consulted.
std::optional<std::size_t> PlannedSpaceRecord::matchingSpace(const std::vector<SpaceDefinition>& spaces,
                                                             const std::vector<SpaceRule::Content>& rules) const {
    const std::string lowered = lowercased(name);
    // Names get a full pass of their own, so a name match late in the list beats a rules match at
    // an earlier position.
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        if (lowercased(spaces[i].space.name) == lowered) return i;
    }
    // Two empty sets are equal, so without this check a row without rules would join the first
    // space that has none.
    if (rules.empty()) return std::nullopt;
    const auto wanted = ruleSet(rules);
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        std::vector<SpaceRule::Content> own;
        for (const auto& rule : spaces[i].rules) own.push_back(rule.content());
        if (ruleSet(own) == wanted) return i;
    }
    return std::nullopt;
}

SpaceDefinition PlannedSpaceRecord::merged(const SpaceDefinition& space,
                                           const std::vector<SpaceRule::Content>& rules) const {
    SpaceDefinition result = space;
    if (result.space.icon.empty()) result.space.icon = icon;
    // Also takes in the keys added below, so a rule repeated within `rules` is appended once.
    std::set<RuleKey> present;
    for (const auto& rule : result.rules) present.insert(normalizedKey(rule.kind, rule.value));
    for (const auto& rule : rules) {
        RuleKey key = normalizedKey(rule.kind, rule.value);
        if (present.contains(key)) continue;
        // The normalised value is stored, not the text as given. The key moves into the set only
        // after this line has read it.
        result.rules.emplace_back(result.space.id, key.first, key.second);
        present.insert(std::move(key));
    }
    return result;
}

std::string PlannedSpaceRecord::uniqueSpaceID(const std::vector<SpaceDefinition>& spaces) const {
    // The views point into the ids held by `spaces`, which does not change during the call.
    std::set<std::string_view> taken;
    for (const auto& definition : spaces) taken.insert(definition.space.id);
    if (!taken.contains(id)) return id;
    // With "home" and "home-2" taken, the first candidate fails and "home-3" is returned.
    for (std::int64_t number = 2;; ++number) {
        std::string candidate = id + "-" + std::to_string(number);
        if (!taken.contains(candidate)) return candidate;
    }
}

}  // namespace velmo

std::size_t std::hash<velmo::CreatedPlannedSpace>::operator()(const velmo::CreatedPlannedSpace& c) const noexcept {
    return velmo::hashFields(c.plannedID, c.spaceID);
}

// Takes in each field that the defaulted comparison looks at.
std::size_t std::hash<velmo::PlannedSpaceRecord>::operator()(const velmo::PlannedSpaceRecord& r) const noexcept {
    return velmo::hashFields(r.id, r.name, r.icon, r.sortOrder, r.spaceTemplate, r.rules, r.spaceID);
}
