#pragma once
#include <map>
#include <vector>

#include "core/notifications/notification_space.hpp"
#include "core/store/thread_ref.hpp"

namespace velmo {

class Connection;

// Which spaces the notifications of a thread belong to, read inside the snapshot's read.
class NotificationSpaceResolving {
public:
    virtual ~NotificationSpaceResolving() = default;
    // Each thread's spaces in display order; a thread in no space may be missing. One query per
    // ref, in the given order; throws the first query's error.
    [[nodiscard]] virtual std::map<ThreadRef, std::vector<NotificationSpace>> spaces(const std::vector<ThreadRef>& refs,
                                                                                     Connection& db) const = 0;
};

}  // namespace velmo
