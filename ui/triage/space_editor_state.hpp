#pragma once
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/mailbox/space_rule_summary.hpp"

namespace velmo {

// The hint of rule text that reads as no rule.
inline constexpr const char* kRuleHint = "Start a rule with account, from, domain or label.";

// Everything the space editor tray shows while a space is made or edited; the triage model keeps it
// and changes it in place.
struct SpaceEditorState {
    struct Edit {
        std::string spaceID;
        bool operator==(const Edit&) const = default;
    };
    struct Create {
        bool operator==(const Create&) const = default;
    };
    using Purpose = std::variant<Edit, Create>;

    // Ticking a template's suggestions.
    struct TemplateStep {
        SpaceTemplate spaceTemplate = SpaceTemplate::myTeam;
        bool operator==(const TemplateStep&) const = default;
    };
    // Name, icon button and rules.
    struct FormStep {
        bool operator==(const FormStep&) const = default;
    };
    // Choosing an icon.
    struct IconStep {
        bool operator==(const IconStep&) const = default;
    };
    using Step = std::variant<TemplateStep, FormStep, IconStep>;

    // The text field that has the keyboard.
    enum class Field { name, rule };

    Purpose purpose = Create{};
    Step step = FormStep{};
    std::string name{};  // as typed
    Icon icon = Icon::label;
    SpaceTint tint = SpaceTint::none;
    std::vector<SpaceRuleSummary> rules{};  // as they will be saved, in the order shown
    std::string ruleText{};  // typed, not yet a rule
    Field focus = Field::name;
    std::optional<SpaceTemplateProposal> proposal{};
    std::set<std::string> ticked{};  // ids of the proposal's ticked options
    int highlight = 0;  // row of the proposal's list
    std::optional<std::string> hint{};
    bool isLoading = false;  // an edited space's rules are being read
    std::optional<std::vector<SpaceRuleSummary>> original{};  // the stored rules of an edited space
    // The edited space's rules could not be read: the editor cannot tell what a save would replace,
    // so it refuses to save rather than write its empty list over the stored rules.
    bool rulesUnknown = false;

    bool operator==(const SpaceEditorState&) const = default;

    // Turns the typed rule text into a rule. True when there was nothing to commit or the rule was
    // taken (a rule already listed is not added twice); false, with the rule hint and the text
    // kept, when the text reads as no rule.
    bool commitRuleText();
    // Appends the rules not yet listed, in their order, and names a blank space after the template.
    void applyTemplateRules(const std::vector<SpaceRuleSummary>& added, SpaceTemplate spaceTemplate);
    // Removes every rule of that kind with exactly that value.
    void removeRule(SpaceRuleSummary::Kind kind, const std::string& value);
};

}  // namespace velmo
