#pragma once

namespace velmo {

// Where the main window's keys go: the sidebar or the thread list.
enum class InboxKeyboardRegion { sidebar, list };

}  // namespace velmo
