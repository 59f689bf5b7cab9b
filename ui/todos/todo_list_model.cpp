/*
 * Keeps a to-do list current by merging the store's book with local versions the store has not
 * shown yet, and carries the selection, the pane and the linked threads along. A stored book
 * arrives through observeBooks and applyStoredBook, which trims the overlay; refresh merges both
 * into book, repairs the selection and syncs the pane, and lookUpThreads then asks for the
 * threads. The background coroutines here hold the model weakly and lock it only to deliver a
 * result. A change of stored or overlay needs a refresh, since rows, selection and lookups read
 * book.
 */
#include "ui/todos/todo_list_model.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/todos/todo_lists.hpp"
#include "core/todos/todo_step_order.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/todos/detail/todo_list_logger.hpp"
#include "ui/todos/todo_thread_lookup.hpp"

namespace velmo {

const Logger& detail::todoListLogger() {
    static const Logger logger("velmo", "todos");
    return logger;
}

namespace {

using detail::todoListLogger;

// Turns a date into a duration when the returned function is called, not when it is made, so one
// function serves many waits. The clock is captured by value and does not depend on the model.
TodoListModel::WaitUntil todoListDefaultWait(Clock clock) {
    return [clock = std::move(clock)](TodoListModel::Date date) { return sleepQuietly(date - clock()); };
}

// A deleted to-do is not done even if it was completed, which is how removing a done one lowers
// the count in refresh.
bool todoListIsDone(const Todo& todo) noexcept { return todo.completedAt && !todo.deletedAt; }

// Every to-do of a book by id, open, done and steps, the first of a repeated id winning.
std::map<std::string, const Todo*> todoListStoredByID(const TodoBook& book) {
    // The pointers lead into the book passed in, so the map is good only while that book is
    // neither changed nor destroyed.
    std::map<std::string, const Todo*> byID;
    for (const auto* list : {&book.open, &book.done}) {
        for (const TodoEntry& entry : *list) byID.emplace(entry.todo.id, &entry.todo);
    }
    for (const auto& [parent, steps] : book.steps) {
        for (const Todo& step : steps) byID.emplace(step.id, &step);
    }
    return byID;
}

// The list's orders: open by creation, done by the latest completion; ties by id ascending.
bool todoListOpenOrder(const TodoEntry& a, const TodoEntry& b) {
    return std::tie(a.todo.createdAt, a.todo.id) < std::tie(b.todo.createdAt, b.todo.id);
}
bool todoListDoneOrder(const TodoEntry& a, const TodoEntry& b) {
    // The two sides are crossed for the date but not for the id, which gives latest first and ids
    // ascending. With a completed at 10:00 and b at 11:00, 11:00 < 10:00 is false, so b comes
    // first. Both entries must have completedAt, as it is read unchecked.
    return std::tie(*b.todo.completedAt, a.todo.id) < std::tie(*a.todo.completedAt, b.todo.id);
}

// A stored book made ready for merging once, on arrival, rather than on every refresh (which a
// keystroke in a note makes): the first of a repeated id kept, open and done in the list's orders.
void todoListPrepareStored(TodoBook& book) {
    std::set<std::string> seen;
    // One set serves both lists and open is walked first, so an id found in both stays in open
    // only.
    for (auto* list : {&book.open, &book.done}) {
        std::erase_if(*list, [&seen](const TodoEntry& entry) { return !seen.insert(entry.todo.id).second; });
    }
    std::stable_sort(book.open.begin(), book.open.end(), todoListOpenOrder);
    // The store reads only completed ones into `done`.
    std::stable_sort(book.done.begin(), book.done.end(), todoListDoneOrder);
}

}  // namespace

std::shared_ptr<TodoListModel> TodoListModel::make(Store store, Options options) {
    return std::make_shared<TodoListModel>(std::move(store), std::move(options));
}

// The default wait is built from the member clock because options.clock has been moved from by
// then; clock must therefore stay declared before waitUntil. The pane's follow-up is set last and
// ignores a selection set to the value it already had.
TodoListModel::TodoListModel(Store store, Options options)
    : store(std::move(store)),
      lookup(std::move(options.lookup)),
      calendar(std::move(options.calendar)),
      locale(std::move(options.locale)),
      clock(options.clock ? std::move(options.clock) : systemClock()),
      waitUntil(options.waitUntil ? std::move(options.waitUntil) : todoListDefaultWait(clock)),
      makeID(std::move(options.makeID)),
      main_(std::move(options.mainExecutor)),
      observationRestartWait_(options.observationRestartWait ? std::move(options.observationRestartWait)
                                                             : Wait(systemSleep())) {
    today.set(TodoDay::of(clock(), calendar));
    selectedID.setFollowUp([this](const std::optional<std::string>& old) {
        if (old != selectedID.get()) syncPane();
    });
}

// The tasks do not keep the model alive, so it can go while they are suspended; cancelling them
// ends their waits early.
TodoListModel::~TodoListModel() {
    for (const auto* task : {&observeTask, &lookupTask, &undoExpiry}) {
        if (*task) (*task)->cancel();
    }
}

// Observation.

void TodoListModel::startObserving() {
    // A second call keeps the running observation. The model must already be owned by a
    // shared_ptr, or weak_from_this yields an empty pointer and the loop ends at its first book.
    if (observeTask) return;
    const std::weak_ptr<TodoListModel> weak = weak_from_this();
    observeTask = Task::spawn(main_, [weak, held = store, wait = observationRestartWait_] {
        return observeBooks(weak, held, wait);
    });
}

// Static, with its arguments taken by value: the coroutine's frame then owns the store and the
// wait, and needs no model between books.
asio::awaitable<void> TodoListModel::observeBooks(std::weak_ptr<TodoListModel> weak, Store store, Wait restartWait) {
    Duration delay = kFirstObservationRestart;
    for (;;) {
        AsyncStream<TodoBook> books = observeTodoBook(store, TodoBook::doneLimit);
        try {
            for (;;) {
                std::optional<TodoBook> book = co_await books.next();
                if (!book) break;
                // A book that arrives ends the run of failures, so the next restart waits the
                // shortest time again.
                delay = kFirstObservationRestart;
                // The lock lasts for this pass of the loop only; held across next(), it would keep
                // the model alive for as long as the store stays quiet.
                const auto model = weak.lock();
                if (!model) co_return;
                model->applyStoredBook(std::move(*book));
            }
            todoListLogger().error("The to-do book's observation ended; it starts again in %ld ms",
                                   static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // Cancellation has to leave the loop; treated as a failure, it would start the
            // observation again.
            if (isCancellation(error)) throw;
            todoListLogger().error("The to-do book's observation failed (%{public}s); it starts again in %ld ms",
                                   thrownTypeName(error),
                                   static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
        }
        if (weak.expired()) co_return;
        // The wait stands outside the handler because co_await is not allowed inside a catch
        // block. Repeated failures wait d, 2d, 4d and so on up to kLastObservationRestart, and the
        // model may go during any of these waits, hence the second check.
        co_await restartWait(delay);
        delay = std::min<Duration>(delay * 2, kLastObservationRestart);
        if (weak.expired()) co_return;
    }
}

void TodoListModel::applyStoredBook(TodoBook book) {
    // stored has to be in place and prepared before the map below is built, since the map points
    // into it.
    stored = std::move(book);
    todoListPrepareStored(stored);
    // A version leaves the overlay once the store shows one at least as new, a removal once the
    // to-do has left the book; a new to-do stays until the store shows it.
    const auto storedByID = todoListStoredByID(stored);
    std::erase_if(overlay, [&storedByID](const auto& kept) {
        const auto found = storedByID.find(kept.first);
        // With a local version updated at 12:05, a stored one from 12:04 keeps it in the overlay,
        // while one from 12:05 or later drops it. Equal times count as arrived.
        if (found != storedByID.end()) return !(found->second->updatedAt < kept.second.updatedAt);
        return kept.second.deletedAt.has_value();
    });
    keepRetryableFailures();
    // The merge comes before the lookup, which collects its threads from book, and before
    // onChange, so that a listener finds the new list.
    refresh();
    lookUpThreads();
    if (onChange) onChange();
}

// Rebuilds book from stored and overlay without changing either, so it can run any number of times
// with the same result.
void TodoListModel::refresh() {
    // The top-level local versions by id; the book's entries are copied once, straight into their
    // lists, since building a map of a thousand entries first cost more than a frame's share of a
    // keystroke in the note.
    std::map<std::string_view, const Todo*> local;
    std::map<std::string, std::vector<Todo>> steps = stored.steps;
    std::int64_t doneCount = stored.doneCount;
    for (const auto& [versionID, version] : overlay) {
        const std::string& id = versionID;
        // Only top-level versions wait in local; a step is merged into its parent's list at once.
        // The keys are views of the overlay's own keys, which stay put during the merge.
        if (!version.parentID) {
            local.emplace(id, &version);
            continue;
        }
        const auto found = steps.find(*version.parentID);
        std::vector<Todo> list = found == steps.end() ? std::vector<Todo>{} : found->second;
        // The old copy of the step goes first, so an edited step is replaced rather than doubled
        // and a deleted one is simply not put back.
        std::erase_if(list, [&id](const Todo& step) { return step.id == id; });
        if (!version.deletedAt) list.push_back(version);
        // A parent without steps has no entry at all, rather than an empty list.
        if (list.empty()) {
            steps.erase(*version.parentID);
        } else {
            steps.insert_or_assign(*version.parentID, TodoStepOrder::sorted(std::move(list)));
        }
    }

    TodoBook merged;
    merged.open.reserve(stored.open.size() + local.size());
    merged.done.reserve(stored.done.size() + local.size());
    const auto place = [&merged](TodoEntry entry) {
        // Deleted versions fall out here, so neither list ever holds one.
        if (entry.todo.deletedAt) return;
        (entry.todo.completedAt ? merged.done : merged.open).push_back(std::move(entry));
    };
    // The stored lists hold each id once and are in order already (todoListPrepareStored).
    for (const auto* list : {&stored.open, &stored.done}) {
        for (const TodoEntry& entry : *list) {
            const auto version = local.find(entry.todo.id);
            if (version == local.end()) {
                place(entry);
                continue;
            }
            const bool wasDone = todoListIsDone(entry.todo);
            const bool isDone = todoListIsDone(*version->second);
            // The stored count is adjusted rather than recounted from the loaded entries. From 12,
            // completing an open to-do gives 13, and reopening or deleting a done one gives 11.
            if (isDone && !wasDone) ++doneCount;
            if (wasDone && !isDone) --doneCount;
            // A local version carries no thread, so the stored entry's is kept. The copy must be
            // made before the erase below, which ends the iterator it reads through.
            TodoEntry changed{.todo = *version->second, .thread = entry.thread};
            local.erase(version);
            place(std::move(changed));
        }
    }
    // What is left in local matched no stored entry, such as a to-do just added.
    for (const auto& [id, version] : local) {
        if (todoListIsDone(*version)) ++doneCount;
        place(TodoEntry{.todo = *version});
    }
    // A list already in order, as it is unless a version moved or joined it, is left as it is.
    if (!std::is_sorted(merged.open.begin(), merged.open.end(), todoListOpenOrder)) {
        std::sort(merged.open.begin(), merged.open.end(), todoListOpenOrder);
    }
    if (!std::is_sorted(merged.done.begin(), merged.done.end(), todoListDoneOrder)) {
        std::sort(merged.done.begin(), merged.done.end(), todoListDoneOrder);
    }
    // The count is never below the number of done entries in the list, so the fold cannot announce
    // fewer than it opens to.
    merged.doneCount = std::max(doneCount, static_cast<std::int64_t>(merged.done.size()));
    merged.ownAddresses = stored.ownAddresses;
    merged.steps = std::move(steps);
    book.set(std::move(merged));
    // Both steps read the book just set. The pane is synced even when the selection stands, since
    // the selected to-do's steps may have changed.
    keepSelection();
    syncPane();
}

void TodoListModel::refreshToday() { today.set(TodoDay::of(clock(), calendar)); }

// Thread lookup.

void TodoListModel::setAccounts(const std::vector<AccountSummary>& accounts) {
    // Addresses are compared in lower case, and of two accounts with the same address the first
    // one listed is kept. An unchanged map starts no new lookup.
    std::map<std::string, std::string> ids;
    for (const AccountSummary& account : accounts) ids.emplace(lowercased(account.email), account.id);
    if (ids == accountIDs) return;
    accountIDs = std::move(ids);
    lookUpThreads();
}

void TodoListModel::lookUpThreads() {
    if (!lookup) {
        // With nothing to ask, the lookup counts as finished at once.
        hasLookedUpThreads.set(true);
        return;
    }
    std::map<std::string, ThreadID> wanted;
    for (const auto* list : {&book->open, &book->done}) {
        for (const TodoEntry& entry : *list) {
            const Todo& todo = entry.todo;
            if (!todo.accountEmail || !todo.threadID) continue;
            std::string accountID;
            // The account known by address wins over the one stored with the thread; a to-do with
            // neither is left out of the lookup.
            if (const auto known = accountIDs.find(lowercased(*todo.accountEmail)); known != accountIDs.end()) {
                accountID = known->second;
            } else if (entry.thread) {
                accountID = entry.thread->accountID;
            } else {
                continue;
            }
            wanted.emplace(todo.id, ThreadID{std::move(accountID), *todo.threadID});
        }
    }
    if (lookupTask) lookupTask->cancel();
    // Cancelling may come too late for an answer already on its way, so the pass number also marks
    // it as stale. The task runs even when nothing is wanted, so that threads no longer linked are
    // cleared.
    const std::uint64_t pass = ++lookupPass_;
    const std::weak_ptr<TodoListModel> weak = weak_from_this();
    lookupTask = Task::spawn(main_, [weak, held = lookup, pass, wanted = std::move(wanted)] {
        return runLookup(weak, held, pass, wanted);
    });
}

asio::awaitable<void> TodoListModel::runLookup(std::weak_ptr<TodoListModel> weak, std::shared_ptr<TodoThreadLookup> lookup,
                                               std::uint64_t pass, std::map<std::string, ThreadID> wanted) {
    // Two to-dos linked to one thread ask for it once; the answer is spread over both again in
    // applyLookup.
    std::set<ThreadID> distinct;
    for (const auto& [todoID, thread] : wanted) distinct.insert(thread);
    std::vector<ThreadID> asked(distinct.begin(), distinct.end());
    std::map<ThreadID, ThreadSummary> answer;
    try {
        answer = co_await lookup->summaries(std::move(asked));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error)) throw;
        // The lookup promises never to throw; one that does leaves the threads as they were.
        todoListLogger().error("The to-do thread lookup failed (%{public}s)", thrownTypeName(error));
        co_return;
    }
    // A lookup can return normally although it was cancelled; its answer is dropped here.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none) co_return;
    if (const auto model = weak.lock()) model->applyLookup(pass, wanted, answer);
}

void TodoListModel::applyLookup(std::uint64_t pass, const std::map<std::string, ThreadID>& wanted,
                                const std::map<ThreadID, ThreadSummary>& answer) {
    // If pass 5 has begun, the answer of pass 4 is ignored, as it was asked for an older list.
    if (pass != lookupPass_) return;
    std::map<std::string, ThreadSummary> found;
    for (const auto& [todoID, thread] : wanted) {
        if (const auto summary = answer.find(thread); summary != answer.end()) found.emplace(todoID, summary->second);
    }
    if (found != threads.get()) {
        threads.set(std::move(found));
        if (onChange) onChange();
    }
    // Set after threads, so whoever reacts to the flag finds the answer in place. An answer that
    // changes nothing still sets it.
    hasLookedUpThreads.set(true);
}

// Rows and selection.

std::vector<TodoRow> TodoListModel::rows() const {
    std::vector<TodoRow> rows;
    if (!place.get()) return rows;
    // Made whole once: a thousand rows grown by doubling moved every entry ten times.
    rows.reserve(book->open.size() + 4 + (showsDone.get() ? book->done.size() : 0));
    // Today is a flat list of what is due, without group headers or the done fold.
    if (*place.get() == TodoPlace::today) {
        for (const TodoEntry* entry : TodoLists::dueTodayRefs(book->open, today.get())) rows.push_back({*entry});
        return rows;
    }
    for (const TodoLists::GroupRefs& group : TodoLists::groupRefs(book->open, today.get())) {
        rows.push_back({TodoRow::Header{.group = group.group, .count = static_cast<std::int64_t>(group.entries.size())}});
        for (const TodoEntry* entry : group.entries) rows.push_back({*entry});
    }
    if (book->doneCount >= 1) {
        rows.push_back({TodoRow::DoneFold{.count = book->doneCount, .isOpen = showsDone.get()}});
        if (showsDone.get()) {
            for (const TodoEntry& entry : book->done) rows.push_back({entry});
        }
    }
    return rows;
}

// The ids of rows() without its copies of the entries, in the same order: read on every change of
// the book, which a keystroke in a note makes.
std::vector<std::string> TodoListModel::selectableIDs() const {
    // Group headers are left out, as they cannot be selected, while the done fold can. The order
    // must match rows(), because the selection moves along it.
    std::vector<std::string> ids;
    if (!place.get()) return ids;
    // A to-do row's id is its to-do's id (TodoRow::id).
    const auto addEntry = [&ids](const TodoEntry& entry) { ids.push_back(entry.todo.id); };
    if (*place.get() == TodoPlace::today) {
        for (const TodoEntry* entry : TodoLists::dueTodayRefs(book->open, today.get())) addEntry(*entry);
        return ids;
    }
    for (const TodoLists::GroupRefs& group : TodoLists::groupRefs(book->open, today.get())) {
        for (const TodoEntry* entry : group.entries) addEntry(*entry);
    }
    if (book->doneCount >= 1) {
        // The id is taken from a row built as in rows(), so the two cannot differ.
        ids.push_back(TodoRow{TodoRow::DoneFold{.count = book->doneCount, .isOpen = showsDone.get()}}.id());
        if (showsDone.get()) {
            for (const TodoEntry& entry : book->done) addEntry(entry);
        }
    }
    return ids;
}

void TodoListModel::keepSelection() {
    std::vector<std::string> ids = selectableIDs();
    const auto contains = [&ids](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    const std::optional<std::string>& selected = selectedID.get();
    // When the selected row vanishes, the nearest survivor of the previous order takes over, later
    // rows first. With a, b, c, d and b gone, c is chosen; with d gone, the search runs backwards
    // and finds c. A selection missing from the previous order falls to the first row, and an
    // empty list clears it.
    if (selected && !contains(*selected)) {
        std::optional<std::string> next;
        const auto last = std::find(lastRowIDs.begin(), lastRowIDs.end(), *selected);
        if (!ids.empty() && last != lastRowIDs.end()) {
            const auto after = std::find_if(std::next(last), lastRowIDs.end(), contains);
            if (after != lastRowIDs.end()) {
                next = *after;
            } else {
                const auto before = std::find_if(std::make_reverse_iterator(last), lastRowIDs.rend(), contains);
                next = before != lastRowIDs.rend() ? *before : ids.front();
            }
        } else if (!ids.empty()) {
            next = ids.front();
        }
        selectedID.set(std::move(next));
    }
    // Remembered after each check, so the next one knows where a vanished row stood.
    lastRowIDs = std::move(ids);
}

void TodoListModel::moveSelection(bool forward, bool opensThread) {
    const std::vector<std::string> ids = selectableIDs();
    if (ids.empty()) return;
    const auto at = selectedID.get() ? std::find(ids.begin(), ids.end(), *selectedID.get()) : ids.end();
    std::string target;
    // Without a selection in the list, moving forward starts at the first row and moving back at
    // the last.
    if (at == ids.end()) {
        target = forward ? ids.front() : ids.back();
    } else {
        const auto index = at - ids.begin();
        // The ends hold: forward from index 2 of 3 rows gives 3, clamped back to 2. The thread is
        // still opened then if asked for.
        const auto moved = std::clamp<std::ptrdiff_t>(index + (forward ? 1 : -1), 0,
                                                      static_cast<std::ptrdiff_t>(ids.size()) - 1);
        target = ids[static_cast<std::size_t>(moved)];
    }
    selectedID.set(std::move(target));
    if (opensThread) openSelectedThread();
}

// Stricter than moveSelection: without a selection it answers false, although a move would pick a
// row.
bool TodoListModel::canMoveSelection(bool forward) const {
    if (!selectedID.get()) return false;
    const std::vector<std::string> ids = selectableIDs();
    const auto at = std::find(ids.begin(), ids.end(), *selectedID.get());
    if (at == ids.end()) return false;
    return forward ? std::next(at) != ids.end() : at != ids.begin();
}

void TodoListModel::selectFirstRow() {
    const std::vector<std::string> ids = selectableIDs();
    selectedID.set(ids.empty() ? std::nullopt : std::optional(ids.front()));
}

// Returns whether a thread's summary was at hand. A linked thread not found yet, a to-do without a
// link and the done fold each pass an empty value to showThread, which replaces what was shown
// before.
bool TodoListModel::openSelectedThread() {
    const std::optional<TodoEntry> selected = selectedEntry();
    if (selected && selected->todo.threadID) {
        const auto found = threads->find(selected->todo.id);
        const bool isKnown = found != threads->end();
        if (showThread) showThread(isKnown ? std::optional(found->second) : std::nullopt);
        return isKnown;
    }
    if (showThread) showThread(std::nullopt);
    return false;
}

// Lookups.

std::optional<TodoThreadLink> TodoListModel::link(const ThreadID& thread) const {
    // Searches the map backwards, from account to address; if several addresses lead to one
    // account, the first in alphabetical order is used.
    for (const auto& [address, accountID] : accountIDs) {
        if (accountID == thread.accountID) return TodoThreadLink{lowercased(address), thread.threadID};
    }
    return std::nullopt;
}

std::optional<TodoEntry> TodoListModel::openEntry(const ThreadID& thread) const {
    const auto linked = link(thread);
    if (!linked) return std::nullopt;
    return TodoLists::openTodo(*linked, book->open);
}

std::optional<TodoEntry> TodoListModel::selectedEntry() const {
    if (!selectedID.get()) return std::nullopt;
    return entry(*selectedID.get());
}

std::optional<TodoEntry> TodoListModel::entry(const std::string& id) const {
    for (const auto* list : {&book->open, &book->done}) {
        const auto found = std::find_if(list->begin(), list->end(), [&id](const TodoEntry& e) { return e.todo.id == id; });
        if (found != list->end()) return *found;
    }
    return std::nullopt;
}

std::optional<Todo> TodoListModel::todo(const std::string& id) const {
    if (auto found = entry(id)) return std::move(found->todo);
    for (const auto& [parent, steps] : book->steps) {
        const auto step = std::find_if(steps.begin(), steps.end(), [&id](const Todo& s) { return s.id == id; });
        if (step != steps.end()) return *step;
    }
    return std::nullopt;
}

// The pane.

void TodoListModel::syncPane() {
    const std::optional<std::string>& selected = selectedID.get();
    // Another selection starts a fresh pane, dropping the edit, the step and the new step of the
    // former one. The keyboard stays only if the new selection is a to-do, not the done fold or
    // nothing.
    if (pane->todoID != selected) {
        const bool keepsKeyboard = pane->hasKeyboard && selected && entry(*selected).has_value();
        pane.set(TodoPaneState{.todoID = selected, .hasKeyboard = keepsKeyboard});
        return;
    }
    if (!selected) return;
    const auto found = book->steps.find(*selected);
    const auto isStep = [&found, this](const std::string& id) {
        if (found == book->steps.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(), [&id](const Todo& step) { return step.id == id; });
    };
    TodoPaneState next = pane.get();
    // References to steps that are gone are cleared one by one, so the rest of the pane survives a
    // refresh. A new step being added stays and loses only the step it was to follow.
    if (next.stepID && !isStep(*next.stepID)) next.stepID.reset();
    if (next.editing) {
        if (const std::string* stepID = next.editing->stepID(); stepID && !isStep(*stepID)) next.editing.reset();
    }
    if (next.newStep && next.newStep->after && !isStep(*next.newStep->after)) next.newStep->after.reset();
    pane.set(std::move(next));
}

void TodoListModel::leavePane() {
    TodoPaneState next = pane.get();
    next.hasKeyboard = false;
    next.editing.reset();
    next.newStep.reset();
    next.stepID.reset();
    pane.set(std::move(next));
}

asio::awaitable<void> TodoListModel::saveForDebug(std::vector<Todo> todos) {
    try {
        co_await saveTodos(store, std::move(todos));
    } catch (...) {
        // A failed write is logged by the type thrown and not passed on, so the caller cannot tell
        // it from a success; cancellation does go through.
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error)) throw;
        todoListLogger().error("A debug write of to-dos failed (%{public}s)", thrownTypeName(error));
    }
}

}  // namespace velmo
