#pragma once
#include "core/notifications/notification_space_resolving.hpp"

namespace velmo {

// The spaces the sorting rules placed a thread in, by the spaces' sort order, then name, then id.
class ThreadSpaceResolver final : public NotificationSpaceResolving {
public:
    [[nodiscard]] std::map<ThreadRef, std::vector<NotificationSpace>> spaces(const std::vector<ThreadRef>& refs,
                                                                             Connection& db) const override;
};

}  // namespace velmo
