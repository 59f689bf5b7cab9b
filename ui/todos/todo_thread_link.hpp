#pragma once
#include <compare>
#include <string>

namespace velmo {

// The thread a to-do was made from: the address of its account and the thread's id there. The
// address, not the account id, so that a link survives the account being added again.
struct TodoThreadLink {
    std::string accountEmail{};
    std::string threadID{};

    auto operator<=>(const TodoThreadLink&) const = default;
};

}  // namespace velmo
