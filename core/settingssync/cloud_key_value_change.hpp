#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One notice that values of the cloud key-value store changed from outside.
struct CloudKeyValueChange {
    // In the order of the change-reason numbers 0 to 3.
    enum class Reason { serverChange, initialSync, quotaViolation, accountChange };

    Reason reason = Reason::serverChange;
    // The keys whose values changed, as reported.
    std::vector<std::string> keys;

    bool operator==(const CloudKeyValueChange&) const = default;

    // The case of a change-reason number; any other number, or none, is a server change.
    [[nodiscard]] static Reason reasonForNumber(std::optional<std::int64_t> number) noexcept;
    [[nodiscard]] static std::int64_t number(Reason reason) noexcept;
};

}  // namespace velmo

template <>
struct std::hash<velmo::CloudKeyValueChange> {
    std::size_t operator()(const velmo::CloudKeyValueChange& change) const noexcept {
        return velmo::hashFields(change.reason, change.keys);
    }
};
