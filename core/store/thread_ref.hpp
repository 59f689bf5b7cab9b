#pragma once
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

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

// {"accountID": ..., "threadID": ...}. Reading needs both members as strings (else the JSON
// library's out_of_range or type_error); other keys are ignored.
void to_json(nlohmann::json& json, const ThreadRef& ref);
void from_json(const nlohmann::json& json, ThreadRef& ref);

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadRef> {
    std::size_t operator()(const velmo::ThreadRef& ref) const noexcept {
        return velmo::hashFields(ref.accountID, ref.threadID);
    }
};
