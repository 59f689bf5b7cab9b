/*
 * Keeps one active flag and tells its observers of each change; the returned Subscription removes
 * its observer by id, through a weak pointer that does not keep the map alive.
 */
#include "ui/accounts/application_activity.hpp"

#include <utility>
#include <vector>

namespace velmo {

void ApplicationActivity::set(bool active) {
    if (active == active_) return;
    active_ = active;
    // An observer may end its own or another's observation while it is told.
    const auto keep = observers_;
    // Copied shared pointers keep a callback alive while it erases itself.
    const std::vector<std::pair<std::size_t, std::shared_ptr<Observer>>> told(keep->begin(), keep->end());
    for (const auto& [id, observer] : told) {
        if (keep->contains(id)) (*observer)(active);
    }
}

Subscription ApplicationActivity::observe(Observer observer) {
    const std::size_t id = next_++;
    observers_->emplace(id, std::make_shared<Observer>(std::move(observer)));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->erase(id);
    });
}

}  // namespace velmo
