#include "core/store/space_definition.hpp"

#include <map>
#include <string>
#include <unordered_set>

#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/space_rules.hpp"
#include "core/store/store.hpp"
#include "core/store/store_logger.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using SpaceDefinitionKey = SpaceRule::CodingKeys;

// Kind text order puts "account", "domain", "label", "sender".
constexpr std::string_view kFetchRules = R"sql(
SELECT space_id, kind, value FROM space_rule ORDER BY kind, value
)sql";

constexpr std::string_view kDeleteRules = R"sql(
DELETE FROM space_rule WHERE space_id = :spaceID
)sql";

}  // namespace

SpaceDefinition::SpaceDefinition(MailSpace space, const std::vector<SpaceRule>& rules) : space(std::move(space)) {
    this->rules.reserve(rules.size());
    for (const auto& rule : rules) this->rules.emplace_back(this->space.id, rule.kind, rule.value);
}

SpaceDefinition::SpaceDefinition(MailSpace space, const std::vector<SpaceRule::Content>& contents)
    : space(std::move(space)) {
    rules.reserve(contents.size());
    for (const auto& content : contents) rules.emplace_back(this->space.id, content.kind, content.value);
}

std::vector<SpaceDefinition> SpaceDefinition::fetchAll(Connection& db) {
    std::vector<MailSpace> spaces = MailSpace::fetchOrdered(db);
    if (spaces.empty()) return {};

    std::map<std::string, std::vector<SpaceRule::Content>, std::less<>> rulesBySpace;
    db.forEachRow(kFetchRules, {}, [&](const Row& row) {
        const detail::RowReader read(row, SpaceRule::tableName);
        std::string spaceID = read.text(rawValue(SpaceDefinitionKey::spaceID));
        const std::string kindText = read.text(rawValue(SpaceDefinitionKey::kind));
        const auto kind = fromRaw<SpaceRuleKind>(kindText);
        if (!kind) {
            storeLogger().error("Space %{private}s: a rule of unknown kind %{public}s was left out", spaceID,
                                        kindText);
            return;
        }
        rulesBySpace[spaceID].push_back({.kind = *kind, .value = read.text(rawValue(SpaceDefinitionKey::value))});
    });

    std::vector<SpaceDefinition> definitions;
    definitions.reserve(spaces.size());
    for (auto& space : spaces) {
        const auto found = rulesBySpace.find(space.id);
        if (found == rulesBySpace.end()) {
            definitions.emplace_back(std::move(space), std::vector<SpaceRule::Content>{});
        } else {
            definitions.emplace_back(std::move(space), found->second);
        }
    }
    return definitions;
}

void SpaceDefinition::save(Connection& db) const {
    // An upsert, never a delete and insert, which would cascade to the exceptions and members.
    MailRecords::upsert(db, space);
    db.execute(kDeleteRules, {{":spaceID", space.id}});
    std::unordered_set<SpaceRule> distinct;
    for (const auto& rule : rules) distinct.emplace(space.id, rule.kind, rule.value);
    for (const auto& rule : distinct) {
        if (!rule.value.empty()) MailRecords::insert(db, rule);
    }
    recomputeSpaceMembership(db, space.id);
}

asio::awaitable<std::vector<SpaceDefinition>> spaceDefinitions(Store& store) {
    co_return co_await store.read([](Connection& db) { return SpaceDefinition::fetchAll(db); });
}

AsyncStream<std::vector<SpaceDefinition>> observeSpaceDefinitions(const Store& store) {
    return store.observeReads<std::vector<SpaceDefinition>>(
        [](Connection& db) { return SpaceDefinition::fetchAll(db); });
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceDefinition>::operator()(const velmo::SpaceDefinition& d) const noexcept {
    std::size_t seed = std::hash<velmo::MailSpace>{}(d.space);
    for (const auto& rule : d.rules) velmo::hashCombine(seed, std::hash<velmo::SpaceRule>{}(rule));
    return seed;
}
