#pragma once
#include "core/notifications/notification_space_resolving.hpp"

namespace velmo {

// The thread's Gmail labels that stand for spaces (role "space", or "room" as older stores call
// it), by label name, each named by the last non-empty part of its nested name.
class LabelSpaceResolver final : public NotificationSpaceResolving {
public:
    [[nodiscard]] std::map<ThreadRef, std::vector<NotificationSpace>> spaces(const std::vector<ThreadRef>& refs,
                                                                             Connection& db) const override;
};

}  // namespace velmo
