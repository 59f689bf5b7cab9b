#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "core/actions/mail_action.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// A thread action that is queued or being carried out, as the interface lists it.
struct UnfinishedAction {
    std::string id{};  // the pending action's
    ThreadRef target{};
    MailAction action{};
    Timestamp createdAt{};
    bool isRunning = false;

    bool operator==(const UnfinishedAction&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::UnfinishedAction> {
    std::size_t operator()(const velmo::UnfinishedAction& action) const noexcept;
};
