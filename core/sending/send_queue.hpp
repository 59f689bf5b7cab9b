#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/sending/parent_mail.hpp"
#include "core/sending/queued_mail.hpp"
#include "core/sending/send_failure_reason.hpp"
#include "core/sending/send_payload.hpp"
#include "core/sending/send_receipt.hpp"
#include "core/store/draft.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class TimeZone;
struct PendingAction;
struct SendLimits;

// The transactions of the send queue. A send is a pending_action row of kind "send" whose payload
// is a SendPayload; its draft lives in the payload from queuing until it is sent. Each function
// runs inside one transaction its caller opened (a write, except for the reads), never opens one
// and never wakes a queue; when it throws, the caller's rollback undoes everything it wrote.

// Turns the draft into a queued send held until now + hold, or until `sendAt` when that is later,
// and deletes the draft row. Throws SendError draftMissing, accountMissing, or blocked with the
// first finding of the send checks that stops a send, the size measured with the reply's quote;
// warnings never stop it.
SendReceipt queueSend(Connection& db, std::string_view draftID, Timestamp now, std::chrono::milliseconds hold,
                      const SendLimits& limits, const TimeZone& timeZone, const std::optional<std::string>& messageID,
                      std::optional<Timestamp> sendAt);

// Takes an untried or failed send out of the queue and gives its draft back. Throws
// SendError::alreadySent for any send that can no longer be stopped or found, and for read
// receipts, which only withdrawReadReceipt takes back.
Draft cancelQueuedSend(Connection& db, std::string_view actionID, Timestamp now);

// Writes the draft with updatedAt = now, replacing the row with its id or creating it.
Draft restoreDraft(Connection& db, Draft draft, Timestamp now);

// A send that failed for good: its draft comes back and the row keeps the reason. A read receipt
// instead disappears with its read_receipt rows, so the message asks again. Nothing happens for a
// row that is gone or whose payload does not read.
void recordSendFailure(Connection& db, std::string_view actionID, SendFailureReason reason, Timestamp now);

// Queues the receipt a received message asks for (RFC 8098), at most one per message: asking
// again while it waits gives back the first one. Throws SendError accountMissing,
// receiptNotRequested (no such message, or it asks for no receipt) or alreadySent.
SendReceipt queueReadReceipt(Connection& db, std::string_view accountID, std::string_view messageID, Timestamp now,
                             std::chrono::milliseconds hold);

// Takes back a read receipt the queue has not tried yet; false, changing nothing, otherwise.
bool withdrawReadReceipt(Connection& db, std::string_view actionID);

// The payload of a "send" row; absent for other kinds and for a payload that does not read.
[[nodiscard]] std::optional<SendPayload> sendPayload(const PendingAction& action);
// The payload of a failed send row; absent when the row is gone or not failed.
[[nodiscard]] std::optional<SendPayload> failedSendPayload(Connection& db, std::string_view actionID);
// Deletes the failed send with that id; the number of rows deleted, 0 or 1.
std::int64_t deleteFailedSend(Connection& db, std::string_view actionID);

// The account's sends still in their undo time become due at `now`, as a removal of the account
// needs; a send set for a later time keeps it. Gives how many were released.
int releaseUndoHolds(Connection& db, std::string_view accountID, Timestamp now);
// How many of the account's sends have not reached Gmail: queued (set for later among them),
// being sent, or failed.
[[nodiscard]] std::int64_t unsentSendCount(Connection& db, std::string_view accountID);

// Every account's send rows, oldest first, skipping payloads that do not read.
[[nodiscard]] std::vector<QueuedMail> listOutbox(Connection& db);

// The message a draft in the thread answers: the one named when the thread has it, else the
// newest not sent from `ownAddresses` (lower-cased), else the newest. Absent for an empty thread.
[[nodiscard]] std::optional<ParentMail> loadParentMail(Connection& db, std::string_view accountID,
                                                       std::string_view threadID,
                                                       const std::optional<std::string>& messageID,
                                                       const std::set<std::string>& ownAddresses);

// "<" + a fresh lower-case UUID + "@" + the address's domain + ">"; "localhost" stands in for
// the domain of an empty address.
[[nodiscard]] std::string makeMessageID(std::string_view address);
// The same with a left part of the caller's, for a message whose Message-ID must be known again
// on a later try.
[[nodiscard]] std::string makeMessageID(std::string_view address, std::string_view uniquePart);

}  // namespace velmo
