/*
 * Runs the reminder side of the mail facade. The methods are coroutines that hand their work to
 * the store and take the time from the injected clock. A wake pass first reads whether there are
 * follow-ups, then fires the due ones and, in the same write, records inbox moves for threads
 * outside the inbox. The queues of the moved accounts are woken once that write has returned.
 */
#include "core/actions/mail_actions.hpp"

#include <set>
#include <utility>

#include "core/actions/local_action_write.hpp"
#include "core/sending/follow_up_store.hpp"
#include "core/store/follow_up_record.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {

// The ids are taken by value, so the coroutine frame owns them and the lambda may capture them by
// reference across the suspension.
asio::awaitable<void> MailActions::setFollowUp(std::string accountID, std::string threadID,
                                               std::optional<Timestamp> remindAt) {
    // Qualified because the member of the same name would otherwise hide the free function.
    co_await store_.write([&](Connection& db) { velmo::setFollowUp(db, accountID, threadID, remindAt); });
}

asio::awaitable<void> MailActions::remindAgain(std::string accountID, std::string threadID, Calendar calendar) {
    const Timestamp remindAt = followUpRemindAgainTime(clock_.now(), calendar);
    co_await store_.write([&](Connection& db) { rearmFollowUp(db, accountID, threadID, remindAt); });
}

asio::awaitable<std::vector<FollowUp>> MailActions::wakeDueFollowUps() {
    const Timestamp now = clock_.now();
    // Called on every round of the action engine: an empty table costs one read, no write.
    if (!co_await store_.read(hasFollowUps)) co_return std::vector<FollowUp>{};
    co_return co_await fireFollowUps(now);
}

asio::awaitable<std::vector<FollowUp>> MailActions::fireFollowUps(Timestamp now) {
    const std::string receiptID = randomUpperCaseUUID();
    // A set, so an account with several moved threads is named once.
    std::set<std::string> accounts;
    const std::vector<FollowUp> fired = co_await store_.write([&](Connection& db) {
        FollowUpFiring firing = fireDueFollowUps(db, now);
        if (firing.outOfInbox.empty()) return std::move(firing.fired);
        // In the firing's own write: a move that fails takes the firing back with it, and the
        // next pass finds the follow-ups still due.
        const ActionReceipt moved = LocalActionWrite::writeAction(db, MailAction{MailAction::MoveToInbox{}},
                                                                  firing.outOfInbox, labels_, now, undoWindow_,
                                                                  receiptID);
        for (const ActionReceipt::Entry& entry : moved.entries) accounts.insert(entry.target.accountID);
        return std::move(firing.fired);
    });
    // A write that throws never gets here, so no queue is woken for rows that were rolled back.
    wake(accounts);
    co_return fired;
}

asio::awaitable<std::optional<Timestamp>> MailActions::nextFollowUpWake() {
    co_return co_await store_.read([](Connection& db) { return FollowUpRecord::nextRemindAt(db); });
}

asio::awaitable<std::vector<FollowUp>> MailActions::followUps() { co_return co_await store_.read(allFollowUps); }

AsyncStream<std::vector<FollowUp>> MailActions::observeFollowUps() const {
    return store_.observe<std::vector<FollowUp>>({std::string(FollowUpRecord::tableName)}, allFollowUps);
}

}  // namespace velmo
