#pragma once
// Whether the application is the one the user works in: the shell sets it from its windows, the
// accounts follow it to choose their poll interval. Main thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "ui/observation/observable.hpp"

namespace velmo {

class ApplicationActivity {
public:
    using Observer = std::function<void(bool active)>;

    explicit ApplicationActivity(bool active = true) : active_(active) {}

    [[nodiscard]] bool isActive() const noexcept { return active_; }
    // Observers hear only a change.
    void set(bool active);
    [[nodiscard]] Subscription observe(Observer observer);
    [[nodiscard]] std::size_t observerCount() const noexcept { return observers_->size(); }

private:
    using Observers = std::map<std::size_t, std::shared_ptr<Observer>>;

    bool active_;
    std::size_t next_ = 0;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace velmo
