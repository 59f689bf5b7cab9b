/*
 * Works out when the reminder of a queued mail is due, and supplies the identity, the refusal
 * error and the hashes of follow-ups.
 */
#include "core/sending/follow_up.hpp"

#include <cstdint>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {
constexpr std::int64_t kFollowUpDefaultInterval = 86'400'000;  // one day
}  // namespace

std::string FollowUp::id() const { return accountID + "/" + threadID; }

Timestamp FollowUp::remindAtFor(Timestamp chosen, std::optional<Timestamp> scheduledFor, Timestamp sentAt) noexcept {
    // A mail that was not scheduled keeps the chosen time as it is, whatever sentAt says.
    if (!scheduledFor) return chosen;
    // Scheduled for 10:00, reminder chosen for 12:00, sent at 10:07: the interval is two hours and
    // the result 12:07. With 09:00 chosen the interval is negative, so a day is used and it
    // reminds at 10:07 the next day.
    std::int64_t interval = chosen.milliseconds - scheduledFor->milliseconds;
    if (interval <= 0) interval = kFollowUpDefaultInterval;
    return Timestamp{sentAt.milliseconds + interval};
}

FollowUpError::FollowUpError(Case which) : std::runtime_error("nothingToWaitFor"), which_(which) {}

FollowUpError FollowUpError::nothingToWaitFor() { return FollowUpError(Case::nothingToWaitFor); }

}  // namespace velmo

std::size_t std::hash<velmo::FollowUpError>::operator()(const velmo::FollowUpError& error) const noexcept {
    return velmo::hashFields(error.which());
}

std::size_t std::hash<velmo::FollowUp>::operator()(const velmo::FollowUp& f) const noexcept {
    return velmo::hashFields(f.accountID, f.threadID, f.sentAt, f.remindAt, f.firedAt);
}
