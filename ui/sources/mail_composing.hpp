#pragma once
// How the composer reaches everything behind outgoing mail: drafts, their files, send checks,
// recipient suggestions, sending now or later, undoing a send, read receipts, follow-up reminders,
// the mail on its way out and the addresses the user may send from. It speaks only in compose
// values, so the composer never touches the database or the core's records.
#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sending/send_friction.hpp"
#include "core/sending/send_limits.hpp"
#include "platform/async/async_stream.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// No operation throws: a failure of the store or the core becomes the empty answer (absent, an
// empty list, false, `failed`), or is dropped where nothing is answered. Implementations must
// tolerate overlapping calls from different tasks; the composer awaits a draft's save, then its
// friction check, then its send, so a send finds the latest saved fields. Each stream is unbounded
// and yields the complete current list, first as soon as it is known and again after every change;
// it finishes (never with an error) when its source ends or fails, and when its consumer drops it
// or is cancelled, its producer stops.
class MailComposing {
public:
    using Date = std::chrono::system_clock::time_point;

    virtual ~MailComposing() = default;

    // The largest total attachment size and message size, in bytes.
    [[nodiscard]] virtual SendLimits limits() const = 0;
    // Whether outgoing mail can reach the provider from this mailbox at all; false means waiting
    // mail stays until the account is connected. True unless a mailbox says otherwise.
    [[nodiscard]] virtual bool canSend() const;
    // Whether the drafts' disk had no room at the last write, which is then why a draft could not
    // be made or saved. False unless a mailbox says otherwise.
    [[nodiscard]] virtual bool isDiskFull() const;

    // A stored draft for the intent; absent when none could be made.
    virtual asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) = 0;
    // Every stored draft, in the store's order.
    virtual asio::awaitable<std::vector<ComposeDraft>> drafts() = 0;
    // Stores the editable fields under the draft's id: account, recipients, subject, body,
    // schedule, reminder, From address and read-receipt wish; never its attachments. False when
    // they could not be stored (a full disk): the caller still holds them.
    virtual asio::awaitable<bool> save(ComposeDraft draft) = 0;
    // Deletes the stored draft and its attached files.
    virtual asio::awaitable<void> discard(std::string draftID) = 0;
    // The draft as stored after the change, absent when it cannot be read; a file that cannot be
    // attached is left out without a word.
    virtual asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                                std::string draftID) = 0;
    virtual asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                          std::string draftID) = 0;
    // The send checks' warnings for the draft as edited, which may be newer than the stored one.
    virtual asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) = 0;
    // At most `limit` suggestions for the typed text, best first, none of the excluded addresses
    // (letter case aside); a blank text gives none.
    virtual asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                                 int limit) = 0;
    // Queues the stored draft to leave after the undo window, or at the chosen time.
    virtual asio::awaitable<ComposeSendOutcome> send(std::string draftID) = 0;
    virtual asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) = 0;

    // The remind-me-if-no-reply entries of every thread.
    virtual AsyncStream<std::vector<ThreadFollowUp>> followUps() = 0;
    // Sets the thread's reminder, or clears it without a time; false when none could be set.
    virtual asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) = 0;

    // Takes a queued send back while its undo window is open: the draft back among the drafts.
    // A read receipt is withdrawn and gives nothing back.
    virtual asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) = 0;
    // Queues a read receipt for a message of the thread. Queues nothing and answers absent
    // unless a mailbox says otherwise.
    virtual asio::awaitable<std::optional<ComposeSendReceipt>> sendReadReceipt(std::string messageID, ThreadID thread);

    // Every mail on its way out.
    virtual AsyncStream<std::vector<ComposeSendStatus>> outgoing() = 0;
    // Takes a failed send off the outgoing list.
    virtual asio::awaitable<void> dismissFailure(std::string sendID) = 0;

    // The addresses the user may send from. Finishes at once without a list unless a mailbox says
    // otherwise.
    virtual AsyncStream<std::vector<ComposeSender>> senders();
};

}  // namespace velmo
