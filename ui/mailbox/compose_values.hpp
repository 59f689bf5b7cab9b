#pragma once
// The values the composer side of the interface speaks in: the draft being written, why a
// composer opens, the From choices, the answer to a send and the state of each mail on its way
// out, and the remind-me-if-no-reply entries of threads. Plain values with defaulted equality and
// a std::hash over every field in declaration order; cases with data are a variant whose index
// leads the hash. Where the core has the cases (draft kinds, send failure reasons), the interface
// name is an alias of the core's enum.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/sending/send_failure_reason.hpp"
#include "core/sending/send_friction.hpp"
#include "core/store/draft_kind.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// One file attached to a draft, identified by `id`.
struct ComposeAttachment {
    std::string id{};  // the path of the attached copy in the draft's attachment folder; removing takes it
    std::string filename{};
    std::int64_t size = 0;  // bytes

    bool operator==(const ComposeAttachment&) const = default;
};

// One draft as the composer edits it, identified by `id`, the stored draft's id that sending,
// scheduling, saving and discarding take.
struct ComposeDraft {
    using Date = std::chrono::system_clock::time_point;
    // New mail, reply or forward.
    using Kind = DraftKind;

    std::string id{};
    std::string accountID{};  // the sending account
    Kind kind = Kind::new_;
    std::optional<ThreadID> thread{};  // absent for new mail
    std::vector<Participant> to{};     // in the order entered
    std::vector<Participant> cc{};
    std::vector<Participant> bcc{};
    std::string subject{};
    std::string body{};  // the whole plain-text body, signature included
    std::vector<ComposeAttachment> attachments{};  // in the store's order
    // For a reply: who wrote the quoted mail (display name, or the address without one).
    std::optional<std::string> quotedSender{};
    std::optional<Date> scheduledFor{};  // absent: the draft goes now
    std::optional<Date> remindAt{};      // when the thread comes back if nobody replied
    std::optional<std::string> from{};   // absent: the account's default address
    bool asksForReadReceipt = false;

    // The part of the body the user wrote: the lines before the first signature separator, a line
    // that is exactly "-- " or "--" (lines end at line feeds only), trimmed of whitespace and
    // newlines at both ends.
    [[nodiscard]] std::string ownText() const;
    // Entries of To, Cc and Bcc together; an address in two fields counts twice.
    [[nodiscard]] std::size_t recipientCount() const noexcept { return to.size() + cc.size() + bcc.size(); }
    // Whether To, Cc or Bcc holds the address, letter case aside.
    [[nodiscard]] bool hasRecipient(std::string_view address) const;

    bool operator==(const ComposeDraft&) const = default;
};

// Why a composer opens. Thread cases name a message of the thread, or none to let the back end
// pick one.
struct ComposeIntent {
    struct New {
        std::string accountID;
        bool operator==(const New&) const = default;
    };
    struct Reply {
        ThreadID thread;
        std::optional<std::string> messageID;
        bool operator==(const Reply&) const = default;
    };
    struct ReplyAll {
        ThreadID thread;
        std::optional<std::string> messageID;
        bool operator==(const ReplyAll&) const = default;
    };
    struct Forward {
        ThreadID thread;
        std::optional<std::string> messageID;
        bool operator==(const Forward&) const = default;
    };
    // A new mail made from a mail the user sent before; it does not join that thread.
    struct SendAgain {
        ThreadID thread;
        std::optional<std::string> messageID;
        bool operator==(const SendAgain&) const = default;
    };

    std::variant<New, Reply, ReplyAll, Forward, SendAgain> value;

    [[nodiscard]] static ComposeIntent new_(std::string accountID) { return {New{std::move(accountID)}}; }
    [[nodiscard]] static ComposeIntent reply(ThreadID thread, std::optional<std::string> messageID = std::nullopt) {
        return {Reply{std::move(thread), std::move(messageID)}};
    }
    [[nodiscard]] static ComposeIntent replyAll(ThreadID thread, std::optional<std::string> messageID = std::nullopt) {
        return {ReplyAll{std::move(thread), std::move(messageID)}};
    }
    [[nodiscard]] static ComposeIntent forward(ThreadID thread, std::optional<std::string> messageID = std::nullopt) {
        return {Forward{std::move(thread), std::move(messageID)}};
    }
    [[nodiscard]] static ComposeIntent sendAgain(ThreadID thread,
                                                 std::optional<std::string> messageID = std::nullopt) {
        return {SendAgain{std::move(thread), std::move(messageID)}};
    }

    // The thread the new mail will belong to: set for reply, reply all and forward only.
    [[nodiscard]] std::optional<ThreadID> thread() const;
    // The thread the intent refers to: set for every case but new mail.
    [[nodiscard]] std::optional<ThreadID> source() const;

    bool operator==(const ComposeIntent&) const = default;
};

// One address the user may send from.
struct ComposeSender {
    std::string accountID{};
    std::string email{};
    std::string name{};  // empty when none
    bool isDefault = false;

    // The identity pickers use: the account id, a space and the address in lower case. Equality
    // still compares all four fields.
    [[nodiscard]] std::string id() const;
    // Whether the sender is that address, letter case aside; false without an address.
    [[nodiscard]] bool matches(const std::optional<std::string>& address) const;

    bool operator==(const ComposeSender&) const = default;
};

// A mail accepted for sending, identified by `id`, the queued send that undoing and dismissing take.
struct ComposeSendReceipt {
    using Date = std::chrono::system_clock::time_point;

    std::string id{};
    std::string draftID{};
    std::optional<ThreadID> thread{};  // absent for new mail
    Date sendsAt{};  // the end of the undo window, or the scheduled time
    std::optional<Date> scheduledFor{};  // absent for an immediate send and for a read receipt

    bool operator==(const ComposeSendReceipt&) const = default;
};

// The answer to a send or schedule request.
struct ComposeSendOutcome {
    // Accepted; the receipt tells when it leaves.
    struct Queued {
        ComposeSendReceipt receipt;
        bool operator==(const Queued&) const = default;
    };
    // A send check stopped it; nothing was queued.
    struct Blocked {
        SendFriction friction;
        bool operator==(const Blocked&) const = default;
    };
    // It could not be queued for any other reason.
    struct Failed {
        bool operator==(const Failed&) const = default;
    };

    std::variant<Queued, Blocked, Failed> value;

    [[nodiscard]] static ComposeSendOutcome queued(ComposeSendReceipt receipt) { return {Queued{std::move(receipt)}}; }
    [[nodiscard]] static ComposeSendOutcome blocked(SendFriction friction) { return {Blocked{std::move(friction)}}; }
    [[nodiscard]] static ComposeSendOutcome failed() { return {Failed{}}; }

    bool operator==(const ComposeSendOutcome&) const = default;
};

// Where one mail on its way out stands.
struct ComposeSendPhase {
    // Waiting to leave at that time: inside the undo window, or scheduled for later.
    struct Scheduled {
        std::chrono::system_clock::time_point sendsAt;  // the epoch when not given
        bool operator==(const Scheduled&) const = default;
    };
    // An attempt failed in a way that is retried; it waits for the next one.
    struct Retrying {
        bool operator==(const Retrying&) const = default;
    };
    // Being handed to the provider now.
    struct Sending {
        bool operator==(const Sending&) const = default;
    };
    // Given up.
    struct Failed {
        SendFailureReason reason = SendFailureReason::refused;
        bool operator==(const Failed&) const = default;
    };
    // Delivered to the provider.
    struct Sent {
        bool operator==(const Sent&) const = default;
    };

    std::variant<Scheduled, Retrying, Sending, Failed, Sent> value;

    [[nodiscard]] static ComposeSendPhase scheduled(std::chrono::system_clock::time_point sendsAt) {
        return {Scheduled{sendsAt}};
    }
    [[nodiscard]] static ComposeSendPhase retrying() { return {Retrying{}}; }
    [[nodiscard]] static ComposeSendPhase sending() { return {Sending{}}; }
    [[nodiscard]] static ComposeSendPhase failed(SendFailureReason reason) { return {Failed{reason}}; }
    [[nodiscard]] static ComposeSendPhase sent() { return {Sent{}}; }

    bool operator==(const ComposeSendPhase&) const = default;
};

// One mail on its way out, as the outgoing list shows it; identified by `id`, the receipt's.
struct ComposeSendStatus {
    using Date = std::chrono::system_clock::time_point;
    // Why a send was given up.
    using Reason = SendFailureReason;

    using Phase = ComposeSendPhase;

    std::string id{};
    std::string draftID{};
    std::string accountID{};
    std::optional<ThreadID> thread{};  // absent for new mail
    std::string subject{};
    Phase phase{};
    std::optional<Date> scheduledFor{};  // the time the user chose; absent for an immediate send
    std::vector<Participant> recipients{};  // the primary ones
    bool isReadReceipt = false;

    bool operator==(const ComposeSendStatus&) const = default;
};

// How the composer words a send given up for that reason.
[[nodiscard]] std::string_view failureSentence(ComposeSendStatus::Reason reason) noexcept;

// The remind-me-if-no-reply entry of a thread.
struct ThreadFollowUp {
    using Date = std::chrono::system_clock::time_point;

    ThreadID thread{};
    Date sentAt{};    // when the user's mail on it was sent
    Date remindAt{};  // when the thread comes back if nobody has replied
    bool hasFired = false;

    bool operator==(const ThreadFollowUp&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ComposeAttachment> {
    std::size_t operator()(const velmo::ComposeAttachment& attachment) const noexcept;
};

template <>
struct std::hash<velmo::ComposeDraft> {
    std::size_t operator()(const velmo::ComposeDraft& draft) const noexcept;
};

template <>
struct std::hash<velmo::ComposeIntent> {
    std::size_t operator()(const velmo::ComposeIntent& intent) const noexcept;
};

template <>
struct std::hash<velmo::ComposeSender> {
    std::size_t operator()(const velmo::ComposeSender& sender) const noexcept;
};

template <>
struct std::hash<velmo::ComposeSendReceipt> {
    std::size_t operator()(const velmo::ComposeSendReceipt& receipt) const noexcept;
};

template <>
struct std::hash<velmo::ComposeSendOutcome> {
    std::size_t operator()(const velmo::ComposeSendOutcome& outcome) const noexcept;
};

template <>
struct std::hash<velmo::ComposeSendPhase> {
    std::size_t operator()(const velmo::ComposeSendPhase& phase) const noexcept;
};

template <>
struct std::hash<velmo::ComposeSendStatus> {
    std::size_t operator()(const velmo::ComposeSendStatus& status) const noexcept;
};

template <>
struct std::hash<velmo::ThreadFollowUp> {
    std::size_t operator()(const velmo::ThreadFollowUp& followUp) const noexcept;
};
