#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifications/notification_space.hpp"
#include "core/store/thread_ref.hpp"

namespace velmo {
class Connection;
}

namespace velmo::detail {

// Runs `sql` (account id, thread id; rows of space id and stored name) once per ref through the
// connection's statement cache; a ref without rows is left out.
std::map<ThreadRef, std::vector<NotificationSpace>> spacesByQuery(
    Connection& db, const std::vector<ThreadRef>& refs, std::string_view sql,
    const std::function<std::string(std::string)>& displayName);

}  // namespace velmo::detail
