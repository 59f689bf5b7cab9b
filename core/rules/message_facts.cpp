#include "core/rules/message_facts.hpp"

#include <algorithm>
#include <set>

#include "platform/text/utf8_text.hpp"

namespace velmo {

std::vector<MailAddress> MessageFacts::participants(std::vector<MessageFacts> facts, std::string_view accountEmail) {
    std::stable_sort(facts.begin(), facts.end(), [](const MessageFacts& a, const MessageFacts& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.id < b.id;
    });
    const std::string account = lowercased(accountEmail);
    std::vector<MailAddress> result;
    std::set<std::string> seen;
    bool someoneElse = false;
    for (const MessageFacts& fact : facts) {
        if (!fact.from) continue;
        std::string address = lowercased(fact.from->email);
        if (!seen.insert(address).second) continue;
        someoneElse = someoneElse || address != account;
        result.push_back(*fact.from);
    }
    if (someoneElse || facts.empty()) return result;
    for (const MailAddress& recipient : facts.front().to) {
        if (seen.insert(lowercased(recipient.email)).second) result.push_back(recipient);
    }
    return result;
}

}  // namespace velmo
