#pragma once
// The change notification of a main-thread model: a view registers a callback and is told after
// every write that changed one of the model's observed properties. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace velmo {

class ModelChanges {
public:
    // Ends the observation when it goes, even after the model has gone.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { cancel(); }

        void cancel() noexcept;

    private:
        friend class ModelChanges;
        struct Observers;
        Subscription(std::weak_ptr<Observers> observers, std::uint64_t id) : observers_(std::move(observers)), id_(id) {}
        std::weak_ptr<Observers> observers_;
        std::uint64_t id_ = 0;
    };

    ModelChanges();

    [[nodiscard]] Subscription observe(std::function<void()> onChange);
    // Calls every callback registered before the call; one may end its own or another observation.
    void notify() const;

private:
    std::shared_ptr<Subscription::Observers> observers_;
};

}  // namespace velmo
