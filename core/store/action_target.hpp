#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace velmo {

// One thread of one account, the thread by its Gmail ID.
struct ActionTarget {
    std::string accountID{};
    std::string threadID{};

    bool operator==(const ActionTarget&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ActionTarget> {
    std::size_t operator()(const velmo::ActionTarget& target) const noexcept;
};
