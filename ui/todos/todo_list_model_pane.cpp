// The to-do pane's operations: the keyboard within the pane, the title, the steps, the note and
// the linked mail. Nothing here writes the store: changes go through commit(), note typing
// through the overlay and save().
#include <algorithm>
#include <limits>
#include <utility>

#include "core/todos/todo_step_order.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr std::string_view kTodoPaneNoSubject = "(no subject)";
constexpr std::string_view kTodoPaneSourceSeparator = " \u00B7 ";

// The length of the line break at the start of `text`, 0 when it starts with none: line feed,
// vertical tab, form feed, carriage return, next line, line and paragraph separator.
std::size_t todoPaneLineBreakLength(std::string_view text) noexcept {
    if (text.empty()) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first >= 0x0A && first <= 0x0D) return 1;
    // The length is in bytes: the next-line mark takes two in UTF-8, the two separators below take
    // three.
    if (text.starts_with("\u0085")) return 2;
    if (text.starts_with("\u2028") || text.starts_with("\u2029")) return 3;
    return 0;
}

// The first line of `text` that is not empty, trimmed of spaces and tabs only.
std::string todoPaneFirstLine(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size();) {
        // The end of the text counts as a break of length 1. Without that, a last line with no
        // break after it would never be returned; the loop then ends because `at` passes the size.
        const std::size_t breakLength = at < text.size() ? todoPaneLineBreakLength(text.substr(at)) : 1;
        if (breakLength == 0) {
            ++at;
            continue;
        }
        // `at == start` means an empty line, which is skipped by moving `start` past its break.
        if (at > start) return std::string(trimSpacesAndTabs(text.substr(start, at - start)));
        at += breakLength;
        start = at;
    }
    return {};
}

// A step without a key counts as 0, the same value moveStepTo() uses for the neighbours, so both
// judge the same order.
std::vector<double> todoPaneKeys(const std::vector<Todo>& steps) {
    std::vector<double> keys;
    keys.reserve(steps.size());
    for (const Todo& step : steps) keys.push_back(step.sortKey.value_or(0));
    return keys;
}

std::optional<std::size_t> todoPanePosition(const std::vector<Todo>& steps, const std::string& id) {
    const auto found = std::find_if(steps.begin(), steps.end(), [&id](const Todo& step) { return step.id == id; });
    if (found == steps.end()) return std::nullopt;
    return static_cast<std::size_t>(found - steps.begin());
}

}  // namespace

// Most pane operations start here: without a place or a selection there is no pane to work on, and
// they return without touching its state.
std::optional<TodoEntry> TodoListModel::paneEntry() const {
    if (!place.get() || !selectedID.get()) return std::nullopt;
    return entry(*selectedID.get());
}

// Returns a copy, so callers may erase and reorder it freely while the book stays as it is. A
// to-do without steps gives an empty list.
std::vector<Todo> TodoListModel::steps(const std::string& id) const {
    const auto found = book->steps.find(id);
    return found == book->steps.end() ? std::vector<Todo>{} : found->second;
}

// The keyboard.

void TodoListModel::focusPane() {
    if (!paneEntry()) return;
    TodoPaneState next = pane.get();
    next.hasKeyboard = true;
    next.stepID.reset();
    pane.set(std::move(next));
}

// The to-do sits above its first step. With steps A and B, down goes to-do, A, B and then stays on
// B; up goes B, A, to-do and then stays there.
void TodoListModel::moveStepFocus(bool down) {
    const std::optional<TodoEntry> shown = paneEntry();
    if (!shown) return;
    const std::vector<Todo> list = steps(shown->todo.id);
    if (list.empty()) return;
    TodoPaneState next = pane.get();
    // A stepID no longer in the list is treated like none, so down starts again at the first step
    // and up lands on the to-do.
    const std::optional<std::size_t> at = next.stepID ? todoPanePosition(list, *next.stepID) : std::nullopt;
    if (!at) {
        next.stepID = down ? std::optional(list.front().id) : std::nullopt;
    } else if (down) {
        next.stepID = list[std::min(*at + 1, list.size() - 1)].id;
    } else {
        next.stepID = *at == 0 ? std::nullopt : std::optional(list[*at - 1].id);
    }
    pane.set(std::move(next));
}

void TodoListModel::beginEditing(const TodoPaneState::Field& field) {
    if (!paneEntry()) return;
    TodoPaneState next = pane.get();
    next.hasKeyboard = true;
    // Editing a step also brings the keyboard to it. For a field without a step the pointer is
    // null and the step under the keyboard is left as it was.
    if (const std::string* stepID = field.stepID()) next.stepID = *stepID;
    next.editing = field;
    pane.set(std::move(next));
}

void TodoListModel::endEditing(const TodoPaneState::Field& field) {
    TodoPaneState next = pane.get();
    // The field may have lost the editing to another one by the time its end is reported; the
    // comparison keeps that late report from closing the newer field.
    if (next.editing == field) next.editing.reset();
    // The row goes away with its typed title even when another field is being edited by now.
    if (field == TodoPaneState::Field::newStep()) next.newStep.reset();
    pane.set(std::move(next));
}

// The title.

void TodoListModel::renameTodo(const std::string& id, const std::string& title) {
    const std::optional<TodoEntry> found = entry(id);
    if (!found) return;
    const std::string_view trimmed = trimWhitespaceAndNewlines(title);
    // A to-do's title is never cleared from the pane.
    if (trimmed.empty() || trimmed == presentation(*found).title) return;
    commit({{.before = found->todo, .after = found->todo.retitled(std::string(trimmed), now())}}, "Renamed");
}

// Steps.

void TodoListModel::beginNewStep() {
    const std::optional<TodoEntry> shown = paneEntry();
    if (!shown) return;
    TodoPaneState next = pane.get();
    std::optional<std::string> after;
    // The step must still be among this to-do's steps; otherwise `after` stays empty and the new
    // step goes to the end.
    if (next.stepID && todoPanePosition(steps(shown->todo.id), *next.stepID)) after = next.stepID;
    next.hasKeyboard = true;
    next.newStep = TodoPaneState::NewStep{.after = std::move(after)};
    next.editing = TodoPaneState::Field::newStep();
    pane.set(std::move(next));
}

void TodoListModel::setNewStepTitle(std::string title) {
    if (!pane->newStep) return;
    TodoPaneState next = pane.get();
    next.newStep->title = std::move(title);
    pane.set(std::move(next));
}

// Returns the new step's id, or nothing when no row is open, no to-do is shown or the title is
// blank. A blank title closes the row even with `keepsRowOpen`, which is how a run of new steps
// ends.
std::optional<std::string> TodoListModel::commitNewStep(bool keepsRowOpen) {
    if (!pane->newStep) return std::nullopt;
    const std::optional<TodoEntry> shown = paneEntry();
    if (!shown) return std::nullopt;
    const std::string_view trimmed = trimWhitespaceAndNewlines(pane->newStep->title);
    if (trimmed.empty()) {
        endEditing(TodoPaneState::Field::newStep());
        return std::nullopt;
    }
    const std::vector<Todo> list = steps(shown->todo.id);
    const std::vector<double> keys = todoPaneKeys(list);
    const std::optional<std::size_t> after =
        pane->newStep->after ? todoPanePosition(list, *pane->newStep->after) : std::nullopt;
    // The end is the default, also when the step named by `after` has gone since the row opened.
    // With keys 1, 2, 3 this gives 4, and in an empty list 1.
    double key = TodoStepOrder::keyAtEnd(keys);
    if (after) {
        // After the last step there is no following key. With keys 1, 2, 3 a step put after the
        // first gets 1.5, one put after the third gets 4.
        const std::optional<double> following = *after + 1 < keys.size() ? std::optional(keys[*after + 1]) : std::nullopt;
        key = TodoStepOrder::key(keys[*after], following);
    }
    Todo made = Todo::step(makeID(), std::string(trimmed), shown->todo, key, now());
    // Copied before `made` is moved into the commit, as the pane state and the result need it
    // afterwards.
    std::string id = made.id;
    commit({{.after = std::move(made)}}, "Step added");

    // The pane is read again after commit(), so that a change made to it meanwhile is not
    // overwritten with an older copy.
    TodoPaneState next = pane.get();
    next.stepID = id;
    if (keepsRowOpen) {
        // The next title goes after the step just made, so a run of steps keeps the order in which
        // it was typed.
        next.newStep = TodoPaneState::NewStep{.after = id};
        next.editing = TodoPaneState::Field::newStep();
    }
    pane.set(std::move(next));
    // This has to follow the set() above: endEditing() works on its own copy of the pane, and
    // setting `next` later would bring the row back.
    if (!keepsRowOpen) endEditing(TodoPaneState::Field::newStep());
    return id;
}

void TodoListModel::renameStep(const std::string& id, const std::string& title) {
    const std::optional<Todo> step = todo(id);
    // A to-do has no parentID, so its id is refused here and in the other step operations.
    if (!step || !step->parentID) return;
    const std::string_view trimmed = trimWhitespaceAndNewlines(title);
    if (trimmed.empty()) {
        removeStep(id);
        return;
    }
    if (step->title == trimmed) return;
    commit({{.before = *step, .after = step->retitled(std::string(trimmed), now())}}, "Step renamed");
}

void TodoListModel::toggleStepDone(const std::string& id) {
    const std::optional<Todo> step = todo(id);
    if (!step || !step->parentID) return;
    const bool reopens = step->completedAt.has_value();
    Todo after = reopens ? step->reopened(now()) : step->completed(now());
    commit({{.before = *step, .after = std::move(after)}}, reopens ? "Step open again" : "Step done");
}

void TodoListModel::removeStep(const std::string& id) {
    const std::optional<Todo> step = todo(id);
    if (!step || !step->parentID) return;
    // Done before the commit, while the removed step still has a position in the list to choose
    // its successor from.
    if (pane->stepID == id) {
        std::vector<Todo> rest = steps(*step->parentID);
        const std::size_t at = todoPanePosition(rest, id).value_or(rest.size());
        std::erase_if(rest, [&id](const Todo& other) { return other.id == id; });
        TodoPaneState next = pane.get();
        // The step that moves up into the freed place gets the keyboard, or the new last one.
        // Removing index 1 of three picks the former index 2; removing index 1 of two gives min(1,
        // 0) = 0. The empty check comes first because size() - 1 would wrap around.
        next.stepID = rest.empty() ? std::nullopt : std::optional(rest[std::min(at, rest.size() - 1)].id);
        pane.set(std::move(next));
    }
    commit({{.before = *step, .after = step->deleted(now())}}, "Step removed");
}

void TodoListModel::moveStepBy(const std::string& id, std::ptrdiff_t offset) {
    const std::optional<Todo> step = todo(id);
    if (!step || !step->parentID) return;
    const std::optional<std::size_t> at = todoPanePosition(steps(*step->parentID), id);
    if (!at) return;
    // May fall outside the list, such as -1 for the first step moved up; moveStepTo() clamps it,
    // finds the step already there and does nothing.
    moveStepTo(id, static_cast<std::ptrdiff_t>(*at) + offset);
}

void TodoListModel::moveStepBefore(const std::string& id, const std::optional<std::string>& target) {
    const std::optional<Todo> step = todo(id);
    if (!step || !step->parentID) return;
    const std::vector<Todo> list = steps(*step->parentID);
    const std::optional<std::size_t> at = todoPanePosition(list, id);
    if (!at) return;
    const auto from = static_cast<std::ptrdiff_t>(*at);
    const auto onto = target ? todoPanePosition(list, *target) : std::nullopt;
    // No target, or one that is not among these steps, means the end of the list.
    const auto before = static_cast<std::ptrdiff_t>(onto.value_or(list.size()));
    // moveStepTo() takes the index the step has after the move. Taking the step out shifts later
    // ones up by one: the first of three dropped on the third has from 0 and before 2, so it goes
    // to 1, right before the third.
    moveStepTo(id, from < before ? before - 1 : before);
}

// `index` is the final position, clamped to the list. Normally one step gets a new key; the list
// is renumbered when no key fits strictly between the new neighbours.
void TodoListModel::moveStepTo(const std::string& id, std::ptrdiff_t index) {
    const std::optional<Todo> step = todo(id);
    if (!step || !step->parentID) return;
    std::vector<Todo> order = steps(*step->parentID);
    const std::optional<std::size_t> found = todoPanePosition(order, id);
    if (!found) return;
    const auto from = static_cast<std::ptrdiff_t>(*found);
    const std::ptrdiff_t to = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(order.size()) - 1);
    if (to == from) return;

    // Asked for before the list is rearranged, since `from` and the keys belong to the old order.
    const std::optional<double> candidate = TodoStepOrder::keyForMove(from, to, todoPaneKeys(order));
    Todo moved = std::move(order[*found]);
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, std::move(moved));
    const auto target = static_cast<std::size_t>(to);
    // At either end the infinities leave that side open, so the same strict comparison serves the
    // ends and the middle.
    const double previous = target == 0 ? -std::numeric_limits<double>::infinity() : order[target - 1].sortKey.value_or(0);
    const double following =
        target + 1 == order.size() ? std::numeric_limits<double>::infinity() : order[target + 1].sortKey.value_or(0);

    const Timestamp at = now();
    std::vector<Change> changes;
    // Strictly between, or the order would be left to a tie. Keys 1, 1, 1 with the third moved to
    // index 1 leave no room, so the list is numbered 1, 2, 3.
    if (candidate && *candidate > previous && *candidate < following) {
        changes.push_back({.before = order[target], .after = order[target].withSortKey(*candidate, at)});
    } else {
        // Equal or absent neighbours, or halving out of precision: the steps are numbered afresh.
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto number = static_cast<double>(k + 1);
            // Steps that already have their number are left out and keep their update time. An
            // unkeyed step never equals a number, so it is written.
            if (order[k].sortKey == number) continue;
            changes.push_back({.before = order[k], .after = order[k].withSortKey(number, at)});
        }
    }
    // One commit for the whole list, so one notice and one undo cover the renumbering.
    if (!changes.empty()) commit(changes, "Step moved");
}

// The note.

void TodoListModel::beginNoteEditing(const std::string& id) {
    const std::optional<TodoEntry> found = entry(id);
    if (!found) return;
    TodoPaneState next = pane.get();
    next.editing = TodoPaneState::Field::note();
    next.hasKeyboard = true;
    // A snapshot already taken for this to-do is kept, so beginning again in the middle of an edit
    // does not lose the note as it was at first.
    if (!next.noteBefore || next.noteBefore->id != id) next.noteBefore = found->todo;
    pane.set(std::move(next));
}

void TodoListModel::updateNote(const std::string& id, const std::string& text) {
    std::optional<Todo> current;
    // The overlay has the newest version, perhaps not yet saved, and typing must build on that
    // one. Steps in the overlay are passed over, as this edits a to-do's note.
    if (const auto local = overlay.find(id); local != overlay.end() && !local->second.parentID) {
        current = local->second;
    } else if (auto found = entry(id)) {
        current = std::move(found->todo);
    }
    if (!current || current->note.value_or("") == text) return;
    // Typing can arrive without beginNoteEditing(). The snapshot is then taken here, from the
    // version before this change.
    if (!pane->noteBefore || pane->noteBefore->id != id) {
        TodoPaneState next = pane.get();
        next.noteBefore = *current;
        pane.set(std::move(next));
    }
    Todo version = current->withNote(text, now());
    // The overlay comes before refresh() so the typed text shows without waiting for the save.
    // There is no commit() here, hence no notice for each keystroke.
    overlay.insert_or_assign(id, version);
    refresh();
    save({std::move(version)});
}

void TodoListModel::endNoteEditing(const std::string& id) {
    endEditing(TodoPaneState::Field::note());
    std::optional<Todo> before = pane->noteBefore;
    if (!before || before->id != id) return;
    TodoPaneState next = pane.get();
    // Dropped before the commit, so a second call for the same edit finds no snapshot and does
    // nothing.
    next.noteBefore.reset();
    pane.set(std::move(next));
    const std::optional<TodoEntry> current = entry(id);
    // An absent note reads as an empty one, as typing compares it, so a note typed and undone by
    // hand leaves no notice.
    if (!current || before->note.value_or("") == current->todo.note.value_or("")) return;
    // `before` is the version from before the typing, not the one before the last keystroke, so
    // undo takes back the whole edit.
    commit({{.before = std::move(before), .after = current->todo}}, "Note saved");
}

// The linked mail.

std::optional<TodoPaneMail> TodoListModel::paneMail(const TodoEntry& entry) const {
    if (!entry.todo.threadID) return std::nullopt;
    // The threads are keyed by the to-do's id, not by the thread's.
    const auto found = threads->find(entry.todo.id);
    if (found == threads->end()) return std::nullopt;
    const ThreadSummary& summary = found->second;
    return TodoPaneMail{.sender = senderName(entry, &summary),
                        .subject = summary.subject,
                        .firstLine = todoPaneFirstLine(summary.snippet)};
}

// Nothing for a to-do without a linked mail. A mail that is not found still gives a line, marked
// missing, with the row's source text or, failing that, the fixed text.
std::optional<TodoListModel::MailLine> TodoListModel::mailLine(const TodoEntry& entry) const {
    if (!entry.todo.threadID) return std::nullopt;
    const std::optional<TodoPaneMail> mail = paneMail(entry);
    if (!mail) {
        std::optional<std::string> source = presentation(entry).source;
        return MailLine{.text = source ? std::move(*source) : std::string(TodoRowPresentation::kMailNotHereYet),
                        .isMissing = true};
    }
    std::string text = mail->subject.empty() ? std::string(kTodoPaneNoSubject) : mail->subject;
    if (mail->sender && !mail->sender->empty()) text = *mail->sender + std::string(kTodoPaneSourceSeparator) + text;
    return MailLine{.text = std::move(text), .isMissing = false};
}

bool TodoListModel::openPaneMail() { return openSelectedThread(); }

}  // namespace velmo

std::size_t std::hash<velmo::TodoPaneMail>::operator()(const velmo::TodoPaneMail& mail) const noexcept {
    // Covers the three fields paneMail() fills in.
    return velmo::hashFields(mail.sender, mail.subject, mail.firstLine);
}
