// The session's to-dos: a list made for each inbox model over the database the window shows, the
// to-do services of the whole session, the answers to to-do reminders and the rounds that the
// date, the zone, the clock and the notification settings ask for.
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/notifications/notification_navigation.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "core/todos/cloud_todo_sync.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/cloud/directory_cloud_database.hpp"
#include "platform/files/inotify_folder_watcher.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_response.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/calendar/time_changes.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/random/random_uuid.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/application_locale.hpp"
#include "ui/session/settings_cloud.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/todos/desktop_todo_reminder_scheduler.hpp"
#include "ui/todos/recording_todo_reminder_scheduler.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_services.hpp"
#include "ui/todos/todo_thread_lookup.hpp"

namespace velmo {
namespace {

const Logger& todoSessionLog() {
    static const Logger logger("velmo", "session");
    return logger;
}

asio::awaitable<NotificationSettings> todoNotificationSettings(std::shared_ptr<SessionNotificationControl> control) {
    co_return co_await control->settings();
}

// A reminder's Done marks its to-do done when it is still open; a click shows the to-do.
asio::awaitable<std::optional<NotificationNavigation>> answerTodoReminder(std::weak_ptr<AppSession> weak,
                                                                          NotificationResponse response,
                                                                          std::string todoID) {
    // The session is held weakly, so an answer that comes after it has gone does nothing and leads
    // nowhere.
    const auto session = weak.lock();
    if (!session) co_return std::nullopt;
    if (const auto* action = std::get_if<NotificationResponse::Action>(&response.value)) {
        if (action->action != NotificationAction::markTodoDone) co_return std::nullopt;
        const auto& inbox = session->model.get();
        // The list is looked up when the answer comes, not when the hook was set, so after a
        // rebuild the answer reaches the new model's list. The copied pointer keeps that list
        // alive through the toggle.
        const std::shared_ptr<TodoListModel> list = inbox ? inbox->todos.get() : nullptr;
        if (!list) co_return std::nullopt;
        const std::optional<TodoEntry> found = list->entry(todoID);
        // toggleDone flips the state, so without the completedAt test a second Done would reopen
        // the to-do. An id the list does not know gives an empty entry and changes nothing.
        if (found && !found->todo.completedAt) list->toggleDone(todoID);
        co_return std::nullopt;
    }
    if (std::holds_alternative<NotificationResponse::Open>(response.value)) {
        co_return NotificationNavigation{NotificationNavigation::Todo{std::move(todoID)}};
    }
    co_return std::nullopt;
}

// Ends with the stream or with the session. The parameters are values, so the coroutine's frame
// owns them after the lambda that started it returns.
asio::awaitable<void> followTimeChanges(std::weak_ptr<AppSession> weak, std::shared_ptr<AsyncStream<TimeChange>> changes) {
    while (std::optional<TimeChange> change = co_await changes->next()) {
        // Locked anew for each change and released at the end of the loop body, so that waiting
        // for the next change does not keep the session alive.
        const auto session = weak.lock();
        if (!session) co_return;
        session->todosDateChanged(change->calendar);
        // A clock change gets both calls: first the refresh that midnight and zone changes also
        // get, then the session's own handling of a set clock.
        if (change->kind == TimeChange::Kind::clock) session->wallClockSet();
    }
}

}  // namespace

// Any one of a scripted run, a recording run or fake accounts is enough to choose the recording
// scheduler. The session must already be owned by a shared_ptr, since weak_from_this would
// otherwise give an empty pointer and no presenter would be found.
std::shared_ptr<TodoReminderScheduling> AppSession::makeReminderScheduler() {
    // What keeps off the desktop records its reminders where the debug driver reads them.
    if (options_.isScripted || options_.recordsNotifications || (accounts_ && accounts_->fake())) {
        return std::make_shared<RecordingTodoReminderScheduler>(environment_.notificationDesktop.recordFolder);
    }
    // Without a product folder ($XDG_DATA_HOME or $HOME) the reminders last as long as the run.
    std::filesystem::path file;
    if (environment_.supportFolder) file = *environment_.supportFolder / DesktopTodoReminderScheduler::kFileName;
    return DesktopTodoReminderScheduler::make(
        {.file = std::move(file),
         .presenter = [weak = weak_from_this()]() -> std::shared_ptr<NotificationPresenting> {
             // The presenter is looked up at each call rather than stored, so notifications made
             // or replaced after the scheduler are still found. Without a session or notifications
             // the answer is null.
             const auto session = weak.lock();
             const auto& shown = session ? session->notifications.get() : nullptr;
             return shown ? shown->presenter() : nullptr;
         },
         .executor = environment_.main,
         .clock = environment_.clock});
}

namespace {

// The to-dos' sync through the sync folder the user chose, writing as the settings sync's device;
// none without a folder or when the folder is refused (logged where it is opened).
std::function<std::shared_ptr<CloudTodoSync>(Store, std::function<void()>)> folderTodoSync(std::shared_ptr<UserDefaults> defaults,
                                                                                          Clock clock,
                                                                                          asio::any_io_executor workers) {
    // The chosen folder is read inside the returned factory, so a call opens whichever folder the
    // defaults name at that moment. The lambda is not mutable: it copies its captures and can be
    // called again.
    return [defaults = std::move(defaults), clock = std::move(clock), workers = std::move(workers)](
               Store store, std::function<void()> onRemoteChange) -> std::shared_ptr<CloudTodoSync> {
        if (!defaults) return nullptr;
        const auto folder = DirectoryKeyValueStore::chosenFolder(*defaults);
        if (!folder) return nullptr;
        auto database = DirectoryCloudDatabase::open(
            {.folder = *folder, .device = SettingsCloud::ordinaryDevice(*defaults), .order = CloudTodoSync::recordOrder});
        if (!database) return nullptr;
        std::shared_ptr<FolderWatcher> watcher;
        try {
            watcher = std::make_shared<InotifyFolderWatcher>();
        } catch (const std::exception&) {
            // The engine still rescans at its interval without one.
            todoSessionLog().error("The to-do cloud is not watched: %{public}s", thrownTypeName(std::current_exception()));
        }
        // Must be read before the call below: its initialisers run in the order written, so
        // .database has already moved the pointer away by the time .watched is set.
        const auto journals = database->journals();
        return CloudTodoSync::make({.store = std::move(store),
                                    .defaults = defaults,
                                    .database = std::move(database),
                                    .clock = clock ? clock : systemClock(),
                                    .onRemoteChange = std::move(onRemoteChange),
                                    .engine = AsyncRuntime::shared().blocking(),
                                    .tasks = workers,
                                    .sleep = systemSleep(),
                                    .watcher = std::move(watcher),
                                    .watched = journals});
    };
}

}  // namespace

// Points both syncs at the folder now chosen, settings first and then to-dos. The to-do half is
// skipped while makeTodoServices has not yet run.
void AppSession::followSyncFolder() {
    checkMainThread();
    settingsCloud_.followChosenFolder();
    if (todoServices_) todoServices_->followSyncFolder();
}

// Run this before makeTodoList, which starts a list's sync only when the services exist, and once
// a shared_ptr owns the session, as makeReminderScheduler needs. A scripted run syncs in memory
// and gets no cloud factory, so its to-dos do not touch the chosen folder.
void AppSession::makeTodoServices() {
    todoServices_ = TodoServices::make({.scheduler = makeReminderScheduler(),
                                        .settings = [control = notificationControl_] {
                                            return todoNotificationSettings(control);
                                        },
                                        .main = environment_.main,
                                        .workers = environment_.workers,
                                        .clock = environment_.clock,
                                        .calendar = Calendar::current(),
                                        .locale = ApplicationLocale::current(),
                                        .syncsInMemory = options_.isScripted,
                                        .makeCloudSync = options_.isScripted ? nullptr
                                                                             : folderTodoSync(environment_.defaults, environment_.clock,
                                                                                              environment_.workers)});
}

// Ties a new list to the current inbox model, the services and the notifications. Run it again for
// a new model, after the source, database and notifications are set, because it reads them here
// and does not follow later changes.
void AppSession::makeTodoList() {
    checkMainThread();
    const auto& inbox = model.get();
    if (!inbox) return;
    // The to-dos live beside the mail shown; the practice mailbox keeps them in its own database.
    std::optional<Store> todoStore = database.get() ? database.get() : store_;
    if (!todoStore) return;
    auto list = TodoListModel::make(*todoStore,
                                    {.lookup = std::dynamic_pointer_cast<TodoThreadLookup>(source.get()),
                                     .calendar = Calendar::current(),
                                     .locale = ApplicationLocale::current(),
                                     .clock = environment_.clock,
                                     .makeID = [] { return randomUUID(); },
                                     .mainExecutor = environment_.main});
    list->announce = environment_.announce;
    inbox->attachTodos(list);
    if (todoServices_) todoServices_->startTodoSync(list, std::move(*todoStore));
    if (const auto& current = notifications.get()) {
        // Holds the session weakly, because the session owns the notifications that keep this hook
        // and a strong pointer would form a cycle.
        current->respondToTodo = [weak = weak_from_this()](NotificationResponse response, std::string todoID) {
            return answerTodoReminder(weak, std::move(response), std::move(todoID));
        };
    }
}

std::vector<PaletteCommand> AppSession::todoCommands() {
    const auto& inbox = model.get();
    return inbox ? inbox->todoPaletteCommands() : std::vector<PaletteCommand>{};
}

// The time changes are wired last because failing to follow them returns early: a step added after
// them would be skipped in that case, while the palette and the settings stay connected.
void AppSession::wireTodos() {
    checkMainThread();
    commandRegistry_->registerProvider("todos", [weak = weak_from_this()](const CommandContext&) {
        const auto session = weak.lock();
        return session ? session->todoCommands() : std::vector<PaletteCommand>{};
    });
    if (settings_) {
        todoNotificationSettings_ = settings_->notifications().subscribe([weak = weak_from_this()] {
            if (const auto session = weak.lock(); session && session->todoServices_) {
                session->todoServices_->requestSyncRound();
            }
        });
    }
    timeChanges_ = environment_.timeChanges;
    if (!timeChanges_) {
        try {
            timeChanges_ = std::make_shared<SystemTimeChanges>();
        } catch (const std::exception&) {
            todoSessionLog().error("This computer's time changes cannot be followed: %{public}s",
                                   std::string_view(thrownTypeName(std::current_exception())));
            return;
        }
    }
    // Shared so that the lambda and the coroutine it starts hold the same stream; the coroutine
    // has its own copy of the pointer and does not rely on the lambda's captures.
    auto changes = std::make_shared<AsyncStream<TimeChange>>(timeChanges_->changes());
    timeChangesTask_ = Task::spawn(environment_.main, [weak = weak_from_this(), changes] {
        return followTimeChanges(weak, changes);
    });
}

// Serves a new day, a new zone and a set clock alike. The inbox and the list are refreshed first,
// and a missing model or list does not stop the round.
void AppSession::todosDateChanged(const Calendar& calendar) {
    checkMainThread();
    if (const auto& inbox = model.get()) {
        inbox->refreshDay();
        if (const auto& list = inbox->todos.get()) list->refreshToday();
    }
    if (!todoServices_) return;
    // The calendar goes in first so that the round asked for next reckons with the new one.
    todoServices_->setCalendar(calendar);
    todoServices_->requestSyncRound();
}

}  // namespace velmo
