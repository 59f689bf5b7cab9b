#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/sending/send_payload.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
struct ActionLabels;
struct SentMail;

// Brings the database up to date once Gmail has accepted a queued send, inside the caller's write
// transaction: the row becomes done with sentAt, the addresses written to are remembered, the
// draft's follow-up is set (a fired one without a new request goes), done sends older than an
// hour are cleared and the sent message joins its stored thread unless it is stored already. A
// read receipt only becomes done. Absent, writing nothing, when the row is gone or is not a
// readable send; store failures are thrown.
std::optional<SendPayload> recordSent(Connection& db, std::string_view actionID, const SentMail& sent,
                                      const ActionLabels& labels, Timestamp now);

// The rowid of the message row, which the full-text index shares.
[[nodiscard]] std::optional<std::int64_t> messageRowID(Connection& db, std::string_view accountID,
                                                       std::string_view messageID);

}  // namespace velmo
