#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/sync/remote_message.hpp"

namespace velmo {

// One thread of the remote mailbox as the sync engine writes it.
struct RemoteThread {
    std::string id{};
    std::optional<std::string> historyID{};
    std::vector<RemoteMessage> messages{};
    // True when `messages` holds every message the provider has in the thread. A thread put
    // together from individually listed messages holds only those, has no history id and is not
    // complete.
    bool isComplete = false;

    bool operator==(const RemoteThread&) const = default;
};

}  // namespace velmo
