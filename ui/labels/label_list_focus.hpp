#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The label row that holds the keyboard focus in the labels screen.
struct LabelListFocus {
    std::string accountID{};
    std::string labelID{};  // Gmail's id

    bool operator==(const LabelListFocus&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LabelListFocus> {
    std::size_t operator()(const velmo::LabelListFocus& focus) const noexcept {
        return velmo::hashFields(focus.accountID, focus.labelID);
    }
};
