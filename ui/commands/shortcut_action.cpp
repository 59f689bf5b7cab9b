/*
 * Reads an action's data back out of the one integer it is stored in, after checking that its case
 * carries that kind of data, and hashes actions for map lookups.
 */
#include "ui/commands/shortcut_action.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::optional<StackKind> ShortcutAction::stack() const noexcept {
    if (case_ != Case::showStack) return std::nullopt;
    return static_cast<StackKind>(data_);
}

std::optional<int> ShortcutAction::spaceNumber() const noexcept {
    if (case_ != Case::showSpace) return std::nullopt;
    return data_;
}

std::optional<bool> ShortcutAction::switchesForward() const noexcept {
    if (case_ != Case::quickSwitchAccount) return std::nullopt;
    return data_ != 0;
}

std::optional<bool> ShortcutAction::movesUp() const noexcept {
    if (case_ != Case::moveTodoStep) return std::nullopt;
    return data_ != 0;
}

}  // namespace velmo

std::size_t std::hash<velmo::ShortcutAction>::operator()(const velmo::ShortcutAction& action) const noexcept {
    // Each condition asks whether the optional holds a value, not what the value is: showSpace(0)
    // and quickSwitchAccount(false) still take their own branch. At most one accessor answers for
    // a given action.
    if (const auto stack = action.stack()) return velmo::hashFields(action.which(), velmo::rawValue(*stack));
    if (const auto number = action.spaceNumber()) return velmo::hashFields(action.which(), *number);
    if (const auto forward = action.switchesForward()) return velmo::hashFields(action.which(), *forward);
    if (const auto up = action.movesUp()) return velmo::hashFields(action.which(), *up);
    return velmo::hashFields(action.which());
}
