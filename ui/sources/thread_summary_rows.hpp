#pragma once
// Thread rows of the list: the one SELECT that yields them, the decoding of a row into a
// ThreadSummary, and the page fetch from thread row ids with placeholders for vanished threads
// and sign-in codes for threads that arrived in the last quarter of an hour.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/sources/store_statement.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Connection;
class Row;
struct StoreMailbox;

namespace ThreadSummaryRows {

using Date = ThreadSummary::Date;

// The earliest and latest dates a Date holds: a vanished thread's date and the wake time of a
// snoozed thread without a snooze row.
inline constexpr Date distantPast = Date::min();
inline constexpr Date distantFuture = Date::max();

// The SELECT over "thread t" and its snooze row, without a WHERE tail. Columns: 0 rowid,
// 1 account id, 2 id, 3 subject, 4 snippet, 5 last date, 6 message count, 7 unread, 8 stack,
// 9 attachment, 10 wake time, 11 participants (name U+001F address, joined by U+001E), 12 label
// ids, 13 newest message (sender, List-Unsubscribe, List-Unsubscribe-Post and
// Authentication-Results, joined by U+001E), 14 space ids, 15 in inbox.
[[nodiscard]] const std::string& select();

// The SELECT for these row ids (":row0", ...), for one thread of each pair of account and thread
// id, and for one thread.
[[nodiscard]] StoreStatement byRowIDs(const std::vector<std::int64_t>& rowIDs);
[[nodiscard]] StoreStatement byThreads(const std::vector<ThreadID>& threads);
[[nodiscard]] StoreStatement byThread(const ThreadID& thread);

// Columns 1 to 14 of one row as a summary, with no local state, match or sign-in code. Pure.
[[nodiscard]] ThreadSummary decode(const Row& row, const StoreMailbox& mailbox);

// The placeholder of a thread that is gone or could not be read: "gone-<rowid>" or
// "unread-<rowid>" under an empty account id, dated distantPast.
[[nodiscard]] ThreadSummary placeholder(std::string_view reason, std::int64_t rowID);

// One summary per row id in the given order, in the caller's read; a row id whose thread is gone
// gives its "gone-" placeholder. Sign-in codes are looked up as of `now`. Throws database errors
// and those of the sign-in code lookup.
[[nodiscard]] std::vector<ThreadSummary> fetchThreadSummaries(Connection& db, const std::vector<std::int64_t>& rowIDs,
                                                              const StoreMailbox& mailbox, Date now);

// Sets the sign-in code of every summary not last sent by the user whose newest message is at
// most 15 minutes old or up to 5 minutes ahead of `now`; a link or no secret leaves none.
void attachLoginCodes(Connection& db, std::map<std::int64_t, ThreadSummary>& summaries, Date now);

}  // namespace ThreadSummaryRows

}  // namespace velmo
