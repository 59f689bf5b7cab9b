#pragma once
#include <optional>

#include "ui/values/key_stroke.hpp"
#include "ui/values/thread_pane_action.hpp"

namespace velmo {

// The reading pane's single-key commands while a thread is open.
namespace ThreadCommand {

// The action a key means, Shift held or not. Characters are compared exactly, so an upper-case
// letter means nothing, and Shift only turns "r" into reply all.
[[nodiscard]] std::optional<ThreadPaneAction> action(const InboxKey& key, bool shift);

}  // namespace ThreadCommand

}  // namespace velmo
