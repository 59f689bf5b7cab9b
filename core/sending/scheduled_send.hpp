#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/sending/send_payload.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// One scheduled send described without local ids: the account by its address, so another machine
// holding the same account can take the send over.
struct ScheduledSend {
    std::string id{};  // the pending_action row that carries the send
    std::string accountEmail{};
    std::optional<std::string> threadID{};
    Timestamp scheduledFor{};
    SendPayload payload{};

    bool operator==(const ScheduledSend&) const = default;
};

// {"id", "accountEmail", "threadID" (left out when absent), "scheduledFor" (milliseconds),
// "payload"}; reading needs all but "threadID" and ignores other keys.
void to_json(nlohmann::json& json, const ScheduledSend& send);
void from_json(const nlohmann::json& json, ScheduledSend& send);

}  // namespace velmo

template <>
struct std::hash<velmo::ScheduledSend> {
    std::size_t operator()(const velmo::ScheduledSend& send) const noexcept;
};
