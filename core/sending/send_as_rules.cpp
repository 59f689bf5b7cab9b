/*
 * Picks one address from lists already in memory, either by falling back from flag to flag to list
 * position, or by walking the parent's addresses in rank order and looking each up in a lowercase
 * index of the candidates.
 */
#include "core/sending/send_as_rules.hpp"

#include <algorithm>
#include <map>

#include "platform/text/utf8_text.hpp"

namespace velmo::SendAsRules {

std::optional<SendAsAddress> defaultAddress(const std::vector<SendAsAddress>& addresses) {
    if (const auto found = std::ranges::find_if(addresses, &SendAsAddress::isDefault); found != addresses.end()) {
        return *found;
    }
    // Reached only when no element at all is a default, so a default late in the list beats a
    // primary at its front.
    if (const auto found = std::ranges::find_if(addresses, &SendAsAddress::isPrimary); found != addresses.end()) {
        return *found;
    }
    if (addresses.empty()) return std::nullopt;
    return addresses.front();
}

std::optional<std::string> replyAddress(const ParentMail& parent, const std::vector<std::string>& candidates) {
    std::map<std::string, std::string> byKey;
    for (const std::string& candidate : candidates) byKey.emplace(lowercased(candidate), candidate);

    std::vector<const MailAddress*> order;
    if (parent.from) order.push_back(&*parent.from);
    for (const MailAddress& address : parent.to) order.push_back(&address);
    for (const MailAddress& address : parent.cc) order.push_back(&address);
    // Each delivery adds its Delivered-To header on top, so the last names the address the mail was
    // first delivered to.
    for (auto address = parent.deliveredTo.rbegin(); address != parent.deliveredTo.rend(); ++address) {
        order.push_back(&*address);
    }
    for (const MailAddress* address : order) {
        if (const auto found = byKey.find(lowercased(address->email)); found != byKey.end()) return found->second;
    }
    return std::nullopt;
}

}  // namespace velmo::SendAsRules
