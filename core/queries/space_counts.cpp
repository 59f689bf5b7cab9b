/*
 * Counts inbox threads and unread inbox threads per space and stack from two reads: the ordered
 * spaces, then one grouped count over their membership rows. fetchAll first lays down a zeroed
 * entry for each space and then drops the groups' numbers into it, so a space without members
 * keeps its place and its zeros. The one-time read and the observation both run fetchAll and so
 * agree on the result.
 */
#include "core/queries/space_counts.hpp"

#include <map>
#include <numeric>
#include <string_view>

#include "core/store/mail_space.hpp"
#include "core/store/store.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// One grouped count for every space at once, read from thread_space_inbox alone.
constexpr std::string_view kCounts = R"sql(
SELECT space_id, stack, COUNT(*), COALESCE(SUM(is_unread), 0) FROM thread_space
WHERE space_id IN (SELECT id FROM space) AND in_inbox = 1
GROUP BY space_id, stack
)sql";

// Fills the gaps so that a sparse map and a spelled-out one compare equal: {low: 4} becomes
// {mustSee: 0, fyi: 0, low: 4}.
StackCounts everyStack(const StackCounts& given) {
    StackCounts counts{{Stack::mustSee, 0}, {Stack::fyi, 0}, {Stack::low, 0}};
    for (const auto& [stack, count] : given) counts[stack] = count;
    return counts;
}

std::int64_t sum(const StackCounts& counts) {
    return std::accumulate(counts.begin(), counts.end(), std::int64_t{0},
                           [](std::int64_t total, const auto& entry) { return total + entry.second; });
}

}  // namespace

SpaceCounts::SpaceCounts(std::string spaceID, const StackCounts& threads, const StackCounts& unread)
    : spaceID(std::move(spaceID)), threads(everyStack(threads)), unread(everyStack(unread)) {}

std::int64_t SpaceCounts::totalThreads() const { return sum(threads); }

std::int64_t SpaceCounts::totalUnread() const { return sum(unread); }

std::vector<SpaceCounts> SpaceCounts::fetchAll(Connection& db) {
    const std::vector<MailSpace> spaces = MailSpace::fetchOrdered(db);
    if (spaces.empty()) return {};
    std::vector<SpaceCounts> counts;
    counts.reserve(spaces.size());
    // Finds a space's place in counts by id, because the grouped rows are not asked for in sidebar
    // order.
    std::map<std::string, std::size_t, std::less<>> indexByID;
    for (const auto& space : spaces) {
        // The size before the append is the position the new entry will take, so this must run
        // before emplace_back.
        indexByID.emplace(space.id, counts.size());
        counts.emplace_back(space.id);
    }
    db.forEachRow(kCounts, {}, [&](const Row& row) {
        const auto stack = fromRaw<Stack>(row.text(1));
        const auto found = indexByID.find(row.text(0));
        // Both lookups must succeed before the row is used, since the lines below dereference
        // them.
        if (!stack || found == indexByID.end()) return;
        SpaceCounts& entry = counts[found->second];
        // Assigning is enough: GROUP BY yields one row for each pair of space and stack.
        entry.threads[*stack] = row.int64(2);
        entry.unread[*stack] = row.int64(3);
    });
    return counts;
}

asio::awaitable<std::vector<SpaceCounts>> spaceCounts(Store& store) {
    co_return co_await store.read([](Connection& db) { return SpaceCounts::fetchAll(db); });
}

AsyncStream<std::vector<SpaceCounts>> observeSpaceCounts(const Store& store) {
    return store.observeReads<std::vector<SpaceCounts>>([](Connection& db) { return SpaceCounts::fetchAll(db); });
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceCounts>::operator()(const velmo::SpaceCounts& counts) const noexcept {
    return velmo::hashFields(counts.spaceID, counts.threads, counts.unread);
}
