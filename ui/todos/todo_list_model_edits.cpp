// The edits of the to-do list and their undo: every change goes through commit(), which shows it
// at once through the overlay and writes it in a task of its own.
#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "core/actions/mail_actions.hpp"
#include "core/todos/todo_lists.hpp"
#include "core/todos/todo_store.hpp"
#include "core/todos/todo_wording.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/todos/detail/todo_list_logger.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_thread_lookup.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

// The mail actions' undo window in whole seconds, so one window serves mail and to-dos alike.
constexpr auto kTodoEditUndoWindow = std::chrono::duration_cast<std::chrono::seconds>(MailActions::standardUndoWindow);

constexpr std::string_view kTodoEditUndone = "Undone";

// The wording depends on today: with today at 11 March, a move to 12 March reads "Moved to
// Tomorrow".
std::string todoEditMovedText(const TodoWhen& when, const TodoDay& today, const Calendar& calendar,
                              const Locale& locale) {
    return "Moved to " + TodoWording::dayText(when, today, calendar, locale);
}

}  // namespace

Timestamp TodoListModel::now() const { return Timestamp::fromDate(clock()); }

// Shows, records and writes one edit. The list may name a to-do more than once: the overlay ends
// with its last version while the notice keeps its first before version, so A to B to C shows C
// and undoes to A. An empty before marks a to-do the edit created.
void TodoListModel::commit(const std::vector<Change>& changes, std::string title) {
    for (const Change& change : changes) overlay.insert_or_assign(change.after.id, change.after);
    refresh();

    TodoUndoNotice notice{.id = makeID(), .title = std::move(title), .startedAt = clock()};
    notice.deadline = notice.startedAt + kTodoEditUndoWindow;
    std::vector<Todo> written;
    written.reserve(changes.size());
    for (const Change& change : changes) {
        notice.previous.emplace(change.after.id, change.before);  // the first before version stays
        written.push_back(change.after);
    }
    // showUndo() clears noticeDeletions_, so this edit's deletions go in only after it; filled
    // earlier, they would be lost and undo() could not bring back a removed to-do that the store
    // no longer shows.
    showUndo(std::move(notice));
    for (const Change& change : changes) {
        if (change.after.deletedAt) noticeDeletions_.insert(change.after.id);
    }
    if (onAction) onAction();
    save(std::move(written));
}

// The task holds its own copy of store and only a weak pointer to the model, so a write goes on
// when the model is gone. An empty list starts no task.
void TodoListModel::save(std::vector<Todo> todos) {
    if (todos.empty()) return;
    const std::weak_ptr<TodoListModel> weak = weak_from_this();
    Task::spawn(main_, [weak, held = store, todos = std::move(todos)] { return runSave(weak, held, todos); });
}

asio::awaitable<void> TodoListModel::runSave(std::weak_ptr<TodoListModel> weak, Store store, std::vector<Todo> todos) {
    std::set<std::string> ids;
    for (const Todo& todo : todos) ids.insert(todo.id);
    bool failed = false;
    try {
        co_await saveTodos(store, std::move(todos));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // A cancelled write is no failure: it passes on without reaching finishSave(), so
        // failedIDs stays as it is.
        if (isCancellation(error)) throw;
        // The change stays shown and the triage bar offers to write it again; no text comes from here.
        detail::todoListLogger().error("A to-do write failed (%{public}s) and waits for a retry; to-dos in it: %ld",
                                       thrownTypeName(error), static_cast<long>(ids.size()));
        failed = true;
    }
    if (const auto model = weak.lock()) model->finishSave(ids, failed);
}

// Files the outcome of one write. If a and b failed and only a is still in the overlay, a joins
// failedIDs and b leaves it. A success takes out each id it wrote, which is how a retry clears its
// failures.
void TodoListModel::finishSave(const std::set<std::string>& ids, bool failed) {
    std::set<std::string> next = failedIDs.get();
    for (const std::string& id : ids) {
        // Without a local version the store holds one at least as new: nothing is left to retry.
        if (failed && overlay.contains(id)) {
            next.insert(id);
        } else {
            next.erase(id);
        }
    }
    failedIDs.set(std::move(next));
    if (onChange) onChange();
}

void TodoListModel::keepRetryableFailures() {
    std::set<std::string> next = failedIDs.get();
    std::erase_if(next, [this](const std::string& id) { return !overlay.contains(id); });
    failedIDs.set(std::move(next));
}

// Sends the overlay's present version of each failed to-do, which may be newer than the one
// refused, in a single write. The ids stay in failedIDs until finishSave() hears of success.
void TodoListModel::retryFailed() {
    std::vector<Todo> again;
    for (const std::string& id : failedIDs.get()) {
        if (const auto found = overlay.find(id); found != overlay.end()) again.push_back(found->second);
    }
    keepRetryableFailures();
    save(std::move(again));
}

// The notice.

void TodoListModel::showUndo(TodoUndoNotice notice) {
    const std::string id = notice.id;
    const Date deadline = notice.deadline;
    std::string title = notice.title;
    undoNotice.set(std::move(notice));
    noticeDeletions_.clear();
    if (announce) announce(std::move(title));
    if (undoExpiry) undoExpiry->cancel();
    const std::weak_ptr<TodoListModel> weak = weak_from_this();
    undoExpiry = Task::spawn(main_, [weak, wait = waitUntil, id, deadline] { return expireUndo(weak, wait, id, deadline); });
}

asio::awaitable<void> TodoListModel::expireUndo(std::weak_ptr<TodoListModel> weak, WaitUntil waitUntil,
                                                std::string noticeID, Date deadline) {
    co_await waitUntil(deadline);
    const auto state = co_await asio::this_coro::cancellation_state;
    // If the wait returns after a cancellation instead of throwing, the deadline has not come and
    // nothing may be cleared.
    if (state.cancelled() != asio::cancellation_type::none) co_return;
    const auto model = weak.lock();
    if (!model) co_return;
    // A later change's notice replaced this one; its own expiry clears it.
    if (model->undoNotice.get() && model->undoNotice.get()->id == noticeID) model->undoNotice.set(std::nullopt);
}

// Takes back the change of the current notice once: the notice is cleared first, so a second call
// finds nothing. The new versions bypass commit(), so an undo calls no onAction and posts no
// notice of its own.
void TodoListModel::undo() {
    std::optional<TodoUndoNotice> notice = undoNotice.get();
    if (!notice) return;
    undoNotice.set(std::nullopt);
    if (undoExpiry) {
        undoExpiry->cancel();
        undoExpiry.reset();
    }
    const Timestamp at = now();
    std::vector<Todo> restored;
    for (const auto& [todoID, before] : notice->previous) {
        // Lambdas could not capture structured bindings before C++20, and the search below
        // captures the id.
        const std::string& id = todoID;
        std::optional<Todo> current;
        // The version to replace is looked for in the overlay first, since a local version not yet
        // in the store lives there, then among what is shown, then in the store's open entries.
        if (const auto local = overlay.find(id); local != overlay.end()) {
            current = local->second;
        } else if (auto shown = todo(id)) {
            current = std::move(shown);
        } else {
            const auto& open = stored.open;
            const auto found = std::find_if(open.begin(), open.end(), [&id](const TodoEntry& e) { return e.todo.id == id; });
            if (found != open.end()) current = found->todo;
        }
        // With both versions, the old content is restored over the current one. A before alone
        // comes back only if this notice's change deleted the to-do; one completed here and then
        // deleted on another computer stays deleted. A current alone was an add and is deleted.
        if (before && current) {
            restored.push_back(before->restored(*current, at));
        } else if (before && noticeDeletions_.contains(id)) {
            // The change deleted it and the store has shown that; the version before comes back
            // all the same, and the store stamps it after the tombstone it replaces.
            restored.push_back(before->restored(*before, at));
        } else if (!before && current) {
            restored.push_back(current->deleted(at));
        }
    }
    noticeDeletions_.clear();
    for (const Todo& version : restored) overlay.insert_or_assign(version.id, version);
    refresh();
    if (announce) announce(std::string(kTodoEditUndone));
    save(std::move(restored));
}

// The edits.

void TodoListModel::toggleDone(const std::string& id) {
    // found is a copy, so the reference taken from it below stays valid through the refresh in
    // commit().
    const std::optional<TodoEntry> found = entry(id);
    if (!found) return;
    const Todo& todo = found->todo;
    const bool reopens = todo.completedAt.has_value();
    Todo after = reopens ? todo.reopened(now()) : todo.completed(now());
    commit({{.before = todo, .after = std::move(after)}}, reopens ? "Open again" : "Done");
}

// The to-do and its steps go in one commit() under one time, so a single undo brings them all
// back.
void TodoListModel::remove(const std::string& id) {
    const std::optional<TodoEntry> found = entry(id);
    if (!found) return;
    const Timestamp at = now();
    std::vector<Change> changes{{.before = found->todo, .after = found->todo.deleted(at)}};
    if (const auto steps = book->steps.find(id); steps != book->steps.end()) {
        for (const Todo& step : steps->second) changes.push_back({.before = step, .after = step.deleted(at)});
    }
    commit(changes, "To-do removed");
}

void TodoListModel::edit(const std::string& id, const std::optional<std::string>& title, const TodoWhen& when) {
    const std::optional<TodoEntry> found = entry(id);
    if (!found) return;
    const Timestamp at = now();
    const Todo& todo = found->todo;
    // Compared before trimming, so blanks around the same title still make a newer version.
    Todo after = title && *title != found->title() ? todo.retitled(title, at) : todo;
    const bool moves = after.when() != when;
    // Rescheduling starts from the retitled version, so changing both stamps the result a
    // millisecond later than changing one: with the clock at 1,000 ms the rename takes 1,000 and
    // the move 1,001.
    if (moves) after = after.rescheduled(when, at);
    if (after == todo) return;
    std::string notice = moves ? todoEditMovedText(after.when(), today.get(), calendar, locale) : "Renamed";
    commit({{.before = todo, .after = std::move(after)}}, std::move(notice));
}

void TodoListModel::move(const std::vector<std::string>& ids, const TodoWhen& when) {
    const Timestamp at = now();
    std::vector<Change> changes;
    for (const std::string& id : ids) {
        const std::optional<TodoEntry> found = entry(id);
        if (!found || found->todo.when() == when) continue;
        changes.push_back({.before = found->todo, .after = found->todo.rescheduled(when, at)});
    }
    if (changes.empty()) return;
    commit(changes, todoEditMovedText(when, today.get(), calendar, locale));
}

// Makes a to-do for each thread that has a link and no open to-do, and returns the new ids in the
// order of the threads. If none is made there is no commit(), so the present notice stays
// undoable.
std::vector<std::string> TodoListModel::add(const std::vector<ThreadSummary>& threads,
                                            const std::optional<std::string>& title, const TodoWhen& when) {
    const Timestamp at = now();
    std::vector<Change> changes;
    std::vector<std::string> ids;
    std::map<std::string, ThreadSummary> shown = this->threads.get();
    // The book changes only at commit(), so openTodo() cannot see the to-dos made in this loop;
    // this set stands in for them.
    std::set<ThreadID> added;
    for (const ThreadSummary& thread : threads) {
        const std::optional<TodoThreadLink> linked = link(thread.id);
        if (!linked) continue;
        // A thread named twice gets one to-do, as one with an open to-do gets none.
        if (added.contains(thread.id) || TodoLists::openTodo(*linked, book->open)) continue;
        std::optional<std::string> own;
        // The given title counts only when exactly one thread was passed, skipped ones included,
        // and only when it differs from the subject; otherwise the to-do gets no title of its own.
        if (threads.size() == 1 && title && *title != thread.subject) own = title;
        Todo made = Todo::make(makeID(), own, linked, thread.subject, when, at);
        added.insert(thread.id);
        ids.push_back(made.id);
        shown.insert_or_assign(made.id, thread);
        changes.push_back({.after = std::move(made)});
    }
    if (changes.empty()) return ids;
    // The rows show their mail at once, before the next lookup.
    this->threads.set(std::move(shown));
    commit(changes, addedText(when, static_cast<std::int64_t>(changes.size())));
    return ids;
}

std::optional<std::string> TodoListModel::add(const std::string& title, const TodoWhen& when) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(title);
    if (trimmed.empty()) return std::nullopt;
    Todo made = Todo::make(makeID(), std::string(trimmed), std::nullopt, std::nullopt, when, now());
    std::string id = made.id;
    commit({{.after = std::move(made)}}, addedText(when, 1));
    return id;
}

void TodoListModel::addDropped(std::vector<ThreadID> threadIDs, const TodoWhen& when) {
    if (!lookup || threadIDs.empty()) return;
    const std::weak_ptr<TodoListModel> weak = weak_from_this();
    Task::spawn(main_, [weak, held = lookup, ids = std::move(threadIDs), when] { return runDrop(weak, held, ids, when); });
}

asio::awaitable<void> TodoListModel::runDrop(std::weak_ptr<TodoListModel> weak, std::shared_ptr<TodoThreadLookup> lookup,
                                             std::vector<ThreadID> threadIDs, TodoWhen when) {
    std::map<ThreadID, ThreadSummary> answer;
    try {
        answer = co_await lookup->summaries(threadIDs);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error)) throw;
        // The lookup promises never to throw; one that does makes no to-dos of the drop.
        detail::todoListLogger().error("The lookup of dropped threads failed (%{public}s)", thrownTypeName(error));
        co_return;
    }
    std::vector<ThreadSummary> found;
    // Walks the dropped order, not the map's, so the to-dos are made in the order of the drop;
    // threads the lookup did not answer for fall out.
    for (const ThreadID& id : threadIDs) {
        if (const auto summary = answer.find(id); summary != answer.end()) found.push_back(summary->second);
    }
    if (const auto model = weak.lock()) model->add(found, std::nullopt, when);
}

// Names the place by the day: one up to and including today gives Today, a later one or none gives
// the to-dos. A single to-do is added without a number.
std::string TodoListModel::addedText(const TodoWhen& when, std::int64_t count) const {
    const TodoPlace place = when.day() && *when.day() <= today.get() ? TodoPlace::today : TodoPlace::todos;
    const std::string_view word = title(place);
    if (count == 1) return "Added to " + std::string(word);
    return "Added " + wholeNumber(count, locale) + " to " + std::string(word);
}

}  // namespace velmo
