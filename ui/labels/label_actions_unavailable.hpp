#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace velmo {

// Thrown by a labels source from a label action when it has no mail-actions service to carry the
// action out. All values are equal.
class LabelActionsUnavailable : public std::runtime_error {
public:
    LabelActionsUnavailable();

    bool operator==(const LabelActionsUnavailable&) const noexcept { return true; }
};

}  // namespace velmo

template <>
struct std::hash<velmo::LabelActionsUnavailable> {
    std::size_t operator()(const velmo::LabelActionsUnavailable&) const noexcept { return 0; }
};
