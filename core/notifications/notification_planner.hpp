#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/notifications/notifiable_thread.hpp"
#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_group.hpp"
#include "core/notifications/notification_ledger.hpp"
#include "core/notifications/notification_operation.hpp"
#include "core/notifications/notification_settings.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What the notifications about new mail must look like after one evaluation.
struct NotificationPlan {
    std::vector<NotificationOperation> operations{};  // every withdrawal, then every post, in decision order
    std::int64_t badge = 0;
    NotificationLedger ledger{};  // the memory of the next evaluation
    // Arrivals that would have notified while delivery was off: a reason to offer the permission.
    std::int64_t suppressed = 0;
    // Alerts just posted with content but without a summary line, in posting order.
    std::vector<ThreadRef> awaitingSummary{};

    [[nodiscard]] std::vector<NotificationPost> posts() const;
    [[nodiscard]] std::vector<std::string> withdrawals() const;

    bool operator==(const NotificationPlan&) const = default;
};

// Decides, from the threads of a store snapshot and the previous ledger, which thread and summary
// notifications to post, re-post or withdraw and what the badge shows. Pure: the same input and
// ledger always give the same plan, operations in the same order.
class NotificationPlanner {
public:
    struct Input {
        std::vector<std::string> accountIDs{};  // the accounts that exist now
        std::vector<NotifiableThread> threads{};
        std::int64_t unreadMustSee = 0;  // the badge's number when badges are on
        NotificationSettings settings{};
        NotificationAuthorization authorization{};
        Timestamp now{};
        std::set<ThreadRef> restore{};   // notifications to put back, e.g. after a failed action
        bool rewritesDisplayed = false;  // re-post everything standing quietly, e.g. after showsContent changed

        bool operator==(const Input&) const = default;
    };

    [[nodiscard]] static NotificationPlan plan(const Input& input, const NotificationLedger& ledger);

    // The first of the thread's spaces that notifies for its effective stack; all mail for a
    // thread in no space when that stack is a default one; none otherwise.
    [[nodiscard]] static std::optional<NotificationGroup> group(const NotifiableThread& thread,
                                                                const NotificationSettings& settings);

private:
    class Planning;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationPlanner::Input> {
    std::size_t operator()(const velmo::NotificationPlanner::Input& input) const noexcept {
        return velmo::hashFields(input.accountIDs, input.threads, input.unreadMustSee, input.settings,
                                 input.authorization, input.now, input.restore, input.rewritesDisplayed);
    }
};
template <>
struct std::hash<velmo::NotificationPlan> {
    std::size_t operator()(const velmo::NotificationPlan& plan) const noexcept {
        return velmo::hashFields(plan.operations, plan.badge, plan.ledger, plan.suppressed, plan.awaitingSummary);
    }
};
