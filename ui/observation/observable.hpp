#pragma once
// The observed properties of the view models. A view subscribes to the properties it reads and is
// told after each announced write; its subscription ends the observation when the view goes.
// Main thread only: nothing here locks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo {

// Ends its observation when destroyed or cancelled; move-only. A subscription may outlive the
// property it observes.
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

    [[nodiscard]] Subscription subscribe(Observer observer) {
        const auto id = observers_->next++;
        observers_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
        return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
            if (auto observers = weak.lock()) observers->entries.erase(id);
        });
    }

private:
    struct Observers {
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::shared_ptr<Observer>> entries;
    };

    void store(T value) {
        if (!followUp_) {
            value_ = std::move(value);
            return;
        }
        T old = std::exchange(value_, std::move(value));
        followUp_(old);
    }

    // An observer may subscribe or cancel others while being told; one cancelled meanwhile is
    // not told.
    void notify() {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> told(observers_->entries.begin(),
                                                                               observers_->entries.end());
        const auto keep = observers_;
        for (auto& [id, observer] : told) {
            if (keep->entries.count(id)) (*observer)();
        }
    }

    T value_;
    FollowUp followUp_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace velmo
