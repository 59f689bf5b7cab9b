/*
 * Sets, re-arms, fires and deletes the rows of the follow_up table, keyed by account and thread. A
 * row is set only when the thread's latest message carries the sent label. The firing pass first
 * deletes the settled rows and then stamps the due ones with firedAt, so it reads the due list
 * only after the answered ones are gone. A fired row stays in the table, and later passes delete
 * it once the thread is answered or has left the inbox.
 */
#include "core/sending/follow_up_store.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/sending/snooze_time.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/system_labels.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kFollowUpRemindAgainFallback = 86'400'000;  // a day

constexpr std::string_view kFollowUpStoreAny = R"sql(
SELECT EXISTS (SELECT 1 FROM follow_up)
)sql";

constexpr std::string_view kFollowUpStoreEvery = R"sql(
SELECT * FROM follow_up
)sql";

constexpr std::string_view kFollowUpStoreAll = R"sql(
SELECT * FROM follow_up ORDER BY remind_at
)sql";

FollowUp followUpOf(const FollowUpRecord& record) {
    return FollowUp{.accountID = record.accountID,
                    .threadID = record.threadID,
                    .sentAt = record.sentAt,
                    .remindAt = record.remindAt,
                    .firedAt = record.firedAt};
}

}  // namespace

void setFollowUp(Connection& db, std::string_view accountID, std::string_view threadID,
                 std::optional<Timestamp> remindAt) {
    if (!remindAt) {
        // The lookup comes first so that clearing a thread without a follow-up writes nothing.
        if (FollowUpRecord::find(db, accountID, threadID)) {
            (void)MailRecords::deleteByKey<FollowUpRecord>(db, {std::string(accountID), std::string(threadID)});
        }
        return;
    }
    const std::vector<Message> messages = Message::fetchThreadMessages(db, accountID, threadID);
    // The latest by date; of several at that date, the first read.
    const Message* latest = nullptr;
    for (const Message& message : messages) {
        // The strict comparison is what keeps the first of several messages with the same date;
        // with >= the last one read would win.
        if (latest == nullptr || message.date.milliseconds > latest->date.milliseconds) latest = &message;
    }
    // Only Gmail's sent label (which the copy stored on sending carries too) makes it the user's
    // mail: anyone can write the user's address into a From header.
    if (latest == nullptr || std::ranges::find(latest->labelIDs, SystemLabels::gmail().sent) == latest->labelIDs.end()) {
        throw FollowUpError::nothingToWaitFor();
    }
    // The Message-ID header identifies the awaited mail, with the store's own id standing in when
    // the header is absent. firedAt and notifiedAt are not given, which is how setting a follow-up
    // over a fired one arms it again.
    MailRecords::upsert(db, FollowUpRecord{.accountID = std::string(accountID),
                                           .threadID = std::string(threadID),
                                           .messageID = latest->header("Message-ID").value_or(latest->id),
                                           .sentAt = latest->date,
                                           .remindAt = *remindAt});
}

void rearmFollowUp(Connection& db, std::string_view accountID, std::string_view threadID, Timestamp remindAt) {
    std::optional<FollowUpRecord> record = FollowUpRecord::find(db, accountID, threadID);
    if (!record) return;
    record->remindAt = remindAt;
    // Both marks have to go with the new time: firedAt says the reminder has fired, and a
    // notifiedAt left behind would still describe the previous firing.
    record->firedAt = std::nullopt;
    record->notifiedAt = std::nullopt;
    MailRecords::update(db, *record);
}

Timestamp followUpRemindAgainTime(Timestamp now, const Calendar& calendar) {
    for (const SnoozePreset& preset : SnoozeTime::presets(now.date(), calendar)) {
        if (preset.id == SnoozePreset::ID::tomorrow) return Timestamp::fromDate(preset.date);
    }
    // Reached only when the presets for this date include no "tomorrow". The fallback counts from
    // the exact moment: now = 1,000 ms gives 86,401,000 ms.
    return Timestamp{now.milliseconds + kFollowUpRemindAgainFallback};
}

FollowUpFiring fireDueFollowUps(Connection& db, Timestamp now) {
    // Read once before the loop, since the user's addresses are the same for every row checked in
    // this pass.
    const OwnAddresses own = OwnAddresses::read(db);
    for (const FollowUpRecord& record : MailRecords::fetchAll<FollowUpRecord>(db, kFollowUpStoreEvery)) {
        bool settled = record.isAnswered(db, own);
        // Only a fired follow-up is settled by its thread being out of the inbox. An unfired one
        // on an archived thread must survive, because firing is what brings that thread back.
        if (!settled && record.firedAt) {
            const std::optional<MailThread> thread = MailThread::fetchOne(db, record.accountID, record.threadID);
            // A thread missing from the store does not settle the follow-up; only one that is
            // present and out of the inbox does.
            settled = thread && !thread->inInbox;
        }
        if (settled) (void)MailRecords::deleteByKey<FollowUpRecord>(db, {record.accountID, record.threadID});
    }

    FollowUpFiring firing;
    for (FollowUpRecord record : FollowUpRecord::due(db, now)) {
        // The record is stamped before it is saved and copied, so the row and the returned
        // FollowUp both carry firedAt = now.
        record.firedAt = now;
        MailRecords::update(db, record);
        firing.fired.push_back(followUpOf(record));
        std::optional<MailThread> thread = MailThread::fetchOne(db, record.accountID, record.threadID);
        // The follow-up has already fired and been reported by now; without a stored thread there
        // is just no stack to change and nothing to bring back.
        if (!thread) continue;
        // A thread already in Must see is not written again.
        if (thread->stack != Stack::mustSee) {
            thread->stack = Stack::mustSee;
            MailRecords::update(db, *thread);
        }
        // The caller has to act on this list before the next pass: a fired follow-up whose thread
        // is still out of the inbox would then count as settled and be deleted.
        if (!thread->inInbox) firing.outOfInbox.push_back(ThreadRef{record.accountID, record.threadID});
    }
    return firing;
}

bool hasFollowUps(Connection& db) { return db.fetchInt64(kFollowUpStoreAny).value_or(0) != 0; }

std::vector<FollowUp> allFollowUps(Connection& db) {
    std::vector<FollowUp> followUps;
    for (const FollowUpRecord& record : MailRecords::fetchAll<FollowUpRecord>(db, kFollowUpStoreAll)) {
        followUps.push_back(followUpOf(record));
    }
    return followUps;
}

}  // namespace velmo
