#pragma once
// The statements of the thread table that a scripted practice run plays, kept by the thread and
// thread-label records like their other statements. Each runs on the connection of the caller's
// read or write.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/mail_thread.hpp"

namespace velmo {

class Connection;

namespace ArrivalThreads {

// The newest thread of the store across accounts, of any place; none in an empty store.
[[nodiscard]] std::optional<MailThread> newest(Connection& db);
// The newest inbox thread across accounts.
[[nodiscard]] std::optional<MailThread> newestInInbox(Connection& db);
// The inbox threads that the practice mailbox did not generate (ids not beginning "thread-"),
// newest first.
[[nodiscard]] std::vector<MailThread> inboxArrivals(Connection& db);
// Mail read or archived elsewhere: the newest unread thread across accounts becomes read, or the
// newest inbox thread leaves the inbox. True when a row changed.
bool markNewestUnreadRead(Connection& db);
bool archiveNewestInInbox(Connection& db);
// The ids of the thread's labels whose role is "space", ascending.
[[nodiscard]] std::vector<std::string> spaceLabelIDs(Connection& db, std::string_view accountID,
                                                     std::string_view threadID);

}  // namespace ArrivalThreads

}  // namespace velmo
