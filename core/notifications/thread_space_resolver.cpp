/*
 * Looks up the spaces each thread was placed in by handing one fixed query to the shared query
 * helper.
 */
#include "core/notifications/thread_space_resolver.hpp"

#include <string>
#include <string_view>

#include "core/notifications/detail/space_query.hpp"

namespace velmo {

namespace {

// The placeholders take the account id, then the thread id. Ending the order on space.id keeps
// spaces with equal sort order and name in a fixed order.
constexpr std::string_view kThreadSpaces =
    "SELECT space.id, space.name FROM thread_space\n"
    "JOIN space ON space.id = thread_space.space_id\n"
    "WHERE thread_space.account_id = ? AND thread_space.thread_id = ?\n"
    "ORDER BY space.sort_order, space.name, space.id";

}  // namespace

std::map<ThreadRef, std::vector<NotificationSpace>> ThreadSpaceResolver::spaces(const std::vector<ThreadRef>& refs,
                                                                                Connection& db) const {
    // The names go out just as stored.
    return detail::spacesByQuery(db, refs, kThreadSpaces, [](std::string name) { return name; });
}

}  // namespace velmo
