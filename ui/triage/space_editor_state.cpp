// The space editor's own mutations: typed rule text, a template's rules, a removed rule.
#include "ui/triage/space_editor_state.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/utf8_text.hpp"

namespace velmo {

bool SpaceEditorState::commitRuleText() {
    const std::string_view typed = trimWhitespaceAndNewlines(ruleText);
    // Blank text is no failure: the field and any earlier hint stay as they are.
    if (typed.empty()) return true;
    const auto rule = SpaceRuleSummary::fromLine(typed);
    if (!rule) {
        hint = kRuleHint;
        return false;
    }
    // A rule already listed is dropped, but the field is still cleared, as its text has been dealt
    // with.
    if (std::find(rules.begin(), rules.end(), *rule) == rules.end()) rules.push_back(*rule);
    ruleText.clear();
    hint.reset();
    return true;
}

void SpaceEditorState::applyTemplateRules(const std::vector<SpaceRuleSummary>& added, SpaceTemplate spaceTemplate) {
    for (const SpaceRuleSummary& rule : added) {
        // Searches the growing list, so a rule that comes twice in added is appended once. Kind
        // and value both count.
        if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
    }
    if (trimWhitespaceAndNewlines(name).empty()) name = std::string(title(spaceTemplate));
    hint.reset();
}

void SpaceEditorState::removeRule(SpaceRuleSummary::Kind kind, const std::string& value) {
    std::erase_if(rules, [&](const SpaceRuleSummary& rule) { return rule.kind == kind && rule.value == value; });
}

}  // namespace velmo
