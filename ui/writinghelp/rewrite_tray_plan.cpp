/*
 * Turns the state of a WritingHelpModel into a RewriteTrayPlan, a plain description of the header,
 * field, notice, rows, alternatives and notes row to show. RewriteTrayPlan::of() reads the step
 * first: three steps return early with their own small plan, and only the rewrite step goes on to
 * the field, the phase and the notes. addPhase() must run before the notes row is built, because
 * that row's highlight index follows from the number of alternatives. The model is only read; a
 * row names an Action for others to carry out.
 */
#include "ui/writinghelp/rewrite_tray_plan.hpp"

#include <utility>
#include <variant>

#include "ui/commands/key_stroke.hpp"
#include "ui/design/row_ground.hpp"

namespace velmo {
namespace {

using Step = WritingHelpModel::Step;
using Phase = WritingHelpModel::Phase;
using W = WritingHelpWording;

// Copies the title, so the row doesn't depend on the lifetime of the view it was given. A row
// without a key passes nullopt.
RewriteTrayPlan::Row commandRow(std::string_view title, std::optional<std::string> key, bool highlighted,
                                RewriteTrayPlan::Action action, bool alwaysShowsKey = false) {
    return RewriteTrayPlan::Row{.title = std::string(title),
                                .key = std::move(key),
                                .isHighlighted = highlighted,
                                .alwaysShowsKey = alwaysShowsKey,
                                .action = action};
}

// The notice and the row under the field for the model's phase; the list for `alternatives`.
void addPhase(RewriteTrayPlan& plan, const WritingHelpModel& help) {
    using Notice = RewriteTrayPlan::Notice;
    using Action = RewriteTrayPlan::Action;
    const Phase& phase = help.phase.get();
    if (const auto* writing = std::get_if<Phase::Writing>(&phase.value)) {
        // The count of characters changes while text arrives, so the notice is marked as updating
        // frequently.
        plan.notice = Notice{.text = W::progress(static_cast<int>(writing->characters)), .updatesFrequently = true};
    } else if (const auto* offered = std::get_if<Phase::Alternatives>(&phase.value)) {
        const int count = static_cast<int>(offered->texts.size());
        std::vector<RewriteTrayPlan::Alternative> list;
        for (int at = 0; at < count; ++at) {
            // The model's highlight is an index into this list; a value equal to count matches
            // none of these and belongs to the notes row.
            RewriteTrayPlan::Alternative row{.text = offered->texts[static_cast<std::size_t>(at)],
                                             .isHighlighted = at == help.highlight.get()};
            // The argument is false for the first text and true for later ones. With a caption, it
            // serves as both visible title and label; otherwise the title stays unset and the
            // label is built from position and count.
            if (const auto caption = help.polishLabel(at > 0)) {
                row.title = caption;
                row.label = *caption;
            } else {
                row.label = W::alternative(at, count);
            }
            list.push_back(std::move(row));
        }
        plan.alternatives = std::move(list);
    } else if (const auto* cut = std::get_if<Phase::Incomplete>(&phase.value)) {
        plan.notice = Notice{.text = std::string(W::incompleteText(cut->reason))};
    } else if (const auto* failed = std::get_if<Phase::Failed>(&phase.value)) {
        plan.notice = Notice{.text = std::string(W::failureText(failed->error)), .color = ColorToken::danger};
        // Accounts are asked about first, so an error that meets both conditions gets the settings
        // row and not a retry. One that meets neither shows the notice alone.
        if (W::needsAccounts(failed->error)) {
            plan.rows.push_back(commandRow(W::openSettingsTitle, std::nullopt, false, Action::openAccounts));
        } else if (W::canRetry(failed->error)) {
            plan.rows.push_back(commandRow(W::tryAgainTitle, RewriteTrayPlan::returnKey(), true, Action::askAgain));
        }
    } else if (phase == Phase::declined()) {
        plan.notice = Notice{.text = std::string(W::declinedText)};
    } else if (phase == Phase::tooLong()) {
        plan.notice = Notice{.text = std::string(W::tooLongText)};
        plan.rows.push_back(commandRow(W::sendLatestFiveTitle, std::nullopt, false, Action::sendLatestFive));
    } else if (phase == Phase::needsKey()) {
        // Return opens the settings here, so the row carries its cap.
        plan.notice = Notice{.text = std::string(W::needsKeyText)};
        plan.rows.push_back(commandRow(W::openSettingsTitle, RewriteTrayPlan::returnKey(), true, Action::openSettings));
    } else if (!help.hasText()) {
        // Comes last, so the hint about missing text appears only when no phase above has
        // something to say.
        plan.notice = Notice{.text = std::string(W::nothingToRewrite)};
    }
}

}  // namespace

// A title "Notes" with the detail "two points" would read "Notes, two points".
std::string RewriteTrayPlan::Row::accessibilityLabel() const { return detail ? title + ", " + *detail : title; }

std::string RewriteTrayPlan::returnKey() { return KeyStroke{.key = InboxKey::special(InboxKey::Special::return_)}.hint(); }

std::string RewriteTrayPlan::escapeKey() { return KeyStroke{.key = InboxKey::special(InboxKey::Special::escape)}.hint(); }

std::optional<ColorToken> RewriteTrayPlan::ground(bool isHighlighted, const ControlState& state) noexcept {
    return choiceRowGround(isHighlighted, state);
}

// Builds a fresh plan on each call, so nothing from an earlier step or phase can linger in it.
RewriteTrayPlan RewriteTrayPlan::of(const WritingHelpModel& help) {
    RewriteTrayPlan plan;
    plan.step = help.step.get();
    switch (plan.step) {
        case Step::turnedOff:
            plan.header = Header{.title = std::string(W::turnedOffTitle), .detail = std::string(W::turnedOffHint)};
            plan.rows.push_back(commandRow(W::openSettingsTitle, returnKey(), true, Action::openSettings));
            return plan;
        case Step::disclosure: {
            const auto& context = help.context.get();
            // The thread counts only if there is a context at all; the order of the two tests
            // keeps an empty context from being dereferenced.
            const bool includesThread = context && context->thread.has_value();
            plan.header = Header{.title = std::string(W::disclosureTitle),
                                 .detail = W::disclosure(includesThread, help.route)};
            plan.rows.push_back(commandRow(W::disclosureConfirm, returnKey(), true, Action::confirmDisclosure));
            // Not highlighted, yet it asks for its key cap to stay visible, since Escape works
            // beside the highlighted row's Return.
            plan.rows.push_back(commandRow(W::notNow, escapeKey(), false, Action::notNow, true));
            return plan;
        }
        // The form replaces everything else here: no header, field or rows are set.
        case Step::notes: plan.showsNotesForm = true; return plan;
        case Step::rewrite: break;
    }
    const bool hasText = help.hasText();
    // With text present the field takes an instruction for changing it; without, it takes what the
    // mail should say.
    plan.field = Field{.prompt = std::string(hasText ? W::instructionPrompt : W::draftPrompt),
                       .accessibilityLabel = hasText ? "Instruction" : "What the mail should say"};
    addPhase(plan, help);
    if (help.hasNotes()) {
        // The notes row sits one past the alternatives. With 3 of them at 0 to 2, it is
        // highlighted at 3. With none, count is 0 and the row stays unhighlighted, even though
        // highlight may also be 0.
        const int count = plan.alternatives ? static_cast<int>(plan.alternatives->size()) : 0;
        Row notes = commandRow(W::notesTitle, returnKey(), count > 0 && help.highlight.get() == count,
                               Action::showNotes);
        notes.detail = help.notesSummary();
        // The index this row stands for under the pointer, the same value the highlight test above
        // compares with.
        notes.hoverHighlight = count;
        plan.notesRow = std::move(notes);
    }
    return plan;
}

}  // namespace velmo
