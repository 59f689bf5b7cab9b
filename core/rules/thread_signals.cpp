/*
 * Turns a thread's facts into the signals the stack rules read, leaving the parts that facts
 * cannot supply at their neutral values.
 */
#include "core/rules/thread_signals.hpp"

#include "core/content/message_mode.hpp"

namespace velmo {

ThreadSignals ThreadSignals::fromFacts(const StackFacts& facts) {
    // Without a sender the && stops before the dereference, and the thread does not count as bulk.
    return ThreadSignals{
        .isImportant = facts.isImportant,
        .categories = facts.categories,
        .isListMail = facts.isListMail,
        .onDevice = std::nullopt,
        .userTookPart = facts.userTookPart,
        .hasWrittenToSender = false,
        .addressing = facts.addressing,
        .isBulkSender = facts.sender && MessageModeRule::isAutomatedSender(*facts.sender),
        .senderOverride = std::nullopt,
        .threadOverride = std::nullopt,
        .inboxLabelStack = facts.inboxLabelStack,
        .awaitsReply = false,
    };
}

}  // namespace velmo
