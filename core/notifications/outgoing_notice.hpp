#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Something that happened to the user's outgoing mail and is worth a notification: a scheduled
// mail went out, a send failed for good, or a sent mail had no reply by its follow-up time.
struct OutgoingNotice {
    struct ScheduledSent {
        std::string actionID{};             // the send's pending action
        std::optional<ThreadRef> thread{};  // none for a mail outside any thread
        std::vector<MailAddress> to{};      // in the mail's order
        std::string subject{};              // as sent, maybe empty
        std::optional<Timestamp> lateAt{};  // when it went out, only when that was late
        bool operator==(const ScheduledSent&) const = default;
    };
    struct SendFailed {
        std::string actionID{};
        std::optional<ThreadRef> thread{};
        std::vector<MailAddress> to{};
        std::string subject{};
        bool operator==(const SendFailed&) const = default;
    };
    struct NoReply {
        ThreadRef thread{};
        std::vector<MailAddress> to{};  // of the user's latest message in the thread; empty without one
        std::string subject{};          // the thread's; empty when unknown
        bool operator==(const NoReply&) const = default;
    };

    std::variant<ScheduledSent, SendFailed, NoReply> value = NoReply{};

    // "sent/" or "sendfailed/" + the action id; "followup/" + account id + "/" + thread id.
    [[nodiscard]] std::string identifier() const;

    bool operator==(const OutgoingNotice&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::OutgoingNotice> {
    std::size_t operator()(const velmo::OutgoingNotice& notice) const noexcept {
        using Notice = velmo::OutgoingNotice;
        const std::size_t index = notice.value.index();
        if (const auto* sent = std::get_if<Notice::ScheduledSent>(&notice.value)) {
            return velmo::hashFields(index, sent->actionID, sent->thread, sent->to, sent->subject, sent->lateAt);
        }
        if (const auto* failed = std::get_if<Notice::SendFailed>(&notice.value)) {
            return velmo::hashFields(index, failed->actionID, failed->thread, failed->to, failed->subject);
        }
        const auto& noReply = std::get<Notice::NoReply>(notice.value);
        return velmo::hashFields(index, noReply.thread, noReply.to, noReply.subject);
    }
};
