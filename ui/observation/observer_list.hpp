#pragma once
// Observation by subscription: a list of observers that every notification reaches, and the
// subscription whose end takes its observer off. Main thread only: nothing here locks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velmo {

// Ends its observation when destroyed or cancelled; move-only. A subscription may outlive what
// it observes.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

// A hook that several parties hear: each subscribes its own function and keeps the subscription,
// so one party subscribing never silences another.
template <class... Args>
class ObserverList {
public:
    using Observer = std::function<void(const Args&...)>;

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    // The observer hears every call until its subscription ends; it may outlive the list. Hearing
    // changes nothing of what is heard, so a read-only holder may subscribe too.
    [[nodiscard]] Subscription subscribe(Observer observer) const {
        const auto id = observers_->next++;
        observers_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
        return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
            if (auto observers = weak.lock()) observers->entries.erase(id);
        });
    }

    // Tells every observer, in the order they subscribed. An observer may subscribe or cancel
    // others while being told; one cancelled meanwhile is not told.
    void notify(const Args&... args) const {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> told(observers_->entries.begin(),
                                                                               observers_->entries.end());
        const auto keep = observers_;
        for (auto& [id, observer] : told) {
            if (keep->entries.count(id)) (*observer)(args...);
        }
    }

    [[nodiscard]] bool isEmpty() const noexcept { return observers_->entries.empty(); }

private:
    struct Observers {
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::shared_ptr<Observer>> entries;
    };

    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace velmo
