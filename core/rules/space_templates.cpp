#include "core/rules/space_templates.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/content/message_mode.hpp"
#include "core/rules/mail_domains.hpp"
#include "core/store/space_rules.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::SpaceTemplates {
namespace {

std::unordered_set<std::string> ownAddresses(const std::vector<std::string>& accountAddresses) {
    std::unordered_set<std::string> own;
    for (const auto& address : accountAddresses) own.insert(lowercased(address));
    return own;
}

std::string keyOf(std::string_view address) { return lowercased(trimWhitespaceAndNewlines(address)); }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// At the domain itself or below it: "a.corp.example" belongs to "corp.example", "corp.example"
// does not belong to "a.corp.example".
bool atOrBelow(std::string_view part, std::string_view domain) {
    return part == domain || (part.size() > domain.size() && endsWith(part, domain) &&
                              part[part.size() - domain.size() - 1] == '.');
}

std::size_t clampedLimit(std::int64_t limit) { return limit < 0 ? 0 : static_cast<std::size_t>(limit); }

SpaceRule::Content ruleOf(SpaceRuleKind kind, std::string_view value) {
    return SpaceRule::Content{.kind = kind, .value = SpaceRules::normalizedValue(value, kind)};
}

}  // namespace

SpaceTemplateProposal proposal(SpaceTemplate spaceTemplate, const MailboxProfile& profile) {
    switch (spaceTemplate) {
        case SpaceTemplate::myTeam:
            return myTeam(profile.accountAddresses, profile.senders);
        case SpaceTemplate::vips:
            return vips(profile.accountAddresses, profile.correspondents, vipLimit);
        case SpaceTemplate::fromTools:
            return fromTools(profile.accountAddresses, profile.senders, toolLimit);
    }
    return SpaceTemplateProposal{.spaceTemplate = spaceTemplate, .options = {}};
}

SpaceTemplateProposal myTeam(const std::vector<std::string>& accountAddresses,
                             const std::vector<MailboxProfile::Sender>& senders) {
    SpaceTemplateProposal result{.spaceTemplate = SpaceTemplate::myTeam, .options = {}};
    const auto own = ownAddresses(accountAddresses);
    std::unordered_set<std::string> seen;
    for (const auto& address : accountAddresses) {
        const auto domain = MailDomains::domain(address);
        if (!domain || MailDomains::isPublic(*domain) || !seen.insert(*domain).second) continue;
        std::int64_t volume = 0;
        for (const auto& sender : senders) {
            const std::string lowered = lowercased(sender.address);
            const auto at = lowered.find('@');
            if (own.contains(lowered) || at == std::string::npos) continue;
            if (atOrBelow(std::string_view(lowered).substr(at + 1), *domain)) volume += sender.messageCount;
        }
        result.options.push_back(SpaceTemplateProposal::Option{.id = *domain,
                                                               .title = *domain,
                                                               .detail = std::nullopt,
                                                               .rules = {ruleOf(SpaceRuleKind::domain, *domain)},
                                                               .volume = volume,
                                                               .isPreselected = true});
    }
    return result;
}

SpaceTemplateProposal vips(const std::vector<std::string>& accountAddresses,
                           const std::vector<MailboxProfile::Correspondent>& correspondents, std::int64_t limit) {
    const auto own = ownAddresses(accountAddresses);
    std::vector<MailboxProfile::Correspondent> merged;
    std::unordered_map<std::string, std::size_t> positions;
    for (const auto& correspondent : correspondents) {
        std::string key = keyOf(correspondent.address);
        if (key.find('@') == std::string::npos || own.contains(key) || MessageModeRule::isAutomatedSender(key)) {
            continue;
        }
        const auto found = positions.find(key);
        if (found == positions.end()) {
            positions.emplace(key, merged.size());
            MailboxProfile::Correspondent kept = correspondent;
            kept.address = std::move(key);
            merged.push_back(std::move(kept));
            continue;
        }
        auto& kept = merged[found->second];
        kept.sentCount += correspondent.sentCount;
        kept.lastSent = std::max(kept.lastSent, correspondent.lastSent);
        if (!kept.name) kept.name = correspondent.name;
    }
    std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        if (a.sentCount != b.sentCount) return a.sentCount > b.sentCount;
        if (a.lastSent != b.lastSent) return a.lastSent > b.lastSent;
        return a.address < b.address;
    });
    if (merged.size() > clampedLimit(limit)) merged.resize(clampedLimit(limit));

    SpaceTemplateProposal result{.spaceTemplate = SpaceTemplate::vips, .options = {}};
    for (const auto& entry : merged) {
        const std::string_view name = entry.name ? trimWhitespaceAndNewlines(*entry.name) : std::string_view{};
        const bool named = !name.empty();
        result.options.push_back(
            SpaceTemplateProposal::Option{.id = entry.address,
                                          .title = named ? std::string(name) : entry.address,
                                          .detail = named ? std::optional<std::string>(entry.address) : std::nullopt,
                                          .rules = {ruleOf(SpaceRuleKind::sender, entry.address)},
                                          .volume = entry.sentCount,
                                          .isPreselected = false});
    }
    return result;
}

SpaceTemplateProposal fromTools(const std::vector<std::string>& accountAddresses,
                                const std::vector<MailboxProfile::Sender>& senders, std::int64_t limit) {
    const auto own = ownAddresses(accountAddresses);
    std::unordered_map<std::string, Group> groups;
    for (const auto& sender : senders) {
        std::string key = keyOf(sender.address);
        if (own.contains(key) || sender.messageCount < 1) continue;
        const auto at = key.find('@');
        if (at == std::string::npos) continue;
        const std::string domain = key.substr(at + 1);
        if (domain.empty() || domain.find('.') == std::string::npos) continue;
        std::string organization = MailDomains::organization(domain);
        if (MailDomains::isPublic(organization) || MailDomains::isPublic(domain)) continue;

        const bool automated =
            2 * sender.listMailCount >= sender.messageCount || MessageModeRule::isAutomatedSender(key);
        Group& group = groups[std::move(organization)];
        if (automated) {
            MailboxProfile::Sender kept = sender;
            kept.address = std::move(key);
            group.automated.push_back(std::move(kept));
            group.automatedMessages += sender.messageCount;
        } else {
            group.otherMessages += sender.messageCount;
        }
    }

    std::vector<std::pair<std::string, Group>> offered;
    for (auto& entry : groups) {
        if (!entry.second.automated.empty()) offered.emplace_back(entry.first, std::move(entry.second));
    }
    std::sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
        if (a.second.automatedMessages != b.second.automatedMessages) {
            return a.second.automatedMessages > b.second.automatedMessages;
        }
        return a.first < b.first;
    });
    if (offered.size() > clampedLimit(limit)) offered.resize(clampedLimit(limit));

    SpaceTemplateProposal result{.spaceTemplate = SpaceTemplate::fromTools, .options = {}};
    for (const auto& [organization, group] : offered) {
        SpaceTemplateProposal::Option option{.id = organization,
                                             .title = organization,
                                             .detail = group.automated.size() == 1
                                                           ? group.automated.front().address
                                                           : std::to_string(group.automated.size()) + " senders",
                                             .rules = {},
                                             .volume = group.automatedMessages,
                                             .isPreselected = false};
        if (group.otherMessages == 0) {
            option.rules.push_back(ruleOf(SpaceRuleKind::domain, organization));
        } else {
            // The organisation also writes in person: only its automated addresses, not its domain.
            std::vector<std::string> addresses;
            for (const auto& sender : group.automated) addresses.push_back(sender.address);
            std::sort(addresses.begin(), addresses.end());
            for (const auto& address : addresses) option.rules.push_back(ruleOf(SpaceRuleKind::sender, address));
        }
        result.options.push_back(std::move(option));
    }
    return result;
}

}  // namespace velmo::SpaceTemplates
