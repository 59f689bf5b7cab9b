#pragma once
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One thread of one account: the key of per-thread maps and sets. Ordered by account id, then
// thread id, both in plain text order.
struct ThreadRef {
    std::string accountID{};
    std::string threadID{};

    auto operator<=>(const ThreadRef&) const = default;
    bool operator==(const ThreadRef&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadRef> {
    std::size_t operator()(const velmo::ThreadRef& ref) const noexcept {
        return velmo::hashFields(ref.accountID, ref.threadID);
    }
};
