#pragma once
// The store side of the "Needs reply" filter: the account's recent inbox threads with their newest
// message packed into one column, unpacked into the needs-reply rule's input. The inbox source
// embeds the same SQL pieces in its own list queries.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/needs_reply.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;

namespace NeedsReplyQuery {

// The parameter of condition(): bind cutoff(now) to it.
inline constexpr std::string_view cutoffParameter = ":needsReplyCutoff";

// Ids of the account's inbox threads of the last 30 days whose newest message waits for the
// user's answer, newest thread first; empty for an unknown account. Throws the database's errors.
[[nodiscard]] std::vector<std::string> threadIDs(Connection& db, std::string_view accountID,
                                                 std::chrono::system_clock::time_point now);

// "<alias>.in_inbox = 1 AND <alias>.last_date >= :needsReplyCutoff"
[[nodiscard]] std::string condition(std::string_view alias);

// 30 days before now, to the nearest millisecond.
[[nodiscard]] Timestamp cutoff(std::chrono::system_clock::time_point now) noexcept;

// A scalar subquery giving the thread's newest message (greatest date, then greatest id) as its
// from_addr, to_addrs, label_ids and headers texts joined by U+001E, NULL as the empty text; NULL
// when the thread has no stored message.
[[nodiscard]] std::string newestMessage(std::string_view alias);

// The rule's input from the packed column: absent without text or unless it has exactly four
// pieces; a piece whose JSON does not decode gives an absent sender or an empty list or map.
[[nodiscard]] std::optional<NeedsReply::Message> message(std::optional<std::string_view> packed,
                                                         std::string_view sentLabelID);

}  // namespace NeedsReplyQuery

}  // namespace velmo
