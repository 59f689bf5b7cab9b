#pragma once
// Test fixture: the stored account the labels tests read, a1 (ann@example.com, its first inbox
// pass done, never reviewed), with the user labels Work and Bills.
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

inline void insertAnnWithWorkAndBills(Connection& db) {
    db.execute("INSERT INTO account (id, email, sync_state, inbox_synced_at) "
               "VALUES ('a1', 'ann@example.com', 'idle', 1)");
    MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L_Work", .name = "Work"});
    MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L_Bills", .name = "Bills"});
}

}  // namespace velmo
