#pragma once
#include <optional>

#include "core/store/stack.hpp"

namespace velmo {

struct OnDeviceSignals;
struct ThreadSignals;

namespace StackRules {

// The fixed rule table alone; overrides, inbox labels and on-device answers play no part.
[[nodiscard]] Stack ruleStack(const ThreadSignals& signals) noexcept;

// The stack a thread belongs in: the thread's override, else the sender's, else the inbox-label
// stack, else a lift to Must see by the on-device answers, else the rule table.
[[nodiscard]] Stack stack(const ThreadSignals& signals) noexcept;

}  // namespace StackRules

namespace StackHint {

// The last two steps of StackRules::stack, for callers that have already resolved the overrides
// into one: the override when present; else Must see when the on-device answers say the message
// asks for action and comes from a person; else the rule's stack.
[[nodiscard]] Stack stack(Stack rule, const std::optional<OnDeviceSignals>& onDevice,
                          std::optional<Stack> override) noexcept;

}  // namespace StackHint
}  // namespace velmo
