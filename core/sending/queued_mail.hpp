#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/sending/send_failure_reason.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// One outbox entry: a send row as the interface shows it.
struct QueuedMail {
    struct Phase {
        // Waiting to be sent for the first time.
        struct Scheduled {
            Timestamp sendsAt;
            bool operator==(const Scheduled&) const = default;
        };
        struct Retrying {
            int attempt = 0;
            std::optional<Timestamp> nextAttempt;
            bool operator==(const Retrying&) const = default;
        };
        struct Sending {
            bool operator==(const Sending&) const = default;
        };
        struct Failed {
            SendFailureReason reason = SendFailureReason::unreachable;
            bool operator==(const Failed&) const = default;
        };
        struct Sent {
            bool operator==(const Sent&) const = default;
        };

        std::variant<Scheduled, Retrying, Sending, Failed, Sent> value;

        bool operator==(const Phase&) const = default;
    };

    std::string id{};  // the pending_action row
    std::string draftID{};
    std::string accountID{};
    std::optional<std::string> threadID{};
    std::string subject{};
    std::vector<MailAddress> to{};
    Phase phase;
    std::optional<Timestamp> scheduledFor{};
    std::optional<Timestamp> sentAt{};
    std::optional<Timestamp> followUpAt{};  // a reminder was asked for
    bool isReadReceipt = false;

    // A scheduled send that has not been tried yet.
    [[nodiscard]] bool isWaitingForItsTime() const noexcept;
    // Sent more than SendSchedule::lateAfter after its scheduled time.
    [[nodiscard]] bool wasSentLate() const noexcept;

    bool operator==(const QueuedMail&) const = default;
};

}  // namespace velmo
