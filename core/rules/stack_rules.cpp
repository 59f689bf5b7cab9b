#include "core/rules/stack_rules.hpp"

#include "core/rules/stack_lookups.hpp"
#include "core/rules/thread_signals.hpp"

namespace velmo {

Stack StackRules::ruleStack(const ThreadSignals& signals) noexcept {
    const auto in = [&](MailCategory category) { return signals.categories.contains(category); };
    if (signals.userTookPart) return Stack::mustSee;
    // Mail from someone the user writes to matters unless it came through a list; list mail
    // skips importance and the personal category and lands by its category alone.
    if (signals.hasWrittenToSender) {
        if (!signals.isListMail) return Stack::mustSee;
    } else if (!signals.isListMail) {
        if (signals.isImportant) return Stack::mustSee;
        if (in(MailCategory::personal)) return signals.addressing == Addressing::copied ? Stack::fyi : Stack::mustSee;
    }
    if (in(MailCategory::updates) || in(MailCategory::forums)) return Stack::fyi;
    if (signals.isListMail || in(MailCategory::promotions) || in(MailCategory::social)) return Stack::low;
    if (signals.isBulkSender) return Stack::fyi;
    return signals.addressing == Addressing::copied ? Stack::fyi : Stack::mustSee;
}

Stack StackRules::stack(const ThreadSignals& signals) noexcept {
    // The user asked to have the thread back in front of them if nobody answered; it stays there
    // until someone answers or the user clears the reminder, whatever else was chosen for it.
    if (signals.awaitsReply) return Stack::mustSee;
    std::optional<Stack> override = signals.threadOverride;
    if (!override) override = signals.senderOverride;
    if (!override) override = signals.inboxLabelStack;
    return StackHint::stack(ruleStack(signals), signals.onDevice, override);
}

ThreadSignals StackRules::gatherSignals(const StackFacts& facts, std::string_view threadID, StackLookups& lookups) {
    ThreadSignals signals = ThreadSignals::fromFacts(facts);
    signals.threadOverride = lookups.threadStackOverride(threadID);
    if (facts.sender) {
        signals.senderOverride = lookups.senderStackOverride(*facts.sender);
        signals.hasWrittenToSender = lookups.hasWrittenTo(*facts.sender);
    }
    signals.onDevice = lookups.onDeviceSignals(threadID);
    signals.awaitsReply = lookups.awaitsReply(threadID);
    return signals;
}

Stack StackHint::stack(Stack rule, const std::optional<OnDeviceSignals>& onDevice, std::optional<Stack> override) noexcept {
    if (override) return *override;
    // The on-device model can only ever lift a thread, and only for a person asking something.
    if (onDevice && onDevice->asksForAction && onDevice->isFromPerson) return Stack::mustSee;
    return rule;
}

}  // namespace velmo
