/*
 * Runs the composer's writing help: it picks the step to show, sends one rewrite, draft or polish
 * request at a time, and turns the answer into a phase the tray can display. open() resets the
 * state and may start run(), whose coroutine awaits the engine and reports back through finish().
 * The serial number ties these together: cancel() raises it, and work carrying an older number is
 * dropped. Notes live in a separate editor, which this model loads, commits and flushes. Model
 * state is changed on the main executor, where engine progress is posted.
 */
#include "ui/writinghelp/writing_help_model.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/assist/writing_note_context.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/writinghelp/dictation_wording.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

// Whitespace and newlines alone do not count as words, so a draft of blank lines is treated as
// empty.
bool holdsWords(std::string_view text) { return !trimWhitespaceAndNewlines(text).empty(); }

// The draft, unless it holds nothing but the passage (and whitespace): the engine then has no
// surrounding mail to fit the polished passage into.
std::optional<std::string> draftAroundPassage(const std::string& draft, const std::string& passage) {
    // Works on a copy with the passage cut out, but the draft is returned whole. With the passage
    // "see you at five", the draft "Hi Ann, see you at five" leaves "Hi Ann, " and is returned
    // unchanged; a draft equal to the passage leaves nothing and gives nullopt.
    std::string rest = draft;
    // An empty passage must skip the loop: find("") succeeds at every position and erasing zero
    // characters makes no progress, so it would never end.
    if (!passage.empty()) {
        for (std::size_t at = rest.find(passage); at != std::string::npos; at = rest.find(passage, at)) {
            rest.erase(at, passage.size());
        }
    }
    if (!holdsWords(rest)) return std::nullopt;
    return draft;
}

// The phase an outcome without a usable answer shows; a completed one fills `list` too.
template <class Result, class Texts>
WritingHelpModel::Phase outcomePhase(const AssistOutcome<Result>& outcome, Texts texts,
                                    std::optional<std::vector<std::string>>& list) {
    using Outcome = AssistOutcome<Result>;
    using Phase = WritingHelpModel::Phase;
    // A completed outcome is handed over through `list`; run() then passes that list to finish(),
    // which sets the phase itself. The phase returned here is used by run() only when `list` stays
    // empty.
    if (const auto* done = std::get_if<typename Outcome::Completed>(&outcome.value)) {
        list = texts(done->result);
        return Phase::alternatives(*list);
    }
    if (std::holds_alternative<typename Outcome::InputTooLong>(outcome.value)) return Phase::tooLong();
    if (std::holds_alternative<typename Outcome::Declined>(outcome.value)) return Phase::declined();
    if (const auto* cut = std::get_if<typename Outcome::Incomplete>(&outcome.value)) {
        return Phase::incomplete(cut->reason);
    }
    return Phase::needsKey();
}

}  // namespace

// The model has to be owned by a shared_ptr, because run() calls weak_from_this() and an unowned
// object would yield an empty pointer, losing its progress and results.
std::shared_ptr<WritingHelpModel> WritingHelpModel::make(std::shared_ptr<WritingHelpEngine> engine,
                                                         std::shared_ptr<WritingNotesStore> notesStore,
                                                         asio::any_io_executor main) {
    return std::shared_ptr<WritingHelpModel>(
        new WritingHelpModel(std::move(engine), std::move(notesStore), std::move(main)));
}

WritingHelpModel::WritingHelpModel(std::shared_ptr<WritingHelpEngine> engine,
                                   std::shared_ptr<WritingNotesStore> notesStore, asio::any_io_executor main)
    : engine_(std::move(engine)),
      notes_(WritingNotesEditor::make(std::move(notesStore), WritingNotesEditor::kBriefDelay, main)),
      main_(std::move(main)) {}

WritingHelpModel::~WritingHelpModel() {
    // The request coroutine holds the model only weakly, so the model can be destroyed while a
    // request is running; cancelling here stops work whose result nobody could receive.
    if (task_) task_->cancel();
}

bool WritingHelpModel::hasText() const {
    const auto& shown = context.get();
    if (!shown) return false;
    // A selection, when present, decides alone: a blank selection in a draft full of words still
    // gives false.
    return holdsWords(shown->selection ? *shown->selection : shown->draft);
}

bool WritingHelpModel::hasNotes() const { return notes_ && notes_->store(); }

std::vector<std::string> WritingHelpModel::alternatives() const {
    if (const auto* offered = std::get_if<Phase::Alternatives>(&phase->value)) return offered->texts;
    return {};
}

int WritingHelpModel::rowCount() const {
    int rows = 0;
    if (const auto* offered = std::get_if<Phase::Alternatives>(&phase->value)) {
        rows = static_cast<int>(offered->texts.size());
    }
    // The notes row comes after the alternatives, so its index equals their number. With three
    // alternatives and a notes store there are four rows, and the notes row is 3.
    return rows + (hasNotes() ? 1 : 0);
}

bool WritingHelpModel::showsPolishLabels() const {
    const auto& shown = context.get();
    // An unset sentInstruction means nothing was sent since open(), an empty one that a request
    // went out without an instruction. Both keep the labels; a real instruction turns the request
    // into a rewrite, whose rows are not a polished and an as-spoken version.
    return shown && shown->isPolish && (!sentInstruction.get() || sentInstruction.get()->empty());
}

std::optional<std::string> WritingHelpModel::polishLabel(bool asSpoken) const {
    if (!showsPolishLabels()) return std::nullopt;
    return std::string(asSpoken ? DictationWording::asSpoken : DictationWording::polished);
}

std::string WritingHelpModel::notesSummary() const {
    return WritingHelpWording::notesSummary(notes_ ? notes_->layeredNotes() : WritingNotes{});
}

// The order matters: availability is checked before the disclosure, so the disclosure is not asked
// for while the help is off. A context without an account has nothing to acknowledge and goes
// straight to rewrite.
WritingHelpModel::Step WritingHelpModel::chosenStep() const {
    if (!isAvailable()) return Step::turnedOff;
    const auto& shown = context.get();
    if (shown && shown->accountID && !hasAcknowledged(*shown->accountID)) return Step::disclosure;
    return Step::rewrite;
}

void WritingHelpModel::open(Context opened) {
    // Comes first so that the old request's number is out of date before the new context is in
    // place; a late answer for the previous mail is then dropped.
    cancel();
    context.set(std::move(opened));
    instruction.set("");
    sentInstruction.set(std::nullopt);
    scope.set(AssistThreadScope::all());
    highlight.set(0);
    phase.set(Phase::idle());
    // Reads the context, so it has to follow context.set() above.
    loadNotesTargets();
    // The step must be set before run(), which returns at once in any step but rewrite.
    step.set(chosenStep());
    if (step.get() == Step::rewrite && hasText()) run();
}

void WritingHelpModel::openNotes(Context opened) {
    open(std::move(opened));
    if (step.get() == Step::notes) return;
    // open() may already have started a request; it is withdrawn here, since only the notes are
    // wanted.
    cancel();
    phase.set(Phase::idle());
    step.set(Step::notes);
}

void WritingHelpModel::loadNotesTargets() {
    const auto& shown = context.get();
    if (!shown || !notes_) return;
    const WritingNoteContext levels{.accountID = shown->accountID,
                                    .threadID = shown->thread ? std::optional(shown->thread->threadID) : std::nullopt,
                                    .spaceID = shown->space ? std::optional(shown->space->id) : std::nullopt};
    std::vector<WritingNotesEditor::Target> targets;
    for (WritingNoteLevel& level : levels.levels()) {
        std::string title;
        switch (level.kind()) {
            case WritingNoteLevel::Kind::thread: title = WritingHelpWording::thisThread; break;
            // Relies on levels() yielding a space level only when a spaceID was given, because
            // shown->space is dereferenced without a check.
            case WritingNoteLevel::Kind::space: title = shown->space->name; break;
            case WritingNoteLevel::Kind::account: title = shown->accountTitle; break;
        }
        targets.push_back({std::move(level), std::move(title)});
    }
    // Not kept: a newer load supersedes it inside the editor.
    Task::spawn(main_, [editor = notes_, targets = std::move(targets)]() -> asio::awaitable<void> {
        co_await editor->load(targets, true, std::nullopt);
    });
}

void WritingHelpModel::close() {
    cancel();
    // The tag still being typed is committed before the flush starts, so that it is in the editor
    // when the notes are saved.
    commitPendingTag();
    saveNotes();
}

void WritingHelpModel::commitPendingTag() {
    if (notes_) notes_->commitTagInput();
}

void WritingHelpModel::saveNotes() {
    if (!notes_) return;
    // The coroutine captures the editor rather than the model, so the flush does not depend on the
    // model once it has started.
    Task::spawn(main_, [editor = notes_]() -> asio::awaitable<void> { co_await editor->flush(); });
}

void WritingHelpModel::confirmDisclosure() {
    if (step.get() != Step::disclosure || !context.get()) return;
    if (const auto& account = context.get()->accountID) acknowledge(*account);
    step.set(Step::rewrite);
    if (hasText()) run();
}

// Return has one meaning per step and, within rewrite, per phase. A new instruction comes before
// everything else; after that the phase decides between taking a row, trying again, opening the
// settings and the notes row.
void WritingHelpModel::submit() {
    switch (step.get()) {
        case Step::disclosure: confirmDisclosure(); return;
        case Step::notes: commitPendingTag(); return;
        case Step::turnedOff:
            if (openSettings) openSettings();
            return;
        case Step::rewrite: break;
    }
    const std::string typed(trimWhitespaceAndNewlines(instruction.get()));
    // An unset sentInstruction differs from any string, so a first instruction is sent. Typing
    // "shorter" and submitting runs it; submitting again with "shorter" still in the box falls
    // through and takes the highlighted alternative instead.
    if (!typed.empty() && sentInstruction.get() != typed) {
        run();
        return;
    }
    const auto& current = phase->value;
    if (const auto* offered = std::get_if<Phase::Alternatives>(&current)) {
        if (highlight.get() < static_cast<int>(offered->texts.size())) {
            take(highlight.get());
        } else {
            notesRowRule();
        }
    } else if (const auto* failed = std::get_if<Phase::Failed>(&current)) {
        if (WritingHelpWording::canRetry(failed->error)) {
            // run() reads the instruction box, so the instruction that failed is put back first.
            // Without this, a retry after clearing the box would send a different request.
            if (sentInstruction.get()) instruction.set(*sentInstruction.get());
            run();
        } else {
            notesRowRule();
        }
    } else if (std::holds_alternative<Phase::Incomplete>(current) || phase.get() == Phase::declined()) {
        run();
    } else if (phase.get() == Phase::idle()) {
        if (hasText()) {
            run();
        } else {
            notesRowRule();
        }
    } else if (phase.get() == Phase::needsKey()) {
        // Nothing can be sent until a key is stored: Return goes where it is entered.
        if (openSettings) openSettings();
    } else {
        // Left for the remaining phases, such as writing and tooLong, where Return sends nothing
        // and can only open the notes.
        notesRowRule();
    }
}

void WritingHelpModel::notesRowRule() {
    // Without alternatives the count is 0, so the notes row is row 0 and the highlight's starting
    // value already selects it.
    if (highlight.get() == static_cast<int>(alternatives().size()) && hasNotes() && step.get() != Step::notes) {
        step.set(Step::notes);
    }
}

bool WritingHelpModel::handleEscape() {
    if (step.get() != Step::notes) return false;
    commitPendingTag();
    saveNotes();
    // Chosen afresh rather than remembered, so leaving the notes still leads to a disclosure that
    // has not been acknowledged.
    step.set(chosenStep());
    // The row count may have shrunk: highlight 3 with three rows becomes 2. With no rows the inner
    // minimum is -1, and the outer maximum brings it back to 0.
    highlight.set(std::max(0, std::min(highlight.get(), rowCount() - 1)));
    return true;
}

void WritingHelpModel::showNotes() {
    if (hasNotes() && step.get() != Step::notes) step.set(Step::notes);
}

void WritingHelpModel::moveHighlight(int delta) {
    const int rows = rowCount();
    // std::clamp needs a lower bound no greater than the upper one; with no rows the upper bound
    // would be -1.
    if (rows == 0) return;
    highlight.set(std::clamp(highlight.get() + delta, 0, rows - 1));
}

void WritingHelpModel::setHighlight(int index) {
    // An index outside the rows is ignored here, not clamped as in moveHighlight().
    if (index >= 0 && index < rowCount() && index != highlight.get()) highlight.set(index);
}

void WritingHelpModel::take(int index) {
    // alternatives() returns a copy, so the text given to onTake stays valid even if the callback
    // changes the phase. The range check also rejects the notes row, whose index is one past the
    // last text.
    const std::vector<std::string> offered = alternatives();
    if (index < 0 || index >= static_cast<int>(offered.size())) return;
    cancel();
    if (onTake) onTake(offered[static_cast<std::size_t>(index)]);
}

void WritingHelpModel::sendLatestFive() {
    // The narrower scope stays for later runs, such as askAgain(), until open() resets it to the
    // whole thread.
    scope.set(AssistThreadScope::latest(5));
    run();
}

void WritingHelpModel::askAgain() {
    // Repeats the last request's instruction, replacing whatever has been typed in the box since.
    if (sentInstruction.get()) instruction.set(*sentInstruction.get());
    run();
}

void WritingHelpModel::cancel() {
    if (std::optional<Task> running = std::exchange(task_, std::nullopt)) running->cancel();
    // Raised even when no task was running. Cancellation alone may come too late for a report
    // already posted or an answer already received; the changed number makes both fail their
    // check.
    serial.set(serial.get() + 1);
    // Only a writing phase falls back to idle; alternatives or a failure already shown stay in
    // place.
    if (phase->isWriting()) phase.set(Phase::idle());
}

// Decides what to send, marks the phase as writing and spawns the request. Without a rewrite step,
// a context and an engine it does nothing.
void WritingHelpModel::run() {
    if (step.get() != Step::rewrite || !context.get() || !engine_) return;
    const std::string typed(trimWhitespaceAndNewlines(instruction.get()));
    const bool text = hasText();
    if (!text && typed.empty()) {
        phase.set(Phase::idle());
        return;
    }
    cancel();
    // Must be read after cancel(), which has just raised it. If the serial went from 4 to 5, this
    // run owns 5, and the next cancel() makes it 6 and this run stale.
    const std::int64_t number = serial.get();
    sentInstruction.set(typed);
    highlight.set(0);
    phase.set(Phase::writing(0));

    // A copy, because the context may be replaced while the coroutine is still waiting.
    const Context working = *context.get();
    const bool polishes = working.isPolish && typed.empty();
    const asio::any_io_executor main = main_;
    const std::weak_ptr<WritingHelpModel> weak = weak_from_this();
    // Reports may come from any thread; each is applied on the main executor while still current.
    const AssistProgressCallback progress = [weak, number, main](const AssistProgress& report) {
        const auto* writing = std::get_if<AssistProgress::Writing>(&report.value);
        if (!writing) return;
        asio::post(main, [weak, number, characters = writing->characters] {
            const auto model = weak.lock();
            // The serial alone is not enough: finish() leaves it unchanged, so a report posted
            // just before the end still carries the current number. The isWriting() test keeps it
            // from replacing the finished alternatives with a progress count.
            if (!model || model->serial.get() != number || !model->phase->isWriting()) return;
            model->phase.set(Phase::writing(characters));
        });
    };
    task_ = Task::spawn(main_, [weak, number, working, engine = engine_, scope = scope.get(),
                                threadText = threadText, toneProfile = toneProfile, text, typed, polishes,
                                progress]() -> asio::awaitable<void> {
        std::optional<AssistThread> thread;
        std::optional<std::string> tone;
        try {
            if (threadText && working.thread) thread = co_await threadText(*working.thread);
            if (toneProfile && working.accountID) tone = co_await toneProfile(*working.accountID);
        } catch (...) {
            // A thread or profile that cannot be read leaves the request without it, as when
            // none exists; a cancellation is seen just below.
            thread.reset();
            tone.reset();
        }
        // The catch above swallows a cancellation thrown by either read, so the state is asked for
        // explicitly before anything is sent.
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        // The strong pointer lives only for this statement, so the model is not kept alive during
        // the long engine call below.
        if (const auto model = weak.lock(); !model || model->serial.get() != number) co_return;

        const std::optional<std::string> spaceID =
            working.space ? std::optional<std::string>(working.space->id) : std::nullopt;
        std::optional<std::vector<std::string>> list;
        std::optional<Phase> shown;
        std::optional<AssistError> failure;
        try {
            // Polishing needs a selection as the passage; a polish context without one takes the
            // rewrite branch when there is text.
            if (polishes && working.selection) {
                PolishRequest request{.transcript = *working.selection,
                                      .draft = draftAroundPassage(working.draft, *working.selection),
                                      .accountID = working.accountID,
                                      .thread = thread,
                                      .threadScope = scope,
                                      .spaceID = spaceID,
                                      .toneProfile = tone};
                const AssistOutcome<PolishResult> outcome = co_await engine->polish(std::move(request), progress);
                // The polished version is row 0 and the as-spoken one row 1.
                shown = outcomePhase(outcome, [](const PolishResult& result) {
                    return std::vector<std::string>{result.polished, result.asSpoken};
                }, list);
            } else if (text) {
                RewriteRequest request{.draft = working.draft,
                                       .selection = working.selection,
                                       .instruction = typed.empty() ? std::nullopt : std::optional(typed),
                                       .accountID = working.accountID,
                                       .thread = thread,
                                       .threadScope = scope,
                                       .spaceID = spaceID,
                                       .toneProfile = tone};
                const AssistOutcome<RewriteResult> outcome = co_await engine->rewrite(std::move(request), progress);
                shown = outcomePhase(outcome, [](const RewriteResult& result) { return result.alternatives; }, list);
            } else {
                // Reached only with a non-empty instruction, because run() has already returned
                // when both text and instruction are missing.
                DraftRequest request{.instruction = typed,
                                     .currentDraft = std::nullopt,
                                     .accountID = working.accountID,
                                     .thread = thread,
                                     .threadScope = scope,
                                     .spaceID = spaceID,
                                     .toneProfile = tone};
                const AssistOutcome<DraftResult> outcome = co_await engine->draft(std::move(request), progress);
                shown = outcomePhase(outcome, [](const DraftResult& result) {
                    return std::vector<std::string>{result.text};
                }, list);
            }
        } catch (...) {
            // The engine throws only AssistError; a cancellation of this task maps to `cancelled`.
            failure = AssistError::from(std::current_exception());
        }

        // Locked again after the wait: the model may have been destroyed or have moved on to a
        // newer run, and then the result is dropped.
        const auto model = weak.lock();
        if (!model || model->serial.get() != number) co_return;
        if (failure) {
            if (failure->which() == AssistError::Case::cancelled) {
                // A cancelled request ends quietly: finish() turns writing into idle and nothing
                // is announced.
                model->finish(std::nullopt, number);
                co_return;
            }
            // Set before finish(), which would otherwise find the phase still writing and reset it
            // to idle. The same order is used for the other endings below.
            model->phase.set(Phase::failed(*failure));
            model->finish(std::nullopt, number);
            model->say(std::string(WritingHelpWording::failureText(*failure)));
            co_return;
        }
        if (list) {
            model->finish(std::move(list), number);
            co_return;
        }
        // `shown` holds a value here, since a call that did not throw has had its outcome mapped
        // to a phase.
        model->phase.set(*shown);
        model->finish(std::nullopt, number);
        // The other endings speak for themselves in the tray; a missing key is a step the user
        // must take elsewhere, so it is said.
        if (*shown == Phase::needsKey()) model->say(std::string(WritingHelpWording::needsKeyText));
    });
}

void WritingHelpModel::finish(std::optional<std::vector<std::string>> list, std::int64_t number) {
    // Leaves the task and phase of a newer run untouched.
    if (serial.get() != number) return;
    task_.reset();
    if (list) {
        // Counted before the list is moved into the phase.
        const std::size_t count = list->size();
        phase.set(Phase::alternatives(std::move(*list)));
        highlight.set(0);
        say(WritingHelpWording::alternativesCount(static_cast<int>(count)));
        return;
    }
    // Clears a phase still writing, as after a cancellation; a failed, declined or similar phase
    // set just before the call is kept.
    if (phase->isWriting()) phase.set(Phase::idle());
}

bool WritingHelpModel::notesCanUndo() const { return notes_ && notes_->canUndo(); }

void WritingHelpModel::undoNotes() {
    if (notes_) notes_->undo();
}

void WritingHelpModel::say(const std::string& text) const {
    // Some failures have an empty text, which is not announced; an unset callback is allowed too.
    if (announce && !text.empty()) announce(text);
}

}  // namespace velmo
