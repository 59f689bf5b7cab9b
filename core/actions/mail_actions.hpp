#pragma once
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_receipt.hpp"
#include "core/actions/failed_action.hpp"
#include "core/actions/label_action_failure.hpp"
#include "core/actions/label_receipt.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/unfinished_action.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/follow_up.hpp"
#include "core/sending/queued_mail.hpp"
#include "core/sending/scheduled_send.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/send_receipt.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/draft.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {

class ActionQueue;
class ScheduleSyncing;
struct SnoozeRecord;

// The one object through which the rest of the system changes mail. Every change is one write
// transaction that takes effect locally at once and leaves a pending_action row behind; after the
// commit the queues of the accounts concerned are woken, and they carry the rows to Gmail. It
// never talks to Gmail itself and keeps nothing in memory but the registered queues: every list
// it hands out is read from the database. Shared by its users; any thread may call it.
class MailActions final {
public:
    // What every builder in the application passes as the undo window and the undo-send delay.
    static constexpr std::chrono::milliseconds standardUndoWindow{10'000};
    static constexpr std::chrono::milliseconds standardUndoSendDelay{10'000};

    // `draftFiles` holds the draft folders: the only place an adopted send may take its
    // attachments from.
    MailActions(Store store, ActionLabels labels, ActionClock clock, std::chrono::milliseconds undoWindow,
                std::chrono::milliseconds undoSendDelay, std::shared_ptr<ScheduleSyncing> schedule,
                SystemLabels systemLabels, DraftFiles draftFiles);
    ~MailActions();

    MailActions(const MailActions&) = delete;
    MailActions& operator=(const MailActions&) = delete;

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const ActionLabels& labels() const noexcept { return labels_; }
    [[nodiscard]] const SystemLabels& systemLabels() const noexcept { return systemLabels_; }
    [[nodiscard]] const ActionClock& clock() const noexcept { return clock_; }
    [[nodiscard]] std::chrono::milliseconds undoWindow() const noexcept { return undoWindow_; }
    [[nodiscard]] std::chrono::milliseconds undoSendDelay() const noexcept { return undoSendDelay_; }

    // The queue registry. Each takes the lock for the map operation only.
    // Registers the queue under its own account, replacing the one registered before.
    void attach(std::shared_ptr<ActionQueue> queue);
    void detach(const std::string& accountID);
    [[nodiscard]] std::shared_ptr<ActionQueue> queue(const std::string& accountID) const;
    // One wake-up for each registered queue of the accounts; unregistered ones are skipped. The
    // list form wakes a queue once per mention.
    void wake(const std::set<std::string>& accounts) const;
    void wake(const std::vector<std::string>& accountIDs) const;
    // One wake-up for every registered queue.
    void wakeAll() const;

    // Thread actions. Each reads the time before its transaction and wakes after the commit.
    [[nodiscard]] asio::awaitable<ActionReceipt> perform(MailAction action, std::vector<ThreadRef> targets);
    [[nodiscard]] asio::awaitable<ActionReceipt> perform(MailAction action, std::string accountID,
                                                         std::vector<std::string> threadIDs);
    // Throws ActionError::undoExpired, writing nothing, once past the receipt's undo deadline.
    [[nodiscard]] asio::awaitable<void> undo(ActionReceipt receipt);
    // Label requests, planned and applied locally in one write; the account's queue is woken after
    // the commit. A refused request throws LabelActionError and writes nothing.
    [[nodiscard]] asio::awaitable<LabelReceipt> renameLabel(std::string accountID, std::string labelID, std::string name);
    [[nodiscard]] asio::awaitable<LabelReceipt> mergeLabel(std::string accountID, std::string from, std::string into,
                                                           bool deleteAfter);
    [[nodiscard]] asio::awaitable<LabelReceipt> deleteLabel(std::string accountID, std::string labelID);
    // Throws ActionError::undoExpired, writing nothing, once past the receipt's undo deadline;
    // wakes the queues of the accounts that got a compensating action.
    [[nodiscard]] asio::awaitable<void> undoLabelAction(LabelReceipt receipt);
    // The label actions Gmail finally refused, oldest first, once and as they change.
    [[nodiscard]] asio::awaitable<std::vector<LabelActionFailure>> labelActionFailures();
    [[nodiscard]] AsyncStream<std::vector<LabelActionFailure>> labelActionFailureUpdates() const;
    // Deletes the named failed label actions; wakes nothing.
    [[nodiscard]] asio::awaitable<void> dismissLabelFailures(std::vector<std::string> actionIDs);
    // Failed thread actions, oldest first; send and label rows are never listed.
    [[nodiscard]] asio::awaitable<std::vector<FailedAction>> failedActions();
    [[nodiscard]] AsyncStream<std::vector<FailedAction>> observeFailedActions() const;
    // Queued and running thread actions, oldest first.
    [[nodiscard]] asio::awaitable<std::vector<UnfinishedAction>> unfinishedActions();
    [[nodiscard]] AsyncStream<std::vector<UnfinishedAction>> observeUnfinishedActions() const;
    [[nodiscard]] asio::awaitable<void> retry(std::vector<std::string> actionIDs);
    // Deletes the named rows that failed; wakes nothing.
    [[nodiscard]] asio::awaitable<void> dismiss(std::vector<std::string> actionIDs);
    // Brings every snoozed thread whose time has come back; the threads actually woken. A due
    // snooze the unsnooze could not apply to loses its record, so it does not fire again.
    [[nodiscard]] asio::awaitable<std::vector<ThreadRef>> wakeDueSnoozes();
    [[nodiscard]] asio::awaitable<std::optional<Timestamp>> nextSnoozeWake();

    // Sending. The errors are SendError's and the store's; nothing is woken when they come.
    [[nodiscard]] asio::awaitable<SendReceipt> send(std::string draftID, SendLimits limits, TimeZone timeZone);
    [[nodiscard]] asio::awaitable<SendReceipt> schedule(std::string draftID, Timestamp at, SendLimits limits,
                                                        TimeZone timeZone);
    // Sends the draft of a failed send again; SendError::alreadySent when the row is gone or not
    // failed.
    [[nodiscard]] asio::awaitable<SendReceipt> retrySend(std::string actionID, SendLimits limits, TimeZone timeZone);
    // Withdraws a send and gives its draft back; SendError::alreadySent once that is too late.
    [[nodiscard]] asio::awaitable<Draft> undoSend(std::string actionID);
    [[nodiscard]] asio::awaitable<Draft> undoSend(SendReceipt receipt);
    [[nodiscard]] asio::awaitable<SendReceipt> sendReadReceipt(std::string accountID, std::string messageID);
    [[nodiscard]] asio::awaitable<bool> undoReadReceipt(std::string actionID);
    [[nodiscard]] asio::awaitable<std::int64_t> dismissFailedSend(std::string actionID);
    // Every account's send rows, oldest first.
    [[nodiscard]] asio::awaitable<std::vector<QueuedMail>> queuedMail();
    [[nodiscard]] AsyncStream<std::vector<QueuedMail>> observeQueuedMail() const;

    // Scheduled sends. The untried scheduled sends without attachments of every account whose
    // account row exists, earliest first.
    [[nodiscard]] asio::awaitable<std::vector<ScheduledSend>> scheduledSends();
    // Takes a send described elsewhere into the local queue; false when its id is already known
    // here, its address names no account, or it would attach a file from outside the draft folders.
    [[nodiscard]] asio::awaitable<bool> adopt(ScheduledSend send);
    struct Adoption {
        std::int64_t adopted = 0;
        std::int64_t withdrawn = 0;

        bool operator==(const Adoption&) const = default;
    };
    // Adopts each send of a published list, then makes the untried adopted sends follow it: those
    // it no longer names are deleted, those whose time changed move.
    [[nodiscard]] asio::awaitable<Adoption> adopt(std::vector<ScheduledSend> published);
    // The outbox entries waiting for their time, earliest first; equal times keep outbox order.
    [[nodiscard]] asio::awaitable<std::vector<QueuedMail>> scheduledMail();

    // Follow-ups. Each change is one write, with the time read once before it.
    // Sets the thread's follow-up, or clears it without a time; FollowUpError::nothingToWaitFor,
    // writing nothing, when the thread's latest message is not the user's own.
    [[nodiscard]] asio::awaitable<void> setFollowUp(std::string accountID, std::string threadID,
                                                    std::optional<Timestamp> remindAt);
    // Arms an existing follow-up again for tomorrow in `calendar`; nothing for a thread without one.
    [[nodiscard]] asio::awaitable<void> remindAgain(std::string accountID, std::string threadID, Calendar calendar);
    // The firing pass: answered follow-ups go, and fired ones whose thread left the inbox; the due
    // ones fire, their threads go to Must see and back to the inbox in the same write, so a move
    // that fails leaves them due for the next pass. The fired follow-ups, in due order; without
    // any follow-up nothing is written.
    [[nodiscard]] asio::awaitable<std::vector<FollowUp>> wakeDueFollowUps();
    // The earliest remind time of the follow-ups not fired yet.
    [[nodiscard]] asio::awaitable<std::optional<Timestamp>> nextFollowUpWake();

    // The next due times of both kinds, after a wake round acted on what was due.
    struct WakeTimes {
        std::optional<Timestamp> nextSnooze;
        std::optional<Timestamp> nextFollowUp;
        // Whether any follow-up is kept, fired or not: the firing pass also clears the answered
        // ones and the fired ones whose thread left the inbox, which no due time announces. True
        // when it could not be read.
        bool anyFollowUp = false;

        bool operator==(const WakeTimes&) const = default;
    };
    // One round of the wake loop: wakeDueSnoozes, wakeDueFollowUps, nextSnoozeWake and
    // nextFollowUpWake in that order, each error counted as nothing done or nothing due for its
    // part. The round runs every few seconds for the life of the application, so a round with
    // nothing to act on makes one read access of the store, which costs one hand-off to the
    // database and one back rather than four of each. Throws only the cancellation.
    [[nodiscard]] asio::awaitable<WakeTimes> wakeRound();
    // Every follow-up, earliest remind time first, once or after every change.
    [[nodiscard]] asio::awaitable<std::vector<FollowUp>> followUps();
    [[nodiscard]] AsyncStream<std::vector<FollowUp>> observeFollowUps() const;

private:
    // wakeDueSnoozes after its read: releases the due snoozes read.
    asio::awaitable<std::vector<ThreadRef>> releaseSnoozes(std::vector<SnoozeRecord> due);
    // wakeDueFollowUps after its read found follow-ups: the firing pass's write.
    asio::awaitable<std::vector<FollowUp>> fireFollowUps(Timestamp now);
    // nextSnoozeWake and nextFollowUpWake in one read; each alone when that read fails.
    asio::awaitable<WakeTimes> nextWakeTimes();

    [[nodiscard]] asio::awaitable<SendReceipt> queueDraft(std::string draftID, std::optional<Timestamp> at,
                                                          SendLimits limits, TimeZone timeZone);
    // Hands the current scheduled sends to the schedule; a failed read is dropped.
    asio::awaitable<void> publishSchedule();
    // Adopts one send in its own write; the account woken, when it was adopted.
    asio::awaitable<std::optional<std::string>> adoptOne(const ScheduledSend& send);
    [[nodiscard]] bool attachmentsInDraftFolders(const SendPayload& payload) const;

    Store store_;
    const ActionLabels labels_;
    const ActionClock clock_;
    const std::chrono::milliseconds undoWindow_;
    const std::chrono::milliseconds undoSendDelay_;
    const std::shared_ptr<ScheduleSyncing> schedule_;
    const SystemLabels systemLabels_;
    const DraftFiles draftFiles_;

    mutable std::mutex lock_;  // guards queues_ only; never held across a wait or the database
    std::map<std::string, std::shared_ptr<ActionQueue>> queues_;
};

}  // namespace velmo
