#include "core/rules/mailbox_profile.hpp"

#include "platform/hash/hash_fields.hpp"

using velmo::MailboxProfile;

std::size_t std::hash<MailboxProfile::Correspondent>::operator()(
    const MailboxProfile::Correspondent& c) const noexcept {
    return velmo::hashFields(c.address, c.name, c.sentCount, c.lastSent);
}

std::size_t std::hash<MailboxProfile::Sender>::operator()(const MailboxProfile::Sender& s) const noexcept {
    return velmo::hashFields(s.address, s.name, s.messageCount, s.listMailCount);
}

std::size_t std::hash<MailboxProfile>::operator()(const MailboxProfile& p) const noexcept {
    return velmo::hashFields(p.accountAddresses, p.correspondents, p.senders);
}
