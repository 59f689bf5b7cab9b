#pragma once
// The rows the practice mailbox's action machinery leaves in its private scratch store, read back
// by table for the overlay, and the clearing of an earlier run's practice rows.
#include <asio/awaitable.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class Store;

struct PracticeRows {
    std::map<ThreadRef, std::set<std::string>> threadLabels{};  // every thread_label row
    std::map<ThreadRef, Timestamp> wakes{};                     // every snooze's wake time
    std::vector<Message> sent{};        // the messages whose id starts "sent-", oldest first
    std::vector<MailThread> threads{};  // every thread, in the order written

    // In the caller's read access. Throws the database's and the decoding's errors.
    [[nodiscard]] static PracticeRows read(Connection& db);

    // Deletes the practice threads ("thread-" ids) of an earlier run with their labels, snoozes,
    // pending actions and messages, in one write; accounts, labels and bodies stay. Since the rows
    // are picked by pattern, a store that is not a private in-memory database is refused with
    // std::invalid_argument before anything is deleted.
    [[nodiscard]] static asio::awaitable<void> clearEarlier(Store& store);
};

}  // namespace velmo
