/*
 * Keeps the answer to whether the model can be used as a single optional reason, where an empty
 * one means available. The two factories are the way to make a value, and equality, the hash and
 * the user's sentence all derive from that one field. A small table gives every reason its textual
 * name.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Whether the on-device language model can be used right now and, if not, why.
class OnDeviceAvailability {
public:
    // A new reason needs a row in the name table below and a case in userText(), or the settings
    // show the general sentence for it.
    enum class Reason : std::uint8_t { deviceNotEligible, appleIntelligenceOff, modelNotReady, untestedModel, other };

    [[nodiscard]] static OnDeviceAvailability available() noexcept { return OnDeviceAvailability{std::nullopt}; }
    [[nodiscard]] static OnDeviceAvailability unavailable(Reason reason) noexcept { return OnDeviceAvailability{reason}; }

    [[nodiscard]] bool isAvailable() const noexcept { return !reason_; }
    // Why not; none while available.
    [[nodiscard]] std::optional<Reason> reason() const noexcept { return reason_; }
    // The sentence the settings show; none while available.
    [[nodiscard]] std::optional<std::string_view> userText() const noexcept;

    bool operator==(const OnDeviceAvailability&) const = default;

private:
    explicit OnDeviceAvailability(std::optional<Reason> reason) noexcept : reason_(reason) {}

    // Empty exactly while the model is available, so a value cannot be available and carry a
    // reason at once.
    std::optional<Reason> reason_;
};

template <>
struct RawNames<OnDeviceAvailability::Reason> {
    static constexpr std::pair<OnDeviceAvailability::Reason, std::string_view> table[] = {
        {OnDeviceAvailability::Reason::deviceNotEligible, "deviceNotEligible"},
        {OnDeviceAvailability::Reason::appleIntelligenceOff, "appleIntelligenceOff"},
        {OnDeviceAvailability::Reason::modelNotReady, "modelNotReady"},
        {OnDeviceAvailability::Reason::untestedModel, "untestedModel"},
        {OnDeviceAvailability::Reason::other, "other"},
    };
};

}  // namespace velmo

// Hashes the reason alone, the only field equality compares, so equal values hash alike.
template <>
struct std::hash<velmo::OnDeviceAvailability> {
    std::size_t operator()(const velmo::OnDeviceAvailability& availability) const noexcept {
        return velmo::hashFields(availability.reason());
    }
};
