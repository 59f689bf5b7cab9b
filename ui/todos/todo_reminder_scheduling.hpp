#pragma once
#include <asio/awaitable.hpp>

#include <set>
#include <string>
#include <vector>

#include "core/notifications/todo_reminder.hpp"

namespace velmo {

// Where the to-do services hand their reminder plans: it carries a plan out and tells what waits
// and what shows. None of its operations throws; a failure inside is the scheduler's own, logged.
class TodoReminderScheduling {
public:
    virtual ~TodoReminderScheduling() = default;
    // Whether reminders may be shown at all; never asks the user.
    virtual asio::awaitable<bool> isAuthorized() = 0;
    // The ids of the reminders waiting for their minute.
    virtual asio::awaitable<std::set<std::string>> pendingIdentifiers() = 0;
    // The ids of the reminders shown now.
    virtual asio::awaitable<std::set<std::string>> deliveredIdentifiers() = 0;
    // Drops the cancelled waiting reminders, takes the withdrawn ones off the desktop, then
    // schedules each reminder in order, one of an id already waiting replacing it.
    virtual asio::awaitable<void> apply(std::vector<TodoReminder> schedule, std::vector<std::string> cancel,
                                        std::vector<std::string> withdraw, bool playsSound) = 0;
};

}  // namespace velmo
