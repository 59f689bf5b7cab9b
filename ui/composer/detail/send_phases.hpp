#pragma once
// Readings of a listed send's phase that the open draft's send and the outbox share.
#include <chrono>
#include <cstdint>
#include <variant>

#include "ui/mailbox/compose_values.hpp"

namespace velmo::detail {

// Whole seconds up to the moment, rounded up; a moment passed gives 0.
inline std::int64_t secondsUntil(std::chrono::system_clock::time_point moment,
                                 std::chrono::system_clock::time_point now) {
    if (moment <= now) return 0;
    return std::chrono::ceil<std::chrono::seconds>(moment - now).count();
}

inline const ComposeSendPhase::Failed* failedPhase(const ComposeSendStatus& status) {
    return std::get_if<ComposeSendPhase::Failed>(&status.phase.value);
}

inline bool isSentPhase(const ComposeSendStatus& status) {
    return std::holds_alternative<ComposeSendPhase::Sent>(status.phase.value);
}

}  // namespace velmo::detail
