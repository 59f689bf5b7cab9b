/*
 * Splits a state on saving and joins it on loading: the ledger is read from memory and the
 * permission from the defaults, so the permission passed to memory is never read back.
 */
#include "ui/notifications/synthetic_session_storage.hpp"

#include <utility>

namespace velmo {

SyntheticSessionStorage::SyntheticSessionStorage(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

NotificationState SyntheticSessionStorage::loadState() noexcept {
    return NotificationState{.ledger = memory_.loadState().ledger, .permission = defaults_.loadState().permission};
}

void SyntheticSessionStorage::saveState(const NotificationState& state) noexcept {
    memory_.saveState(state);
    defaults_.saveState(NotificationState{.ledger = {}, .permission = state.permission});
}

}  // namespace velmo
