/*
 * Reduces a thread's stored messages and label set to the facts the stack rules read. Importance,
 * categories and the inbox-label stack come from the label set, while sender and addressing come
 * from the newest message without the sent label. That message is found in one pass, so the input
 * needs no order.
 */
#include "core/rules/stack_facts.hpp"

#include "core/rules/inbox_labels.hpp"
#include "core/store/system_labels.hpp"
#include "platform/text/utf8_text.hpp"

#include <algorithm>

namespace velmo {
namespace {

bool stackFactsContains(const std::vector<std::string>& labelIDs, const std::string& labelID) {
    return std::find(labelIDs.begin(), labelIDs.end(), labelID) != labelIDs.end();
}

// Lowers the recipient side only, so the caller must pass an address that is already lowercased.
bool names(const std::vector<MailAddress>& recipients, const std::string& lowercasedAddress) {
    return std::any_of(recipients.begin(), recipients.end(),
                       [&](const MailAddress& recipient) { return lowercased(recipient.email) == lowercasedAddress; });
}

// The order of the stored-thread queries: date descending, then id descending.
bool isNewer(const MessageFacts& candidate, const MessageFacts& kept) {
    if (candidate.date != kept.date) return candidate.date > kept.date;
    return candidate.id > kept.id;
}

}  // namespace

StackFacts StackFacts::fromMessages(const std::vector<MessageFacts>& messages, std::string_view accountEmail,
                                    const SystemLabels& labels, const std::set<std::string>& labelIDs, bool isListMail,
                                    const InboxLabels& inboxLabels) {
    StackFacts facts;
    const std::string account = lowercased(accountEmail);
    // The importance label is optional and must be tested before it is dereferenced; without one,
    // no thread is important.
    facts.isImportant = labels.important && labelIDs.contains(*labels.important);
    for (const std::string& labelID : labelIDs) {
        if (const auto category = labels.categories.find(labelID); category != labels.categories.end()) {
            facts.categories.insert(category->second);
        }
    }
    facts.isListMail = isListMail;
    facts.inboxLabelStack = inboxLabels.stack(labelIDs);

    // Points into the caller's vector, which outlives this call, so no message is copied.
    const MessageFacts* newest = nullptr;
    for (const MessageFacts& message : messages) {
        // Only Gmail's sent label says the user wrote a message: anyone can put the user's
        // address in a From header.
        if (stackFactsContains(message.labelIDs, labels.sent)) {
            facts.userTookPart = true;
            continue;
        }
        if (newest == nullptr || isNewer(message, *newest)) newest = &message;
    }
    // With no incoming message, the sender stays empty and the addressing stays notNamed.
    if (newest == nullptr) return facts;

    if (newest->from && !newest->from->email.empty()) facts.sender = lowercased(newest->from->email);
    // To is tested before Cc, so a user named in both counts as direct.
    if (names(newest->to, account)) {
        facts.addressing = Addressing::direct;
    } else if (names(newest->cc, account)) {
        facts.addressing = Addressing::copied;
    }
    return facts;
}

}  // namespace velmo
