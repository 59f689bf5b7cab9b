#include "ui/debug/well_step.hpp"

#include <charconv>
#include <vector>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/drop_well_state.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {
namespace {

struct WellArgument {
    std::string_view word;
    std::optional<std::string_view> value;
};

// The word before the first "=" that follows some text, and what stands after it; "=" signs at
// the very start never make an empty word.
WellArgument wellArgument(std::string_view argument) {
    while (argument.starts_with('=')) argument.remove_prefix(1);
    const std::size_t cut = argument.find('=');
    if (cut == std::string_view::npos) return {argument, std::nullopt};
    const std::string_view value = argument.substr(cut + 1);
    return {argument.substr(0, cut), value.empty() ? std::nullopt : std::optional(value)};
}

std::vector<DropCandidate> twoFiles() {
    return {{"Site plans.pdf", 14'000'000, false}, {"Photos.zip", 14'000'000, false}};
}
std::vector<DropCandidate> largeFile() { return {{"Recording.mov", 31'000'000, false}}; }
std::vector<DropCandidate> folder() { return {{"Receipts", 0, true}}; }

// The id of the space at the 1-based position `text` names in the sidebar; none when it is no
// whole number or no position there.
std::optional<std::string> spaceAt(const InboxModel& model, std::string_view text) {
    const auto number = scriptWholeNumber(text);
    const auto& spaces = model.sidebar->spaces;
    if (!number || *number < 1 || *number > static_cast<std::int64_t>(spaces.size())) return std::nullopt;
    return spaces[static_cast<std::size_t>(*number - 1)].id;
}

void setTarget(InboxModel& model, std::string_view value, Observable<std::optional<std::string>>& shownTarget) {
    // A value that is no space position names a to-do place ("today", "todos").
    const auto space = spaceAt(model, value);
    std::string target = space ? "space:" + *space : "todo:" + std::string(value);
    if (shownTarget.get() != target) shownTarget.set(std::move(target));
}

void setTint(InboxModel& model, std::string_view value) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        if (comma > start) pieces.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    if (pieces.size() != 2) return;
    const auto space = spaceAt(model, pieces[0]);
    const auto tint = fromRaw<SpaceTint>(pieces[1]);
    if (!space || !tint) return;
    (void)model.trays.setTint(*tint, *space);
}

}  // namespace

std::optional<std::int64_t> scriptWholeNumber(std::string_view text) {
    // from_chars takes a minus sign itself, never a plus.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

void performWellStep(std::string_view argument, AppSession& session,
                     Observable<std::optional<std::string>>& shownTarget) {
    const auto [word, value] = wellArgument(argument);
    const std::shared_ptr<ComposerModel> composer = session.composer.get();
    const std::shared_ptr<InboxModel> model = session.model.get();
    if (word == "composer" || word == "pane") {
        if (!composer) return;
        const auto count = value ? scriptWholeNumber(*value) : std::nullopt;
        (word == "composer" ? composer->dropWell() : composer->newMailDropWell()).enter(count.value_or(1));
    } else if (word == "hint" || word == "large" || word == "folder") {
        if (!composer) return;
        DropWellState& well = composer->dropWell();
        well.enter(word == "hint" ? 2 : 1);
        well.update(word == "hint" ? twoFiles() : word == "large" ? largeFile() : folder());
    } else if (word == "refuse") {
        if (composer) (void)composer->dropWell().drop(folder());
    } else if (word == "target") {
        if (model && value) setTarget(*model, *value, shownTarget);
    } else if (word == "tint") {
        if (model) setTint(*model, value.value_or(""));
    } else if (word == "picker") {
        if (!model || !value) return;
        if (const auto space = spaceAt(*model, *value)) model->trays.openTray(InboxTray{InboxTray::SpaceIcon{*space}});
    } else if (word == "off") {
        if (composer) {
            composer->dropWell().hide();
            composer->newMailDropWell().hide();
        }
        // Writing the value it holds tells nobody, so "off" with nothing shown stays quiet.
        shownTarget.set(std::nullopt);
    }
}

}  // namespace velmo
