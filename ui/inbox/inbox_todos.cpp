// The to-do list in the main window: attaching it, its two places, the rows chosen there, the
// to-do tray opened for what the user looks at, and which undo notice the window's undo takes.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/design/feedback_tokens.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

// Ties the inbox to a shared to-do list: the list holds the place, selection, pane, tray state and
// its own undo notice, while the inbox holds the open thread, the tray container and the keyboard
// region. The list's callbacks refer back to the inbox weakly, so the two do not keep each other
// alive, and observing starts after callbacks, accounts and names are set. For the tray, a subject
// is chosen first, a state is built from it, the bindings change that state, and a save turns the
// chosen option into an add or an edit. Without a list the methods do nothing or give a neutral
// answer.
void InboxModel::attachTodos(std::shared_ptr<TodoListModel> list) {
    if (!list) return;
    todos.set(list);
    const std::weak_ptr<InboxModel> weak = weak_from_this();
    list->showThread = [weak](std::optional<ThreadSummary> thread) {
        if (const auto inbox = weak.lock()) inbox->openThread.set(std::move(thread));
    };
    // Every committed to-do edit ends the inbox's own notice: one undo at a time is on offer.
    list->onAction = [weak] {
        if (const auto inbox = weak.lock()) inbox->triageModel.clearUndoNotice();
    };
    list->setAccounts(sidebar->accounts);
    list->spaceNames = spaceNames;
    performTodoCommand = [weak] {
        if (const auto inbox = weak.lock()) inbox->addTodo();
    };
    updatePaneHostActions();
    list->startObserving();
}

// The steps before the comparison of places run even if the place is already on screen: a pending
// reveal is dropped, the tray closes and a search ends. The selection, open thread, pane and Done
// section are reset only on a real change, so asking for the same place twice keeps the user's row
// and mail.
void InboxModel::showTodoPlace(TodoPlace place) {
    // A copy of the pointer, which keeps the list alive to the end of the method whatever the
    // changes below set off.
    const auto list = todos.get();
    if (!list) return;
    pendingReveal.set(std::nullopt);
    trays.closeTray();
    if (search.closeSearch()) queryDidChange();
    if (list->place.get() == place) return;
    list->place.set(place);
    list->pane.set(TodoPaneState{.todoID = list->selectedID.get()});
    isReadingExpanded.set(false);
    openThread.set(std::nullopt);
    selectedRow.set(std::nullopt);
    triageModel.extendedRows.set({});
    list->showsDone.set(false);
    // Comes after the new place is set and the Done section is folded, so that the row is chosen
    // from what the new place lists.
    list->selectFirstRow();
    list->lookUpThreads();
    keyboardRegion.set(KeyboardRegion::list);
    if (announce) announce(std::string(title(place)));
}

// Returns false when no place was on screen, so a caller can tell whether anything closed. The
// selected id is kept, but the next showTodoPlace sees a change from no place and picks the first
// row again.
bool InboxModel::closeTodos() {
    const auto& list = todos.get();
    if (!list || !list->place.get()) return false;
    list->place.set(std::nullopt);
    list->pane.set(TodoPaneState{.todoID = list->selectedID.get()});
    openThread.set(std::nullopt);
    return true;
}

bool InboxModel::showsTodos() const {
    const auto& list = todos.get();
    return list && list->place.get().has_value();
}

// An open thread takes precedence: the pane does not show while one is open, even if a to-do is
// selected.
bool InboxModel::showsTodoPane() const {
    const auto& list = todos.get();
    return list && list->place.get() && !openThread.get() && list->paneEntry();
}

void InboxModel::showTodo(const std::string& id) {
    const auto list = todos.get();
    if (!list) return;
    const std::optional<TodoEntry> found = list->entry(id);
    if (!found) {
        showTodoPlace(TodoPlace::today);
        return;
    }
    const Todo& todo = found->todo;
    const bool isDone = todo.completedAt.has_value();
    // Today lists only open to-dos due by today; every other to-do is under To-dos.
    const bool isDueByToday = !isDone && !todo.deletedAt && todo.dueDay && *todo.dueDay <= list->today.get();
    // The place comes first because a change of place folds the Done section and selects the first
    // row, which would overwrite both settings below.
    showTodoPlace(isDueByToday ? TodoPlace::today : TodoPlace::todos);
    if (isDone) list->showsDone.set(true);
    list->selectedID.set(id);
    list->openSelectedThread();
}

// Without `activate` the row is just selected. With it, the Done row folds or unfolds its section,
// and any other row closes the open thread so that the to-do's pane can show.
void InboxModel::selectTodoRow(const std::string& id, bool activate) {
    const auto list = todos.get();
    if (!list) return;
    list->selectedID.set(id);
    // The pointer chose the row: no focus ring, and the keyboard is back on the list.
    list->showsFocusRing.set(false);
    keyboardRegion.set(KeyboardRegion::list);
    list->leavePane();
    if (!activate) return;
    if (id == TodoListModel::kDoneRowID) {
        list->showsDone.set(!list->showsDone.get());
    } else {
        openThread.set(std::nullopt);
    }
}

// With nothing selected this selects the first row and goes no further. A selected to-do gets the
// keyboard into its pane only while no thread is open; an id without an entry does nothing.
void InboxModel::openTodoSelection() {
    const auto list = todos.get();
    if (!list) return;
    const auto& selected = list->selectedID.get();
    if (!selected) {
        list->selectFirstRow();
    } else if (*selected == TodoListModel::kDoneRowID) {
        list->showsDone.set(!list->showsDone.get());
    } else if (list->selectedEntry() && !openThread.get()) {
        list->focusPane();
    }
}

// Returns false only when there is no list. The subject is sought in order: a typed to-do in a
// place without an open thread, then the threads triage would act on, then the open thread, and a
// typed one again if none is found.
bool InboxModel::addTodo() {
    const auto list = todos.get();
    if (!list) return false;
    if (list->place.get() && !openThread.get()) {
        openTodoTray({TodoTrayState::Typed{}});
        return true;
    }
    std::vector<ThreadSummary> threads = triageModel.triageThreads();
    if (threads.empty() && openThread.get()) threads.push_back(*openThread.get());
    if (threads.empty()) {
        openTodoTray({TodoTrayState::Typed{}});
        return true;
    }
    // Threads that have a to-do already are left out.
    std::vector<ThreadSummary> fresh;
    for (const ThreadSummary& thread : threads) {
        // With m1, m2 and m3 chosen and a to-do on m2, the tray is opened for m1 and m3. The
        // summaries are copied, so `threads` is still whole for the fallback below.
        if (!list->openEntry(thread.id)) fresh.push_back(thread);
    }
    if (!fresh.empty()) {
        openTodoTray({TodoTrayState::Threads{std::move(fresh)}});
        return true;
    }
    // Every thread has one: the first one's day can be changed.
    if (const auto existing = list->openEntry(threads.front().id)) {
        openTodoTray({TodoTrayState::Existing{existing->todo.id}});
    } else {
        openTodoTray({TodoTrayState::Threads{std::move(threads)}});
    }
    return true;
}

// Builds a new state, so nothing typed in an earlier tray carries over. An unknown existing id
// returns before the container or the state is touched.
void InboxModel::openTodoTray(const TodoTrayState::Subject& subject) {
    const auto list = todos.get();
    if (!list) return;
    TodoTrayState state{.subject = subject};
    if (const auto* threads = std::get_if<TodoTrayState::Threads>(&subject.value)) {
        const std::size_t count = threads->threads.size();
        // Several to-dos each take their own thread's subject, so only the When field is asked.
        if (count == 1) state.title = threads->threads.front().subject;
        state.focus = count >= 2 ? TodoTrayState::Field::when : TodoTrayState::Field::title;
    } else if (const auto* existing = std::get_if<TodoTrayState::Existing>(&subject.value)) {
        const std::optional<TodoEntry> entry = list->entry(existing->id);
        if (!entry) return;
        state.title = list->presentation(*entry).title;
        // `make` brings the stored values into range, so an option can match them: minute 1500 on
        // a day becomes 1439, and a minute without a day counts as no date.
        state.current = TodoWhen::make(entry->todo.dueDay, entry->todo.dueMinute);
        state.focus = TodoTrayState::Field::title;
        // The options are asked for once `current` is set, since they are marked against it. If
        // none is current, the highlight keeps its initial value.
        const std::vector<TodoWhenOption> options = list->whenOptions(state);
        for (std::size_t index = 0; index < options.size(); ++index) {
            if (!options[index].isCurrent) continue;
            state.highlight = static_cast<int>(index);
            break;
        }
    }
    trays.openTray(Tray{Tray::Todo{}});
    list->tray.set(std::move(state));
}

std::string InboxModel::todoTrayTitle() const {
    const auto& list = todos.get();
    if (!list || !list->tray.get()) return "To-do";
    const TodoTrayState::Subject& subject = list->tray.get()->subject;
    if (std::holds_alternative<TodoTrayState::Existing>(subject.value)) return "When";
    if (const auto* threads = std::get_if<TodoTrayState::Threads>(&subject.value); threads && threads->threads.size() >= 2) {
        return std::to_string(threads->threads.size()) + " to-dos";
    }
    return "New to-do";
}

std::vector<TodoWhenOption> InboxModel::todoTrayOptions() const {
    const auto& list = todos.get();
    if (!list || !list->tray.get()) return {};
    return list->whenOptions(*list->tray.get());
}

namespace {

// Changes the list's tray state in place; nothing without a list or a state.
template <typename Change>
void changeTodoTrayState(const std::shared_ptr<TodoListModel>& list, Change change) {
    if (!list || !list->tray.get()) return;
    // The change is made on a copy and put back with one `set`, so two fields changed together,
    // such as the text and the highlight, appear at the same moment.
    TodoTrayState state = *list->tray.get();
    change(state);
    list->tray.set(std::move(state));
}

}  // namespace

void InboxModel::setTodoTrayTitle(const std::string& title) {
    changeTodoTrayState(todos.get(), [&title](TodoTrayState& state) { state.title = title; });
}

void InboxModel::setTodoTrayWhenText(const std::string& text) {
    changeTodoTrayState(todos.get(), [&text](TodoTrayState& state) {
        // A new text can leave fewer options, one instead of four, so an old highlight of 3 could
        // lie past the end. The same text again changes no options and must not move the
        // highlight.
        if (state.whenText == text) return;
        state.whenText = text;
        state.highlight = 0;
    });
}

void InboxModel::setTodoTrayFocus(TodoTrayState::Field field) {
    changeTodoTrayState(todos.get(), [field](TodoTrayState& state) { state.focus = field; });
}

// Stops at both ends instead of wrapping, and a refused move neither counts nor sounds. With no
// options every target is refused, because the count is 0.
void InboxModel::moveTodoTrayHighlight(int delta) {
    const auto& list = todos.get();
    if (!list || !list->tray.get()) return;
    const int count = static_cast<int>(list->whenOptions(*list->tray.get()).size());
    const int target = list->tray.get()->highlight + delta;
    if (target < 0 || target >= count) return;
    changeTodoTrayState(list, [target](TodoTrayState& state) { state.highlight = target; });
    // Only the keys move it here: the row reached takes the keyboard, where a screen reader reads it.
    trays.trayKeyboardMoves.set(trays.trayKeyboardMoves.get() + 1);
    if (feedback) feedback->play(FeedbackMoment::step);
}

// The index is checked against options worked out here from the current state, not against those a
// view drew earlier.
void InboxModel::saveTodoTray(int index) {
    const auto list = todos.get();
    if (!list || !list->tray.get()) return;
    // A copy, because the tray is closed before the list is changed: the subject and title used
    // afterwards must not depend on what closing does to the tray state.
    const TodoTrayState state = *list->tray.get();
    const std::vector<TodoWhenOption> options = list->whenOptions(state);
    // A stale or unreadable choice saves nothing, and the tray stays for another.
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    const TodoWhen when = options[static_cast<std::size_t>(index)].when;
    if (const auto* threads = std::get_if<TodoTrayState::Threads>(&state.subject.value)) {
        // Checked before closing, so the tray stays open, as it does for the blank title of a
        // typed to-do below.
        if (threads->threads.empty()) return;
        trays.closeTray();
        // Several to-dos each show their own thread's subject.
        const std::optional<std::string> title =
            threads->threads.size() == 1 ? std::optional<std::string>(state.title) : std::nullopt;
        list->add(threads->threads, title, when);
    } else if (const auto* existing = std::get_if<TodoTrayState::Existing>(&state.subject.value)) {
        trays.closeTray();
        list->edit(existing->id, state.title, when);
    } else {
        if (trimWhitespaceAndNewlines(state.title).empty()) return;
        trays.closeTray();
        const std::optional<std::string> added = list->add(state.title, when);
        // The new row is selected only while a place is on screen; from the mail view the list's
        // selection stays as it was.
        if (added && list->place.get()) list->selectedID.set(*added);
    }
}

void InboxModel::wireTodoTray() {
    // The parts live in the model itself, so they may hold it plainly.
    trays.trayParts.todoRowCount = [this] { return static_cast<int>(todoTrayOptions().size()); };
    trays.trayParts.highlightTodoRow = [this](int row) {
        changeTodoTrayState(todos.get(), [row](TodoTrayState& state) { state.highlight = row; });
    };
    trays.trayParts.moveTodoHighlight = [this](int step) { moveTodoTrayHighlight(step); };
    // A value is appended and no value deletes the last character. False means that nothing
    // changed: there is no tray state, or there was nothing to delete.
    trays.trayParts.typeIntoTodoTray = [this](const std::optional<std::string>& typed) {
        const auto& list = todos.get();
        if (!list || !list->tray.get()) return false;
        const TodoTrayState& state = *list->tray.get();
        // Several threads have no shared title, so for them the characters go to the When text
        // whatever the focus says.
        const bool intoTitle = state.focus == TodoTrayState::Field::title && state.subject.namesSingleTodo();
        const std::string& text = intoTitle ? state.title : state.whenText;
        if (!typed && text.empty()) return false;
        // An own string is built here, since `text` refers to the state that the setters below
        // replace.
        const std::string changed = typed ? text + *typed : std::string(withoutLastCharacter(text));
        if (intoTitle) {
            setTodoTrayTitle(changed);
        } else {
            setTodoTrayWhenText(changed);
        }
        return true;
    };
    trays.trayParts.confirmTodoTray = [this] {
        const auto& list = todos.get();
        saveTodoTray(list && list->tray.get() ? list->tray.get()->highlight : 0);
    };
}

bool InboxModel::hasUndoNotice() const {
    const auto& list = todos.get();
    return triageModel.undoNotice.get() || (list && list->undoNotice.get());
}

// False without a to-do notice, even if the inbox has none either, so undoLatest then turns to the
// triage model.
bool InboxModel::todoUndoIsNewer() const {
    const auto& list = todos.get();
    if (!list || !list->undoNotice.get()) return false;
    const auto& inboxNotice = triageModel.undoNotice.get();
    // A tie goes to the to-do notice.
    return !inboxNotice || list->undoNotice.get()->startedAt >= inboxNotice->startedAt;
}

void InboxModel::undoLatest() {
    if (todoUndoIsNewer()) {
        // The check above is true only with a list attached, so the pointer is not null here.
        todos.get()->undo();
    } else {
        triageModel.undo();
    }
}

}  // namespace velmo
