#pragma once
// The observable model of the main window: what the sidebar, the thread list, the reading pane and
// the trays show. It lives on the main thread; two tasks there read the sidebar's and the list's
// snapshot streams into it once it has started.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/inbox/inbox_keyboard_region.hpp"
#include "ui/inbox/inbox_model_options.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/inbox/inbox_status.hpp"
#include "ui/inbox/inbox_tray_option.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/inbox/list_content.hpp"
#include "ui/inbox/list_section_header.hpp"
#include "ui/inbox/search_session.hpp"
#include "ui/inbox/sidebar_items.hpp"
#include "ui/observation/observable.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/palette/palette_inbox.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/thread_toolbar.hpp"
#include "ui/todos/todo_tray_state.hpp"
#include "ui/todos/todo_when_option.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/listlayout/row_time_formatter.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/thread_action.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class Feedback;
class InboxSource;
class TodoListModel;
class WhatsNewModel;
enum class TodoPlace;

class InboxModel : public std::enable_shared_from_this<InboxModel>,
                   public PaletteInbox,
                   private TriageHost,
                   private InboxTraysHost,
                   private InboxSearchHost,
                   private SidebarItemsHost {
public:
    using Date = std::chrono::system_clock::time_point;
    using Row = ThreadListLayout::Row;
    using RowSet = ThreadListLayout::RowSet;
    using Tray = InboxTray;
    using Names = std::map<std::string, std::string>;
    using Wait = std::function<asio::awaitable<void>(Duration)>;
    using WaitForAction = std::function<asio::awaitable<void>(Date)>;

    using KeyboardRegion = InboxKeyboardRegion;

    using Content = ListContent;
    using EmptyTexts = ListEmptyTexts;
    using EmptyStateAction = velmo::EmptyStateAction;
    using FoldTurn = SectionFoldTurn;
    using Header = ListSectionHeader;
    using AccountChoice = velmo::AccountChoice;
    using TrayOption = InboxTrayOption;
    using TrayParts = InboxTrayParts;
    using Options = InboxModelOptions;

    using SelectedThread = TriageModel::SelectedThread;
    using SearchScopeChip = velmo::SearchScopeChip;

    // A stream that ends with a cause is asked for again after these waits, doubling.
    static constexpr std::chrono::seconds kFirstStreamRestart{1};
    static constexpr std::chrono::seconds kLastStreamRestart{60};

    // Builds the model; it starts no task and reads no snapshot until `start()`.
    [[nodiscard]] static std::shared_ptr<InboxModel> make(Options options);
    // The main thread's executor the model's tasks run on; views start their own tasks there.
    [[nodiscard]] const asio::any_io_executor& mainExecutor() const noexcept { return main_; }
    // A model that goes stops reading its streams: its tasks are cancelled.
    ~InboxModel();
    InboxModel(const InboxModel&) = delete;
    InboxModel& operator=(const InboxModel&) = delete;

    // Starts reading the sidebar and the list once; later calls do nothing.
    void start();
    // (Re)starts reading sidebar snapshots for the space of `query`.
    void startSidebarObservation();
    // (Re)starts reading list snapshots for `query` as it is now.
    void startListObservation() override;
    // While the list stream waits out its restart after a failure, restarts it at once; true then.
    bool restartEndedList();
    // Tells the reading pane which of its actions the inbox performs.
    void updatePaneHostActions();
    // After a new `query`: no selection, no pending change, no open thread, the list at its top,
    // and, once started, the list read for the new query.
    void queryDidChange() override;
    // The keyboard moves into the list; with nothing selected, the first thread row is.
    void focusList() override;
    // Space names and account labels from the sidebar and `accountNames`; a real change steps
    // `layoutVersion` once a list is shown.
    void refreshNames() override;

    // Places and destinations. A move ends a running search and a shown to-do place first; the
    // filters and the collapsed sections stay.
    // To a space, an account or all mail; one the sidebar does not list changes no place.
    void showPlace(const Place& target) override;
    // To the space, or to all mail without an id.
    void showSpace(const std::optional<std::string>& id);
    // To a stack, the inbox or later, within the current place.
    void showDestination(const Destination& destination) override;
    // To the inbox with the needs-reply filter, keeping the other filters.
    void showNeedsReply();
    [[nodiscard]] bool isShowingNeedsReply() const;
    // The account when the query has one, else its space, else all mail.
    [[nodiscard]] Place currentPlace() const;
    // The query's space's name; "All" without a space or a name for it.
    [[nodiscard]] std::string currentSpaceName() const;
    // The sidebar's account of the query; none when the sidebar does not list it.
    [[nodiscard]] std::optional<AccountSummary> currentAccount() const;
    [[nodiscard]] std::optional<std::string> spaceName(const std::string& spaceID) const;

    // --- To-dos (inbox_todos.cpp, inbox_todo_keys.cpp, inbox_todo_palette.cpp) ---
    // Without an attached to-do list each of these does nothing and answers false or empty.

    // Makes the list the inbox's to-do list, once: its mail opens in the reading pane, each of its
    // edits ends the inbox's undo notice, it hears the accounts and space names, the reading pane
    // offers its to-do action and the list starts watching the store.
    void attachTodos(std::shared_ptr<TodoListModel> list);
    // Shows a to-do place instead of the list: the tray and a search close, and a change of place
    // starts the to-do pane afresh with no mail open, no thread selected, the done fold closed,
    // the first row selected, the keyboard in the list, and the place's title announced.
    void showTodoPlace(TodoPlace place);
    // Leaves a shown to-do place and closes the open thread; false when none was shown.
    bool closeTodos() override;
    // A reminder's to-do: the place that lists it, the fold opened for a done one, selected, its
    // mail opened when it is known. An id the list does not know shows Today.
    void showTodo(const std::string& id);
    // A click on a row of the to-do list; `activate` for a double click, which opens the fold or
    // shows the to-do rather than its mail.
    void selectTodoRow(const std::string& id, bool activate);
    // Return on the to-do list: the first row without a selection, the fold, or the keyboard into
    // the pane of a selected to-do while no mail is open.
    void openTodoSelection();
    // The to-do tray for what the user looks at: a typed to-do in a to-do place without mail or
    // with nothing selected, else new to-dos for the threads without one, else the first thread's
    // to-do to change its day. True with a to-do list.
    bool addTodo();
    // Opens the to-do tray with a fresh state for the subject, in place of any open tray; an
    // existing to-do the list does not know opens none.
    void openTodoTray(const TodoTrayState::Subject& subject);
    // The to-do tray's heading: "New to-do", "3 to-dos", "When", or "To-do" without a tray state.
    [[nodiscard]] std::string todoTrayTitle() const;
    // The When options of the open to-do tray's state; none without one.
    [[nodiscard]] std::vector<TodoWhenOption> todoTrayOptions() const;
    // The tray view's bindings; each does nothing without a list or a tray state. A new When text
    // puts the highlight back on the first option, since the options change under it.
    void setTodoTrayTitle(const std::string& title);
    void setTodoTrayWhenText(const std::string& text);
    void setTodoTrayFocus(TodoTrayState::Field field);
    // One step within the options, stopping at both ends; a move plays the step sound.
    void moveTodoTrayHighlight(int delta);
    // Carries out the tray with the option at `index`: the tray closes first, then the to-dos are
    // made or changed. An index outside the options, an empty thread list or a blank typed title
    // saves nothing and leaves the tray open.
    void saveTodoTray(int index);
    // A key without Ctrl or Alt on the to-do list, or on the mail of a thread outside the to-do
    // places, while no tray is open; true when it acted.
    bool handleTodoKey(const InboxKey& key, bool shift);
    // A key while the to-do pane has the keyboard, with the key's action in the shortcut table.
    bool handleTodoPaneKey(const InboxKey& key, bool shift, const std::optional<ShortcutAction>& action);
    // The inbox's undo notice or the to-do list's stands.
    [[nodiscard]] bool hasUndoNotice() const;
    // The to-do notice is the one to undo: it stands and began no earlier than the inbox's.
    [[nodiscard]] bool todoUndoIsNewer() const;
    // Undoes the newer of the two notices.
    void undoLatest();
    // The to-do commands of the palette for what the window shows now.
    [[nodiscard]] std::vector<PaletteCommand> todoPaletteCommands();

    // "3 threads", the number written in the model's locale.
    [[nodiscard]] std::string countPhrase(std::int64_t count, std::string_view noun) const;

    // Reading. Opens the thread at the row; a search hit on unsent outgoing mail goes to
    // `onOpenOutgoing` instead.
    void openRow(Row row);
    // Selects a thread row, or a section header of a collapsible list, and opens it when asked;
    // any other row is ignored.
    void selectRow(Row row, bool open) override;
    // A double click: selects and opens the row, and fills the window when its thread opened.
    void openExpanded(Row row);
    void toggleExpandedReading();
    // The reading toolbar's actions: previous and next move the selection, expand toggles the
    // expansion, the rest go to the pane.
    void performPaneAction(ThreadPaneAction action);
    // A thread is open, or the selected row shows one that can be opened here (not outgoing mail
    // found by a search): the reading pane can fill the window.
    [[nodiscard]] bool canExpandReading() const;
    [[nodiscard]] bool isSearching() const override { return search.session.get().has_value(); }
    // Calls `changed` after each change of what the search bar's views read: the open search, the
    // query and the sidebar. The subscriptions end the observation.
    [[nodiscard]] std::vector<Subscription> observeSearch(const std::function<void()>& changed);
    // The thread at the selected row; none without a selection or on any other row.
    [[nodiscard]] std::optional<ThreadSummary> selectedRowThread() const override;

    // --- Content and empty states (inbox_content.cpp) ---

    [[nodiscard]] Content content() const;
    [[nodiscard]] EmptyTexts emptyContent() const;
    // The plain inbox is empty though the mailbox holds mail, and not because the user emptied it.
    [[nodiscard]] bool offersAllMail() const;
    [[nodiscard]] EmptyTexts inboxEmptyContent() const;
    [[nodiscard]] std::optional<EmptyStateAction> emptyStateAction() const;
    void performEmptyStateAction(EmptyStateAction action);
    [[nodiscard]] bool offersAddAccount() const;
    [[nodiscard]] bool showsEmptyInboxStamp() const;
    // The empty inbox's title for `day`; it changes with the calendar day and repeats every four.
    [[nodiscard]] std::string titleOfTheDay() const;
    // Reads `day` from the clock again: at every rebuild of the list, and when the day turns.
    void refreshDay();
    // The sections of the layout hold at least one thread.
    [[nodiscard]] bool layoutHoldsThreads() const;

    // --- Applying snapshots, headers and rows (inbox_snapshots.cpp) ---

    // The snapshot steps of the two observation tasks. A list snapshot made for another query than
    // the current one changes nothing.
    void applySidebarSnapshot(SidebarSnapshot snapshot);
    void applyListSnapshot(ThreadListSnapshot snapshot);
    // A sidebar snapshot from the observation's reading `reading`: applied at once, or after the
    // next frame through `afterListFrame` once the sidebar has been shown; one of an earlier
    // reading, which may predate a save, is dropped.
    void receiveSidebarSnapshot(SidebarSnapshot snapshot, std::uint64_t reading);
    // A list snapshot from the observation: applied at once when it answers a new query (a search
    // keystroke's), while a triage change waits for it, or without `afterListFrame`; an open
    // search's later answers to the query it shows wait for the next list frame, newest only.
    void receiveListSnapshot(ThreadListSnapshot snapshot);
    // Keeps `snapshot` as the newest in `held` and, unless one already waits there, applies what
    // is held with `apply` after the next list frame.
    template <class Snapshot>
    void holdForListFrame(std::optional<Snapshot> InboxModel::*held, Snapshot snapshot,
                          void (InboxModel::*apply)(Snapshot));
    // Selects and opens the thread, unfolding its section; false when the list does not show it
    // now. A section whose source looks threads up elsewhere is asked in a task on the main
    // executor: a thread it finds there is shown then, while it is still `pendingReveal` and the
    // sections are the ones asked.
    bool reveal(const ThreadID& thread);
    // After a list snapshot of a changed query: the count of threads left, or the empty state's
    // title, spoken; the first list and a change of destination alone say nothing.
    void announceListResult();
    // The current account's short name, else its address; "All accounts" without one.
    [[nodiscard]] std::string currentAccountTitle() const;
    // `section` names a section of `layout`.
    [[nodiscard]] Header header(int section) const;
    // None for a row that shows no thread or lies outside the layout.
    [[nodiscard]] std::optional<ThreadRowPresentation> rowPresentation(Row row) const;
    [[nodiscard]] ThreadRowPresentation makeRowPresentation(const ThreadSummary& thread,
                                                            const Names& accountLabels) const;
    // An account's label when the sidebar lists two or more accounts.
    [[nodiscard]] std::optional<std::string> accountLabel(const std::string& accountID) const;

    // --- The list's rebuild (list_rebuild.cpp) ---

    // A finished plain list shows its `end` footer from this many threads on.
    static constexpr ThreadSlice::Index kEndFooterThreads = InboxSearch::kEndFooterThreads;

    // Lays `sections` out again after they, `collapsed` or `search` changed: a new row-time
    // formatter for this moment, `layoutVersion` one higher, a pending departure or arrival
    // settled, and otherwise the selection carried over by thread where the sections stayed.
    void rebuildLayout() override;

    // --- Account choices (inbox_accounts.cpp) ---

    // The all-accounts choice first, then one per sidebar account in its order.
    [[nodiscard]] std::vector<AccountChoice> accountChoices() const override;

    // --- Commands (inbox_commands.cpp) ---

    // Applies one command of the keys, menus, palette or reading toolbar to the open tray, a shown
    // to-do place or the thread list; every command drops a pending reveal.
    void perform(const InboxCommand& command) override;
    // Whether the command can run now, outside an open tray: the one rule keys, buttons, menus and
    // the palette follow (inbox_command_table.cpp).
    [[nodiscard]] bool isAvailable(const InboxCommand& command) const;
    // One selectable row down (`forward`) or up; the open thread follows onto thread rows.
    void moveSelection(bool forward);
    void activateSelection();
    // Escape: the first of a space tray's step back, the tray, the extra rows, the expansion, the
    // open thread and the search that applies.
    void dismiss();
    void foldSelectedSection(bool expand);
    // Nothing unless the layout is collapsible and `section` names one of its sections.
    void setSection(int section, bool collapsed);
    // Folds the section when it is unfolded, else unfolds it; the same bounds as `setSection`.
    void toggleFold(int section);
    // Steps through the account choices without wrapping.
    void cycleAccount(bool forward);
    [[nodiscard]] bool canCycleAccount(bool forward) const;
    [[nodiscard]] bool hasSeveralAccounts() const;
    // Only a failed list, once at a time: `isRetrying` stays until the next list snapshot. A list
    // that failed on a damaged database the session can repair is repaired instead
    // (`repairStore`).
    void retryList();
    // Once, while the database is found damaged: `onRepairStore`, with `isRetrying` left up.
    void repairStore();
    // A to-do place is shown instead of the thread list (inbox_todos.cpp).
    [[nodiscard]] bool showsTodos() const;

    // --- Palette commands (inbox_palette_commands.cpp, inbox_search_commands.cpp) ---

    [[nodiscard]] CommandContext commandContext() const override;
    // The window shows the to-do pane: a to-do place with a to-do selected and no mail open.
    [[nodiscard]] bool showsTodoPane() const override;
    // The inbox's command families joined in their fixed order, which is the ranking's tie-break.
    [[nodiscard]] std::vector<PaletteCommand> paletteCommands() override;
    [[nodiscard]] ObserverList<Place, Place>& placeChanges() override { return onPlaceChange; }
    // All mail, each space and, with two accounts or more, each account; none at all with no
    // space and at most one account.
    [[nodiscard]] std::vector<PaletteCommand> placeCommands();
    // The inbox, the three stacks, later and needs reply.
    [[nodiscard]] std::vector<PaletteCommand> goToCommands();
    // Next and previous thread while the list shows threads; trying again while it failed.
    [[nodiscard]] std::vector<PaletteCommand> listCommands();
    // Choosing, next and previous account, with two accounts or more.
    [[nodiscard]] std::vector<PaletteCommand> accountCommands();
    // Opening the search and searching each fixed place; while a search is open, widening it,
    // asking Gmail, forgetting the recent searches and closing it.
    [[nodiscard]] std::vector<PaletteCommand> searchPaletteCommands();
    // A list command from the palette: the keyboard and the focus ring move to the list first.
    void performListCommand(const InboxCommand& command);

    // --- Thread, triage, filter, fold and space commands (inbox_thread_commands.cpp,
    // inbox_view_commands.cpp, inbox_space_commands.cpp) ---

    // Opening, closing and expanding the thread, then the reading pane's and triage's commands.
    [[nodiscard]] std::vector<PaletteCommand> threadCommands();
    // Reply, reply all and forward, each while a thread is open and the pane offers it.
    [[nodiscard]] std::vector<PaletteCommand> readingPaneCommands();
    // The actions on the triage targets while triage can run, and redo whenever it can.
    [[nodiscard]] std::vector<PaletteCommand> triageCommands();
    // The four filters, each worded to add or to clear, and clearing all of them; none unless the
    // list shows threads or a filter is on.
    [[nodiscard]] std::vector<PaletteCommand> filterCommands();
    // One per section of a collapsible list of threads; the selection's section carries the key.
    [[nodiscard]] std::vector<PaletteCommand> foldCommands();
    [[nodiscard]] std::vector<PaletteCommand> spaceIconCommands();
    // All mail, each space, the stacks and later, where the sidebar can mark them read.
    [[nodiscard]] std::vector<PaletteCommand> markAllReadCommands();
    // Moving each space up and down where it has a neighbour, and removing it.
    [[nodiscard]] std::vector<PaletteCommand> spaceOrderCommands();
    // New spaces, from scratch or a template, and renaming and the rules of each space, where
    // spaces can be written.
    [[nodiscard]] std::vector<PaletteCommand> spaceEditingCommands();

    // --- Requests from the window (inbox_requests.cpp) ---

    // Shows the thread in the plain inbox of all accounts, now or when a list snapshot holds it.
    void revealThread(const ThreadID& thread);
    // The plain inbox of the space (all spaces without an id); a space the sidebar does not list
    // changes nothing.
    void revealSpace(const std::optional<std::string>& id);
    // Ctrl with a digit: 0 is all mail, n the sidebar's n-th space.
    void showSpace(int number);
    // Inbox, the three stacks, later: one step, no wrap.
    void showAdjacentDestination(bool forward);
    // None while the pane shows no thread.
    [[nodiscard]] std::optional<ThreadToolbar> toolbar() const;
    // Up to `count` threads after the selected row, in list order; none while no thread is open.
    [[nodiscard]] std::vector<ThreadSummary> upcomingThreads(int count) const;
    // The reading pane's triage buttons, as the inbox commands of their names.
    void performHostAction(ThreadPaneAction action);

    // Observed fields (a write tells their subscribers by the field's rule) and plain ones, in
    // the order of the model's description.
    Observable<SidebarSnapshot> sidebar;
    // The user's changes of `sidebar`, held over the source's snapshots until they are saved.
    SidebarEdits sidebarEdits{sidebar};
    Observable<ThreadQuery> query;
    Observable<std::unordered_set<ThreadSection::ID>> collapsed;
    std::optional<FoldTurn> foldTurn{};
    Observable<ThreadListLayout, Announce::always> layout;
    Observable<int> layoutVersion;
    Observable<std::optional<ListPhase>> phase;
    Observable<int> emptyInboxMoment;
    Observable<bool> hasEmptiedInbox;
    Observable<std::optional<Row>> selectedRow;
    // Every store, equal or not, schedules the reading pane; closing the thread ends expanded
    // reading.
    Observable<std::optional<ThreadSummary>> openThread;
    Observable<bool> isReadingExpanded;
    // The reading pane's model, made with the inbox's source, pane performer, calendar, locale and
    // clock; the inbox writes its offline flag, the user's addresses and its host actions.
    const std::shared_ptr<ThreadPaneModel> threadPane;
    // Set by the window: runs main-thread work after the next frame.
    std::function<void(std::function<void()>)> afterFrame{};
    bool isPaneScheduled = false;
    // Set by the window: runs main-thread work after the next frame with its animations. A sidebar
    // snapshot after the first waits for it, so that the frame after an action paints the list's
    // change alone and the counts follow one frame later; of several snapshots between two frames
    // only the last is applied.
    std::function<void(std::function<void()>)> afterListFrame{};
    std::optional<SidebarSnapshot> heldSidebar{};
    // An open search's re-run answer held for the next list frame.
    std::optional<ThreadListSnapshot> heldList{};
    Observable<std::shared_ptr<WhatsNewModel>, Announce::always> whatsNew;
    // Opens the what's-new tray, replacing any other, with the running version's own lines when
    // none were offered; nothing without a model or anything to show.
    void openWhatsNew();
    // Closes the what's-new tray when it is open, else opens it.
    void toggleWhatsNew();
    Observable<std::shared_ptr<TodoListModel>, Announce::always> todos;
    Observable<bool> isRetrying;
    // What the window says of a damaged mail database: `found` once a read failed as damaged (the
    // list offers the repair), `repaired` for the run whose start replaced it.
    Observable<StoreDamage> storeDamage;
    // Asks for the repair of the damaged database and starts Velmo again to make it; set by the
    // session where the database is the user's own.
    std::function<void()> onRepairStore{};
    // Triage's state and logic (ui/triage); views and tests reach its fields and moves through it.
    TriageModel triageModel;
    // The search and the filters (ui/inbox/inbox_search.hpp), and the sidebar's items
    // (ui/inbox/sidebar_items.hpp); views and tests reach their fields and moves through them.
    InboxSearch search;
    SidebarItems sidebarItems;
    // The trays (ui/inbox/inbox_trays.hpp); views and tests reach their fields and moves through
    // them.
    InboxTrays trays;
    int rebuildCount = 0;
    double listScrollOffset = 0;
    // The offset the list goes back to once a closed search's list is shown, until the table takes it.
    Observable<std::optional<double>> pendingScrollRestore;
    std::function<void(std::string outgoingID)> onOpenOutgoing{};
    Observable<bool> isListAtTop;
    Observable<bool> showsFocusRing;
    Observable<KeyboardRegion> keyboardRegion;
    std::function<void(std::string text)> announce{};  // read out by assistive technology
    std::shared_ptr<Feedback> feedback;
    std::function<void(Icon, std::string spaceID)> onChooseIcon{};
    std::function<void(SpaceTint, std::string spaceID)> onChooseTint{};
    // Told of every change of place, old place first; each party keeps its own subscription.
    ObserverList<Place, Place> onPlaceChange;
    const std::shared_ptr<InboxSource> source;
    const Calendar calendar;
    const Locale locale;
    const Clock clock;
    const Clock actionClock;
    const WaitForAction waitForAction;
    Observable<std::optional<int>> opensThreadAt;
    Observable<RowTimeFormatter, Announce::always> time;
    // The calendar's day of the clock's date, as last read; moved only by refreshDay().
    Observable<std::optional<std::int64_t>> day;
    Observable<std::optional<Task>> listTask;
    Observable<std::optional<Task>> sidebarTask;
    Observable<bool> hasStarted;
    Observable<std::optional<ThreadQuery>> announcedQuery;
    Observable<std::optional<ThreadID>> pendingReveal;
    Observable<std::vector<ThreadSection>, Announce::always> sections;
    Names spaceNames{};
    Names accountLabels{};
    Observable<Names> accountNames;  // a different map rebuilds the labels
    Observable<bool> hasSidebar;
    bool hasSeenSidebar = false;
    // The status and sync lines (ui/inbox/inbox_status.hpp), read from the inbox's sidebar and list.
    InboxStatus status;
    Wait noticeWait;
    std::function<void(ThreadID)> onSendAgain{};
    std::function<void()> onAddAccount{};
    std::function<void()> onChooseInboxLabels{};

    // The to-do command for the open thread: the reading pane's `todo` action, which the attached
    // to-do list makes `addTodo`.
    std::function<void()> performTodoCommand{};
    // The commands the inbox performs, bound at construction; the window binds its own and
    // registers each as a toolkit action.
    CommandTable commands;

private:
    struct Private {};

public:
    InboxModel(Private, Options options);

private:
    // The inbox's fields that its parts work on.
    [[nodiscard]] TriageHost::Fields triageFields();
    [[nodiscard]] InboxTrays::Fields trayFields();
    [[nodiscard]] InboxSearch::Fields searchFields();
    [[nodiscard]] SidebarItems::Fields sidebarItemFields();
    // The moves of the host interfaces that the parts themselves perform.
    [[nodiscard]] SearchScope searchScope() const override { return search.searchScope(); }
    void setSearchText(std::string text, bool force) override { search.setSearchText(std::move(text), force); }
    void focusSearchField() override { search.focusSearchField(); }
    void confirmSpaceRemoval() override { sidebarItems.confirmSpaceRemoval(); }
    // Triage's tray moves, which the trays perform.
    void openTray(const Tray& opened) override { trays.openTray(opened); }
    void closeTray() override { trays.closeTray(); }
    [[nodiscard]] std::vector<Icon> iconOptions() const override { return trays.iconOptions(); }
    void chooseEditorIcon(int index) override { trays.chooseEditorIcon(index); }
    // The tray keys reach the rows of the snooze, add-to-space and failure trays.
    void wireTriageTrays();
    // The to-do tray's rows and keys, which the trays perform.
    void wireTodoTray();
    void openThreadDidStore(const std::optional<ThreadSummary>& old);
    void bindCommands();
    // The palette's families and the to-do keys that the table runs by id.
    void bindListCommands();
    // A palette entry that runs the table's call, so it goes where the call's keys and action go.
    [[nodiscard]] PaletteCommand runningThroughTable(PaletteCommand command, CommandCall call);
    void bindTodoCommands();
    // The to-do the to-do keys act on: the selected one in a to-do place, else the open or
    // selected thread's; none while a tray is open.
    [[nodiscard]] std::optional<std::string> todoKeyTarget() const;
    // The step a step move acts on, while the to-do pane has the keyboard.
    [[nodiscard]] std::optional<std::string> movableTodoStep() const;
    // Tells the command table when a value its availability reads changed.
    std::vector<Subscription> commandFollowers_;
    // The attached to-do list's values the to-do commands read, followed anew when it changes.
    std::vector<Subscription> todoCommandFollowers_;
    void listStreamFailed(const ThreadQuery& requested, const std::exception_ptr& cause);
    // The rest of a reveal once the thread's section and position are known.
    bool showRevealed(int section, ThreadSlice::Index index);
    // Ends the lookup of a reveal in flight; a lookup that ends later shows nothing.
    void endRevealLookup();
    static asio::awaitable<void> revealWhenFound(std::weak_ptr<InboxModel> weak, std::vector<ThreadSection> searched,
                                                 ThreadID thread, std::uint64_t turn);

    asio::any_io_executor main_;
    Wait streamRestartWait_;
    bool listAwaitsRestart_ = false;
    // The query of the last list snapshot applied.
    std::optional<ThreadQuery> shownListQuery_{};
    std::optional<Task> revealLookup_{};
    std::uint64_t revealTurn_ = 0;  // grows with every lookup started or ended
};

}  // namespace velmo
