#include "core/store/space_rules.hpp"

#include <algorithm>

#include "core/store/space_definition.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::SpaceRules {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Trimming first and stripping "@" and "." afterwards would leave the blank of "@ example.com" in
// front, and that value would match in memory (normalised again on loading) but never in SQL.
std::string_view withoutDomainLead(std::string_view value) {
    for (;;) {
        const std::string_view trimmed = trimWhitespaceAndNewlines(value);
        if (trimmed.empty() || (trimmed.front() != '@' && trimmed.front() != '.')) return trimmed;
        value = trimmed.substr(1);
    }
}

bool inDomain(std::string_view address, std::string_view domain) {
    const auto at = address.find('@');
    if (at == std::string_view::npos) return false;
    const std::string_view part = address.substr(at + 1);
    return part == domain ||
           (part.size() > domain.size() && endsWith(part, domain) && part[part.size() - domain.size() - 1] == '.');
}

}  // namespace

std::string labelName(std::string_view spaceName) { return std::string(labelPrefix) + std::string(spaceName); }

std::string normalizedValue(std::string_view value, SpaceRuleKind kind) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(value);
    switch (kind) {
        case SpaceRuleKind::account:
        case SpaceRuleKind::sender:
            return lowercased(trimmed);
        case SpaceRuleKind::domain:
            return std::string(withoutDomainLead(lowercased(trimmed)));
        case SpaceRuleKind::label:
            break;
    }
    return std::string(trimmed);
}

std::vector<std::string> otherParticipants(const SpaceThreadFacts& facts) {
    const std::string own = lowercased(facts.accountEmail);
    std::vector<std::string> others;
    for (const auto& participant : facts.participants) {
        std::string address = lowercased(participant);
        if (address != own) others.push_back(std::move(address));
    }
    return others;
}

bool matches(const SpaceRule& rule, const SpaceThreadFacts& facts) {
    switch (rule.kind) {
        case SpaceRuleKind::account:
            return lowercased(facts.accountEmail) == rule.value;
        case SpaceRuleKind::sender: {
            const auto others = otherParticipants(facts);
            return std::find(others.begin(), others.end(), rule.value) != others.end();
        }
        case SpaceRuleKind::domain: {
            if (rule.value.empty()) return false;
            const auto others = otherParticipants(facts);
            return std::any_of(others.begin(), others.end(),
                               [&](const std::string& address) { return inDomain(address, rule.value); });
        }
        case SpaceRuleKind::label:
            return facts.labelNames.contains(rule.value);
    }
    return false;
}

std::set<std::string> spaceIDs(const SpaceThreadFacts& facts, const std::vector<SpaceDefinition>& definitions,
                               const std::set<std::string>& excluding) {
    std::set<std::string> ids;
    for (const auto& definition : definitions) {
        if (excluding.contains(definition.space.id)) continue;
        if (facts.labelNames.contains(labelName(definition.space.name)) ||
            std::any_of(definition.rules.begin(), definition.rules.end(),
                        [&](const SpaceRule& rule) { return matches(rule, facts); })) {
            ids.insert(definition.space.id);
        }
    }
    return ids;
}

}  // namespace velmo::SpaceRules

std::size_t std::hash<velmo::SpaceThreadFacts>::operator()(const velmo::SpaceThreadFacts& facts) const noexcept {
    std::size_t seed = velmo::hashFields(facts.accountEmail, facts.participants);
    velmo::hashCombine(seed, facts.labelNames.size());
    for (const auto& name : facts.labelNames) velmo::hashInto(seed, name);
    return seed;
}
