#pragma once
// Which thread rows still wait for the server and which carry a failed action, from the
// pending-action queue. A row shows pending only after its oldest open action has waited 1.5
// seconds, so actions the server confirms quickly never make a row flicker.
#include <chrono>
#include <map>
#include <optional>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Connection;

struct LocalActionMarks {
    using Date = std::chrono::system_clock::time_point;

    struct Mark {
        std::optional<Date> waitingSince{};  // the oldest queued or running action's creation
        bool hasFailed = false;

        bool operator==(const Mark&) const = default;
    };

    static constexpr std::chrono::milliseconds revealDelay{1500};

    std::map<ThreadID, Mark> marks{};  // empty: every thread is synced

    // Failed beats waiting; waiting shows from waitingSince + 1.5 s on.
    [[nodiscard]] ThreadLocalState localState(const ThreadID& thread, Date now) const;

    // The earliest moment after `now` at which a thread that has not failed turns pending.
    [[nodiscard]] std::optional<Date> nextReveal(Date now) const;

    bool operator==(const LocalActionMarks&) const = default;
};

// One grouped read of the open actions that have a thread and are not sends, in the caller's read
// access. Throws the database error.
[[nodiscard]] LocalActionMarks loadLocalActionMarks(Connection& db);

}  // namespace velmo
