#pragma once
// The observable model of the to-do feature: the store's to-do book with the local versions not
// yet seen back from it, the current day, the place shown, its rows, the selection, the pane's
// state and the linked threads' summaries. Main thread only; its tasks run on the main executor,
// hold the model weakly and end with it.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo.hpp"
#include "core/todos/todo_book.hpp"
#include "core/todos/todo_day.hpp"
#include "core/todos/todo_thread_link.hpp"
#include "core/todos/todo_when.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/observation/observable.hpp"
#include "ui/todos/todo_pane_mail.hpp"
#include "ui/todos/todo_pane_state.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/todos/todo_row.hpp"
#include "ui/todos/todo_row_presentation.hpp"
#include "ui/todos/todo_tray_state.hpp"
#include "ui/todos/todo_undo_notice.hpp"
#include "ui/todos/todo_when_option.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class TodoThreadLookup;

class TodoListModel : public std::enable_shared_from_this<TodoListModel> {
public:
    using Date = std::chrono::system_clock::time_point;
    using WaitUntil = std::function<asio::awaitable<void>(Date)>;
    using MakeID = std::function<std::string()>;
    using Wait = std::function<asio::awaitable<void>(Duration)>;

    // The waits before a failed or ended book observation is asked for again: one second,
    // doubling up to a minute, as the inbox's streams wait.
    static constexpr std::chrono::seconds kFirstObservationRestart{1};
    static constexpr std::chrono::seconds kLastObservationRestart{60};
    // The fold row's id.
    static constexpr std::string_view kDoneRowID = "done";
    // What the Today place's empty list says, one a day, in turn.
    static constexpr std::string_view kEmptyTodayTitles[] = {"Nothing for today.", "A clear day.", "Nothing due today."};
    static constexpr std::string_view kEmptyTodosTitle = "Save a mail as a to-do with T.";
    static constexpr std::string_view kEmptyTodayDetail = "To-dos for today show here.";
    static constexpr std::string_view kEmptyTodosDetail = "Or press T here to type one.";

    // The pane's line about the linked mail; `isMissing` while the thread is not looked up here.
    struct MailLine {
        std::string text{};
        bool isMissing = false;
        bool operator==(const MailLine&) const = default;
    };

    // One to-do or step as a change wrote it: no `before` when the change made it.
    struct Change {
        std::optional<Todo> before{};
        Todo after{};
    };

    struct Options {
        // Finds the linked threads' summaries; none when the inbox source offers no lookup.
        std::shared_ptr<TodoThreadLookup> lookup{};
        Calendar calendar;
        Locale locale;
        Clock clock{};  // the system clock when empty
        // Suspends until the date; when empty, a sleep by `clock` that a cancellation ends early
        // and quietly.
        WaitUntil waitUntil{};
        MakeID makeID{};
        asio::any_io_executor mainExecutor;  // every task of the model runs there
        // The wait before the book observation starts again; a timer when empty.
        Wait observationRestartWait{};
    };

    [[nodiscard]] static std::shared_ptr<TodoListModel> make(Store store, Options options);
    TodoListModel(Store store, Options options);
    TodoListModel(const TodoListModel&) = delete;
    TodoListModel& operator=(const TodoListModel&) = delete;
    // Cancels the observation, the lookup and the undo expiry.
    ~TodoListModel();

    // What every view shows: the stored book merged with the local versions.
    Observable<TodoBook> book;
    // Moved only by refreshToday().
    Observable<TodoDay> today;
    // The to-do list shown in the main window; none while no to-do list shows.
    Observable<std::optional<TodoPlace>> place;
    // A to-do id or "done"; headers are never selected. A changed selection moves the pane.
    Observable<std::optional<std::string>> selectedID;
    // The done fold is open.
    Observable<bool> showsDone{false};
    // The linked thread's summary by to-do id, as the last lookup found them.
    Observable<std::map<std::string, ThreadSummary>> threads;
    Observable<std::optional<TodoTrayState>> tray;
    // The last change that can still be undone; undo() restores it.
    Observable<std::optional<TodoUndoNotice>> undoNotice;
    Observable<TodoPaneState> pane;
    // To-dos whose last store write failed.
    Observable<std::set<std::string>> failedIDs;
    Observable<bool> showsFocusRing{false};
    // True once the first lookup pass has ended (at once without a lookup), and for good: only
    // this tells a linked mail not known yet from one that is missing.
    Observable<bool> hasLookedUpThreads{false};

    // Opens the thread in the reading column, or closes it with none; set by the inbox.
    std::function<void(std::optional<ThreadSummary>)> showThread{};
    // After every committed edit; set by the inbox.
    std::function<void()> onAction{};
    // After every applied store book, every lookup that changed `threads` and every store write.
    std::function<void()> onChange{};
    std::function<void(std::string)> announce{};
    // Space id to name, replaced on each sidebar snapshot.
    std::map<std::string, std::string> spaceNames{};

    Store store;
    const std::shared_ptr<TodoThreadLookup> lookup;
    const Calendar calendar;
    const Locale locale;
    const Clock clock;
    const WaitUntil waitUntil;
    const MakeID makeID;

    // Local versions not yet seen back from the store, by to-do id.
    std::map<std::string, Todo> overlay{};
    // The last book the store delivered.
    TodoBook stored{};
    // Lower-cased account address to account id.
    std::map<std::string, std::string> accountIDs{};
    std::optional<Task> observeTask{};
    std::optional<Task> lookupTask{};
    std::optional<Task> undoExpiry{};
    // The selectable rows' ids after the last rebuild.
    std::vector<std::string> lastRowIDs{};

    // Starts the store observation once. A book stream that fails or ends is logged and asked
    // for again after a wait, so one failed read does not freeze the list for the session.
    void startObserving();
    // The day of the clock now; observers hear only of a new day.
    void refreshToday();
    // The accounts' addresses, the first of two that differ only in letter case kept; the
    // threads are looked up again when the map changed.
    void setAccounts(const std::vector<AccountSummary>& accounts);
    // Asks the lookup once for the threads of every linked open and done to-do, replacing any
    // pass still running; a superseded pass drops its answer.
    void lookUpThreads();

    // The rows of the place: none without one; Today only its due to-dos; To-dos the groups with
    // their headers, then the done fold and, while it is open, the done to-dos.
    [[nodiscard]] std::vector<TodoRow> rows() const;
    // After a rebuild: a selection that left the rows passes to the row after it, else the one
    // before it, else the first; records the rows' ids.
    void keepSelection();
    // One selectable row forwards or backwards, held at the ends; without a selection the first
    // (forwards) or last row. With `opensThread` the new selection's mail is shown.
    void moveSelection(bool forward, bool opensThread);
    [[nodiscard]] bool canMoveSelection(bool forward) const;
    void selectFirstRow();
    // Shows the selected to-do's mail when the lookup found it (true), else closes the mail.
    bool openSelectedThread();

    // The link of a thread of a known account, its address lower-cased.
    [[nodiscard]] std::optional<TodoThreadLink> link(const ThreadID& thread) const;
    // The open to-do linked to the thread.
    [[nodiscard]] std::optional<TodoEntry> openEntry(const ThreadID& thread) const;
    [[nodiscard]] std::optional<TodoEntry> selectedEntry() const;
    // An open, else a done to-do with that id; steps are never found.
    [[nodiscard]] std::optional<TodoEntry> entry(const std::string& id) const;
    // The to-do of entry(id), else the step with that id.
    [[nodiscard]] std::optional<Todo> todo(const std::string& id) const;

    // Rebuilds `book` from `stored` and `overlay`, then keeps the selection and the pane.
    void refresh();
    // Makes the pane follow the selection and the selected to-do's current steps.
    void syncPane();
    // The keyboard leaves the pane; editing and the new-step row end.
    void leavePane();

    // The pane. Each operation on an id the model does not know, or on a to-do where a step is
    // meant, does nothing. Changes go through commit(); note typing through the overlay and save().

    // The selected to-do while a to-do place shows.
    [[nodiscard]] std::optional<TodoEntry> paneEntry() const;
    // The to-do's steps in display order, done ones included.
    [[nodiscard]] std::vector<Todo> steps(const std::string& id) const;
    // The keyboard enters the pane, on the to-do itself.
    void focusPane();
    // One step down (the last stays) or up (from the first back to the to-do).
    void moveStepFocus(bool down);
    void beginEditing(const TodoPaneState::Field& field);
    // Ends only the field being edited; ending the new-step row always closes it.
    void endEditing(const TodoPaneState::Field& field);
    // A trimmed title other than the shown one ("Renamed"); a blank one changes nothing.
    void renameTodo(const std::string& id, const std::string& title);
    // Opens the new-step row after the step under the keyboard, else at the end.
    void beginNewStep();
    void setNewStepTitle(std::string title);
    // Adds the row's trimmed title as a step ("Step added") and puts the keyboard on it; with
    // `keepsRowOpen` the row opens again right after it. A blank title closes the row.
    std::optional<std::string> commitNewStep(bool keepsRowOpen);
    // A blank title removes the step, an equal one changes nothing ("Step renamed").
    void renameStep(const std::string& id, const std::string& title);
    // "Step done" or "Step open again"; the step keeps its place.
    void toggleStepDone(const std::string& id);
    // "Step removed"; the keyboard on it moves to the step taking its place.
    void removeStep(const std::string& id);
    // By a signed number of positions.
    void moveStepBy(const std::string& id, std::ptrdiff_t offset);
    // To a position, held within the steps ("Step moved"): the step alone gets a key between its
    // new neighbours, or, when none falls strictly between them, the steps are numbered 1, 2, 3
    // and only those whose key changed are written, all in one change.
    void moveStepTo(const std::string& id, std::ptrdiff_t index);
    // Directly in front of the target, or to the end without one.
    void moveStepBefore(const std::string& id, const std::optional<std::string>& target);
    // Remembers the to-do as it was, unless it is remembered already.
    void beginNoteEditing(const std::string& id);
    // Applied and written at once, without a notice.
    void updateNote(const std::string& id, const std::string& text);
    // One "Note saved" for the whole edit when the note differs from when it began.
    void endNoteEditing(const std::string& id);
    [[nodiscard]] std::optional<TodoPaneMail> paneMail(const TodoEntry& entry) const;
    // None for a to-do without a link.
    [[nodiscard]] std::optional<MailLine> mailLine(const TodoEntry& entry) const;
    // Shows the linked mail; whether the lookup had found it.
    bool openPaneMail();

    // Writes the to-dos through the store; a failure is only logged. The debug harness's.
    asio::awaitable<void> saveForDebug(std::vector<Todo> todos);
    // Where the model's tasks run; the debug harness starts its writes there too.
    [[nodiscard]] const asio::any_io_executor& mainExecutor() const noexcept { return main_; }

    // Edits. Each shows at once, before the store has it: the new versions go into the overlay,
    // the book is rebuilt, an undo notice is shown for the undo window and the store write starts.

    // The one way an edit is applied, in list order; callers never commit an empty list. A list
    // naming one to-do twice shows its last version, and undo brings back its first.
    void commit(const std::vector<Change>& changes, std::string title);
    // One store write per call, never merged with another nor cancelled. A failed write leaves the
    // change shown and its to-dos in `failedIDs`, a write that succeeds takes them out; either way
    // `onChange` follows, unless the model is gone by then.
    void save(std::vector<Todo> todos);
    // Replaces the notice, which is announced, and clears it at its deadline if it is still shown.
    void showUndo(TodoUndoNotice notice);
    // Brings back every to-do of the notice as it was before, stamped after its current version,
    // and writes them; a change that made a to-do deletes it. Nothing without a notice, and an undo
    // is not undone.
    void undo();
    // Done ("Done"), or open again ("Open again") with its completion removed; steps stay.
    void toggleDone(const std::string& id);
    // The to-do and each of its steps ("To-do removed").
    void remove(const std::string& id);
    // A title that differs as text from the shown one is the new title; a due time that differs is
    // the new due time ("Renamed", or "Moved to " and the day). Nothing when neither changed.
    void edit(const std::string& id, const std::optional<std::string>& title, const TodoWhen& when);
    // The to-dos found and not already due then, moved ("Moved to " and the day).
    void move(const std::vector<std::string>& ids, const TodoWhen& when);
    // A to-do for each thread of a known account without an open to-do, in order; the title only
    // for a single thread, and only when it is not the thread's subject. The new ids; none made,
    // no notice.
    std::vector<std::string> add(const std::vector<ThreadSummary>& threads, const std::optional<std::string>& title,
                                 const TodoWhen& when);
    // A typed to-do, its title trimmed; none for a title of white space.
    std::optional<std::string> add(const std::string& title, const TodoWhen& when);
    // Threads dropped on a to-do place: the lookup's summaries of those stored here, added without
    // a title. Nothing without a lookup.
    void addDropped(std::vector<ThreadID> threadIDs, const TodoWhen& when);
    // "Added to Today" for a due day on or before today, else "... To-dos"; a count other than one
    // in the locale's digits ("Added 1,234 to To-dos").
    [[nodiscard]] std::string addedText(const TodoWhen& when, std::int64_t count) const;
    // Writes the local versions of the failed to-dos again, in one write. A failed id without a
    // local version (the store holds one at least as new) has nothing left to write and leaves.
    void retryFailed();

    // Texts and counts, computed on every read.

    // The texts and flags of one to-do row.
    [[nodiscard]] TodoRowPresentation presentation(const TodoEntry& entry) const;
    // A to-do's due text outside the rows, "Today" included.
    [[nodiscard]] std::optional<std::string> whenText(const Todo& todo) const;
    // Who the linked mail is from: the first participant of `thread` (none when not looked up)
    // that is not one of the user's addresses, else the stored thread's sender.
    [[nodiscard]] std::optional<std::string> senderName(const TodoEntry& entry, const ThreadSummary* thread) const;
    // Open to-dos due on or before today: the Today place's count.
    [[nodiscard]] std::int64_t todayCount() const;
    // Open to-dos without a due day: the To-dos place's count.
    [[nodiscard]] std::int64_t undatedCount() const;
    // The two lines of a list without rows; the Today place's title changes with the day.
    [[nodiscard]] std::string emptyTitle() const;
    [[nodiscard]] std::string emptyDetail() const;
    // The open entries, each linked one the lookup found with its thread's information from then,
    // for planning reminders.
    [[nodiscard]] std::vector<TodoEntry> reminderEntries() const;

    // The to-do tray (todo_list_model_tray.cpp), computed afresh on every call.

    // The tray's When options for the clock now, read once: the one read of a typed text (none
    // when it reads as no day), else the presets in their order. An option is current when it is
    // the edited to-do's due time: a typed one by day and minute, a preset by day alone.
    [[nodiscard]] std::vector<TodoWhenOption> whenOptions(const TodoTrayState& state) const;
    // An option's second line: the day ("Fri, Mar 13"), then ", " and the time when there is a
    // minute; none without a day.
    [[nodiscard]] std::optional<std::string> whenDetail(const TodoWhen& when) const;
    // The hint under the When field: a typed text that reads as no day; none for an empty text
    // or one that gives an option.
    [[nodiscard]] std::optional<std::string> whenError(const TodoTrayState& state) const;
    static constexpr std::string_view kWhenErrorText = "No day in that. Try \u201Cfri\u201D, \u201Cthu 14:00\u201D or \u201Cin 2 weeks\u201D.";
    // No open to-do is linked to the thread: its account has no known address here, or none is.
    [[nodiscard]] bool hasNoOpenTodo(const ThreadSummary& thread) const;

private:
    // The ids of the selectable rows: the to-do rows and the fold.
    [[nodiscard]] std::vector<std::string> selectableIDs() const;
    void applyStoredBook(TodoBook book);
    void applyLookup(std::uint64_t pass, const std::map<std::string, ThreadID>& wanted,
                     const std::map<ThreadID, ThreadSummary>& answer);

    // The tasks' bodies: they hold the model weakly and stop once it is gone.
    static asio::awaitable<void> observeBooks(std::weak_ptr<TodoListModel> weak, Store store, Wait restartWait);
    static asio::awaitable<void> runLookup(std::weak_ptr<TodoListModel> weak, std::shared_ptr<TodoThreadLookup> lookup,
                                           std::uint64_t pass, std::map<std::string, ThreadID> wanted);
    static asio::awaitable<void> runSave(std::weak_ptr<TodoListModel> weak, Store store, std::vector<Todo> todos);
    static asio::awaitable<void> expireUndo(std::weak_ptr<TodoListModel> weak, WaitUntil waitUntil,
                                            std::string noticeID, Date deadline);
    static asio::awaitable<void> runDrop(std::weak_ptr<TodoListModel> weak, std::shared_ptr<TodoThreadLookup> lookup,
                                         std::vector<ThreadID> threadIDs, TodoWhen when);
    void finishSave(const std::set<std::string>& ids, bool failed);
    // Failed ids that still have a local version to write again.
    void keepRetryableFailures();
    // The clock now, as stamps count it.
    [[nodiscard]] Timestamp now() const;
    // TodoWording's due text, kept for the day it was written on.
    [[nodiscard]] std::optional<std::string> dueText(const TodoWhen& when, bool omitsToday) const;

    asio::any_io_executor main_;
    Wait observationRestartWait_;
    // Counts the lookup passes, so that only the newest one's answer is applied.
    std::uint64_t lookupPass_ = 0;
    // Due texts by day, minute and whether today goes unsaid, for `dueTextsDay_`: every rebuild
    // asks again for the same few hundred due times, and each text costs calendar and formatter
    // work that made a thousand rows take four frames.
    mutable std::map<std::tuple<std::optional<TodoDay>, std::optional<std::int64_t>, bool>, std::optional<std::string>>
        dueTexts_{};
    mutable TodoDay dueTextsDay_{};
    // The to-dos the shown notice's change deleted: once the store has shown a deletion it has left
    // the overlay and the book, and only this tells undo that bringing it back is the change undone.
    std::set<std::string> noticeDeletions_{};
};

}  // namespace velmo
