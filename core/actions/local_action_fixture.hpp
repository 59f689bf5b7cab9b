/*
 * Sets up a small mail store and gives tests short ways to fill it, run an action on it and read
 * back the result. SetUp writes the accounts and labels, a test adds threads and messages,
 * writeAction then runs the code under test, and the readers fetch what it left behind. Each
 * helper makes its own write or read call, so a test sees the state after the previous step has
 * finished.
 */
#pragma once
// The fixture of the thread action write and undo tests: a store with two accounts, the first with
// a snooze label and two inbox labels ("L1", "L2"), the second with neither. Include only from tests.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/actions/local_action_write.hpp"
#include "core/actions/mail_action.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"

namespace velmo {

class LocalActionFixture : public StoreFixture {
protected:
    // In milliseconds: with the window below, the undo time ends at 1'700'000'010'000.
    static constexpr Timestamp kLocalActionNow{1'700'000'000'000};
    static constexpr std::chrono::seconds kLocalActionWindow{10};

    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        write([](Connection& db) {
            // The snooze label is found by its role, not its name. Account a2 gets none, which is
            // what makes a snooze there fail.
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Snoozed", .name = "Snoozed",
                                              .type = LabelType::user, .role = LabelRole::snoozed});
            // Both accounts hold the same label ids, so a lookup that forgot the account would
            // show up. L3 stays an ordinary label in a1 as well, for tests that need a label which
            // does not put a thread in the inbox.
            for (const char* id : {"L1", "L2", "L3"}) {
                MailRecords::insert(db, MailLabel{.accountID = "a1", .id = id, .name = id, .type = LabelType::user});
                MailRecords::insert(db, MailLabel{.accountID = "a2", .id = id, .name = id, .type = LabelType::user});
            }
            MailRecords::insert(db, InboxLabelRecord{.accountID = "a1", .labelID = "L1", .stack = Stack::fyi});
            MailRecords::insert(db, InboxLabelRecord{.accountID = "a1", .labelID = "L2", .stack = Stack::low});
        });
    }

    // The inInbox and isUnread flags are stored as given and not worked out from labelIDs, so the
    // caller has to pass values that agree, such as true together with "INBOX".
    void storeThread(const std::string& accountID, const std::string& threadID, bool inInbox,
                     const std::vector<std::string>& labelIDs, bool isUnread = false) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = accountID, .id = threadID, .subject = "Hello",
                                               .lastDate = Timestamp{1'000}, .messageCount = 1,
                                               .isUnread = isUnread, .inInbox = inInbox});
            ThreadLabel::replaceLabels(db, accountID, threadID, labelIDs);
        });
    }

    // Adds the message row alone and leaves the thread row as it is. The headers are what an
    // unsubscribe test varies.
    void storeMessage(const std::string& accountID, const std::string& threadID, const std::string& messageID,
                      std::map<std::string, std::string> headers) {
        write([&](Connection& db) {
            MailRecords::insert(db, Message{.accountID = accountID, .id = messageID, .threadID = threadID,
                                            .from = MailAddress{.name = std::nullopt, .email = "news@list.example"},
                                            .date = Timestamp{1'000}, .headers = std::move(headers)});
        });
    }

    // Fixes the time, the window and Gmail's labels. A test that writes twice should pass its own
    // receiptID the second time, since the id also becomes the group in each row's payload.
    ActionReceipt writeAction(const MailAction& action, const std::vector<ThreadRef>& targets,
                              const std::string& receiptID = "request-1",
                              const std::optional<std::vector<std::string>>& inboxLabelIDs = std::nullopt) {
        return write([&](Connection& db) {
            return LocalActionWrite::writeAction(db, action, targets, ActionLabels::gmail(), kLocalActionNow,
                                                 kLocalActionWindow, receiptID, inboxLabelIDs);
        });
    }

    // Every pending action, in the order written.
    std::vector<PendingAction> pendingRows() {
        return read([](Connection& db) {
            return MailRecords::fetchAll<PendingAction>(db, "SELECT * FROM pending_action ORDER BY rowid");
        });
    }

    std::vector<std::string> threadLabels(const std::string& accountID, const std::string& threadID) {
        return read([&](Connection& db) { return ThreadLabel::labelIDs(db, accountID, threadID); });
    }

    std::optional<MailThread> thread(const std::string& accountID, const std::string& threadID) {
        return read([&](Connection& db) { return MailThread::fetchOne(db, accountID, threadID); });
    }

    // Absent when the thread has no snooze row, which is how tests see that a snooze ended or was
    // never written.
    std::optional<SnoozeRecord> snooze(const std::string& accountID, const std::string& threadID) {
        return read([&](Connection& db) { return SnoozeRecord::fetch(db, accountID, threadID); });
    }
};

}  // namespace velmo
