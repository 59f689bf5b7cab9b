#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/reading/thread_message.hpp"

namespace velmo {

// The one-tap replies offered under an open thread.
namespace QuickReplyRule {

inline constexpr std::array<std::string_view, 3> answers = {"Yes", "No", "Thanks"};
inline constexpr std::array<std::string_view, 3> invitationAnswers = {"Yes", "No", "Maybe"};

// The replies to the thread's last message: none when it is the user's own, the invitation answers
// for an invitation, the plain answers for any other conversation message, none for a document.
// `subject` is the open thread's, empty when none is open.
[[nodiscard]] std::vector<std::string> replies(const std::vector<ThreadMessage>& messages, std::string_view subject);

// A message carries a calendar file (by type or by name), or its thread's subject opens the way
// calendar services title their invitations.
[[nodiscard]] bool isInvitation(const ThreadMessage& message, std::string_view subject);

}  // namespace QuickReplyRule

}  // namespace velmo
