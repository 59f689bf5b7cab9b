#include "ui/mailbox/space_rule_summary.hpp"

#include <utility>

#include "core/store/space_rules.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

const std::pair<std::string_view, SpaceRuleKind> kRuleLineKeywords[] = {{"account", SpaceRuleKind::account},
                                                                         {"from", SpaceRuleKind::sender},
                                                                         {"sender", SpaceRuleKind::sender},
                                                                         {"domain", SpaceRuleKind::domain},
                                                                         {"label", SpaceRuleKind::label}};

std::optional<SpaceRuleKind> ruleLineKeyword(std::string_view word) {
    const std::string lowered = lowercased(word);
    for (const auto& entry : kRuleLineKeywords) {
        if (entry.first == lowered) return entry.second;
    }
    return std::nullopt;
}

std::optional<SpaceRuleSummary> normalizedRuleLine(SpaceRuleKind kind, std::string_view value) {
    std::string normalized = SpaceRules::normalizedValue(value, kind);
    // "domain @" or a bare "." normalise to nothing, which the store would never keep as a rule.
    if (normalized.empty()) return std::nullopt;
    return SpaceRuleSummary{kind, std::move(normalized)};
}

// Line feed, vertical tab, form feed, carriage return, next line and the line and paragraph
// separators.
bool holdsLineBreak(std::string_view text) {
    for (const std::string_view lineBreak : {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        if (text.find(lineBreak) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<SpaceRuleSummary> SpaceRuleSummary::fromLine(std::string_view line) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(line);
    // A rule is one line of text: two lines pasted together are no rule.
    if (trimmed.empty() || holdsLineBreak(trimmed)) return std::nullopt;
    // The trimmed text neither starts nor ends with a space, so a space splits it into two
    // non-empty pieces: the keyword and everything after the first space.
    const std::size_t space = trimmed.find(' ');
    if (space != std::string_view::npos) {
        const std::optional<SpaceRuleKind> kind = ruleLineKeyword(trimmed.substr(0, space));
        const std::string_view value = trimSpacesAndTabs(trimmed.substr(space + 1));
        if (kind && !value.empty()) return normalizedRuleLine(*kind, value);
        // A bare value holds no space.
        return std::nullopt;
    }
    if (trimmed.find('@') != std::string_view::npos) return normalizedRuleLine(SpaceRuleKind::sender, trimmed);
    if (trimmed.find('.') != std::string_view::npos) return normalizedRuleLine(SpaceRuleKind::domain, trimmed);
    return std::nullopt;
}

std::string SpaceRuleSummary::text() const {
    switch (kind) {
        case Kind::account:
            return "account " + value;
        case Kind::sender:
            return "from " + value;
        case Kind::domain:
            return "domain " + value;
        case Kind::label:
            break;
    }
    return "label " + value;
}

}  // namespace velmo
