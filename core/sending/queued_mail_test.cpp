/*
 * Pins down two questions asked of an outbox entry: whether it went out late and whether it is
 * still waiting for its scheduled time.
 */
#include "core/sending/queued_mail.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/sending/send_schedule.hpp"

namespace velmo {
namespace {

// 10:00:00 on some day.
constexpr Timestamp kTen{1'767'607'200'000};

// Fills in only the values the two methods read, the phase and both times, and gives the other
// fields fixed or default contents.
QueuedMail entry(QueuedMail::Phase phase, std::optional<Timestamp> scheduledFor, std::optional<Timestamp> sentAt) {
    return QueuedMail{.id = "A1", .draftID = "D1", .accountID = "a1", .subject = "Hi", .phase = std::move(phase),
                      .scheduledFor = scheduledFor, .sentAt = sentAt};
}

TEST(QueuedMail, CountsASendLateOnlyBeyondTwoMinutes) {
    using P = QueuedMail::Phase;
    // The cases below are written for a limit of two minutes, so a changed limit shows up here
    // first.
    EXPECT_EQ(SendSchedule::lateAfter, std::chrono::minutes(2));
    // The limit itself is still on time: 120,000 ms after the schedule is not late, 120,001 ms is.
    // The last case subtracts the smallest 64-bit value from the largest, which overflows, so the
    // plain comparison of the two times has to decide.
    const struct {
        const char* name;
        std::optional<Timestamp> scheduledFor;
        std::optional<Timestamp> sentAt;
        bool late;
    } cases[] = {
        {"sent at 10:02:00", kTen, Timestamp{kTen.milliseconds + 120'000}, false},
        {"sent at 10:02:00.001", kTen, Timestamp{kTen.milliseconds + 120'001}, true},
        {"sent early", kTen, Timestamp{kTen.milliseconds - 600'000}, false},
        {"not sent yet", kTen, std::nullopt, false},
        {"never scheduled", std::nullopt, Timestamp{kTen.milliseconds + 999'999}, false},
        {"times beyond any date", Timestamp{std::numeric_limits<std::int64_t>::min()},
         Timestamp{std::numeric_limits<std::int64_t>::max()}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The phase is Sent even in the case without a sentAt, because wasSentLate goes by the two
        // times and does not look at the phase.
        EXPECT_EQ(entry({P::Sent{}}, c.scheduledFor, c.sentAt).wasSentLate(), c.late);
    }
}

TEST(QueuedMail, WaitsForItsTimeOnlyWhileScheduledAndUntried) {
    using P = QueuedMail::Phase;
    EXPECT_TRUE(entry({P::Scheduled{kTen}}, kTen, std::nullopt).isWaitingForItsTime());
    // The Scheduled phase alone is not enough: a mail without a scheduledFor is merely queued for
    // its first try.
    EXPECT_FALSE(entry({P::Scheduled{kTen}}, std::nullopt, std::nullopt).isWaitingForItsTime());
    // Once an attempt has been made the entry no longer waits for its time, even though
    // scheduledFor is still set.
    EXPECT_FALSE(entry({P::Retrying{.attempt = 2, .nextAttempt = kTen}}, kTen, std::nullopt).isWaitingForItsTime());
    EXPECT_FALSE(entry({P::Failed{SendFailureReason::refused}}, kTen, std::nullopt).isWaitingForItsTime());
    EXPECT_FALSE(entry({P::Sending{}}, kTen, std::nullopt).isWaitingForItsTime());
}

}  // namespace
}  // namespace velmo
