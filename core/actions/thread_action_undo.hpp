#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"
#include <chrono>

namespace velmo {

class Connection;
struct ActionLabels;
struct ActionReceipt;

// Taking thread actions back, trying failed ones again and clearing them from the failures. Each
// runs in the write transaction its caller holds and throws the store's errors, so a step is
// applied entirely or not at all; the caller wakes the queues of the accounts returned after the
// commit.
namespace ThreadActionUndo {

// Undoes the request, its last thread first: a row never tried is withdrawn and its local change
// reversed; a row that may have reached Gmail gets its reverse action queued behind it. Throws
// ActionError::undoExpired, changing nothing, once `now` is past the receipt's deadline. Returns
// the accounts for which a reverse action was queued.
[[nodiscard]] std::set<std::string> undoReceipt(Connection& db, const ActionReceipt& receipt,
                                                const ActionLabels& labels, Timestamp now, std::chrono::nanoseconds undoWindow);

// Puts the named failed thread actions back at the end of their thread's line with their local
// change applied again; other ids are skipped. Returns the accounts of the rows put back.
[[nodiscard]] std::set<std::string> requeueFailed(Connection& db, const std::vector<std::string>& actionIDs,
                                                  const ActionLabels& labels, Timestamp now);

// Deletes the named rows that have failed; the number deleted.
std::int64_t dismissFailed(Connection& db, const std::vector<std::string>& actionIDs);

}  // namespace ThreadActionUndo
}  // namespace velmo
