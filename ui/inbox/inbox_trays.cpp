// The trays over the main window: which one is open, what opening and closing reset, the
// highlighted row and its keys, the rows of the from, accounts and space-icon trays and what
// choosing them does. The rows and acts of the triage and to-do trays plug in through `trayParts`.
#include <asio/this_coro.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/design/feedback_tokens.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/search/search_input.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {
namespace {

// The tray host lays the icon grid out six to a row.
constexpr int kIconsPerRow = 6;
// The failure tray's two rows: "Try again" and "Dismiss".
constexpr int kFailureRows = 2;
// Chosen by position rather than by this id: `chooseTrayOption` takes the index just past the last
// account choice as this row.
constexpr const char* kAddAccountRow = "accounts.add";
constexpr int kSenderSuggestionLimit = 6;

// Points into the tray's own value, and is null when no tray is open or another case is. Setting
// or clearing the tray ends the pointer's life, so callers copy the payload before they call
// `closeTray`.
template <class Case>
const Case* trayCase(const std::optional<InboxTray>& tray) {
    return tray ? std::get_if<Case>(&tray->value) : nullptr;
}

template <class Case>
bool isOpen(const std::optional<InboxTray>& tray) {
    return trayCase<Case>(tray) != nullptr;
}

// The choice stands for what the list shows: its account, or all accounts while none is chosen.
bool isCurrentChoice(const AccountChoice& choice, const ThreadQuery& query) {
    // An unset `accountID` equals no id, so while all accounts are shown no single account counts
    // as current.
    if (const auto* account = std::get_if<Place::Account>(&choice.place.value)) return query.accountID == account->id;
    // A place that is neither an account nor all accounts is never current.
    return std::holds_alternative<Place::All>(choice.place.value) && !query.accountID;
}

// A part that is not plugged in counts as zero rows, which also makes `highlightTrayOption` turn
// down any index for that tray.
int countOf(const std::function<int()>& rows) { return rows ? rows() : 0; }

// "Mocha" for mocha.
std::string tintName(SpaceTint tint) {
    // Relies on the raw name starting with a lower-case ASCII letter: 'm' - 'a' + 'A' gives 'M'.
    // Another first character would be shifted to a wrong one, so new tint names must keep to
    // this.
    std::string name(rawValue(tint));
    if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// The first space of the sidebar with that id.
template <class Sidebar>
auto* spaceOf(Sidebar& sidebar, const std::string& spaceID) {
    // `Sidebar` is deduced with its constness, so a const snapshot gives a read-only pointer and
    // the snapshot inside an edit gives one that can be written through. The pointer lasts only as
    // long as the space stays where it is in `spaces`.
    const auto found = std::find_if(sidebar.spaces.begin(), sidebar.spaces.end(),
                                    [&](const SpaceSummary& space) { return space.id == spaceID; });
    return found == sidebar.spaces.end() ? nullptr : &*found;
}

// Writes a field of a sidebar space at once and hands the new value to `save`, which nobody waits
// for: once it ends, the next sidebar reading shows what the source kept. Returns the value the
// space had.
template <class Value>
std::optional<Value> changeSpace(const Observable<SidebarSnapshot>& sidebar, SidebarEdits& edits,
                                 const std::string& spaceID, Value SpaceSummary::*field, Value value,
                                 const asio::any_io_executor& main, SidebarEdits::Save save) {
    // An unknown space is the one case that returns nothing; neither the sidebar nor the source is
    // touched then.
    const SpaceSummary* space = spaceOf(sidebar.get(), spaceID);
    if (!space) return std::nullopt;
    // Copied before the edit, because `space` points into the sidebar that is about to change.
    const Value old = space->*field;
    // Choosing the value the space already has starts no save, but still returns it, so the caller
    // can tell this from an unknown space.
    if (old == value) return old;
    // Finds the space again by id instead of keeping the pointer from above, since the snapshot
    // handed in need not be the one read there. If the space is gone from it, the edit does
    // nothing.
    auto change = [spaceID, field, value](SidebarSnapshot& shown) {
        if (SpaceSummary* changed = spaceOf(shown, spaceID)) changed->*field = value;
    };
    edits.showAndSave(std::move(change), main, std::move(save));
    return old;
}

// The parameters are taken by value so that the coroutine owns them while it is suspended. The
// weak pointer lets the trays be destroyed during a lookup.
asio::awaitable<void> findSenders(std::shared_ptr<InboxSource> source, std::string text,
                                  std::weak_ptr<InboxTrays> weak) {
    auto found = co_await source->senders(text, kSenderSuggestionLimit);
    // A lookup can finish although it was cancelled; its result is dropped here, before the trays
    // are touched.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto trays = weak.lock();
    // Much can change during the wait: the trays may be gone, another tray or none may be open, or
    // the text may have moved on. If "an" was looked up and the field now says "ann", the senders
    // for "an" are dropped and the newer lookup fills the rows.
    if (!trays || !trays->tray.get() || !std::holds_alternative<InboxTray::From>(trays->tray.get()->value) ||
        trays->senderSearch.get() != text) {
        co_return;
    }
    trays->senderSuggestions.set(std::move(found));
    // The rows were just replaced, so the old index could stand for another sender or lie past the
    // end.
    if (trays->trayHighlight.get() != 0) trays->trayHighlight.set(0);
}

}  // namespace

InboxTrays::InboxTrays(InboxTraysHost& host, Fields fields) : host_(host), fields_(fields) {
    // A follow-up receives the old text once the new one is in place. Comparing the two keeps a
    // set to the same text from starting another lookup.
    senderSearch.setFollowUp([this](const std::string& old) {
        if (old != senderSearch.get()) refreshSenderSuggestions();
    });
    // Builds one handler per text field. `text` refers to the member passed in, so the handler
    // stays valid after this outer lambda returns. Typing changes which rows match, hence the
    // return to the first one.
    const auto highlightToTop = [this](const Observable<std::string>& text) {
        return [this, &text](const std::string& old) {
            if (old != text.get() && trayHighlight.get() != 0) trayHighlight.set(0);
        };
    };
    snoozeText.setFollowUp(highlightToTop(snoozeText));
    iconSearch.setFollowUp(highlightToTop(iconSearch));
    accountSearch.setFollowUp(highlightToTop(accountSearch));
}

InboxTrays::~InboxTrays() {
    // The running lookup holds just a weak pointer, so this is not needed for its memory use; it
    // stops work whose result nobody would take.
    if (const auto& running = suggestionTask.get()) running->cancel();
}

// Shares the owner's lifetime while pointing at this member, so locking the result keeps the whole
// owner alive. If the owner is already gone, locking gives null and `findSenders` drops its
// result.
std::weak_ptr<InboxTrays> InboxTrays::weakSelf() { return std::shared_ptr<InboxTrays>(owner_.lock(), this); }

// Cancels the earlier lookup before starting the next, so that one at most is wanted at a time.
// The senders already found stay in the rows until the new ones arrive.
void InboxTrays::refreshSenderSuggestions() {
    if (const auto& running = suggestionTask.get()) running->cancel();
    const std::weak_ptr<InboxTrays> weak = weakSelf();
    // Source and text are copied into the task, which therefore reads nothing from this object
    // while it waits.
    suggestionTask.set(Task::spawn(fields_.mainExecutor, [held = fields_.source, text = senderSearch.get(), weak] {
        return findSenders(held, text, weak);
    }));
}

void InboxTrays::openTray(const Tray& opened) {
    // Cleared on each opening, so an origin has to be set after `openTray`; one set before is
    // lost.
    trayOrigin.set(std::nullopt);
    tray.set(opened);
    // Clearing leftover text runs the follow-ups set in the constructor, so for this field it can
    // start a lookup whichever tray opens. `findSenders` ignores the result unless the from tray
    // is open.
    senderSearch.set("");
    iconSearch.set("");
    accountSearch.set("");
    snoozeText.set("");
    snoozeFieldLostKeyboard_ = false;
    todoRowHoldsKeyboard_ = false;
    // Comes before the cases below, which may move the highlight to the row that is current.
    trayHighlight.set(0);
    // Empties the space editor as well, so editor state must be filled in after `openTray`, not
    // before.
    resetSpaceTray();

    if (const auto* icon = std::get_if<InboxTray::SpaceIcon>(&opened.value)) {
        const SpaceSummary* space = spaceOf(fields_.sidebar.get(), icon->spaceID);
        // With an unknown space the tray still opens, with the first icon highlighted.
        if (!space) return;
        // The icon search was cleared above, so this is the full grid and the index fits what is
        // shown. A space whose icon is the eighth choice gets index 7, the second icon of the
        // second row.
        const auto icons = iconOptions();
        const auto found = std::find(icons.begin(), icons.end(), space->icon);
        trayHighlight.set(found == icons.end() ? 0 : static_cast<int>(found - icons.begin()));
    } else if (std::holds_alternative<InboxTray::From>(opened.value)) {
        // Even when clearing the text started one: this search replaces it.
        refreshSenderSuggestions();
    } else if (std::holds_alternative<InboxTray::Accounts>(opened.value)) {
        // Uses the same list, in the same order, as `trayOptions`, so the position found here is
        // also the row's index.
        const auto choices = accountTrayChoices();
        const auto current = std::find_if(choices.begin(), choices.end(),
                                          [&](const AccountChoice& choice) {
                                              return isCurrentChoice(choice, fields_.query.get());
                                          });
        trayHighlight.set(current == choices.end() ? 0 : static_cast<int>(current - choices.begin()));
    }
}

// Leaves the search texts and the highlight as they are, since `openTray` resets them. It may be
// called with no tray open.
void InboxTrays::closeTray() {
    tray.set(std::nullopt);
    trayOrigin.set(std::nullopt);
    resetSpaceTray();
    // The task stays stored until the next lookup replaces it.
    if (const auto& running = suggestionTask.get()) running->cancel();
}

void InboxTrays::toggleTray(const Tray& toggled) {
    // Payloads count too: with the icon tray open for space "a", toggling it for "b" opens the
    // tray for "b" instead of closing it.
    if (tray.get() == toggled) {
        closeTray();
    } else {
        openTray(toggled);
    }
}

std::vector<InboxTrays::TrayOption> InboxTrays::trayOptions() const {
    std::vector<TrayOption> rows;
    if (isOpen<InboxTray::From>(tray.get())) {
        for (const Participant& sender : senderSuggestions.get()) {
            // A sender without a name is titled with the address, which is then both title and
            // detail.
            rows.push_back({sender.email, sender.name.empty() ? sender.email : sender.name, sender.email, 0, false});
        }
    } else if (isOpen<InboxTray::Accounts>(tray.get())) {
        for (AccountChoice& choice : accountTrayChoices()) {
            const bool current = isCurrentChoice(choice, fields_.query.get());
            rows.push_back({std::move(choice.id), std::move(choice.title), std::move(choice.detail), choice.unreadCount,
                            current});
        }
        // Must stay last: `chooseTrayOption` expects its index to equal the number of choices.
        if (offersAddAccountRow()) rows.push_back({kAddAccountRow, "Add account…", std::nullopt, 0, false});
    }
    return rows;
}

void InboxTrays::chooseTrayOption(int index) {
    if (isOpen<InboxTray::Accounts>(tray.get())) {
        auto choices = accountTrayChoices();
        const int count = static_cast<int>(choices.size());
        // With three choices the accounts are rows 0 to 2 and this row is index 3. Without the
        // offer, index 3 falls to the range check below and does nothing.
        if (offersAddAccountRow() && index == count) {
            // Closing comes first, so a tray that the callback opens is not closed again.
            closeTray();
            if (fields_.onAddAccount) fields_.onAddAccount();
            return;
        }
        if (index < 0 || index >= count) return;
        const Place place = std::move(choices[static_cast<std::size_t>(index)].place);
        closeTray();
        // All accounts from a space of all accounts would leave the space: the list stays on it.
        if (std::holds_alternative<Place::Account>(place.value) || fields_.query->accountID) host_.showPlace(place);
        return;
    }
    if (isOpen<InboxTray::From>(tray.get())) {
        const auto& senders = senderSuggestions.get();
        if (index < 0 || index >= static_cast<int>(senders.size())) return;
        // A copy, because `senders` refers to the live suggestions, and because the sender is
        // moved into the query below.
        Participant sender = senders[static_cast<std::size_t>(index)];
        closeTray();
        // During a search the sender is written into the search text; otherwise it becomes a
        // filter of the list's query.
        if (const auto& session = fields_.search.get()) {
            SearchInput input{session->text};
            input.setFrom(sender.email);
            host_.setSearchText(std::move(input.text), false);
            host_.focusSearchField();
        } else {
            // Changes a copy of the whole query so that its other filters survive. The host is
            // told only after the new query is set, so it finds the new filter there.
            ThreadQuery narrowed = fields_.query.get();
            narrowed.filters.from = std::move(sender);
            fields_.query.set(std::move(narrowed));
            host_.queryDidChange();
        }
    }
}

int InboxTrays::trayRowCount() const {
    const auto& open = tray.get();
    if (!open) return 0;
    return std::visit(
        [this](const auto& which) -> int {
            using Case = std::decay_t<decltype(which)>;
            if constexpr (std::is_same_v<Case, InboxTray::From> || std::is_same_v<Case, InboxTray::Accounts>) {
                return static_cast<int>(trayOptions().size());
            } else if constexpr (std::is_same_v<Case, InboxTray::SpaceIcon>) {
                return static_cast<int>(iconOptions().size());
            } else if constexpr (std::is_same_v<Case, InboxTray::SpaceEditor>) {
                // The editor has rows here only in its icon step. Template suggestions are moved
                // by the triage model in `moveSpaceTrayHighlight`.
                return isChoosingIcon() ? static_cast<int>(iconOptions().size()) : 0;
            } else if constexpr (std::is_same_v<Case, InboxTray::Snooze>) {
                return countOf(trayParts.snoozeRowCount);
            } else if constexpr (std::is_same_v<Case, InboxTray::Space>) {
                return countOf(trayParts.spaceRowCount);
            } else if constexpr (std::is_same_v<Case, InboxTray::Failure>) {
                return kFailureRows;
            } else if constexpr (std::is_same_v<Case, InboxTray::Todo>) {
                return countOf(trayParts.todoRowCount);
            } else {
                // Trays without rows, such as space removal and what's new, so
                // `highlightTrayOption` has no effect in them.
                return 0;
            }
        },
        open->value);
}

void InboxTrays::highlightTrayOption(int index) {
    if (index < 0 || index >= trayRowCount()) return;
    // The to-do tray keeps its highlight in the to-do list's own tray state.
    if (isOpen<InboxTray::Todo>(tray.get())) {
        if (trayParts.highlightTodoRow) trayParts.highlightTodoRow(index);
        return;
    }
    // Unlike `moveTrayHighlight`, this neither counts a keyboard move nor plays feedback.
    trayHighlight.set(index);
}

void InboxTrays::moveTrayHighlight(int step, int count) {
    const int target = trayHighlight.get() + step;
    // A move past either end is dropped whole, without wrapping or stopping at the last row. In a
    // grid of 14 icons, one row down from index 10 would be 16, so the highlight stays at 10
    // although the last row holds 12 and 13.
    if (count <= 0 || target < 0 || target >= count) return;
    if (step != 0) {
        trayHighlight.set(target);
        trayKeyboardMoves.set(trayKeyboardMoves.get() + 1);
    }
    fields_.feedback->play(FeedbackMoment::step);
}

std::vector<Icon> InboxTrays::iconOptions() const {
    const std::string typed = lowercased(trimSpacesAndTabs(iconSearch.get()));
    const auto choices = spaceChoices();
    std::vector<Icon> icons;
    for (const Icon icon : choices) {
        // Matches anywhere in the title and keeps the order of `spaceChoices`. An index into this
        // list is valid only for the search text it was built with.
        if (typed.empty() || title(icon).find(typed) != std::string::npos) icons.push_back(icon);
    }
    return icons;
}

void InboxTrays::chooseIcon(int index) {
    if (isOpen<InboxTray::SpaceEditor>(tray.get())) {
        chooseEditorIcon(index);
        return;
    }
    const auto* grid = trayCase<InboxTray::SpaceIcon>(tray.get());
    if (!grid) return;
    const auto icons = iconOptions();
    if (index < 0 || index >= static_cast<int>(icons.size())) return;
    const Icon icon = icons[static_cast<std::size_t>(index)];
    // Copied because `closeTray` destroys the tray value that `grid` points into.
    const std::string spaceID = grid->spaceID;
    closeTray();
    // A handler, where there is one, takes over completely: `setIcon` is then not called from
    // here.
    if (fields_.onChooseIcon) {
        fields_.onChooseIcon(icon, spaceID);
    } else {
        setIcon(icon, spaceID);
    }
}

SpaceTint InboxTrays::currentTint() const {
    if (isOpen<InboxTray::SpaceEditor>(tray.get())) {
        // In the editor the tint comes from its own state, not from the sidebar, so a choice not
        // yet confirmed shows too.
        return fields_.triageModel.spaceEditor.get() ? fields_.triageModel.spaceEditor.get()->tint : SpaceTint::none;
    }
    if (const auto* grid = trayCase<InboxTray::SpaceIcon>(tray.get())) {
        const SpaceSummary* space = spaceOf(fields_.sidebar.get(), grid->spaceID);
        return space ? space->tint : SpaceTint::none;
    }
    return SpaceTint::none;
}

void InboxTrays::chooseTint(SpaceTint tint) {
    if (isOpen<InboxTray::SpaceEditor>(tray.get())) {
        auto& editor = fields_.triageModel.spaceEditor;
        // Changes the editor's state alone; nothing is saved and nothing is announced on this
        // path.
        if (editor.get()) editor.edit([tint](std::optional<SpaceEditorState>& state) { state->tint = tint; });
        return;
    }
    const auto* grid = trayCase<InboxTray::SpaceIcon>(tray.get());
    if (!grid) return;
    // Copied so that the id survives if the handler closes or replaces the tray. Unlike choosing
    // an icon, choosing a tint does not close the tray here.
    const std::string spaceID = grid->spaceID;
    if (fields_.onChooseTint) {
        fields_.onChooseTint(tint, spaceID);
    } else {
        setTint(tint, spaceID);
    }
    if (fields_.announce) {
        fields_.announce(tint == SpaceTint::none ? "Icon without a colour" : "Icon in " + tintName(tint));
    }
}

std::optional<Icon> InboxTrays::setIcon(Icon icon, const std::string& spaceID) {
    // The save holds its own copy of the source pointer, so it does not depend on this object
    // still being there. The result is the icon before the change, or none for an unknown space.
    return changeSpace(fields_.sidebar, fields_.sidebarEdits, spaceID, &SpaceSummary::icon, icon, fields_.mainExecutor,
                       [held = fields_.source, icon, spaceID] { return held->setIcon(icon, spaceID); });
}

std::optional<SpaceTint> InboxTrays::setTint(SpaceTint tint, const std::string& spaceID) {
    return changeSpace(fields_.sidebar, fields_.sidebarEdits, spaceID, &SpaceSummary::tint, tint, fields_.mainExecutor,
                       [held = fields_.source, tint, spaceID] { return held->setTint(tint, spaceID); });
}

// Returns true when the tray used up the command, even if nothing moved, and false when the caller
// should go on with it.
bool InboxTrays::performTrayCommand(const InboxCommand& command) {
    // A reference to the live tray: after a branch has acted it may be empty or another tray, so
    // the cases are tested before acting.
    const auto& open = tray.get();
    if (!open) return false;
    const auto which = command.which();
    // Left and right step by one icon in a grid. In other trays they are still used up, so they do
    // not reach the list behind.
    if (which == InboxCommand::Case::collapse || which == InboxCommand::Case::expand) {
        if (isChoosingIcon()) {
            moveTrayHighlight(which == InboxCommand::Case::expand ? 1 : -1, static_cast<int>(iconOptions().size()));
        }
        return true;
    }
    if (which == InboxCommand::Case::close) {
        // Goes back one level inside the space trays first, and closes the tray only when there is
        // no level left.
        if (!escapeSpaceTray()) closeTray();
        return true;
    }
    const bool isMove = which == InboxCommand::Case::selectNext || which == InboxCommand::Case::selectPrevious;
    if (!isMove && which != InboxCommand::Case::open) return false;
    const int step = which == InboxCommand::Case::selectPrevious ? -1 : 1;
    const bool isTriageTray =
        isOpen<InboxTray::Snooze>(open) || isOpen<InboxTray::Space>(open) || isOpen<InboxTray::Failure>(open);

    if (isOpen<InboxTray::SpaceIcon>(open)) {
        if (isMove) {
            // One row down is six places on: from index 8 to 14, provided there are at least 15
            // icons.
            moveTrayHighlight(step * kIconsPerRow, static_cast<int>(iconOptions().size()));
        } else {
            chooseIcon(trayHighlight.get());
        }
    } else if (isOpen<InboxTray::SpaceEditor>(open)) {
        if (isMove) {
            moveSpaceTrayHighlight(step);
        } else {
            fields_.triageModel.confirmSpaceEditor();
        }
    } else if (isOpen<InboxTray::RemoveSpace>(open)) {
        if (!isMove) host_.confirmSpaceRemoval();
    } else if (isOpen<InboxTray::From>(open) || isOpen<InboxTray::Accounts>(open)) {
        if (isMove) {
            moveTrayHighlight(step, static_cast<int>(trayOptions().size()));
        } else {
            chooseTrayOption(trayHighlight.get());
        }
    } else if (isTriageTray) {
        if (isMove) {
            // While a new space is being named the rows stay still, and the open command confirms
            // the name instead of choosing the highlighted row.
            if (!fields_.triageModel.isNamingSpace.get()) moveTrayHighlight(step, trayRowCount());
        } else if (fields_.triageModel.isNamingSpace.get()) {
            if (trayParts.confirmNewSpaceName) trayParts.confirmNewSpaceName();
        } else if (trayParts.chooseTriageOption) {
            trayParts.chooseTriageOption(trayHighlight.get());
        }
    } else if (isOpen<InboxTray::Todo>(open)) {
        if (isMove) {
            if (trayParts.moveTodoHighlight) trayParts.moveTodoHighlight(step);
        } else if (trayParts.confirmTodoTray) {
            trayParts.confirmTodoTray();
        }
    } else if (!isMove) {  // what's new
        closeTray();
    }
    return true;
}

// --- The space editor and new-space naming, as far as the trays need them ---

void InboxTrays::resetSpaceTray() {
    // Runs on opening and on closing, so a half-finished edit or name does not carry over into the
    // next tray.
    fields_.triageModel.spaceEditor.set(std::nullopt);
    fields_.triageModel.isNamingSpace.set(false);
    fields_.triageModel.newSpaceName.set("");
    fields_.triageModel.newSpaceHint.set(std::nullopt);
    fields_.triageModel.alwaysForSender.set(false);
    fields_.triageModel.alwaysForDomain.set(false);
}

bool InboxTrays::isChoosingIcon() const {
    if (isOpen<InboxTray::SpaceIcon>(tray.get())) return true;
    // The state is checked before its step is read, because the editor tray can be open without
    // any state.
    return isOpen<InboxTray::SpaceEditor>(tray.get()) && fields_.triageModel.spaceEditor.get() &&
           std::holds_alternative<SpaceEditorState::IconStep>(fields_.triageModel.spaceEditor.get()->step);
}

bool InboxTrays::escapeSpaceTray() {
    if (isOpen<InboxTray::SpaceEditor>(tray.get())) {
        const auto& editor = fields_.triageModel.spaceEditor.get();
        // The form is the editor's outermost step, so false here lets `performTrayCommand` close
        // the tray.
        if (editor && std::holds_alternative<SpaceEditorState::FormStep>(editor->step)) return false;
        if (editor) {
            fields_.triageModel.spaceEditor.edit(
                [](std::optional<SpaceEditorState>& state) { state->step = SpaceEditorState::FormStep{}; });
        }
        // The next visit to the icon step then starts with the full grid.
        iconSearch.set("");
        return true;
    }
    if (isOpen<InboxTray::Space>(tray.get()) && fields_.triageModel.isNamingSpace.get()) {
        fields_.triageModel.isNamingSpace.set(false);
        fields_.triageModel.newSpaceName.set("");
        // Puts the highlight back on the row that starts a new space, or on the first row if there
        // is none.
        const auto row = trayParts.newSpaceRow ? trayParts.newSpaceRow() : std::nullopt;
        trayHighlight.set(row.value_or(0));
        return true;
    }
    return false;
}

void InboxTrays::chooseEditorIcon(int index) {
    // Also guarantees that the editor has state, which the edit below dereferences without a
    // check.
    if (!isOpen<InboxTray::SpaceEditor>(tray.get()) || !isChoosingIcon()) return;
    const auto icons = iconOptions();
    if (index < 0 || index >= static_cast<int>(icons.size())) return;
    const Icon icon = icons[static_cast<std::size_t>(index)];
    fields_.triageModel.spaceEditor.edit([icon](std::optional<SpaceEditorState>& state) {
        state->icon = icon;
        state->step = SpaceEditorState::FormStep{};
    });
    // Cleared only after the index has been resolved: if the search left two icons, index 1 means
    // the second of those, not of the full grid.
    iconSearch.set("");
}

void InboxTrays::moveSpaceTrayHighlight(int step) {
    const auto& editor = fields_.triageModel.spaceEditor.get();
    if (!isOpen<InboxTray::SpaceEditor>(tray.get()) || !editor) return;
    // In the form step neither branch applies, so up and down move nothing.
    if (std::holds_alternative<SpaceEditorState::IconStep>(editor->step)) {
        moveTrayHighlight(step * kIconsPerRow, static_cast<int>(iconOptions().size()));
    } else if (std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) {
        fields_.triageModel.moveSuggestionHighlight(step);
    }
}

}  // namespace velmo
