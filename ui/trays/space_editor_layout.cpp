/*
 * Maps the space editor's state and row counts to the heights, notes and labels its tray shows.
 * rulesArea chooses what stands in the rules' place, and rulesAreaNote gives the words for that
 * choice. canSave tests the same two flags as rulesArea, so saving is possible exactly when the
 * area is list or none.
 */
#include "ui/trays/space_editor_layout.hpp"

#include <algorithm>
#include <string>

#include "platform/text/utf8_text.hpp"

namespace velmo {

SpaceEditorLayout::RulesArea SpaceEditorLayout::rulesArea(const SpaceEditorState& editor) noexcept {
    // The order matters: while loading or after a failed read an empty rules list says nothing
    // about the stored ones, so both states are settled before it is looked at.
    if (editor.isLoading) return RulesArea::loading;
    if (editor.rulesUnknown) return RulesArea::unknown;
    return editor.rules.empty() ? RulesArea::none : RulesArea::list;
}

std::string_view SpaceEditorLayout::rulesAreaNote(RulesArea area) noexcept {
    switch (area) {
        case RulesArea::loading: return "Reading the rules…";
        case RulesArea::unknown: return "Couldn’t read the rules, so this space can’t be saved now.";
        case RulesArea::list:
        case RulesArea::none: break;
    }
    return {};
}

double SpaceEditorLayout::rulesListHeight(int rules) noexcept {
    // Seven rules take 196; eight would take 224 and are held at 216. A negative count gives 0.
    return std::min(std::max(0, rules) * ruleRowHeight, longestList);
}

std::string_view SpaceEditorLayout::ruleNote(const SpaceEditorState& editor) noexcept {
    if (!editor.rules.empty() || !editor.ruleText.empty()) return "One rule per line: account, from, domain or label.";
    return "Without rules it holds the threads you add by hand.";
}

std::string_view SpaceEditorLayout::saveTitle(const SpaceEditorState& editor) noexcept {
    // Any purpose other than Edit counts as making a new space.
    return std::holds_alternative<SpaceEditorState::Edit>(editor.purpose) ? "Save" : "Make space";
}

bool SpaceEditorLayout::canSave(const SpaceEditorState& editor) noexcept {
    return !editor.isLoading && !editor.rulesUnknown;
}

std::string SpaceEditorLayout::iconButtonLabel(Icon icon, SpaceTint tint) {
    std::string label = "Icon: " + title(icon);
    if (tint != SpaceTint::none) label += ", " + lowercased(std::string(title(tint)));
    return label + ". Change icon";
}

std::string SpaceEditorLayout::panelTitle(const std::optional<std::string>& trayTitle) {
    return trayTitle.value_or("Space");
}

double SpaceEditorLayout::checklistHeight(int options, double roomBelow) noexcept {
    // No gap after the last row.
    const double whole = options > 0 ? options * checklistPitch - checklistGap : 0;
    // The minimum applies to the room, not to the result: with 200 below, 40 is left and is raised
    // to 120, yet two options still take only 2 * 40 - 4 = 76.
    const double room = std::max(roomBelow - checklistReserve, leastChecklistRows * checklistPitch);
    return std::max(0.0, std::min(room, std::min(longestList, whole)));
}

// A negative count reads "Use 0".
std::string SpaceEditorLayout::useTitle(int ticked) { return "Use " + std::to_string(std::max(0, ticked)); }

std::string_view SpaceEditorLayout::templateNote(SpaceTemplate spaceTemplate) noexcept {
    switch (spaceTemplate) {
        case SpaceTemplate::myTeam: return "Tick what belongs in this space.";
        case SpaceTemplate::vips: return "The people you write to most. Tick the ones that belong.";
        case SpaceTemplate::fromTools: return "Automated mail, by sending domain. Tick the ones that belong.";
    }
    return {};
}

std::string SpaceEditorLayout::checklistLabel(const SpaceTemplateProposal::Option& option) {
    if (!option.detail) return option.title;
    return option.title + ", " + *option.detail;
}

}  // namespace velmo
