// The rows of the snooze and add-to-space trays and what choosing one does, and the space
// editor's heading. The snooze and add-to-space trays fill theirs in; until then they have no rows.
#include <string>
#include <variant>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

std::vector<TriageOption> InboxModel::snoozeOptions() const { return {}; }

std::vector<TriageOption> InboxModel::spaceOptions() const { return {}; }

void InboxModel::chooseSnoozeOption(const TriageOption&) {}

void InboxModel::chooseSpaceOption(const TriageOption&) {}

std::optional<std::string> InboxModel::spaceEditorTitle() const {
    const auto& editor = spaceEditor.get();
    if (!editor) return std::nullopt;
    if (std::holds_alternative<SpaceEditorState::IconStep>(editor->step)) return "Choose an icon";
    if (const auto* choosing = std::get_if<SpaceEditorState::TemplateStep>(&editor->step)) {
        switch (choosing->spaceTemplate) {
            case SpaceTemplate::myTeam:
                return "Your team";
            case SpaceTemplate::vips:
                return "Pick your VIPs";
            case SpaceTemplate::fromTools:
                return "Pick your tools";
        }
    }
    const auto* editing = std::get_if<SpaceEditorState::Edit>(&editor->purpose);
    if (!editing) return "New space";
    // While a new name is typed the heading keeps the one the sidebar shows.
    if (const auto found = spaceNames.find(editing->spaceID); found != spaceNames.end()) return "Edit " + found->second;
    return "Edit " + std::string(trimWhitespaceAndNewlines(editor->name));
}

}  // namespace velmo
