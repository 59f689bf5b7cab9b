#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/async/task.hpp"
#include "ui/composer/composer_options.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/composer/composer_session.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Feedback;
enum class FeedbackInput;
class MailComposing;

// The composer model as its outbox sees it: the composer that a send taken back returns to. The
// composer model is the one host; it outlives the outbox it owns.
class ComposerOutboxHost {
public:
    ComposerOutboxHost() = default;
    ComposerOutboxHost(const ComposerOutboxHost&) = delete;
    ComposerOutboxHost& operator=(const ComposerOutboxHost&) = delete;

    // The draft comes back into the composer, its caret after the user's own text; nothing for none.
    virtual void returnToDrafts(std::optional<ComposeDraft> draft, std::optional<FeedbackInput> input) = 0;
    // Reloads the stored drafts in a task that keeps the model until it ends.
    virtual void reloadDrafts() = 0;
    // The open draft's last listed status settles its send: failed, sent, or still on its way.
    virtual void settleOpenSend(const ComposeSendStatus& status) = 0;
    // A moment worded relative to now, with the model's calendar and locale.
    [[nodiscard]] virtual std::string timeWording(std::chrono::system_clock::time_point date) const = 0;

protected:
    virtual ~ComposerOutboxHost() = default;
};

// The mail on its way out: the back end's outgoing list, the last send and its undo window, undoing,
// retrying, sending now and reopening a listed send, read receipts, and the outgoing lines of the
// composer, the reply area and the main window's pill. The composer model owns it and hands it the
// fields it works on, which live as long as it does.
class ComposerOutbox {
public:
    using Date = std::chrono::system_clock::time_point;
    using OutgoingLine = ComposerOutgoingLine;

    // The composer model's own fields that the outbox works on.
    struct Fields {
        Observable<std::optional<ComposerSession>, Announce::always>& session;
        Observable<ComposerSendState>& sendState;
        Observable<std::optional<std::string>>& sendFailure;
        const Observable<bool>& isOffline;
        const Observable<std::vector<AccountSummary>>& accounts;  // the sidebar's, with their sync states
        const std::shared_ptr<MailComposing>& composing;
        const std::shared_ptr<Feedback>& feedback;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
        const std::function<void()>& onSend;
        const Clock& clock;
        const Uptime& uptime;
        const ComposerOptions::Wait& wait;
        const Duration& undoWindow;
        const Duration& sendPatience;
        const asio::any_io_executor& mainExecutor;
    };

    ComposerOutbox(ComposerOutboxHost& host, Fields fields);
    ComposerOutbox(const ComposerOutbox&) = delete;
    ComposerOutbox& operator=(const ComposerOutbox&) = delete;

    // The composer model's own ownership, which the outbox's tasks hold weakly: one that ends after
    // the model went changes nothing.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // The latest outgoing list, as the back end reports it: it settles the open draft's send by the
    // last status of that draft, and reloads the drafts when any phase changed.
    void applyStatuses(std::vector<ComposeSendStatus> statuses);

    // Undoes the open draft's send while it is in its undo window.
    void undoSend();
    // Takes back a queued or scheduled send; the draft that comes back is opened again.
    void undoSend(const std::string& id);
    void undoLastSend();
    [[nodiscard]] bool canUndoSend() const noexcept;
    // The inbox showed an undo notice of its own, which the undo command now serves.
    void clearLastSend();
    void sendScheduledNow(const ComposeSendStatus& status);
    // An outgoing line's main action: a failed send comes back to the composer, any other is undone.
    void undoOrReopen(const ComposeSendStatus& status);
    void reopenFailedSend(const ComposeSendStatus& status, SendFailureReason reason);
    // Queues a failed send's draft again; the new send replaces the failed entry.
    void retrySend(const ComposeSendStatus& status);
    // Lets the receipt be undone until its `sendsAt`, then closes a composer still waiting on it
    // `sendPatience` later.
    void watchUndoWindow(ComposeSendReceipt receipt);
    // A scheduled send stays the last send, to be undone, for `undoWindow`.
    void holdScheduledUndo(ComposeSendReceipt receipt);
    // Queues a read receipt for a received message of the thread; it can be undone as the last
    // send until it leaves.
    void sendReadReceipt(ThreadID thread, std::string messageID);

    // Announces the countdown of a send just queued, whose way out is then told as it goes on.
    void announceCountdown(const ComposeSendReceipt& receipt, std::string text);
    // Once the composer no longer shows the announced send, what the pill says of it next is
    // announced: that it waits, is sending, went or failed. Without this the announcement stays at
    // its countdown for as long as the mail takes. Called whenever the send's line may change.
    void followAnnouncedSend();

    // The outgoing lines.
    [[nodiscard]] OutgoingLine outgoingLine(const ComposeSendStatus& status, Date now) const;
    // The line in a thread's reply area: the thread's latest unsent mail other than the open draft.
    [[nodiscard]] std::optional<OutgoingLine> outgoingLineInThread(const std::optional<ThreadID>& thread,
                                                                   Date now) const;
    // The line of the main window's outgoing pill, given the thread on screen: a failure first.
    [[nodiscard]] std::optional<OutgoingLine> outgoingLineOutside(const std::optional<ThreadID>& thread,
                                                                  Date now) const;
    // The clock a view of the line counts down on: for a line in its undo window, the wall clock
    // when that window first showed, moved on by the monotonic clock since, the same for every
    // view of the send however often they are made again; otherwise the wall clock.
    [[nodiscard]] Clock countdownClock(const OutgoingLine& line);
    // Whether a listed mail has yet to leave: only such a mail's line changes as time passes, so
    // the views that show it count down only then.
    [[nodiscard]] bool hasUnsent() const;
    // Set for later and more than 15 seconds away.
    [[nodiscard]] bool isScheduledLater(const ComposeSendStatus& status, Date now) const;
    // The mails set for later, earliest first, but for the open draft.
    [[nodiscard]] std::vector<ComposeSendStatus> scheduledSends(Date after) const;

    Observable<std::vector<ComposeSendStatus>> outgoing;
    Observable<std::optional<ComposeSendReceipt>> lastSend;
    Observable<std::optional<Date>> lastSendStartedAt;
    std::optional<Task> windowTask{};

private:
    void adoptSend(ComposeSendReceipt receipt);
    [[nodiscard]] std::optional<std::string> openDraftID() const;
    // A send by its id and `sendsAt`: a send queued again counts down afresh.
    using CountdownKey = std::pair<std::string, Date>;
    // The time a send's countdown reads, its start taken at the first read.
    [[nodiscard]] Date countdownNow(const CountdownKey& key, Date wallNow) const;
    static asio::awaitable<void> runUndoWindow(std::weak_ptr<ComposerOutbox> weak, ComposerOptions::Wait wait,
                                               ComposeSendReceipt receipt);
    static asio::awaitable<void> queueReadReceipt(std::weak_ptr<ComposerOutbox> weak,
                                                  std::shared_ptr<MailComposing> composing, ThreadID thread,
                                                  std::string messageID);
    static asio::awaitable<void> queueNow(std::weak_ptr<ComposerOutbox> weak, std::shared_ptr<MailComposing> composing,
                                          std::string draftID);
    static asio::awaitable<void> takeSendBack(std::weak_ptr<ComposerOutbox> weak,
                                              std::shared_ptr<MailComposing> composing, std::string sendID,
                                              bool wasScheduled, FeedbackInput input);
    static asio::awaitable<void> reopenFailed(std::weak_ptr<ComposerOutbox> weak,
                                              std::shared_ptr<MailComposing> composing, ComposeSendStatus status,
                                              SendFailureReason reason);
    // Shares the composer model's ownership: this lives exactly as long as its owner.
    [[nodiscard]] std::weak_ptr<ComposerOutbox> weakSelf();

    ComposerOutboxHost& host_;
    Fields fields_;
    std::weak_ptr<const void> owner_;
    // The send whose countdown was announced, and what was announced of it last.
    struct AnnouncedSend {
        std::string id;
        std::string text;
    };
    std::optional<AnnouncedSend> announcedSend_;
    // The sends listed now only; main thread only, like the lines read from them.
    mutable std::map<CountdownKey, AnchoredWallTime> countdownStarts_;
};

}  // namespace velmo
