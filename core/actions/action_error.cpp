/*
 * Builds the action errors, with their user sentences, through one private constructor. The hash
 * reads the same two fields that equality compares, so equal errors hash alike.
 */
#include "core/actions/action_error.hpp"

#include <utility>

#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

const char* actionErrorSentence(ActionError::Case which) {
    switch (which) {
    case ActionError::Case::snoozeLabelMissing:
        return "The account has no snooze label yet. Sync it once first.";
    case ActionError::Case::undoExpired:
        return "This can no longer be undone.";
    case ActionError::Case::cannotUnsubscribe:
        return "This mail offers no way to unsubscribe.";
    }
    // Reached only by a value outside the enum; without it such a call would run off the end of
    // the function.
    return "";
}

}  // namespace

ActionError::ActionError(Case which, std::string accountID)
    : std::runtime_error(actionErrorSentence(which)), which_(which), accountID_(std::move(accountID)) {}

ActionError ActionError::snoozeLabelMissing(std::string accountID) {
    return ActionError(Case::snoozeLabelMissing, std::move(accountID));
}
// The empty braces give an empty account ID, so two of these errors compare equal.
ActionError ActionError::undoExpired() { return ActionError(Case::undoExpired, {}); }
ActionError ActionError::cannotUnsubscribe() { return ActionError(Case::cannotUnsubscribe, {}); }

}  // namespace velmo

std::size_t std::hash<velmo::ActionError>::operator()(const velmo::ActionError& e) const noexcept {
    return velmo::hashFields(e.which(), e.accountID());
}
