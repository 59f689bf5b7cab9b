#pragma once
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// The thread a to-do was made from: the address of its account and the thread's id there. The
// address, not the account id, so that a link survives the account being added again. Taken from
// a to-do (`Todo::link`), the address is in lower case.
struct TodoThreadLink {
    std::string accountEmail{};
    std::string threadID{};

    auto operator<=>(const TodoThreadLink&) const = default;
};

// {"accountEmail": ..., "threadID": ...}
void to_json(nlohmann::json& json, const TodoThreadLink& link);

}  // namespace velmo

template <>
struct std::hash<velmo::TodoThreadLink> {
    std::size_t operator()(const velmo::TodoThreadLink& link) const noexcept;
};
