#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmo {

// What an account manager can do for the settings and onboarding: a set of options over an
// integer raw value.
struct AccountCapabilities {
    std::int64_t rawValue = 0;

    static constexpr std::int64_t addRaw = 1;
    static constexpr std::int64_t reauthorizeRaw = 2;

    [[nodiscard]] static constexpr AccountCapabilities add() noexcept { return {addRaw}; }
    [[nodiscard]] static constexpr AccountCapabilities reauthorize() noexcept { return {reauthorizeRaw}; }
    [[nodiscard]] static constexpr AccountCapabilities none() noexcept { return {0}; }

    // Every option of `other` is in this set; the empty set is in every set.
    [[nodiscard]] constexpr bool contains(AccountCapabilities other) const noexcept {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    [[nodiscard]] constexpr bool isEmpty() const noexcept { return rawValue == 0; }

    constexpr AccountCapabilities operator|(AccountCapabilities other) const noexcept {
        return {rawValue | other.rawValue};
    }
    constexpr AccountCapabilities operator&(AccountCapabilities other) const noexcept {
        return {rawValue & other.rawValue};
    }
    constexpr void insert(AccountCapabilities other) noexcept { rawValue |= other.rawValue; }
    constexpr void remove(AccountCapabilities other) noexcept { rawValue &= ~other.rawValue; }
    bool operator==(const AccountCapabilities&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::AccountCapabilities> {
    std::size_t operator()(velmo::AccountCapabilities capabilities) const noexcept {
        return std::hash<std::int64_t>{}(capabilities.rawValue);
    }
};
