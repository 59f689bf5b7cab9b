#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/triage/space_editor_state.hpp"

namespace velmo {

// The key caps the space editor shows: the keys the window hands the inbox model while the editor
// is open, named as this desktop's keyboard names them. The template keys are the model's
// (`InboxModel::templateKeyHint`).
struct SpaceEditorKeys {
    static constexpr std::string_view changeIcon = "Ctrl+I";
    static constexpr std::string_view cancel = "Esc";
    static constexpr std::string_view confirm = "Enter";
    static constexpr std::string_view tick = "Space";
};

// The measures and words of the space editor tray (its form, icon step and template checklist)
// that do not depend on the toolkit. Pure.
struct SpaceEditorLayout {
    static constexpr double width = 384;
    static constexpr double fieldHeight = 36;
    static constexpr double fieldRadius = 18;
    static constexpr double ruleRowHeight = 28;
    static constexpr double longestList = 216;
    // A checklist row is at least 36 high, with 4 to the next.
    static constexpr double checklistPitch = 40;
    static constexpr double checklistGap = 4;
    static constexpr double checklistRadius = 18;
    // What the rest of the tray takes around the checklist.
    static constexpr double checklistReserve = 160;
    static constexpr int leastChecklistRows = 3;

    // What stands where the rules are listed.
    enum class RulesArea {
        loading,  // "Reading the rules…"
        unknown,  // the stored rules could not be read
        list,
        none,
    };

    [[nodiscard]] static RulesArea rulesArea(const SpaceEditorState& editor) noexcept;
    // The note of the loading and unknown areas; empty for the others.
    [[nodiscard]] static std::string_view rulesAreaNote(RulesArea area) noexcept;
    // 28 a rule, never over 216: the list scrolls beyond seven and a bit rules.
    [[nodiscard]] static double rulesListHeight(int rules) noexcept;
    // The note under the rule field: how rules are written once there is one or something is typed,
    // else what a space without rules holds.
    [[nodiscard]] static std::string_view ruleNote(const SpaceEditorState& editor) noexcept;
    // "Save" for a stored space, "Make space" for a new one.
    [[nodiscard]] static std::string_view saveTitle(const SpaceEditorState& editor) noexcept;
    // Saving would replace the stored rules with the ones shown: not while those are still being
    // read or could not be read.
    [[nodiscard]] static bool canSave(const SpaceEditorState& editor) noexcept;
    // "Icon: mail read, plum. Change icon"; without a colour "Icon: mail read. Change icon".
    [[nodiscard]] static std::string iconButtonLabel(Icon icon, SpaceTint tint);
    // The panel's name: the model's tray title, "Space" without one.
    [[nodiscard]] static std::string panelTitle(const std::optional<std::string>& trayTitle);

    // The template checklist's height for `options` rows: all of them up to 216, within the room
    // below the tray less what the rest of it takes, but never under three rows' room.
    [[nodiscard]] static double checklistHeight(int options, double roomBelow) noexcept;
    // "Use " and the number of ticked options.
    [[nodiscard]] static std::string useTitle(int ticked);
    // What the checklist asks the user, by template.
    [[nodiscard]] static std::string_view templateNote(SpaceTemplate spaceTemplate) noexcept;
    // A checklist row for assistive technologies: the title, and ", " and the detail when there is one.
    [[nodiscard]] static std::string checklistLabel(const SpaceTemplateProposal::Option& option);
};

}  // namespace velmo
