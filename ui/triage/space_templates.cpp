// Starting a space from a template: the proposal the service builds from the mailbox is merged at
// once (My team) or shown as a checklist the user ticks (VIPs, From tools).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

// Shown when the template has nothing to suggest for this mailbox.
std::string emptyProposalHint(SpaceTemplate spaceTemplate) {
    // The switch has no default, so the return after it answers only for a value outside the
    // enumerators, with an empty hint.
    switch (spaceTemplate) {
        case SpaceTemplate::myTeam:
            return "Your accounts are all at free-mail providers, so there is no team domain.";
        case SpaceTemplate::vips:
            return "No one to suggest yet. Add people as rules: from maria@example.com.";
        case SpaceTemplate::fromTools:
            return "No tools found in your mail yet.";
    }
    return {};
}

// Keeps only the kind and value of each rule, in the order given and with duplicates left in.
std::vector<SpaceRuleSummary> summaries(const std::vector<SpaceRule::Content>& rules) {
    std::vector<SpaceRuleSummary> made;
    made.reserve(rules.size());
    for (const auto& rule : rules) made.push_back({rule.kind, rule.value});
    return made;
}

// The parameters are taken by value because they must live in the coroutine frame while the
// service works. The model is held weakly and locked only once the answer is there, so a slow
// request does not keep it alive, and an answer for a model that has gone is discarded.
asio::awaitable<void> requestProposal(std::weak_ptr<TriageModel> weak, std::shared_ptr<SpaceEditing> service,
                                      std::uint64_t serial, SpaceTemplate spaceTemplate) {
    auto proposal = co_await service->templateProposal(spaceTemplate);
    if (const auto model = weak.lock()) model->takeTemplateProposal(serial, spaceTemplate, std::move(proposal));
}

// The open tray and the editor state are held separately, so both are checked: an editor past its
// form, or a form whose tray was replaced, gives false.
bool isEditorForm(const std::optional<InboxTray>& tray, const std::optional<SpaceEditorState>& editor) {
    return tray && std::holds_alternative<InboxTray::SpaceEditor>(tray->value) && editor &&
           std::holds_alternative<SpaceEditorState::FormStep>(editor->step);
}

}  // namespace

void TriageModel::chooseTemplate(SpaceTemplate spaceTemplate) {
    if (!spaceEditing || !isEditorForm(inbox_.tray.get(), spaceEditor.get())) return;
    // An earlier template's hint would otherwise stay on the form while this request is running.
    spaceEditor.edit([](std::optional<SpaceEditorState>& state) { state->hint.reset(); });
    // The serial is copied now, so that takeTemplateProposal can compare the editor that asked
    // with the one open when the answer arrives.
    const std::uint64_t serial = spaceEditorSerial;
    Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), service = spaceEditing, serial, spaceTemplate] {
        return requestProposal(weak, service, serial, spaceTemplate);
    });
}

void TriageModel::takeTemplateProposal(std::uint64_t editorSerial, SpaceTemplate spaceTemplate,
                                       std::optional<SpaceTemplateProposal> proposal) {
    // An answer belongs to the editor that asked: a later editor, or one past its form, drops it.
    if (editorSerial != spaceEditorSerial || !isEditorForm(inbox_.tray.get(), spaceEditor.get())) return;
    // The check above has just found the editor present, so the lambda may dereference the state.
    spaceEditor.edit([&](std::optional<SpaceEditorState>& state) {
        // No answer and an answer without options are treated alike: the form stays, with a hint.
        if (!proposal || proposal->options.empty()) {
            state->hint = emptyProposalHint(spaceTemplate);
        } else if (spaceTemplate == SpaceTemplate::myTeam) {
            state->applyTemplateRules(summaries(proposal->rules(std::nullopt)), spaceTemplate);
        } else {
            // applySuggestions leaves its ticks behind, so they are cleared here; otherwise ids
            // from an earlier checklist would count in this one.
            state->ticked.clear();
            for (const auto& option : proposal->options) {
                if (option.isPreselected) state->ticked.insert(option.id);
            }
            // Row 0 exists, because an empty proposal was turned away above.
            state->highlight = 0;
            // The move has to follow the loop, which still reads the options.
            state->proposal = std::move(proposal);
            state->step = SpaceEditorState::TemplateStep{spaceTemplate};
        }
    });
}

std::string TriageModel::templateKeyHint(SpaceTemplate spaceTemplate) {
    // The key follows the enumerator's value: value 0 gives "1", value 1 gives "2". Reordering the
    // enum would therefore change the shortcuts.
    const int position = static_cast<int>(spaceTemplate) + 1;
    return KeyStroke{InboxKey::character(std::to_string(position)), true, false}.hint();
}

void TriageModel::toggleSuggestion(int row) {
    const auto& editor = spaceEditor.get();
    if (!editor || !editor->proposal || !std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) return;
    const auto& options = editor->proposal->options;
    // The size is cast to int so that the comparison stays signed.
    if (row < 0 || row >= static_cast<int>(options.size())) return;
    spaceEditor.edit([row](std::optional<SpaceEditorState>& state) {
        state->highlight = row;
        const std::string& id = state->proposal->options[static_cast<std::size_t>(row)].id;
        // erase returns how many ids it removed: 1 means the row was ticked and now is not, 0
        // means it was not, so the id is inserted.
        if (!state->ticked.erase(id)) state->ticked.insert(id);
    });
}

// A row outside the list is ignored and the highlight stays where it was.
void TriageModel::highlightSuggestion(int row) {
    const auto& editor = spaceEditor.get();
    if (!editor || !editor->proposal) return;
    if (row < 0 || row >= static_cast<int>(editor->proposal->options.size())) return;
    spaceEditor.edit([row](std::optional<SpaceEditorState>& state) { state->highlight = row; });
}

void TriageModel::moveSuggestionHighlight(int step) {
    const auto& editor = spaceEditor.get();
    if (!editor || !editor->proposal || !std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) return;
    // There is no wrapping or clamping: from row 0 a step of -1 asks for row -1, which
    // highlightSuggestion refuses.
    highlightSuggestion(editor->highlight + step);
}

void TriageModel::applySuggestions() {
    const auto& editor = spaceEditor.get();
    if (!editor || !editor->proposal) return;
    const auto* step = std::get_if<SpaceEditorState::TemplateStep>(&editor->step);
    if (!step) return;
    // Copied out first, because the edit replaces the variant that the step pointer looks into.
    const SpaceTemplate spaceTemplate = step->spaceTemplate;
    spaceEditor.edit([spaceTemplate](std::optional<SpaceEditorState>& state) {
        // The rules are read from the proposal and the ticks, so this must come before the
        // proposal is reset below.
        const auto rules = summaries(state->proposal->rules(state->ticked));
        state->step = SpaceEditorState::FormStep{};
        state->proposal.reset();
        state->applyTemplateRules(rules, spaceTemplate);
    });
}

}  // namespace velmo
