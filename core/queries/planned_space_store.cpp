/*
 * Saves and reads the plan, and turns its pending rows into real spaces. Creation works through
 * the rows one at a time against an in-memory list of spaces, which is updated after each save so
 * that a later row can join what an earlier one made. Each step is a write of its own, so the rows
 * are marked only after the spaces are saved and reordered.
 */
#include "core/queries/planned_space_store.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "core/queries/mailbox_profile_query.hpp"
#include "core/rules/mailbox_profile.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_store.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

asio::awaitable<void> savePlannedSpaces(Store& store, std::vector<PlannedSpaceRecord> records) {
    // `records` lives in this coroutine's frame, so the captured reference holds until the awaited
    // write ends.
    co_await store.write([&records](Connection& db) { PlannedSpaceRecord::replacePlan(db, records); });
}

asio::awaitable<std::vector<PlannedSpaceRecord>> plannedSpaces(Store& store) {
    co_return co_await store.read([](Connection& db) { return PlannedSpaceRecord::fetchAll(db); });
}

asio::awaitable<std::vector<CreatedPlannedSpace>> createPlannedSpaces(Store& store, SystemLabels labels) {
    std::vector<PlannedSpaceRecord> pending = co_await plannedSpaces(store);
    std::erase_if(pending, [](const PlannedSpaceRecord& row) { return !row.isPending(); });
    if (pending.empty()) co_return std::vector<CreatedPlannedSpace>{};

    MailboxProfile profile;
    const bool needsProfile = std::any_of(pending.begin(), pending.end(), [](const PlannedSpaceRecord& row) {
        return row.rules.empty() && row.spaceTemplate;
    });
    // Skipped when no row needs it: effectiveRules then returns before it uses the profile.
    if (needsProfile) profile = co_await MailboxProfileQuery::load(store, std::move(labels));
    std::vector<SpaceDefinition> definitions = co_await spaceDefinitions(store);

    std::vector<CreatedPlannedSpace> created;
    for (const auto& row : pending) {
        const auto rules = row.effectiveRules(profile);
        const auto match = row.matchingSpace(definitions, rules);
        if (!match) {
            SpaceDefinition definition(
                MailSpace{.id = row.uniqueSpaceID(definitions), .name = row.name, .icon = row.icon, .sortOrder = row.sortOrder},
                rules);
            co_await saveSpace(store, definition);
            created.push_back(CreatedPlannedSpace{.plannedID = row.id, .spaceID = definition.space.id});
            // Later rows need this entry for name and rule matches and for the ids already taken.
            definitions.push_back(std::move(definition));
            continue;
        }
        SpaceDefinition& existing = definitions[*match];
        SpaceDefinition completed = row.merged(existing, rules);
        // A space that lacks nothing is not written again.
        if (completed != existing) {
            co_await saveSpace(store, completed);
            existing = std::move(completed);
        }
        created.push_back(CreatedPlannedSpace{.plannedID = row.id, .spaceID = existing.space.id});
    }

    std::vector<std::string> order;
    std::set<std::string> seen;
    for (const auto& entry : created) {
        // Rows may share a space, which keeps its first place: clients-2, reading, news, clients-2
        // gives three ids.
        if (seen.insert(entry.spaceID).second) order.push_back(entry.spaceID);
    }
    co_await reorderSpaces(store, std::move(order));
    co_await store.write([&created](Connection& db) { PlannedSpaceRecord::markCreated(db, created); });
    co_return created;
}

}  // namespace velmo
