#pragma once
#include <optional>
#include <set>

#include "core/rules/stack_facts.hpp"
#include "core/store/mail_category.hpp"
#include "core/store/on_device_signals.hpp"
#include "core/store/stack.hpp"

namespace velmo {

// Everything the stack rules look at: a thread's facts, plus what the user and the on-device
// model have said about the thread and its sender.
struct ThreadSignals {
    bool isImportant = false;
    std::set<MailCategory> categories;
    bool isListMail = false;
    std::optional<OnDeviceSignals> onDevice;  // only answers made for the thread's current newest message
    bool userTookPart = false;
    bool hasWrittenToSender = false;
    Addressing addressing = Addressing::notNamed;
    bool isBulkSender = false;  // the sender's address looks machine-sent
    std::optional<Stack> senderOverride;
    std::optional<Stack> threadOverride;
    std::optional<Stack> inboxLabelStack;
    // A reminder on the thread fired and nobody has answered since.
    bool awaitsReply = false;

    // The facts alone: no on-device answers, no overrides, not written to; the bulk-sender test
    // applied to the facts' sender.
    [[nodiscard]] static ThreadSignals fromFacts(const StackFacts& facts);

    bool operator==(const ThreadSignals&) const = default;
};

}  // namespace velmo
