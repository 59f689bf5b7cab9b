#pragma once
// One opened thread read from the mail database as the reading pane receives it, and the tables
// whose changes make an observation of it read again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

class Connection;

// Four queries in the caller's read access: the thread's messages oldest first, their bodies and
// their attachments (each one join on the thread), and which messages still wait for a read
// receipt. Absent when the thread has no stored message. A message is the user's when its sender
// is one of the user's own addresses (OwnAddresses); `unreadLabelID` marks unread messages.
// Throws the database's error; writes nothing.
[[nodiscard]] std::optional<ThreadDetail> readThreadDetail(Connection& db, std::string_view accountID,
                                                           std::string_view threadID, std::string_view unreadLabelID);

// "message", "message_body", "attachment", "read_receipt"; made once, shared by every thread.
[[nodiscard]] const std::vector<std::string>& threadDetailTables();

}  // namespace velmo
