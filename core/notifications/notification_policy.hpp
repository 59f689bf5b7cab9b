#pragma once
#include <chrono>
#include <cstdint>

namespace velmo {

// The constants of the notifications about new mail.
namespace NotificationPolicy {

// New threads of one pass that join no standing summary each get their own notification while
// they number at most this many; with more, each group of two or more is one new summary.
inline constexpr int singlePostLimit = 3;
// The most an account's floor trails the newest thread date of a pass (capped at the current time).
inline constexpr std::int64_t floorLag = 600'000;  // milliseconds: 10 minutes
// The longest text line of a notification before it is clipped, in characters.
inline constexpr int textLimit = 140;
// The longest a pass waits for on-device summaries of the threads it is about to post.
inline constexpr std::chrono::seconds summaryAllowance{3};

}  // namespace NotificationPolicy

}  // namespace velmo
