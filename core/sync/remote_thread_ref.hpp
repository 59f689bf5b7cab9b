#pragma once
#include <optional>
#include <string>

namespace velmo {

// A thread as a listing names it.
struct RemoteThreadRef {
    std::string id{};
    // The thread's change marker as the listing reported it; absent when it gave none, as when the
    // thread was found through a listing of messages.
    std::optional<std::string> historyID{};

    bool operator==(const RemoteThreadRef&) const = default;
};

}  // namespace velmo
