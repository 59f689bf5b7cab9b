/*
 * Parks coroutines behind a mutex-guarded state until a permit or a wake-up reaches them.
 * Acquiring tries the free count first and otherwise registers a Resumer; releasing resumes the
 * front waiter, or raises the count when the queue is empty. The signal follows the same pattern
 * with a single waiter slot and a pending flag. Both resume waiters from release() and notify()
 * after unlocking, and cancellation callbacks hold the state weakly, so they do nothing once it is
 * gone.
 */
#include "platform/async/async_semaphore.hpp"

#include <list>
#include <utility>

#include "platform/async/resumer.hpp"

namespace velmo {

struct AsyncSemaphore::State {
    std::mutex mutex;
    std::size_t available = 0;
    std::list<std::shared_ptr<Resumer<bool>>> waiters;
};

AsyncSemaphore::AsyncSemaphore(std::size_t permits) : state_(std::make_shared<State>()) {
    state_->available = permits;
}

AsyncSemaphore::Permit& AsyncSemaphore::Permit::operator=(Permit&& other) noexcept {
    if (this != &other) {
        // Gives back the permit held so far before taking the other. Without the self-check,
        // assigning a permit to itself would give it back and leave it empty.
        release();
        semaphore_ = std::exchange(other.semaphore_, nullptr);
    }
    return *this;
}

AsyncSemaphore::Permit::~Permit() { release(); }

void AsyncSemaphore::Permit::release() {
    // The pointer is cleared before the call, so a second release(), or the destructor after an
    // explicit one, does nothing and a permit is not counted twice.
    if (auto* semaphore = std::exchange(semaphore_, nullptr)) semaphore->release();
}

asio::awaitable<AsyncSemaphore::Permit> AsyncSemaphore::acquire() {
    if (auto permit = tryAcquire()) co_return std::move(*permit);
    auto state = state_;
    auto registerWaiter = [state](std::shared_ptr<Resumer<bool>> resumer) {
        std::list<std::shared_ptr<Resumer<bool>>>::iterator position;
        {
            std::lock_guard lock(state->mutex);
            // Checked again because a permit may have come back between the failed tryAcquire()
            // and this lock; queuing regardless could park the waiter beside a free permit.
            if (state->available > 0 && state->waiters.empty()) {
                --state->available;
                resumer->resume(true);
                return;
            }
            position = state->waiters.insert(state->waiters.end(), resumer);
        }
        std::weak_ptr<State> weak = state;
        resumer->onCancel([weak, raw = resumer.get()] {
            auto s = weak.lock();
            if (!s) return;
            std::lock_guard lock(s->mutex);
            // Matches by identity and may find nothing, since release() pops an entry before
            // resuming it.
            s->waiters.remove_if([raw](const auto& waiter) { return waiter.get() == raw; });
        });
    };
    // A permit handed to a waiter travels with its resumption: release() resumes the waiter
    // instead of counting the permit as available.
    co_await park<bool>(std::move(registerWaiter));
    co_return Permit(this);
}

std::optional<AsyncSemaphore::Permit> AsyncSemaphore::tryAcquire() {
    std::lock_guard lock(state_->mutex);
    if (state_->available == 0 || !state_->waiters.empty()) return std::nullopt;
    --state_->available;
    return Permit(this);
}

std::size_t AsyncSemaphore::available() const {
    std::lock_guard lock(state_->mutex);
    return state_->available;
}

void AsyncSemaphore::release() {
    for (;;) {
        std::shared_ptr<Resumer<bool>> next;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->waiters.empty()) {
                ++state_->available;
                return;
            }
            // Taken off the queue under the lock, so two concurrent releases cannot pick the same
            // waiter.
            next = std::move(state_->waiters.front());
            state_->waiters.pop_front();
        }
        // A waiter cancelled at this very moment refuses the permit; offer it to the next one.
        if (next->resume(true)) return;
    }
}

struct CoalescingSignal::State {
    std::mutex mutex;
    // Set only while no waiter is registered.
    bool pending = false;
    std::shared_ptr<Resumer<bool>> waiter;
};

CoalescingSignal::CoalescingSignal() : state_(std::make_shared<State>()) {}

void CoalescingSignal::notify() {
    for (;;) {
        std::shared_ptr<Resumer<bool>> waiter;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->waiter) {
                state_->pending = true;
                return;
            }
            waiter = std::exchange(state_->waiter, nullptr);
        }
        // A waiter cancelled at this very moment refuses the wake-up; it is kept for the next.
        if (waiter->resume(true)) return;
    }
}

asio::awaitable<void> CoalescingSignal::wait() {
    auto state = state_;
    auto registerWaiter = [state](std::shared_ptr<Resumer<bool>> resumer) {
        {
            std::lock_guard lock(state->mutex);
            if (!state->pending) {
                state->waiter = resumer;
                std::weak_ptr<State> weak = state;
                // A cancelled wait leaves, so that no later notify() is spent on it.
                resumer->onCancel([weak, raw = resumer.get()] {
                    auto s = weak.lock();
                    if (!s) return;
                    std::lock_guard lock(s->mutex);
                    // The slot may already be empty or hold a later waiter, which must stay
                    // registered.
                    if (s->waiter.get() == raw) s->waiter = nullptr;
                });
                return;
            }
            state->pending = false;
        }
        resumer->resume(true);
    };
    co_await park<bool>(std::move(registerWaiter));
}

}  // namespace velmo
