#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "core/sending/follow_up.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Calendar;
class Connection;

// The follow-up transactions of the sending side. Each runs in the transaction its caller opened
// (a write for every change) and throws the store's errors, which roll that transaction back.

// Sets the thread's follow-up to remind at `remindAt`, waiting on the thread's latest message,
// which must be the user's own, labelled sent whatever its From header says
// (FollowUpError::nothingToWaitFor otherwise, writing nothing); a fired one is armed again.
// Without a time the thread's follow-up goes, if it has one.
void setFollowUp(Connection& db, std::string_view accountID, std::string_view threadID,
                 std::optional<Timestamp> remindAt);

// Arms the thread's follow-up again for `remindAt`, unfired and unnotified; nothing when the
// thread has none.
void rearmFollowUp(Connection& db, std::string_view accountID, std::string_view threadID, Timestamp remindAt);

// When a follow-up re-armed at `now` reminds: the calendar's "tomorrow" preset, else a day on.
[[nodiscard]] Timestamp followUpRemindAgainTime(Timestamp now, const Calendar& calendar);

struct FollowUpFiring {
    std::vector<FollowUp> fired{};  // due order, firedAt = now
    std::vector<ThreadRef> outOfInbox{};  // the fired threads to bring back to the inbox, in that order

    bool operator==(const FollowUpFiring&) const = default;
};

// The firing pass: follow-ups answered since are deleted, and so are fired ones whose thread the
// user took out of the inbox; the due ones fire, their threads go to Must see (locally only).
// Bringing the threads back to the inbox is the caller's, in the same transaction.
[[nodiscard]] FollowUpFiring fireDueFollowUps(Connection& db, Timestamp now);

// Whether the table holds any follow-up, the firing pass's cheap first look.
[[nodiscard]] bool hasFollowUps(Connection& db);

// Every follow-up, earliest remind time first.
[[nodiscard]] std::vector<FollowUp> allFollowUps(Connection& db);

}  // namespace velmo
