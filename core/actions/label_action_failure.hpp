#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/label_action_kind.hpp"

namespace velmo {

// A label action the queue gave up on, as the labels manager lists it; identified by `id`.
struct LabelActionFailure {
    std::string id{};         // the pending_action row's, the action id
    std::string accountID{};
    LabelActionKind kind = LabelActionKind::rename;
    std::string labelName{};  // the label's name when the request was made
    ActionFailureReason reason = ActionFailureReason::refused;

    // The text shown for it, by kind, with the label's name as stored; the reason does not change
    // it.
    [[nodiscard]] std::string message() const;

    bool operator==(const LabelActionFailure&) const = default;
};

}  // namespace velmo

// Over the fields in order; the kind and the reason by their raw texts.
template <>
struct std::hash<velmo::LabelActionFailure> {
    std::size_t operator()(const velmo::LabelActionFailure& failure) const noexcept;
};
