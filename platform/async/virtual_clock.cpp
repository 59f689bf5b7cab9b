#include "platform/async/virtual_clock.hpp"

#include "platform/async/resumer.hpp"

namespace velmo {

struct VirtualClock::State {
    explicit State(WallTime start) : start(start), now(start) {}
    mutable std::mutex mutex;
    const WallTime start;
    WallTime now;
    std::uint64_t nextSequence = 0;
    // Ordered by deadline, then by the order the sleeps began.
    std::map<std::pair<WallTime, std::uint64_t>, std::shared_ptr<Resumer<bool>>> sleepers;
};

VirtualClock::VirtualClock(asio::io_context& context, WallTime start)
    : state_(std::make_shared<State>(start)), context_(context) {}

VirtualClock::~VirtualClock() {
    std::lock_guard lock(state_->mutex);
    for (auto& [key, resumer] : state_->sleepers) resumer->fail(cancellationError());
    state_->sleepers.clear();
}

WallTime VirtualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

Clock VirtualClock::clock() {
    return [state = state_] {
        std::lock_guard lock(state->mutex);
        return state->now;
    };
}

Uptime VirtualClock::uptime() {
    return [state = state_] {
        std::lock_guard lock(state->mutex);
        return Duration(state->now - state->start);
    };
}

Sleep VirtualClock::sleep() {
    return [state = state_](Duration duration) -> asio::awaitable<void> {
        // Named before the co_await: g++ 12 destroys a lambda temporary twice inside a co_await expression.
        auto registerWaiter = [state, duration](std::shared_ptr<Resumer<bool>> resumer) {
            std::pair<WallTime, std::uint64_t> key;
            {
                std::lock_guard lock(state->mutex);
                if (duration <= Duration::zero()) {
                    resumer->resume(true);
                    return;
                }
                key = {state->now + std::chrono::duration_cast<WallTime::duration>(duration), state->nextSequence++};
                state->sleepers.emplace(key, resumer);
            }
            std::weak_ptr<State> weak = state;
            resumer->onCancel([weak, key] {
                if (auto s = weak.lock()) {
                    std::lock_guard lock(s->mutex);
                    s->sleepers.erase(key);
                }
            });
        };
        co_await park<bool>(std::move(registerWaiter));
    };
}

void VirtualClock::advance(Duration duration) {
    WallTime target;
    {
        std::lock_guard lock(state_->mutex);
        target = state_->now + std::chrono::duration_cast<WallTime::duration>(duration);
    }
    context_.restart();
    context_.poll();
    for (;;) {
        std::shared_ptr<Resumer<bool>> due;
        {
            std::lock_guard lock(state_->mutex);
            auto first = state_->sleepers.begin();
            if (first == state_->sleepers.end() || first->first.first > target) break;
            state_->now = first->first.first;
            due = std::move(first->second);
            state_->sleepers.erase(first);
        }
        due->resume(true);
        context_.restart();
        context_.poll();
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->now = target;
    }
    context_.restart();
    context_.poll();
}

std::size_t VirtualClock::sleeperCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->sleepers.size();
}

}  // namespace velmo
