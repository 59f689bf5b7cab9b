#pragma once
#include "core/sync/remote_thread.hpp"

namespace velmo {

struct GmailThread;

// A thread fetched from Gmail, complete, its messages oldest first. Messages Gmail's mailbox never
// stores here (drafts, spam, chat) are left out. Never fails.
[[nodiscard]] RemoteThread remoteThreadFromGmail(const GmailThread& gmail);

}  // namespace velmo
