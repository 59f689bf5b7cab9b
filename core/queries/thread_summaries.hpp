#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "core/store/on_device_signals.hpp"
#include "core/store/thread_summary_record.hpp"

namespace velmo {

class Connection;
class Store;

// The lookups of the on-device summaries. A summary counts only while the message it was made for
// is still its thread's newest (latest date, then greatest id); otherwise, and for a thread without
// stored messages, they answer none and leave the row for the summariser to replace.
// The Connection forms run inside the caller's transaction; all throw the store's errors.

[[nodiscard]] std::optional<std::string> newestMessageID(Connection& db, std::string_view accountID,
                                                         std::string_view threadID);

[[nodiscard]] std::optional<ThreadSummaryRecord> currentSummary(Connection& db, std::string_view accountID,
                                                                std::string_view threadID);

// The answers of the current summary, only when all three were given.
[[nodiscard]] std::optional<OnDeviceSignals> onDeviceSignals(Connection& db, std::string_view accountID,
                                                             std::string_view threadID);

// In one read of the store.
[[nodiscard]] asio::awaitable<std::optional<OnDeviceSignals>> onDeviceSignals(Store& store, std::string accountID,
                                                                              std::string threadID);

}  // namespace velmo
