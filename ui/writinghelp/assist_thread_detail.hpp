#pragma once
// The conversation a reply answers, as the writing help sends it, from the thread the reading pane
// loaded.
#include <optional>
#include <string>

#include "core/assist/assist_thread.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

// The detail's messages earliest first (equal dates keep their order), each with its sender, date
// and loaded plain text; a sender without a name is sent as the address alone.
[[nodiscard]] AssistThread assistThread(const ThreadDetail& detail, std::optional<std::string> subject);

}  // namespace velmo
