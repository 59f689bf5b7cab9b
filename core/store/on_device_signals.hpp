#pragma once
#include <cstddef>
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// The on-device language model's yes/no answers about a thread's newest message.
struct OnDeviceSignals {
    bool asksForAction = false;  // the message asks the user to do something
    bool isReceipt = false;      // a receipt or confirmation; never moves a thread
    bool isFromPerson = false;   // written by a person rather than sent by a machine

    bool operator==(const OnDeviceSignals&) const = default;
};

// {"asksForAction": .., "isFromPerson": .., "isReceipt": ..}; reading needs all three as booleans
// (else the JSON library's out_of_range or type_error).
void to_json(nlohmann::json& json, const OnDeviceSignals& signals);
void from_json(const nlohmann::json& json, OnDeviceSignals& signals);

}  // namespace velmo

template <>
struct std::hash<velmo::OnDeviceSignals> {
    std::size_t operator()(const velmo::OnDeviceSignals& signals) const noexcept {
        return (signals.asksForAction ? 4u : 0u) | (signals.isReceipt ? 2u : 0u) | (signals.isFromPerson ? 1u : 0u);
    }
};
