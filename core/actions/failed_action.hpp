#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/mail_action.hpp"
#include "core/store/thread_ref.hpp"

namespace velmo {

// A thread action the queue gave up on, as the interface lists it.
struct FailedAction {
    std::string id{};  // the pending action's
    ThreadRef target{};
    MailAction action{};
    ActionFailureReason reason = ActionFailureReason::refused;
    std::int64_t attempts = 0;

    bool operator==(const FailedAction&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::FailedAction> {
    std::size_t operator()(const velmo::FailedAction& action) const noexcept;
};
