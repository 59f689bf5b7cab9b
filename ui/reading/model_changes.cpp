/*
 * Keeps callbacks in a map that the model owns through a shared pointer, while each subscription
 * holds a weak pointer and an id. A subscription can thus outlive the model, and cancelling it
 * then only drops the reference.
 */
#include "ui/reading/model_changes.hpp"

#include <utility>
#include <vector>

namespace velmo {

// Ids only grow, so map order is registration order and a late cancel can't hit a newer callback.
struct ModelChanges::Subscription::Observers {
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t nextID = 0;
};

ModelChanges::Subscription& ModelChanges::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Without this the old callback would stay registered, with nothing left that knows its
        // id.
        cancel();
        observers_ = std::move(other.observers_);
        id_ = other.id_;
    }
    return *this;
}

void ModelChanges::Subscription::cancel() noexcept {
    if (auto observers = observers_.lock()) observers->callbacks.erase(id_);
    observers_.reset();
}

ModelChanges::ModelChanges() : observers_(std::make_shared<Subscription::Observers>()) {}

ModelChanges::Subscription ModelChanges::observe(std::function<void()> onChange) {
    const std::uint64_t id = observers_->nextID++;
    observers_->callbacks.emplace(id, std::move(onChange));
    return Subscription(observers_, id);
}

void ModelChanges::notify() const {
    // Callbacks may add or erase entries, so the loop walks a copy of the ids. Observers added
    // meanwhile wait for the next call.
    std::vector<std::uint64_t> ids;
    ids.reserve(observers_->callbacks.size());
    for (const auto& entry : observers_->callbacks) ids.push_back(entry.first);
    for (std::uint64_t id : ids) {
        // Looked up again: an earlier callback may have ended this observation.
        const auto found = observers_->callbacks.find(id);
        if (found == observers_->callbacks.end()) continue;
        // The copy keeps the function alive when the callback cancels its own observation and so
        // erases the stored one.
        const std::function<void()> callback = found->second;
        callback();
    }
}

}  // namespace velmo
