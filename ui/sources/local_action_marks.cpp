/*
 * Turns the open rows of the action queue into one mark per thread, then answers from those marks
 * alone. Loading folds the grouped rows into the map; `localState` and `nextReveal` only read it
 * and take the time from the caller. The two share the same reveal moment, so a caller can wait
 * until `nextReveal` and then find the thread pending.
 */
#include "ui/sources/local_action_marks.hpp"

#include "core/store/action_kind.hpp"
#include "core/store/action_state.hpp"
#include "core/store/timestamp.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// Grouping by state as well gives a thread one row for each open state, so the loader has to merge
// them.
constexpr std::string_view kOpenActionGroups = R"sql(
SELECT account_id, thread_id, state, MIN(created_at)
FROM pending_action
WHERE state != :done AND thread_id IS NOT NULL AND kind != :send
GROUP BY account_id, thread_id, state
)sql";

}  // namespace

LocalActionMarks loadLocalActionMarks(Connection& db) {
    LocalActionMarks result;
    const SqlArguments arguments{{":done", rawValue(ActionState::done)}, {":send", rawValue(ActionKind::send)}};
    db.forEachRow(kOpenActionGroups, arguments, [&result](const Row& row) {
        LocalActionMarks::Mark& mark = result.marks[ThreadID{row.text(0), row.text(1)}];
        // A failed row's time is dropped; a waiting row of the same thread still sets
        // `waitingSince`, in whichever order the rows come.
        if (row.text(2) == rawValue(ActionState::failed)) {
            mark.hasFailed = true;
            return;
        }
        const LocalActionMarks::Date created = Timestamp{row.int64(3)}.date();
        // Keeps the older time across states: queued since 5000 ms and running since 2000 ms gives
        // 2000 ms.
        if (!mark.waitingSince || created < *mark.waitingSince) mark.waitingSince = created;
    });
    return result;
}

ThreadLocalState LocalActionMarks::localState(const ThreadID& thread, Date now) const {
    const auto found = marks.find(thread);
    if (found == marks.end()) return ThreadLocalState::synced;
    if (found->second.hasFailed) return ThreadLocalState::failed;
    const auto& since = found->second.waitingSince;
    if (since && *since + revealDelay <= now) return ThreadLocalState::pending;
    return ThreadLocalState::synced;
}

std::optional<LocalActionMarks::Date> LocalActionMarks::nextReveal(Date now) const {
    std::optional<Date> earliest;
    for (const auto& entry : marks) {
        const Mark& mark = entry.second;
        if (mark.hasFailed || !mark.waitingSince) continue;
        const Date reveal = *mark.waitingSince + revealDelay;
        // Strictly later than `now`, because at the reveal moment itself `localState` already
        // answers pending.
        if (reveal > now && (!earliest || reveal < *earliest)) earliest = reveal;
    }
    return earliest;
}

}  // namespace velmo
