/*
 * Runs the rounds that sync the to-dos in memory, when that is in use, and then bring the
 * scheduler's reminders in line with the list. The list's change hook, the cloud's callback and a
 * switch of folder all end in requestSyncRound, where two plain flags fold a burst of requests
 * into one further round. Those flags have no lock, so a change told from another thread is first
 * posted to the main executor. startTodoSync must run first: it supplies the list and the store
 * the rest works on.
 */
#include "ui/todos/todo_services.hpp"

#include <exception>
#include <utility>
#include <vector>

#include <asio/post.hpp>

#include "core/notifications/todo_reminder_planner.hpp"
#include "core/todos/cloud_todo_sync.hpp"
#include "core/todos/in_memory_todo_cloud.hpp"
#include "core/todos/todo_sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

const Logger& servicesLog() {
    static const Logger logger("velmo", "todos");
    return logger;
}

}  // namespace

// A scripted run's sync: the engine keeps a reference to its store, so both live here together,
// and a round holds the whole for as long as it runs, even when a new start replaced it.
struct TodoServices::MemorySync {
    MemorySync(Store opened, Clock clock, const asio::any_io_executor& workers)
        : store(std::move(opened)),
          cloud(InMemoryTodoCloud::make()),
          engine(store, cloud->device(), std::move(clock), workers) {}
    // The order of these members matters: the engine is built last, from the store and the cloud's
    // device, and destroyed first.
    Store store;
    std::shared_ptr<InMemoryTodoCloud> cloud;
    TodoSyncEngine engine;
};

std::shared_ptr<TodoServices> TodoServices::make(Options options) {
    // The service must be owned by a shared_ptr, because the hooks and tasks below take
    // weak_from_this, which stays empty otherwise.
    return std::make_shared<TodoServices>(Private{}, std::move(options));
}

TodoServices::TodoServices(Private, Options options)
    : scheduler_(std::move(options.scheduler)),
      settings_(std::move(options.settings)),
      main_(std::move(options.main)),
      workers_(options.workers ? std::move(options.workers) : AsyncRuntime::shared().workers()),
      clock_(options.clock ? std::move(options.clock) : Clock([] { return std::chrono::system_clock::now(); })),
      calendar_(std::move(options.calendar)),
      locale_(std::move(options.locale)),
      syncsInMemory_(options.syncsInMemory),
      makeCloudSync_(std::move(options.makeCloudSync)) {}

TodoServices::~TodoServices() {
    if (round_) round_->cancel();
}

std::shared_ptr<InMemoryTodoCloud> TodoServices::memoryCloud() const {
    return memorySync_ ? memorySync_->cloud : nullptr;
}

void TodoServices::startTodoSync(const std::shared_ptr<TodoListModel>& list, Store store) {
    todos_ = list;
    if (list) {
        // Holds the service weakly, so a list that outlives it calls into nothing.
        list->onChange = [weak = weak_from_this()] {
            if (const auto services = weak.lock()) services->syncAfterLocalChange();
        };
    }
    // Clears what an earlier call left, the cloud sync before the store it was made over. Just one
    // branch below fills its part again, so the in-memory sync and the kept store are never both
    // present.
    memorySync_.reset();
    cloudSync_.reset();
    store_.reset();
    if (syncsInMemory_) {
        memorySync_ = std::make_shared<MemorySync>(std::move(store), clock_, workers_);
    } else {
        store_ = std::move(store);
        startCloudSync();
    }
    syncAfterLocalChange();
}

void TodoServices::followSyncFolder() {
    // Empty before startTodoSync and throughout scripted runs; in both there is no cloud sync to
    // switch.
    if (!store_) return;
    // Lets go of the old folder's sync before the new one is made. If none is made, the member
    // stays empty and the to-dos remain local.
    cloudSync_.reset();
    startCloudSync();
    syncAfterLocalChange();
}

void TodoServices::startCloudSync() {
    if (!makeCloudSync_) return;
    // The callback may come from any thread and after the service is gone, so it only locks the
    // weak pointer and leaves the move to the main thread to handleRemoteChange.
    cloudSync_ = makeCloudSync_(*store_, [weak = weak_from_this()] {
        if (const auto services = weak.lock()) services->handleRemoteChange();
    });
    if (cloudSync_) cloudSync_->start();
}

void TodoServices::syncAfterLocalChange() {
    // The cloud engine hears of the outbox first; the in-memory sync sends it at each round's start.
    if (cloudSync_) cloudSync_->noteLocalChanges();
    requestSyncRound();
}

void TodoServices::handleRemoteChange() {
    // The flags of requestSyncRound are touched only after this hop. The service is held weakly
    // again, as it may go while the post is queued.
    asio::post(main_, [weak = weak_from_this()] {
        if (const auto services = weak.lock()) services->requestSyncRound();
    });
}

void TodoServices::setCalendar(Calendar calendar) { calendar_ = std::move(calendar); }

void TodoServices::requestSyncRound() {
    // Three requests during one round set the same flag three times, so a single round follows. It
    // reads the list afresh and thereby covers all three.
    if (isRoundRunning_) {
        isRoundPending_ = true;
        return;
    }
    ++roundsBegun_;
    // Marked before the spawn: on the main thread the round may run to its end inside it.
    isRoundRunning_ = true;
    round_ = Task::spawn(main_, [weak = weak_from_this()] { return runRound(weak); });
}

asio::awaitable<void> TodoServices::runRound(std::weak_ptr<TodoServices> weak) {
    // Kept until the round ends, so the members stay valid across each suspension. If the service
    // went before the task began, there is nothing to do.
    const auto services = weak.lock();
    if (!services) co_return;
    try {
        co_await services->runSyncRound();
    } catch (const std::exception&) {
        // A cancelled round leaves here, without clearing the running flag or starting the owed
        // round. Other failures are logged and the flags below are still settled.
        if (isCancellation(std::current_exception())) throw;
        servicesLog().error("A to-do round failed: %{public}s", std::string_view(thrownTypeName(std::current_exception())));
    }
    // Must be cleared before the owed round is asked for; otherwise requestSyncRound would take
    // this round as still running and merely set the pending flag again.
    services->isRoundRunning_ = false;
    if (services->isRoundPending_) {
        services->isRoundPending_ = false;
        services->requestSyncRound();
    }
}

asio::awaitable<void> TodoServices::runSyncRound() {
    // The local copy keeps the store and engine alive while the sync is suspended, even if
    // startTodoSync replaces the member meanwhile.
    if (const std::shared_ptr<MemorySync> sync = memorySync_) {
        try {
            (void)co_await sync->engine.sync();
        } catch (const std::exception&) {
            if (isCancellation(std::current_exception())) throw;
            // The reminders do not depend on the sync: the round goes on.
            servicesLog().error("The in-memory to-do sync failed: %{public}s",
                                std::string_view(thrownTypeName(std::current_exception())));
        }
    }
    if (todos_.expired()) co_return;
    const NotificationSettings settings = co_await settings_();
    std::vector<TodoEntry> entries;
    {
        // The list is locked only after the settings have arrived and released with this block, so
        // no suspension keeps it alive. It may have gone during the wait, hence the second check.
        const std::shared_ptr<TodoListModel> list = todos_.lock();
        if (!list) co_return;
        entries = list->reminderEntries();
    }
    const auto now = clock_();
    // Time and calendar are fixed once for both planning steps. A setCalendar during the waits
    // below affects the next round and cannot mix two zones in this one.
    const Calendar calendar = calendar_;
    std::vector<TodoReminder> wanted;
    // Without permission the wanted reminders stay empty, but the round goes on to compare and
    // apply.
    if (co_await scheduler_->isAuthorized()) {
        wanted = TodoReminderPlanner::planTodoReminders(entries, settings, now, calendar, locale_);
    }
    const std::set<std::string> pending = co_await scheduler_->pendingIdentifiers();
    const std::set<std::string> delivered = co_await scheduler_->deliveredIdentifiers();
    // Compares the wanted reminders with the pending and delivered ones and yields three lists:
    // what to schedule, cancel and withdraw.
    TodoReminderPlanner::Plan plan = TodoReminderPlanner::plan(wanted, pending, delivered, entries, now, calendar);
    co_await scheduler_->apply(std::move(plan.schedule), std::move(plan.cancel), std::move(plan.withdraw),
                               settings.playsSound);
}

}  // namespace velmo
