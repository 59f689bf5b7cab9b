#include "core/gmail/gmail_request_scheduler.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstddef>
#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <numeric>
#include <optional>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr Duration kPaceSpan = 1s;

std::size_t queueIndex(GmailPriority priority) noexcept {
    return static_cast<std::size_t>(std::clamp(static_cast<int>(priority), 0, 2));
}

}  // namespace

struct GmailRequestScheduler::Waiter {
    std::uint64_t id = 0;
    std::int64_t units = 0;
    GmailPriority priority = GmailPriority::background;
    // The units of each call of a batch that may be admitted in part (`units` is their sum);
    // empty for a request admitted whole.
    std::vector<std::int64_t> callUnits;
    // Resumed exactly once: with the number of calls admitted (1 for a whole request), or with
    // the cancellation error.
    std::shared_ptr<Resumer<std::size_t>> continuation;
};

struct GmailRequestScheduler::State : std::enable_shared_from_this<State> {
    // One admitted request. `before` is the running total of the units of every earlier entry,
    // kept modulo 2^64: the units of any run of entries is a difference of two totals, which
    // keeps each check logarithmic however many requests the window holds.
    struct Spent {
        Duration at{};
        std::uint64_t units = 0;
        std::uint64_t before = 0;
    };

    State(GmailQuotaBudget budget, GmailClock clock, bool recordsAdmissions, asio::any_io_executor strand)
        : budget(std::move(budget)),
          clock(std::move(clock)),
          recordsAdmissions(recordsAdmissions),
          strand(std::move(strand)) {}

    const GmailQuotaBudget budget;
    const GmailClock clock;
    const bool recordsAdmissions;
    const asio::any_io_executor strand;

    // One queue per priority, each in order of arrival (ids grow with arrival); together,
    // read from the most urgent queue down, they are the single ordered list of waiters.
    std::array<std::map<std::uint64_t, Waiter>, 3> waiters;
    std::deque<Spent> spent;
    std::uint64_t spentTotal = 0;
    std::int64_t inFlight = 0;
    bool online = true;
    std::optional<Duration> throttledUntil;
    std::optional<Task> wakeTask;
    // Bumped whenever the wake task is cancelled, so that one whose sleep ended just before its
    // cancellation arrived does nothing.
    std::uint64_t wakeGeneration = 0;
    std::uint64_t nextID = 0;
    std::vector<Admission> admissionLog;

    // Limits derived from a budget never fall below 1.
    [[nodiscard]] std::int64_t concurrencyLimit() const noexcept {
        return std::max<std::int64_t>(budget.maxConcurrentRequests, 1);
    }

    std::map<std::uint64_t, Waiter>* headQueue() noexcept {
        for (auto queue = waiters.rbegin(); queue != waiters.rend(); ++queue) {
            if (!queue->empty()) return &*queue;
        }
        return nullptr;
    }

    void enqueue(Waiter waiter) {
        std::weak_ptr<State> weak = weak_from_this();
        // The caller's cancellation already resumed it; the waiter leaves the queue on the strand.
        waiter.continuation->onCancel([weak, executor = strand, id = waiter.id] {
            asio::post(executor, [weak, id] {
                if (auto state = weak.lock()) state->cancelWaiter(id);
            });
        });
        const std::uint64_t id = waiter.id;
        waiters[queueIndex(waiter.priority)].emplace(id, std::move(waiter));
        admitWaiters();
    }

    void cancelWaiter(std::uint64_t id) {
        for (auto& queue : waiters) {
            const auto found = queue.find(id);
            if (found == queue.end()) continue;
            const auto continuation = std::move(found->second.continuation);
            queue.erase(found);
            continuation->fail(cancellationError());
            admitWaiters();
            return;
        }
    }

    void admitWaiters() {
        cancelWake();
        while (auto* queue = headQueue()) {
            if (!online) return;
            if (inFlight >= concurrencyLimit()) return;
            const Duration now = clock.now();
            if (throttledUntil) {
                if (now < *throttledUntil) {
                    scheduleWake(*throttledUntil - now);
                    return;
                }
                throttledUntil.reset();
            }
            trimSpent(now);

            const Waiter& head = queue->begin()->second;
            const std::size_t calls = leadingCallsThatFit(head, now);
            if (calls == 0) {
                // Waits until the first call fits, the request whole when it is not split.
                const std::int64_t first = head.callUnits.empty() ? head.units : head.callUnits.front();
                scheduleWake(delayUntilHeadFits(first, head.priority, now));
                return;
            }

            Waiter admitted = std::move(queue->begin()->second);
            queue->erase(queue->begin());
            const std::int64_t admittedUnits =
                admitted.callUnits.empty() ? admitted.units
                                           : std::accumulate(admitted.callUnits.begin(),
                                                             admitted.callUnits.begin() + static_cast<std::ptrdiff_t>(calls),
                                                             std::int64_t{0});
            // A caller cancelled at this very moment refuses the admission; nothing is counted
            // for it and the next head is examined.
            if (!admitted.continuation->resume(calls)) continue;
            const auto units = static_cast<std::uint64_t>(admittedUnits);
            spent.push_back(Spent{now, units, spentTotal});
            spentTotal += units;
            ++inFlight;
            if (recordsAdmissions) admissionLog.push_back(Admission{now, admittedUnits, admitted.priority});
        }
    }

    // Units admitted within the last `span`.
    [[nodiscard]] std::uint64_t usedWithin(Duration span, Duration now) const {
        const auto first = std::partition_point(spent.begin(), spent.end(),
                                                [&](const Spent& entry) { return now - entry.at >= span; });
        return first == spent.end() ? 0 : spentTotal - first->before;
    }

    // Units a request of `priority` may add now under the window and the pace; negative when
    // more is spent than its limits allow.
    [[nodiscard]] std::int64_t roomNow(GmailPriority priority, Duration now) const {
        std::int64_t room = budget.limit(priority) - static_cast<std::int64_t>(usedWithin(budget.window, now));
        if (budget.pace) {
            room = std::min(room, budget.pace->limit(priority) - static_cast<std::int64_t>(usedWithin(kPaceSpan, now)));
        }
        return room;
    }

    // How many of the head's leading calls fit now: 0 or 1 for a request admitted whole. A first
    // call over a limit counts as that limit, so it goes into an empty window or second alone.
    [[nodiscard]] std::size_t leadingCallsThatFit(const Waiter& head, Duration now) const {
        const std::int64_t first = head.callUnits.empty() ? head.units : head.callUnits.front();
        if (delayUntilHeadFits(first, head.priority, now) > Duration::zero()) return 0;
        if (head.callUnits.empty()) return 1;
        std::int64_t room = roomNow(head.priority, now) - first;
        std::size_t calls = 1;
        while (calls < head.callUnits.size() && head.callUnits[calls] <= room) room -= head.callUnits[calls++];
        return calls;
    }

    // How long until `units` of `priority` fit, capped at each limit; zero when they fit now.
    [[nodiscard]] Duration delayUntilHeadFits(std::int64_t units, GmailPriority priority, Duration now) const {
        const std::int64_t limit = budget.limit(priority);
        const auto windowDelay = delayUntilFits(std::min(units, limit), limit, budget.window, now);
        std::optional<Duration> paceDelay;
        if (budget.pace) {
            const std::int64_t paceLimit = budget.pace->limit(priority);
            paceDelay = delayUntilFits(std::min(units, paceLimit), paceLimit, kPaceSpan, now);
        }
        return std::max(paceDelay.value_or(Duration::zero()), windowDelay.value_or(Duration::zero()));
    }

    // Keeps the entries of the last window, or of the last second when the pace needs longer.
    void trimSpent(Duration now) {
        Duration retention = budget.window;
        if (budget.pace && budget.window <= kPaceSpan) retention = kPaceSpan;
        while (!spent.empty() && now - spent.front().at >= retention) spent.pop_front();
    }

    // How long until `units` fit under `limit` among the entries of the last `span`; absent
    // when they fit now. `units` is at most `limit`, and both are at least 0.
    [[nodiscard]] std::optional<Duration> delayUntilFits(std::int64_t units, std::int64_t limit, Duration span,
                                                         Duration now) const {
        const auto first = std::partition_point(spent.begin(), spent.end(),
                                                [&](const Spent& entry) { return now - entry.at >= span; });
        if (first == spent.end()) return std::nullopt;
        const std::uint64_t origin = first->before;
        const std::uint64_t used = spentTotal - origin;
        const auto room = static_cast<std::uint64_t>(limit - units);
        if (used <= room) return std::nullopt;
        // The oldest entry whose leaving, with every entry before it, makes room.
        const std::uint64_t excess = used - room;
        const auto leaving = std::partition_point(first, spent.end(), [&](const Spent& entry) {
            return entry.before + entry.units - origin < excess;
        });
        if (leaving == spent.end()) return std::nullopt;
        return span - (now - leaving->at);
    }

    void scheduleWake(Duration delay) {
        std::weak_ptr<State> weak = weak_from_this();
        const std::uint64_t generation = wakeGeneration;
        wakeTask = Task::spawn(strand, [weak, generation, delay, sleep = clock.sleep]() -> asio::awaitable<void> {
            co_await sleep(delay);
            const auto state = weak.lock();
            if (!state || state->wakeGeneration != generation) co_return;
            state->wakeTask.reset();
            state->admitWaiters();
        });
    }

    void cancelWake() {
        if (!wakeTask) return;
        wakeTask->cancel();
        wakeTask.reset();
        ++wakeGeneration;
    }

    void shutDown() {
        cancelWake();
        for (auto& queue : waiters) {
            for (auto& [id, waiter] : queue) waiter.continuation->fail(cancellationError());
            queue.clear();
        }
    }
};

GmailRequestScheduler::GmailRequestScheduler(const asio::any_io_executor& executor, GmailQuotaBudget budget,
                                             GmailClock clock, bool recordsAdmissions)
    : Actor(executor),
      state_(std::make_shared<State>(std::move(budget), std::move(clock), recordsAdmissions, strand())) {}

GmailRequestScheduler::~GmailRequestScheduler() {
    asio::post(strand(), [state = state_] { state->shutDown(); });
}

asio::awaitable<void> GmailRequestScheduler::acquire(std::int64_t units, GmailPriority priority) {
    std::vector<std::int64_t> whole;
    (void)co_await admit(std::max<std::int64_t>(units, 0), std::move(whole), priority);
}

asio::awaitable<std::size_t> GmailRequestScheduler::acquireLeading(std::vector<std::int64_t> callUnits,
                                                                   GmailPriority priority) {
    std::int64_t units = 0;
    for (auto& call : callUnits) {
        call = std::max<std::int64_t>(call, 0);
        units += call;
    }
    // A batch of no calls is admitted as one request of no units.
    if (callUnits.size() <= 1) {
        std::vector<std::int64_t> whole;
        (void)co_await admit(units, std::move(whole), priority);
        co_return 1;
    }
    co_return co_await admit(units, std::move(callUnits), priority);
}

asio::awaitable<std::size_t> GmailRequestScheduler::admit(std::int64_t units, std::vector<std::int64_t> callUnits,
                                                          GmailPriority priority) {
    // A caller cancelled before it got here would not pass its cancellation on to the strand.
    const auto caller = co_await asio::this_coro::cancellation_state;
    const bool callerCancelled = caller.cancelled() != asio::cancellation_type::none;
    auto body = [this, units, callUnits = std::move(callUnits), priority,
                 callerCancelled]() mutable -> asio::awaitable<std::size_t> {
        State& state = *state_;
        const std::uint64_t id = state.nextID++;
        const auto own = co_await asio::this_coro::cancellation_state;
        if (callerCancelled || own.cancelled() != asio::cancellation_type::none) {
            std::rethrow_exception(cancellationError());
        }
        // Holds the state by reference only: a parked waiter must not keep its scheduler alive.
        auto registerWaiter = [&state, id, units, priority,
                               callUnits = std::move(callUnits)](std::shared_ptr<Resumer<std::size_t>> resumer) mutable {
            state.enqueue(Waiter{id, units, priority, std::move(callUnits), std::move(resumer)});
        };
        co_return co_await park<std::size_t>(std::move(registerWaiter));
    };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<void> GmailRequestScheduler::release() {
    return isolated([this]() -> asio::awaitable<void> {
        State& state = *state_;
        state.inFlight = std::max<std::int64_t>(state.inFlight - 1, 0);
        state.admitWaiters();
        co_return;
    });
}

asio::awaitable<void> GmailRequestScheduler::throttle(Duration duration) {
    return isolated([this, duration]() -> asio::awaitable<void> {
        State& state = *state_;
        const Duration now = state.clock.now();
        // A wait too long to add to the clock holds for as long as the clock can tell.
        const Duration until = duration > Duration::max() - now ? Duration::max() : now + duration;
        if (!state.throttledUntil || *state.throttledUntil < until) {
            state.throttledUntil = until;
            state.admitWaiters();
        }
        co_return;
    });
}

asio::awaitable<void> GmailRequestScheduler::setOnline(bool online) {
    return isolated([this, online]() -> asio::awaitable<void> {
        state_->online = online;
        state_->admitWaiters();
        co_return;
    });
}

asio::awaitable<std::vector<GmailRequestScheduler::Admission>> GmailRequestScheduler::admissionLog() {
    return isolated([this]() -> asio::awaitable<std::vector<Admission>> { co_return state_->admissionLog; });
}

}  // namespace velmo
