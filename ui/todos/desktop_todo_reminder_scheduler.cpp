/*
 * Holds to-do reminders until their minute comes, posts them as desktop notifications and keeps a
 * JSON record so that they survive a restart. make reads the record and starts one waiting task;
 * apply takes the changes of a plan, saves, posts what is overdue and starts the wait anew. The
 * mutex guards three collections: pending reminders, missed ones that were already due when the
 * record was read, and the ids of delivered ones. It is released before file writes and before any
 * co_await.
 */
#include "ui/todos/desktop_todo_reminder_scheduler.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/notifications/notification_operation.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

const Logger& reminderLog() {
    static const Logger logger("Velmo", "Notify");
    return logger;
}

using ReminderMilliseconds = std::chrono::milliseconds;

// The date is written in whole milliseconds since the epoch and finer parts are cut off. The sound
// setting is stored per reminder, as it was when the plan was applied.
nlohmann::json waitingJson(const DesktopTodoReminderScheduler::Waiting& waiting) {
    const auto& reminder = waiting.reminder;
    return {{"id", reminder.id},
            {"todoID", reminder.todoID},
            {"fireDate", std::chrono::duration_cast<ReminderMilliseconds>(reminder.fireDate.time_since_epoch()).count()},
            {"title", reminder.title},
            {"body", reminder.body},
            {"playsSound", waiting.playsSound}};
}

// Throws the JSON library's errors for an entry that does not read whole.
DesktopTodoReminderScheduler::Waiting waitingFrom(const nlohmann::json& json) {
    DesktopTodoReminderScheduler::Waiting waiting;
    const auto fireDate = TodoReminder::Date(ReminderMilliseconds(json.at("fireDate").get<std::int64_t>()));
    waiting.reminder = TodoReminder::make(json.at("todoID").get<std::string>(), fireDate,
                                          json.at("title").get<std::string>(), json.at("body").get<std::string>());
    // make works out the id from the to-do and the date. An entry whose stored id differs is
    // refused, since plans could not address it by the id they know.
    if (waiting.reminder.id != json.at("id").get<std::string>()) throw std::invalid_argument("a reminder's id is not its to-do's");
    waiting.playsSound = json.at("playsSound").get<bool>();
    return waiting;
}

NotificationPost reminderPost(const DesktopTodoReminderScheduler::Waiting& waiting) {
    // The reminder's id doubles as the notification's, so a later withdrawal by that id finds it.
    return NotificationPost{.identifier = waiting.reminder.id,
                            .groupID = std::string(DesktopTodoReminderScheduler::kGroup),
                            .title = waiting.reminder.title,
                            .body = waiting.reminder.body,
                            .target = waiting.reminder.target(),
                            .presentation = NotificationPost::Presentation::alert,
                            .playsSound = waiting.playsSound};
}

}  // namespace

// A reminder for 09:30:45 is due from 09:30:00, so it may show up to a minute early but not late
// by its seconds.
TodoReminder::Date DesktopTodoReminderScheduler::postingMinute(TodoReminder::Date fireDate) noexcept {
    return std::chrono::floor<std::chrono::minutes>(fireDate);
}

// Loading and arming come after construction because weak_from_this gives nothing until a
// shared_ptr owns the object. The load goes first so that the wait finds the pending reminders.
std::shared_ptr<DesktopTodoReminderScheduler> DesktopTodoReminderScheduler::make(Options options) {
    auto made = std::make_shared<DesktopTodoReminderScheduler>(Private{}, std::move(options));
    made->load();
    made->rearm();
    return made;
}

DesktopTodoReminderScheduler::DesktopTodoReminderScheduler(Private, Options options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
    if (!options_.sleep) options_.sleep = systemSleep();
    // Without a file path there is no record: load and save return at once and the reminders live
    // in memory.
    if (!options_.file.empty()) files_.emplace(ReplacedFiles::ofFile(options_.file));
}

DesktopTodoReminderScheduler::~DesktopTodoReminderScheduler() {
    // The task holds just a weak pointer while it sleeps, so this destructor can run in the middle
    // of a wait.
    if (wait_) wait_->cancel();
}

void DesktopTodoReminderScheduler::load() {
    if (options_.file.empty()) return;
    std::error_code missing;
    // The error_code form does not throw; a path that cannot be examined counts as having no
    // record.
    if (!std::filesystem::exists(options_.file, missing)) return;
    try {
        std::ifstream in(options_.file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json json = nlohmann::json::parse(text.str());
        // Entries are read into locals first, so one that fails part of the way leaves the members
        // as they were.
        std::map<std::string, Waiting> pending;
        std::set<std::string> delivered;
        for (const nlohmann::json& entry : json.at("pending")) {
            Waiting waiting = waitingFrom(entry);
            std::string id = waiting.reminder.id;
            pending.insert_or_assign(std::move(id), std::move(waiting));
        }
        for (const nlohmann::json& entry : json.at("delivered")) delivered.insert(entry.get<std::string>());
        const auto now = options_.clock();
        const std::lock_guard lock(mutex_);
        delivered_ = std::move(delivered);
        for (auto& [identifier, waiting] : pending) {
            // With the clock at 10:00:20, a reminder for 10:00:50 counts as missed and one for
            // 10:01:00 as pending. postDue does not look at the missed ones; they stay until
            // apply.
            if (postingMinute(waiting.reminder.fireDate) <= now) missed_.insert_or_assign(identifier, std::move(waiting));
            else pending_.insert_or_assign(identifier, std::move(waiting));
        }
    } catch (const std::exception&) {
        reminderLog().error("The to-do reminders' record does not read, so none waits: %{public}s",
                            std::string_view(thrownTypeName(std::current_exception())));
    }
}

void DesktopTodoReminderScheduler::save() {
    if (!files_) return;
    // Both arrays are written even when empty, because load reads them with at, which throws for a
    // key that is not there.
    nlohmann::json json{{"pending", nlohmann::json::array()}, {"delivered", nlohmann::json::array()}};
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [identifier, waiting] : pending_) json["pending"].push_back(waitingJson(waiting));
        // Missed reminders wait until the first plan decides on them.
        for (const auto& [identifier, waiting] : missed_) json["pending"].push_back(waitingJson(waiting));
        for (const std::string& identifier : delivered_) json["delivered"].push_back(identifier);
    }
    try {
        std::filesystem::create_directories(options_.file.parent_path());
        files_->replace(options_.file.filename(), json.dump() + "\n");
    } catch (const std::exception&) {
        // A failed write is logged and no more; the reminders in memory go on as before.
        reminderLog().error("The to-do reminders' record could not be written: %{public}s",
                            std::string_view(thrownTypeName(std::current_exception())));
    }
}

// The desktop is not asked for permission here; if it refuses, that shows when post calls the
// presenter.
asio::awaitable<bool> DesktopTodoReminderScheduler::isAuthorized() { co_return true; }

asio::awaitable<std::set<std::string>> DesktopTodoReminderScheduler::pendingIdentifiers() {
    std::set<std::string> identifiers;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [identifier, waiting] : pending_) identifiers.insert(identifier);
    }
    co_return identifiers;
}

asio::awaitable<std::set<std::string>> DesktopTodoReminderScheduler::deliveredIdentifiers() {
    std::set<std::string> identifiers;
    {
        const std::lock_guard lock(mutex_);
        identifiers = delivered_;
        // Missed reminders are reported as delivered, so the plan sees them as past their time and
        // can withdraw them.
        for (const auto& [identifier, waiting] : missed_) identifiers.insert(identifier);
    }
    co_return identifiers;
}

// Cancel and withdraw are handled before schedule, so an id that is both cancelled and scheduled
// ends up pending with the new content.
asio::awaitable<void> DesktopTodoReminderScheduler::apply(std::vector<TodoReminder> schedule,
                                                          std::vector<std::string> cancel,
                                                          std::vector<std::string> withdraw, bool playsSound) {
    // Keeps the object alive while post is awaited.
    const auto self = shared_from_this();
    std::vector<std::string> shownWithdrawn;
    std::vector<Waiting> missedDue;
    {
        const std::lock_guard lock(mutex_);
        for (const std::string& identifier : cancel) {
            pending_.erase(identifier);
            missed_.erase(identifier);
        }
        for (const std::string& identifier : withdraw) {
            // The desktop is asked to withdraw just those ids that were recorded as delivered.
            if (delivered_.erase(identifier) > 0) shownWithdrawn.push_back(identifier);
            // A missed reminder the plan withdraws was never shown: its to-do is no longer due.
            missed_.erase(identifier);
        }
        for (TodoReminder& reminder : schedule) {
            // A missed reminder scheduled again waits for its new time and is not also shown now.
            missed_.erase(reminder.id);
            // Copied before the reminder is moved into the map, as the move may empty its id.
            std::string identifier = reminder.id;
            pending_.insert_or_assign(std::move(identifier), Waiting{std::move(reminder), playsSound});
        }
        // What missed its minute and the plan kept is still due: it shows now, once.
        for (auto& [identifier, waiting] : missed_) missedDue.push_back(std::move(waiting));
        missed_.clear();
    }
    // Saved before posting: the overdue reminders are out of the record by now, so a restart in
    // the middle does not show them a second time.
    save();
    if (!shownWithdrawn.empty() || !missedDue.empty()) co_await post(std::move(missedDue), std::move(shownWithdrawn));
    // The new plan may hold an earlier minute than the one being waited for, or the wait may have
    // ended for lack of reminders.
    rearm();
}

asio::awaitable<void> DesktopTodoReminderScheduler::post(std::vector<Waiting> due, std::vector<std::string> withdrawn) {
    const std::shared_ptr<NotificationPresenting> presenter = options_.presenter ? options_.presenter() : nullptr;
    if (!presenter) {
        if (!due.empty()) reminderLog().info("%ld to-do reminders are not shown: this run has no presenter",
                                             static_cast<long>(due.size()));
        // Without a presenter the due reminders are dropped and not counted as delivered.
        co_return;
    }
    std::vector<NotificationOperation> operations;
    for (std::string& identifier : withdrawn) {
        operations.push_back({NotificationOperation::Withdraw{std::move(identifier)}});
    }
    // Withdrawals come before posts in the same batch, so old notifications go first.
    for (const Waiting& waiting : due) operations.push_back({NotificationOperation::Post{reminderPost(waiting)}});
    try {
        co_await presenter->apply(std::move(operations));
    } catch (const std::exception&) {
        // The desktop refused: the reminders are not shown, and are not offered again.
        reminderLog().error("The desktop refused to-do reminders: %{public}s",
                            std::string_view(thrownTypeName(std::current_exception())));
        co_return;
    }
    if (due.empty()) co_return;
    {
        // Recorded after the presenter accepted them, so a refused reminder does not count as
        // delivered.
        const std::lock_guard lock(mutex_);
        for (const Waiting& waiting : due) delivered_.insert(waiting.reminder.id);
    }
    save();
}

asio::awaitable<std::optional<TodoReminder::Date>> DesktopTodoReminderScheduler::postDue() {
    const auto self = shared_from_this();
    // Read once, so all reminders in this pass are compared with the same moment.
    const auto now = options_.clock();
    std::vector<Waiting> due;
    std::optional<TodoReminder::Date> next;
    {
        const std::lock_guard lock(mutex_);
        for (auto found = pending_.begin(); found != pending_.end();) {
            const auto minute = postingMinute(found->second.reminder.fireDate);
            if (minute <= now) {
                due.push_back(std::move(found->second));
                found = pending_.erase(found);
                continue;
            }
            // The earliest minute among those left: with 10:05 and 10:02 remaining it is 10:02,
            // and with none it stays empty.
            next = next ? std::min(*next, minute) : minute;
            ++found;
        }
    }
    if (!due.empty()) {
        // The due reminders leave the record before they are shown, so a restart while posting
        // does not take them for missed.
        save();
        std::vector<std::string> nothingWithdrawn;
        co_await post(std::move(due), std::move(nothingWithdrawn));
    }
    co_return next;
}

asio::awaitable<void> DesktopTodoReminderScheduler::waitAndPost(std::weak_ptr<DesktopTodoReminderScheduler> weak) {
    for (;;) {
        auto self = weak.lock();
        if (!self) co_return;
        const std::optional<TodoReminder::Date> next = co_await self->postDue();
        // With nothing pending the task ends; the rearm in apply starts another.
        if (!next) co_return;
        // A long wait is cut into pieces, and the clock is read again after each, so a change of
        // the system time is noticed.
        const Duration wait = std::min<Duration>(*next - self->options_.clock(), kLongestWait);
        // Copied, because options_ may be gone once self is released below.
        Sleep sleep = self->options_.sleep;
        // Holding on during the sleep would keep the scheduler alive until its next reminder.
        self.reset();
        if (wait > Duration::zero()) co_await sleep(wait);
    }
}

void DesktopTodoReminderScheduler::rearm() {
    // The wait may begin at once on this thread and take the state's lock itself.
    if (wait_) wait_->cancel();
    wait_ = Task::spawn(options_.executor, [weak = weak_from_this()] { return waitAndPost(weak); });
}

}  // namespace velmo
