#include "core/sending/queued_mail.hpp"

#include <cstdint>

#include "core/sending/send_schedule.hpp"

namespace velmo {

bool QueuedMail::isWaitingForItsTime() const noexcept {
    return scheduledFor.has_value() && std::holds_alternative<Phase::Scheduled>(phase.value);
}

bool QueuedMail::wasSentLate() const noexcept {
    if (!scheduledFor || !sentAt) return false;
    std::int64_t delay = 0;
    // Only times far beyond any real date overflow; the later one is then late by far.
    if (__builtin_sub_overflow(sentAt->milliseconds, scheduledFor->milliseconds, &delay)) return *sentAt > *scheduledFor;
    return delay > SendSchedule::lateAfter.count();
}

}  // namespace velmo
