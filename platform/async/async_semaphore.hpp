#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace velmo {
namespace detail {
template <class T>
class Resumer;
}

// Counting semaphore for coroutines: waiters park (holding no thread) and are admitted in
// arrival order. A waiter cancelled while parked leaves the queue.
class AsyncSemaphore {
public:
    explicit AsyncSemaphore(std::size_t permits);
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // Gives the permit back when destroyed.
    class Permit {
    public:
        Permit() = default;
        Permit(Permit&& other) noexcept : semaphore_(std::exchange(other.semaphore_, nullptr)) {}
        Permit& operator=(Permit&& other) noexcept;
        ~Permit();
        void release();

    private:
        friend class AsyncSemaphore;
        explicit Permit(AsyncSemaphore* semaphore) : semaphore_(semaphore) {}
        AsyncSemaphore* semaphore_ = nullptr;
    };

    [[nodiscard]] asio::awaitable<Permit> acquire();
    // A permit when one is free and nobody waits; never waits.
    [[nodiscard]] std::optional<Permit> tryAcquire();
    [[nodiscard]] std::size_t available() const;

private:
    void release();

    struct State;
    std::shared_ptr<State> state_;
};

// Wakes one waiting coroutine; wake-ups that arrive while nobody waits are kept as one, so the
// next wait returns at once. Used where only "something changed since you last looked" matters.
class CoalescingSignal {
public:
    CoalescingSignal();
    void notify();
    [[nodiscard]] asio::awaitable<void> wait();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velmo
