#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/mailbox_profile.hpp"
#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"

// The proposals of the ready-made spaces, pure functions of a mailbox profile. An address among
// the account addresses (lowercased in full Unicode, not trimmed) is never a colleague, VIP or tool.
namespace velmo::SpaceTemplates {

// The working record of From tools: one per organisation domain.
struct Group {
    std::vector<MailboxProfile::Sender> automated{};  // in profile order, addresses trimmed and lowered
    std::int64_t automatedMessages = 0;
    std::int64_t otherMessages = 0;

    bool operator==(const Group&) const = default;
};

inline constexpr std::int64_t vipLimit = 10;
inline constexpr std::int64_t toolLimit = 20;

// My team from the account addresses and senders; VIPs from the correspondents with vipLimit;
// From tools from the senders with toolLimit.
[[nodiscard]] SpaceTemplateProposal proposal(SpaceTemplate spaceTemplate, const MailboxProfile& profile);

// One preselected domain option per company domain of the accounts, in account order, even with
// no mail; its volume counts the senders at the domain and its subdomains.
[[nodiscard]] SpaceTemplateProposal myTeam(const std::vector<std::string>& accountAddresses,
                                           const std::vector<MailboxProfile::Sender>& senders);

// The people written to most, merged by trimmed, lowered address, machine-sent addresses left
// out; most mail first, then the most recent, then by address. A negative limit counts as 0.
[[nodiscard]] SpaceTemplateProposal vips(const std::vector<std::string>& accountAddresses,
                                         const std::vector<MailboxProfile::Correspondent>& correspondents,
                                         std::int64_t limit);

// Organisations with automated senders (half or more of their mail is list mail, or the address
// looks machine-sent), grouped by organisation domain, consumer mail domains left out; most
// automated mail first, then by domain. A negative limit counts as 0.
[[nodiscard]] SpaceTemplateProposal fromTools(const std::vector<std::string>& accountAddresses,
                                              const std::vector<MailboxProfile::Sender>& senders,
                                              std::int64_t limit);

}  // namespace velmo::SpaceTemplates
