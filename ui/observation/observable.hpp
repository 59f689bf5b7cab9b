#pragma once
// The observed properties of the view models. A view subscribes to the properties it reads and is
// told after each announced write; its subscription ends the observation when the view goes.
// Main thread only: nothing here locks.
#include <functional>
#include <optional>
#include <utility>

#include "ui/observation/observer_list.hpp"

namespace velmo {

// When a write tells the observers: only when the new value differs from the stored one, or at
// every write (values without equality, and models compared by identity that still announce).
enum class Announce { whenChanged, always };

template <class T, Announce kPolicy = Announce::whenChanged>
class Observable {
public:
    using Observer = std::function<void()>;
    // Runs after every store, announced or quiet, with the value that was replaced.
    using FollowUp = std::function<void(const T& old)>;

    explicit Observable(T initial = T{}) : value_(std::move(initial)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] const T& get() const noexcept { return value_; }
    [[nodiscard]] const T& operator*() const noexcept { return value_; }
    [[nodiscard]] const T* operator->() const noexcept { return &value_; }

    // Stores the value. An equal value under `whenChanged` is stored quietly; the follow-up runs
    // either way, before the observers hear of the change, so its own writes are told first.
    void set(T value) {
        if constexpr (kPolicy == Announce::whenChanged) {
            if (value == value_) {
                store(std::move(value));
                return;
            }
        }
        store(std::move(value));
        notify();
    }

    // Changes the value in place; always announced, whatever the edit did.
    template <class Edit>
    void edit(Edit&& change) {
        std::optional<T> old;
        if (followUp_) old.emplace(value_);
        std::forward<Edit>(change)(value_);
        if (old) followUp_(*old);
        notify();
    }

    void setFollowUp(FollowUp followUp) { followUp_ = std::move(followUp); }

    [[nodiscard]] Subscription subscribe(Observer observer) const { return observers_.subscribe(std::move(observer)); }

private:
    void store(T value) {
        if (!followUp_) {
            value_ = std::move(value);
            return;
        }
        T old = std::exchange(value_, std::move(value));
        followUp_(old);
    }

    void notify() { observers_.notify(); }

    T value_;
    FollowUp followUp_{};
    ObserverList<> observers_;
};

}  // namespace velmo
