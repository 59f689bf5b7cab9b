// The headings and rows of the trays triage opens, and choosing one of their rows.
#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "ui/triage/triage_model.hpp"

namespace velmo {
namespace {

// "Snooze 3 threads": the count in plain digits, whatever the locale.
std::string counted(const std::string& head, std::size_t count, const std::string& tail) {
    return head + std::to_string(count) + tail;
}

}  // namespace

std::optional<std::string> TriageModel::trayTitle() const {
    const auto& open = inbox_.tray.get();
    if (!open) return std::nullopt;
    const std::size_t count = triageCount();
    const bool several = count >= 2;
    return std::visit(
        [&](const auto& which) -> std::optional<std::string> {
            using Case = std::decay_t<decltype(which)>;
            if constexpr (std::is_same_v<Case, InboxTray::SpaceEditor>) {
                return spaceEditorTitle();
            } else if constexpr (std::is_same_v<Case, InboxTray::Snooze>) {
                return several ? counted("Snooze ", count, " threads") : "Snooze";
            } else if constexpr (std::is_same_v<Case, InboxTray::Space>) {
                if (isNamingSpace.get()) {
                    return several ? counted("Add ", count, " threads to a new space") : "Add to a new space";
                }
                if (inbox_.sidebar->spaces.empty()) return "No spaces yet";
                return several ? counted("Add ", count, " threads to a space") : "Add to a space";
            } else if constexpr (std::is_same_v<Case, InboxTray::Failure>) {
                return failureTitle();
            } else {
                // The from, accounts, space icon and space removal trays have no heading here;
                // the what's-new tray's comes with its model, the to-do tray's with its state.
                return std::nullopt;
            }
        },
        open->value);
}

std::vector<TriageOption> TriageModel::triageTrayOptions() const {
    const auto& open = inbox_.tray.get();
    if (!open) return {};
    if (std::holds_alternative<InboxTray::Snooze>(open->value)) return snoozeOptions();
    if (std::holds_alternative<InboxTray::Space>(open->value)) return spaceOptions();
    if (std::holds_alternative<InboxTray::Failure>(open->value)) return failureTrayOptions();
    return {};
}

void TriageModel::chooseTriageTrayOption(int index) {
    auto options = triageTrayOptions();
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    TriageOption chosen = std::move(options[static_cast<std::size_t>(index)]);
    const auto& open = inbox_.tray.get();
    if (std::holds_alternative<InboxTray::Snooze>(open->value)) {
        chooseSnoozeOption(chosen);
    } else if (std::holds_alternative<InboxTray::Space>(open->value)) {
        chooseSpaceOption(chosen);
    } else {
        chooseFailureOption(chosen.id);
    }
}

}  // namespace velmo
