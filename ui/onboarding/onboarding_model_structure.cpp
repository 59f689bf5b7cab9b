/*
 * Runs the structure card: which rows it lists, which one has the focus, and how ticks, moves,
 * renames and added spaces change the plan through editPlan. Apart from ending a rename and
 * listing all suggestions, the actions do nothing off that card. One row at most is in rename,
 * held in renamingSpace with its draft in renameText; addSpace and a tick on another row commit it
 * before they go on, while moves and untickFocused are refused until it ends.
 */
#include "ui/onboarding/onboarding_model.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmo {
namespace {

// Suggestions listed before only ticked ones are.
constexpr std::size_t kListedSuggestions = 6;

// The plan's entry with the id, spaces before suggestions.
std::optional<PlannedSpace> rowWithID(const OnboardingPlan& plan, const std::string& id) {
    std::vector<PlannedSpace> rows = plan.allSpaces();
    const auto found = std::find_if(rows.begin(), rows.end(), [&id](const PlannedSpace& row) { return row.id == id; });
    if (found == rows.end()) return std::nullopt;
    return std::move(*found);
}

}  // namespace

std::vector<PlannedSpace> OnboardingModel::visibleSuggestions() const {
    const OnboardingPlan current = plan();
    const std::vector<PlannedSpace>& suggestions = current.suggestions();
    if (*showsAllSuggestions || suggestions.size() <= kListedSuggestions) return suggestions;
    std::vector<PlannedSpace> listed(suggestions.begin(), suggestions.begin() + kListedSuggestions);
    // A ticked suggestion past the sixth stays listed, so a choice already made remains in sight.
    // Of nine with the eighth ticked, seven are listed and hiddenSuggestionCount gives 2.
    std::copy_if(suggestions.begin() + kListedSuggestions, suggestions.end(), std::back_inserter(listed),
                 [&current](const PlannedSpace& suggestion) { return current.isTicked(suggestion.id); });
    return listed;
}

std::vector<PlannedSpace> OnboardingModel::structureRows() const {
    std::vector<PlannedSpace> rows = plan().spaces;
    std::vector<PlannedSpace> listed = visibleSuggestions();
    rows.insert(rows.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    return rows;
}

std::size_t OnboardingModel::hiddenSuggestionCount() const {
    return plan().suggestions().size() - visibleSuggestions().size();
}

void OnboardingModel::showAllSuggestions() { showsAllSuggestions.set(true); }

void OnboardingModel::toggleTick(const std::string& id) {
    if (!onStructure()) return;
    if (renamingSpace->has_value()) {
        if (**renamingSpace == id) return;  // the click lands in the row's name field
        commitRename();
    }
    focusedSpace.set(id);
    const Duration now = environment_.now();
    // A second click on the row soon after the first renews only the time. wasTicked keeps the
    // tick from before the first click, which renameOnDoubleClick needs to restore it. The memory
    // has to be taken before editPlan changes the tick.
    if (tickBeforeClick_ && tickBeforeClick_->id == id && now - tickBeforeClick_->at < kDoubleClickMemory) {
        tickBeforeClick_->at = now;
    } else {
        tickBeforeClick_ = TickMemory{.id = id, .wasTicked = plan().isTicked(id), .at = now};
    }
    bool ticked = false;
    editPlan([&id, &ticked](OnboardingPlan& edited) { ticked = edited.toggleTick(id); });
    if (const auto row = rowWithID(plan(), id)) {
        say(row->name + (ticked ? ", ticked" : ", not ticked"));
    }
}

void OnboardingModel::untickFocused() {
    if (!onStructure() || renamingSpace->has_value() || !focusedSpace->has_value()) return;
    const std::string id = **focusedSpace;
    if (plan().isTicked(id)) toggleTick(id);
}

void OnboardingModel::renameOnDoubleClick(const std::string& id) {
    if (!onStructure()) return;
    // An odd number of clicks leaves the tick changed, so one more toggle puts it back. It edits
    // the plan directly, without toggleTick's announcement or a new click memory.
    if (tickBeforeClick_ && tickBeforeClick_->id == id && plan().isTicked(id) != tickBeforeClick_->wasTicked) {
        editPlan([&id](OnboardingPlan& edited) { (void)edited.toggleTick(id); });
    }
    tickBeforeClick_.reset();
    startRename(id);
}

void OnboardingModel::moveFocus(int offset) {
    if (!onStructure()) return;
    const std::vector<PlannedSpace> rows = structureRows();
    if (rows.empty()) return;
    showsSpaceFocus.set(true);
    const auto count = static_cast<std::ptrdiff_t>(rows.size());
    // With no focus, or one on a row not listed, the start lies just outside the list: Down gives
    // -1 + 1 = 0, the first row, and Up gives count - 1, the last.
    std::ptrdiff_t index = offset > 0 ? -1 : count;
    if (focusedSpace->has_value()) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [this](const PlannedSpace& row) { return row.id == **focusedSpace; });
        if (found != rows.end()) index = found - rows.begin();
    }
    focusedSpace.set(rows[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index + offset, 0, count - 1))].id);
}

void OnboardingModel::moveFocusedSpace(int offset) {
    if (!onStructure() || !focusedSpace->has_value()) return;
    // Set before the rename test, so the focus ring shows even when the move is refused.
    showsSpaceFocus.set(true);
    if (renamingSpace->has_value()) return;
    const std::string id = **focusedSpace;
    editPlan([&id, offset](OnboardingPlan& edited) { edited.moveBy(id, offset); });
}

void OnboardingModel::moveSpaceBy(const std::string& id, std::ptrdiff_t offset) {
    if (!onStructure() || renamingSpace->has_value()) return;
    focusedSpace.set(id);
    editPlan([&id, offset](OnboardingPlan& edited) { edited.moveBy(id, offset); });
}

void OnboardingModel::moveSpaceTo(const std::string& id, std::ptrdiff_t position) {
    if (!onStructure() || renamingSpace->has_value()) return;
    editPlan([&id, position](OnboardingPlan& edited) { edited.moveTo(id, position); });
}

void OnboardingModel::startRename(const std::optional<std::string>& id) {
    if (!onStructure()) return;
    // The focus moves even to an id that the plan doesn't hold; only the rename then fails to
    // start.
    if (id) focusedSpace.set(*id);
    if (!focusedSpace->has_value()) return;
    if (const auto row = rowWithID(plan(), **focusedSpace)) {
        renamingSpace.set(row->id);
        renameText.set(row->name);
    }
}

void OnboardingModel::commitRename() {
    if (!renamingSpace->has_value()) return;
    const std::string id = **renamingSpace;
    const std::string text = *renameText;
    renamingSpace.set(std::nullopt);
    if (OnboardingPlan::cleanName(text).empty()) return;
    editPlan([&](OnboardingPlan& edited) { edited.rename(id, text); });
}

void OnboardingModel::cancelRename() { renamingSpace.set(std::nullopt); }

void OnboardingModel::addSpace() {
    if (!onStructure()) return;
    // An open rename has to be committed first, since renamingSpace and renameText are about to be
    // taken over by the new space.
    if (renamingSpace->has_value()) commitRename();
    std::optional<std::string> added;
    editPlan([&added](OnboardingPlan& edited) { added = edited.addCustomSpace("New space"); });
    if (!added) return;  // the plan holds as many spaces or ticks as it may
    focusedSpace.set(*added);
    renamingSpace.set(*added);
    // The field starts empty although the plan says New space; committing it untouched keeps that
    // name, as commitRename ignores a blank one.
    renameText.set("");
}

}  // namespace velmo
