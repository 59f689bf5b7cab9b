/*
 * Builds the inbox model, joins its parts and feeds it from two streams, one for the sidebar and
 * one for the list. make constructs the model, gives the parts their owner and connects the trays;
 * start then opens both streams. A task on the main executor reads each stream, passes its
 * snapshots to the model through a weak pointer and asks again after a failure. The parts work on
 * the model's own state through their Fields. When one of them changes the query it calls
 * queryDidChange, which drops the selection and the open thread and reads the list anew.
 */
#include "ui/inbox/inbox_model.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/store/store_repair.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

// Made on first use, so it does not depend on the order in which globals of different files are
// initialised.
const Logger& inboxModelLog() {
    static const Logger logger("velmo", "inbox");
    return logger;
}

// The time left is worked out once, at the start: for 12:05 at 12:00 it sleeps five minutes, even
// if the clock is changed meanwhile. The clock is taken by value because the coroutine can outlive
// its caller's arguments.
asio::awaitable<void> sleepUntil(Clock clock, InboxModel::Date date) {
    const Duration left = date - clock();
    co_await sleepQuietly(left);
}

InboxModel::Wait quietWait() {
    return [](Duration duration) { return sleepQuietly(duration); };
}

// How one observation task reads its stream. Each callback holds the model weakly and answers
// false once it is gone, which ends the task.
template <class T>
struct StreamReading {
    std::function<bool(T)> apply;
    // The stream ended with this cause: true when it should be asked for again.
    std::function<bool(const std::exception_ptr&)> failed;
    std::function<InboxStream<T>()> reopen;
    InboxModel::Wait wait;
};

// Applies each snapshot in stream order. A stream that ends without a cause ends the task; one
// that ends with a cause is asked for again after a wait that doubles from one second to a
// minute, and starts again from one second once a new stream has delivered.
template <class T>
asio::awaitable<void> readSnapshots(InboxStream<T> stream, StreamReading<T> reading) {
    Duration delay = InboxModel::kFirstStreamRestart;
    for (;;) {
        // The inner loop drains one stream; the outer one moves on to the stream that replaces it.
        for (;;) {
            auto value = co_await stream.next();
            if (!value) break;
            delay = InboxModel::kFirstStreamRestart;
            if (!reading.apply(std::move(*value))) co_return;
        }
        // The order matters: a stream without a cause ends here and failed is not called. With a
        // cause, failed runs before the wait, so the list can show the failure during the wait.
        if (!stream.endCause() || !reading.failed(stream.endCause())) co_return;
        co_await reading.wait(delay);
        // Waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, as min cuts 64 down to 60.
        delay = std::min<Duration>(delay * 2, InboxModel::kLastStreamRestart);
        stream = reading.reopen();
    }
}

template <class T>
Task spawnReading(const asio::any_io_executor& executor, InboxStream<T> stream, StreamReading<T> reading) {
    // The lambda keeps the stream alive until the task begins, then moves it into the coroutine,
    // whose frame owns it from there on. Since both stream and reading are moved out, the lambda
    // can serve a single run.
    auto held = std::make_shared<InboxStream<T>>(std::move(stream));
    return Task::spawn(executor, [held, reading = std::move(reading)]() mutable {
        return readSnapshots(std::move(*held), std::move(reading));
    });
}

std::unordered_set<ThreadSection::ID> stackSections(const std::set<StackKind>& stacks) {
    std::unordered_set<ThreadSection::ID> sections;
    for (const auto stack : stacks) sections.insert(ThreadSection::ID::stack(stack));
    return sections;
}

// A given row wins over the flag: row 5 with opensFirstThread also set opens row 5. With neither,
// nothing is opened.
std::optional<int> firstRowToOpen(const InboxModel::Options& options) {
    if (options.opensThreadAt) return options.opensThreadAt;
    if (options.opensFirstThread) return 0;
    return std::nullopt;
}

}  // namespace

// One callback serves all three values and is not told which of them changed, so it has to read
// afresh what it needs. The caller gets the subscriptions to keep.
std::vector<Subscription> InboxModel::observeSearch(const std::function<void()>& changed) {
    std::vector<Subscription> made;
    made.push_back(search.session.subscribe(changed));
    made.push_back(query.subscribe(changed));
    made.push_back(sidebar.subscribe(changed));
    return made;
}

// The names must follow the order in which Fields declares them; C++ rejects designated
// initialisers in another order. The same holds for the three functions below.
TriageHost::Fields InboxModel::triageFields() {
    return {.layout = layout,
            .layoutVersion = layoutVersion,
            .selectedRow = selectedRow,
            .openThread = openThread,
            .tray = trays.tray,
            .trayHighlight = trays.trayHighlight,
            .iconSearch = trays.iconSearch,
            .snoozeText = trays.snoozeText,
            .trayOrigin = trays.trayOrigin,
            .sidebar = sidebar,
            .sidebarEdits = sidebarEdits,
            .todos = todos,
            .spaceNames = spaceNames,
            .feedback = feedback,
            .announce = announce,
            .calendar = calendar,
            .locale = locale,
            .clock = clock,
            .actionClock = actionClock,
            .waitForAction = waitForAction,
            .noticeWait = noticeWait,
            .mainExecutor = main_};
}

InboxTrays::Fields InboxModel::trayFields() {
    return {.sidebar = sidebar,
            .sidebarEdits = sidebarEdits,
            .query = query,
            .search = search.session,
            .triageModel = triageModel,
            .feedback = feedback,
            .announce = announce,
            .onChooseIcon = onChooseIcon,
            .onChooseTint = onChooseTint,
            .onAddAccount = onAddAccount,
            .source = source,
            .mainExecutor = main_};
}

// The query handed over here is the model's own. A filter set by the search part is therefore what
// startListObservation reads a moment later.
InboxSearch::Fields InboxModel::searchFields() {
    return {.query = query,
            .collapsed = collapsed,
            .sidebar = sidebar,
            .layout = layout,
            .sections = sections,
            .selectedRow = selectedRow,
            .openThread = openThread,
            .isReadingExpanded = isReadingExpanded,
            .pendingReveal = pendingReveal,
            .isListAtTop = isListAtTop,
            .showsFocusRing = showsFocusRing,
            .keyboardRegion = keyboardRegion,
            .listTask = listTask,
            .hasStarted = hasStarted,
            .listScrollOffset = listScrollOffset,
            .pendingScrollRestore = pendingScrollRestore,
            .triageModel = triageModel,
            .trays = trays,
            .announce = announce,
            .source = source,
            .mainExecutor = main_,
            .announcedQuery = announcedQuery};
}

SidebarItems::Fields InboxModel::sidebarItemFields() {
    return {.sidebar = sidebar,
            .sidebarEdits = sidebarEdits,
            .query = query,
            .keyboardRegion = keyboardRegion,
            .triageModel = triageModel,
            .trays = trays,
            .search = search,
            .source = source,
            .announce = announce,
            .mainExecutor = main_};
}

// Lets the trays ask the triage part for rows and choices through callbacks. The row counts are
// worked out at each call, so they follow the options of the moment.
void InboxModel::wireTriageTrays() {
    // The parts live in the model itself, so they may hold it plainly.
    trays.trayParts.snoozeRowCount = [this] { return static_cast<int>(triageModel.snoozeOptions().size()); };
    trays.trayParts.spaceRowCount = [this] { return static_cast<int>(triageModel.spaceOptions().size()); };
    trays.trayParts.chooseTriageOption = [this](int row) { triageModel.chooseTriageTrayOption(row); };
    // Looks the row up by its id because its place depends on the options before it: after three
    // others it is row 3. Without such a row there is no value, which differs from row 0.
    trays.trayParts.newSpaceRow = [this]() -> std::optional<int> {
        const auto rows = triageModel.spaceOptions();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [](const TriageOption& row) { return row.id == TriageModel::kNewSpaceOptionID; });
        if (found == rows.end()) return std::nullopt;
        return static_cast<int>(found - rows.begin());
    };
    trays.trayParts.confirmNewSpaceName = [this] { triageModel.makeNamedSpace(); };
}

// A missing source throws before anything is built. The steps after make_shared cannot move into
// the constructor: they need a shared pointer to the model, and weak_from_this gives an empty one
// until that exists.
std::shared_ptr<InboxModel> InboxModel::make(Options options) {
    if (!options.source) throw std::invalid_argument("an inbox model needs a source");
    auto model = std::make_shared<InboxModel>(Private{}, std::move(options));
    model->updatePaneHostActions();
    model->triageModel.setOwner(model);
    model->status.setOwner(model);
    model->trays.setOwner(model);
    model->search.setOwner(model);
    model->sidebarItems.setOwner(model);
    model->sidebarEdits.setOwner(model);
    // A save's end asks for a reading begun after it, whose first snapshot shows what was kept.
    model->sidebarEdits.readAgain = [raw = model.get()] {
        // False means that no sidebar reading was ever started, so there is none to repeat. The
        // plain pointer is held by a member of the model itself; a shared one there would keep the
        // model alive for good.
        if (!raw->sidebarTask.get()) return false;
        raw->startSidebarObservation();
        return true;
    };
    model->wireTriageTrays();
    model->wireTodoTray();
    return model;
}

// Members are built in the order the class declares them, whatever the order of this list. time
// and day call clock, and waitForAction copies actionClock, so each must be declared after what it
// reads. Options left unset get system clocks and real sleeps. A source that also implements
// ThreadActions or SpaceEditing serves as that part when none is given; otherwise the cast leaves
// it null.
InboxModel::InboxModel(Private, Options options)
    : collapsed(stackSections(options.collapsedStacks)),
      layout(ThreadListLayout::empty()),
      threadPane(ThreadPaneModel::make(options.source, options.paneActions, options.calendar, options.locale,
                                       options.clock ? options.clock : systemClock(), options.mainExecutor)),
      triageModel(*this, triageFields(),
                  options.actions ? options.actions : std::dynamic_pointer_cast<ThreadActions>(options.source),
                  options.spaceEditing ? options.spaceEditing : std::dynamic_pointer_cast<SpaceEditing>(options.source)),
      search(*this, searchFields()),
      sidebarItems(*this, sidebarItemFields()),
      trays(*this, trayFields()),
      isListAtTop(true),
      keyboardRegion(KeyboardRegion::list),
      feedback(Feedback::silent()),
      source(options.source),
      calendar(options.calendar),
      locale(options.locale),
      clock(options.clock ? options.clock : systemClock()),
      actionClock(options.actionClock ? options.actionClock : systemClock()),
      waitForAction(options.waitForAction ? options.waitForAction
                                          : WaitForAction([actionClock = actionClock](Date date) {
                                                // Uses the lambda's own copy of the clock, so a wait
                                                // does not reach back into the model.
                                                return sleepUntil(actionClock, date);
                                            })),
      opensThreadAt(firstRowToOpen(options)),
      time(RowTimeFormatter(clock(), calendar, locale)),
      day(calendar.dayOfEra(clock())),
      status({.sidebar = sidebar,
              .accountNames = accountNames,
              .phase = phase,
              .search = search.session,
              .storeDamage = storeDamage,
              .threadPane = *threadPane,
              .hasSeenSidebar = hasSeenSidebar,
              .locale = locale,
              .mainExecutor = main_},
             options.upToDateWait ? options.upToDateWait : quietWait(),
             options.syncLineWait ? options.syncLineWait : quietWait()),
      noticeWait(options.noticeWait ? options.noticeWait : quietWait()),
      main_(options.mainExecutor),
      streamRestartWait_(options.streamRestartWait ? options.streamRestartWait : Wait(systemSleep())) {
    bindCommands();
    openThread.setFollowUp([this](const std::optional<ThreadSummary>& old) { openThreadDidStore(old); });
    // A position a lookup finds belongs to the sections it asked.
    sections.setFollowUp([this](const std::vector<ThreadSection>&) { endRevealLookup(); });
    // The follow-up gets the old names, and storing equal ones again does no work.
    accountNames.setFollowUp([this](const Names& old) {
        if (old != accountNames.get()) refreshNames();
    });
}

// A reader notices that the model is gone only when its stream next delivers or fails. Cancelling
// ends it without waiting for that. Tasks that were not started are empty, hence the tests.
InboxModel::~InboxModel() {
    for (const auto* task : {&listTask.get(), &sidebarTask.get()}) {
        if (*task) (*task)->cancel();
    }
    if (revealLookup_) revealLookup_->cancel();
}

// A second call does nothing. The flag also tells queryDidChange that a changed query must restart
// the list; before that it just clears state, and the list opens here with the latest query.
void InboxModel::start() {
    if (hasStarted.get()) return;
    hasStarted.set(true);
    startSidebarObservation();
    startListObservation();
    triageModel.startFailureObservation();
}

// May be called again at any time: the old task is cancelled and a new one takes its place. Space
// and number are fixed for the life of the task, so a stream reopened after a failure asks for the
// same space and its snapshots carry the same number. A failure here is retried without a word in
// the list.
void InboxModel::startSidebarObservation() {
    if (const auto& running = sidebarTask.get()) running->cancel();
    // The new observation's first snapshot replaces what the old one left waiting.
    heldSidebar.reset();
    const auto spaceID = query->spaceID;
    const std::weak_ptr<InboxModel> weak = weak_from_this();
    const std::uint64_t number = sidebarEdits.beginReading();
    StreamReading<SidebarSnapshot> reading{
        [weak, number](SidebarSnapshot snapshot) {
            auto model = weak.lock();
            if (model) model->receiveSidebarSnapshot(std::move(snapshot), number);
            return model != nullptr;
        },
        [weak](const std::exception_ptr&) { return !weak.expired(); },
        [source = source, spaceID] { return source->sidebar(spaceID); },
        streamRestartWait_,
    };
    sidebarTask.set(spawnReading(main_, source->sidebar(spaceID), std::move(reading)));
}

// Cancels the running task, then reads the query as it is now. The copy goes into the callbacks,
// so reopening asks for that same query, and a failure can be told apart from one of the query now
// shown.
void InboxModel::startListObservation() {
    if (const auto& running = listTask.get()) running->cancel();
    // Cleared because a stream is about to run. When the task reopens a stream by itself, its
    // callback clears the flag at that point instead.
    listAwaitsRestart_ = false;
    const auto requested = query.get();
    const std::weak_ptr<InboxModel> weak = weak_from_this();
    StreamReading<ThreadListSnapshot> reading{
        [weak](ThreadListSnapshot snapshot) {
            auto model = weak.lock();
            if (model) model->receiveListSnapshot(std::move(snapshot));
            return model != nullptr;
        },
        [weak, requested](const std::exception_ptr& cause) {
            auto model = weak.lock();
            if (model) model->listStreamFailed(requested, cause);
            return model != nullptr;
        },
        [weak, source = source, requested] {
            if (auto model = weak.lock()) model->listAwaitsRestart_ = false;
            return source->threads(requested);
        },
        streamRestartWait_,
    };
    listTask.set(spawnReading(main_, source->threads(requested), std::move(reading)));
}

// Until the stream comes back the list says it failed, as long as it still shows that query; the
// retry of a failed list restarts the stream at once.
void InboxModel::listStreamFailed(const ThreadQuery& requested, const std::exception_ptr& cause) {
    listAwaitsRestart_ = true;
    // Damage is logged and announced the first time it is found. The retries go on, and without
    // the inner test each of them would announce it again.
    if (isDamagedDatabase(cause)) {
        // Reading it again cannot mend it: the list offers the repair instead of another try.
        if (storeDamage.get() != StoreDamage::found) {
            inboxModelLog().error("The list could not be read: the mail database is damaged");
            storeDamage.set(StoreDamage::found);
            if (announce) announce(std::string(InboxStatus::kDamagedLine));
        }
    } else {
        inboxModelLog().error("The list could not be read: %{public}s", thrownTypeName(cause));
    }
    // Reached for damage as well as for other causes. A failure of a query the user has since left
    // does not touch the phase of the new one.
    if (requested == query.get()) phase.set(ListPhase::failed());
}

// False means that no ended stream is waiting, so the caller has to retry some other way.
// Otherwise the task sitting out its delay is cancelled, and the new one begins again with the
// shortest wait.
bool InboxModel::restartEndedList() {
    if (!listAwaitsRestart_) return false;
    startListObservation();
    return true;
}

// Builds the whole set anew, so it has to run again when the triage actions or the to-do model
// change. Without actions the set holds at most the to-do action.
void InboxModel::updatePaneHostActions() {
    std::set<ThreadPaneAction> hosted;
    if (triageModel.actions) {
        hosted = {ThreadPaneAction::archive, ThreadPaneAction::trash, ThreadPaneAction::toggleRead,
                  ThreadPaneAction::snooze, ThreadPaneAction::addToSpace};
    }
    if (todos.get()) hosted.insert(ThreadPaneAction::todo);
    threadPane->hostActions.set(std::move(hosted));
    // Weak, so the pane's callback does not keep the model that holds the pane alive.
    const std::weak_ptr<InboxModel> weak = weak_from_this();
    threadPane->performHostAction = [weak](ThreadPaneAction action) {
        if (auto model = weak.lock()) model->performHostAction(action);
    };
}

// The query must already be stored. Selected rows are positions in the old list and would point at
// other threads in the new one, so they are cleared before the new reading starts.
void InboxModel::queryDidChange() {
    selectedRow.set(std::nullopt);
    triageModel.extendedRows.set({});
    triageModel.selectionAnchor.reset();
    triageModel.pendingChange.reset();
    openThread.set(std::nullopt);
    isListAtTop.set(true);
    if (hasStarted.get()) startListObservation();
}

void InboxModel::focusList() {
    keyboardRegion.set(KeyboardRegion::list);
    // A to-do place keeps its own selection; the hidden thread list gets none.
    if (selectedRow.get() || showsTodos()) return;
    // Takes the first row of the first run of threads and passes over other kinds: if a header
    // fills row 0, row 1 is selected. A list without threads leaves the selection empty.
    for (const auto& run : layout->runs()) {
        if (std::holds_alternative<ThreadListLayout::Run::Threads>(run.kind)) {
            selectedRow.set(run.start);
            return;
        }
    }
}

void InboxModel::refreshNames() {
    Names spaces;
    for (const auto& space : sidebar->spaces) spaces.emplace(space.id, space.name);
    // A stored name stands in for the account's own; one stored empty leaves the address's label.
    std::vector<AccountSummary> named;
    // Works on a copy, so the sidebar keeps the account's own name. A stored "Work" replaces it, a
    // stored empty name removes it, and without a stored entry it stays.
    for (AccountSummary account : sidebar->accounts) {
        if (const auto stored = accountNames->find(account.id); stored != accountNames->end()) {
            account.shortName = stored->second;
            if (stored->second.empty()) account.shortName.reset();
        }
        named.push_back(std::move(account));
    }
    // Needs the complete list, because labels can be told apart only when all accounts are seen
    // together.
    Names labels = distinctLabels(named);
    if (spaces == spaceNames && labels == accountLabels) return;
    spaceNames = std::move(spaces);
    accountLabels = std::move(labels);
    // The rows are the same but their labels are not, so the version goes up without a new layout
    // and the selection survives. Without a phase the rows are not being shown, and the step is
    // left out.
    if (phase.get()) layoutVersion.set(layoutVersion.get() + 1);
}

}  // namespace velmo
