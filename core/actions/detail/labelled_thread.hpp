#pragma once
// For tests: a one-message thread of account "a1" carrying the given labels, on its message too.
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/thread_label.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

inline void writeLabelledThread(Connection& db, const std::string& id, const std::vector<std::string>& labelIDs) {
    MailRecords::insert(db, MailThread{.accountID = "a1", .id = id, .subject = "Hello", .lastDate = Timestamp{1'000},
                                       .messageCount = 1});
    ThreadLabel::replaceLabels(db, "a1", id, labelIDs);
    MailRecords::insert(db, Message{.accountID = "a1", .id = "m-" + id, .threadID = id,
                                    .from = MailAddress{.name = std::nullopt, .email = "cat@example.com"},
                                    .date = Timestamp{1'000}, .labelIDs = labelIDs});
}

}  // namespace velmo
