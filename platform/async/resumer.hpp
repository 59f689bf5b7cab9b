#pragma once
// The one suspension primitive of the runtime: a coroutine parks itself with a Resumer,
// and any thread later resumes it with a value, an error, or by cancelling the awaiting
// coroutine. Streams, virtual sleeps and task joins are built on it, and so are the waits of
// the rooms above that hand a waiter to another thread (the Gmail scheduler, the in-memory Gmail).
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/cancellation_type.hpp>
#include <asio/execution/context.hpp>
#include <asio/execution_context.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/prefer.hpp>
#include <asio/post.hpp>
#include <asio/query.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/async/cancellation.hpp"

namespace velmo::detail {

// What a parked waiter holds on its context: its coroutine and the work it keeps there.
struct ParkedHandler {
    virtual ~ParkedHandler() = default;
};

class ParkedWaiter {
public:
    virtual void cancel() = 0;
    // Its context is going and will never resume it: hands over what holds the context, for the
    // context to destroy while it still can. Called under the registry's lock.
    [[nodiscard]] virtual std::unique_ptr<ParkedHandler> abandon() = 0;

protected:
    ~ParkedWaiter() = default;
};

// The waiters parked on one execution context (a pool, an io_context), so that its owner can
// cancel them before joining its threads: each holds work on the context, and a join waits
// for all of it. A context destroyed with waiters still parked (a test's own loop, the main loop
// at quit) takes their coroutines with it, as it does with the handlers queued on it, whichever
// thread would have resumed them: that thread may hold the waiter for longer, and finds the
// registry, kept alive by the waiter, closed.
class ParkedWaiters final : public asio::execution_context::service {
public:
    using key_type = ParkedWaiters;
    static inline asio::execution_context::id id;

    struct Registry {
        // Taken before a waiter's own lock. A completion holds it from the check below until the
        // work its handler holds on the context is released, so the context cannot go meanwhile.
        std::mutex mutex;
        std::unordered_map<ParkedWaiter*, std::weak_ptr<ParkedWaiter>> waiters;
        bool closed = false;  // the context has gone, and every waiter parked on it was abandoned
    };

    explicit ParkedWaiters(asio::execution_context& context) : service(context) {}

    [[nodiscard]] const std::shared_ptr<Registry>& registry() const noexcept { return registry_; }

    // Cancels every waiter parked now; returns how many there were.
    std::size_t cancelAll() {
        std::vector<std::shared_ptr<ParkedWaiter>> parked;
        {
            std::lock_guard lock(registry_->mutex);
            for (const auto& [key, weak] : registry_->waiters) {
                if (auto waiter = weak.lock()) parked.push_back(std::move(waiter));
            }
        }
        for (const auto& waiter : parked) waiter->cancel();
        return parked.size();
    }

private:
    // Runs while the context is destroyed, before its queue goes: a handler destroyed here posts
    // its coroutine's unwinding there, and the queue's own shutdown destroys it.
    void shutdown() override {
        std::vector<std::unique_ptr<ParkedHandler>> handlers;
        // A waiter whose last holder has let go has no handler left (its coroutine holds it while
        // parked), so the ones that cannot be locked have nothing to give up.
        std::vector<std::shared_ptr<ParkedWaiter>> waiters;
        {
            std::lock_guard lock(registry_->mutex);
            registry_->closed = true;
            for (const auto& [key, weak] : registry_->waiters) {
                if (auto waiter = weak.lock()) {
                    handlers.push_back(waiter->abandon());
                    waiters.push_back(std::move(waiter));
                }
            }
            registry_->waiters.clear();
        }
        // Outside the lock: on a strand already shut down, a handler's coroutine is destroyed at
        // once, and its unwinding may end another waiter's stream.
        handlers.clear();
    }

    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

}  // namespace velmo::detail

namespace velmo {

template <class T>
class Resumer final : public detail::ParkedWaiter, public std::enable_shared_from_this<Resumer<T>> {
public:
    ~Resumer() {
        if (!registry_) return;
        std::lock_guard lock(registry_->mutex);
        registry_->waiters.erase(this);
    }

    // First completion wins; later ones return false and do nothing, and so does any completion
    // once the waiter's context has gone.
    bool resume(T value) { return complete(nullptr, std::move(value)); }
    bool fail(std::exception_ptr error) { return complete(std::move(error), std::nullopt); }

    // Runs once, outside any lock, when the awaiting coroutine is cancelled before completion.
    void onCancel(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        if (!done_) onCancel_ = std::move(action);
    }

    void cancel() override {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (done_ || !handler_) return;
            if (registering_) {
                // The registration may not have installed its clean-up yet; it runs when it has.
                cancelRequested_ = true;
                return;
            }
            action = std::move(onCancel_);
        }
        if (complete(cancellationError(), std::nullopt) && action) action();
    }

    [[nodiscard]] std::unique_ptr<detail::ParkedHandler> abandon() override {
        std::lock_guard lock(mutex_);
        done_ = true;
        return std::move(handler_);
    }

private:
    struct Completion {
        std::exception_ptr error;
        std::optional<T> value;
    };

    struct HandlerBase : detail::ParkedHandler {
        virtual void complete(Completion completion) = 0;
    };

    // Holds work on the waiter's context from parking until the box is destroyed, which is after
    // every other copy of the waiter's executor this thread made is gone: the resumed coroutine
    // may end and its owner destroy the context as soon as the posted call runs, and a strand
    // copy released after that would reach into the destroyed context. The tracked copy is the
    // last; a strand lets go of its state before the work it holds.
    template <class Handler>
    struct HandlerBox final : HandlerBase {
        using Tracked = std::decay_t<decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                                                           asio::execution::outstanding_work.tracked))>;

        explicit HandlerBox(Handler h)
            : work(asio::prefer(asio::get_associated_executor(h), asio::execution::outstanding_work.tracked)),
              handler(std::move(h)) {}
        void complete(Completion completion) override {
            // Always resume through the waiter's own executor, never inline on the resuming thread.
            const auto executor = asio::get_associated_executor(handler);
            asio::post(executor, [h = std::move(handler), c = std::move(completion)]() mutable {
                std::move(h)(c.error, std::move(c.value));
            });
        }
        Tracked work;  // declared first, so destroyed last
        Handler handler;
    };

    bool complete(std::exception_ptr error, std::optional<T> value) {
        std::function<void()> dropped;  // destroyed after both locks are let go
        std::unique_lock registryLock(registry_->mutex);
        if (registry_->closed) return false;
        std::unique_ptr<HandlerBase> handler;
        {
            std::lock_guard lock(mutex_);
            if (done_ || !handler_) return false;
            done_ = true;
            dropped = std::exchange(onCancel_, nullptr);
            if (registering_) {
                // Delivered when the registration returns: the parked frame owns the registration.
                held_.emplace(Completion{std::move(error), std::move(value)});
                return true;
            }
            handler = std::move(handler_);
        }
        deliverLocked(std::move(handler), Completion{std::move(error), std::move(value)});
        return true;
    }

    // Under the registry's lock, up to the release of the work the handler holds on the context.
    void deliverLocked(std::unique_ptr<HandlerBase> handler, Completion completion) {
        registry_->waiters.erase(this);
        handler->complete(std::move(completion));
        handler.reset();
    }

    template <class Handler>
    void startRegistration(Handler handler) {
        auto& context = asio::query(asio::get_associated_executor(handler), asio::execution::context);
        registry_ = asio::use_service<detail::ParkedWaiters>(context).registry();
        {
            std::lock_guard lock(registry_->mutex);
            registry_->waiters.emplace(this, this->weak_from_this());
        }
        std::lock_guard lock(mutex_);
        handler_ = std::make_unique<HandlerBox<Handler>>(std::move(handler));
        registering_ = true;
    }

    void finishRegistration() {
        std::unique_ptr<HandlerBase> handler;
        std::optional<Completion> held;
        bool cancelNow = false;
        {
            std::lock_guard lock(mutex_);
            registering_ = false;
            if (held_) {
                handler = std::move(handler_);
                held = std::exchange(held_, std::nullopt);
            } else {
                cancelNow = cancelRequested_;
            }
        }
        if (handler) {
            // The registration runs on a thread of the context, which therefore cannot be going.
            std::lock_guard registryLock(registry_->mutex);
            deliverLocked(std::move(handler), std::move(*held));
        } else if (cancelNow) {
            cancel();
        }
    }

    template <class U>
    friend asio::awaitable<U> park(std::function<void(std::shared_ptr<Resumer<U>>)> registerWaiter);

    std::mutex mutex_;
    // Set before the resumer is published; the lock of its context's waiters, kept for as long as
    // the resumer, so that a completion after the context has gone finds it closed.
    std::shared_ptr<detail::ParkedWaiters::Registry> registry_;
    bool done_ = false;
    bool registering_ = false;
    bool cancelRequested_ = false;
    std::optional<Completion> held_;
    std::unique_ptr<HandlerBase> handler_;
    std::function<void()> onCancel_;
};

// Suspends the calling coroutine; `registerWaiter` receives the Resumer (synchronously, after
// the coroutine is suspended) and hands it to whoever will resume it. A completion or a
// cancellation that arrives while `registerWaiter` still runs is held until it returns, so the
// coroutine never resumes, and its frame (which owns `registerWaiter` and its captures) never
// ends, under a registration that is still running.
template <class T>
asio::awaitable<T> park(std::function<void(std::shared_ptr<Resumer<T>>)> registerWaiter) {
    auto resumer = std::make_shared<Resumer<T>>();
    auto result = co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                                void(std::exception_ptr, std::optional<T>)>(
        [&](auto handler) {
            // On this thread's stack: the frame may be gone once finishRegistration has delivered.
            const std::shared_ptr<Resumer<T>> self = resumer;
            auto slot = asio::get_associated_cancellation_slot(handler);
            self->startRegistration(std::move(handler));
            if (slot.is_connected()) {
                std::weak_ptr<Resumer<T>> weak = self;
                slot.assign([weak](asio::cancellation_type) {
                    if (auto r = weak.lock()) r->cancel();
                });
            }
            registerWaiter(self);
            self->finishRegistration();
        },
        asio::use_awaitable);
    co_return std::move(*result);
}

}  // namespace velmo
