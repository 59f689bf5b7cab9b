#pragma once
#include <optional>
#include <string>

#include "core/store/timestamp.hpp"

namespace velmo {

// What queuing a send or a read receipt gives back.
struct SendReceipt {
    std::string id{};       // the send's pending_action row
    std::string draftID{};  // for a read receipt its generated draft, or empty when that cannot be read back
    std::string accountID{};
    std::optional<std::string> threadID{};
    Timestamp sendsAt;                     // the earliest time the queue sends it (the row's not_before)
    std::optional<Timestamp> scheduledFor{};  // the user's chosen time; absent for an immediate send

    bool operator==(const SendReceipt&) const = default;
};

}  // namespace velmo
