#pragma once
#include <optional>
#include <string_view>

#include "core/store/on_device_signals.hpp"
#include "core/store/stack.hpp"

namespace velmo {

// What deciding a stored thread's stack asks of the store beyond the thread's own facts: the
// user's stack choices, the addresses the user wrote to, the on-device answers and the fired
// reminders. Callers answer
// it from inside their own transaction, so what the same batch recorded already counts.
class StackLookups {
public:
    virtual ~StackLookups() = default;
    virtual std::optional<Stack> threadStackOverride(std::string_view threadID) = 0;
    // `email` is the facts' lowercased sender address.
    virtual std::optional<Stack> senderStackOverride(std::string_view email) = 0;
    virtual bool hasWrittenTo(std::string_view email) = 0;
    // Only answers made for the thread's current newest message, else none.
    virtual std::optional<OnDeviceSignals> onDeviceSignals(std::string_view threadID) = 0;
    // The thread's reminder fired and nobody has answered since.
    virtual bool awaitsReply(std::string_view threadID) = 0;
};

}  // namespace velmo
