/*
 * Runs the caller's query once per thread and gathers the rows into a map, so callers differ only
 * in their SQL and in how a stored name becomes a displayed one.
 */
#include "core/notifications/detail/space_query.hpp"

#include <utility>

#include "core/store/ordered_arguments.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo::detail {

std::map<ThreadRef, std::vector<NotificationSpace>> spacesByQuery(
    Connection& db, const std::vector<ThreadRef>& refs, std::string_view sql,
    const std::function<std::string(std::string)>& displayName) {
    std::map<ThreadRef, std::vector<NotificationSpace>> result;
    for (const ThreadRef& ref : refs) {
        std::vector<NotificationSpace> spaces;
        forEachRowInOrder(db, sql, {ref.accountID, ref.threadID}, [&](const Row& row) {
            spaces.push_back(NotificationSpace{.id = row.text(0), .name = displayName(row.text(1))});
        });
        // A ref listed twice is queried twice, and the second result replaces the first.
        if (!spaces.empty()) result.insert_or_assign(ref, std::move(spaces));
    }
    return result;
}

}  // namespace velmo::detail
