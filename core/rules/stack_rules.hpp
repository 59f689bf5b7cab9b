#pragma once
#include <optional>
#include <string_view>

#include "core/store/stack.hpp"

namespace velmo {

struct OnDeviceSignals;
struct StackFacts;
struct ThreadSignals;
class StackLookups;

namespace StackRules {

// The fixed rule table alone; overrides, inbox labels and on-device answers play no part.
[[nodiscard]] Stack ruleStack(const ThreadSignals& signals) noexcept;

// The stack a thread belongs in: Must see while a fired reminder waits for an answer, else the
// thread's override, else the sender's, else the inbox-label stack, else a lift to Must see by the
// on-device answers, else the rule table.
[[nodiscard]] Stack stack(const ThreadSignals& signals) noexcept;

// The signals of a stored thread, gathered the same way by every caller so that a thread lands
// in the same stack whoever looked at it last: the facts, the thread's override, the sender's
// override and whether the user wrote to the sender (only when the facts name a sender), the
// on-device answers and whether a fired reminder waits for an answer. Throws what the lookups throw.
[[nodiscard]] ThreadSignals gatherSignals(const StackFacts& facts, std::string_view threadID, StackLookups& lookups);

}  // namespace StackRules

namespace StackHint {

// The last two steps of StackRules::stack, for callers that have already resolved the overrides
// into one: the override when present; else Must see when the on-device answers say the message
// asks for action and comes from a person; else the rule's stack.
[[nodiscard]] Stack stack(Stack rule, const std::optional<OnDeviceSignals>& onDevice,
                          std::optional<Stack> override) noexcept;

}  // namespace StackHint
}  // namespace velmo
