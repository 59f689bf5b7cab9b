#include "platform/async/async_runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <openssl/crypto.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/async/resumer.hpp"

namespace velmo {

struct AsyncRuntime::Pools {
    Pools(unsigned workerThreads, unsigned blockingThreads)
        : blocking(std::max(1u, blockingThreads)), workers(std::max(1u, workerThreads)) {}
    // The workers go first: a task still parked there when the runtime ends may hold a database
    // whose strand lives on the blocking pool, and destroying that task must find the pool there.
    asio::thread_pool blocking;
    asio::thread_pool workers;
};

AsyncRuntime::AsyncRuntime(unsigned workerThreads, unsigned blockingThreads, std::chrono::milliseconds shutdownGrace)
    : pools_(std::make_unique<Pools>(workerThreads, blockingThreads)),
      shutdownGrace_(shutdownGrace),
      lendableWorkers_(std::max(1u, workerThreads) / 2) {}

AsyncRuntime::~AsyncRuntime() {
    shutDown();
    // Work abandoned at the grace's end can be a task on one pool awaiting a task on the other:
    // destroying either posts the other's end onto its pool, and one pool always goes first, so
    // the second would reach the first's freed strands. Its threads are gone; the pools stay
    // allocated, reachable, for the rest of the process.
    if (abandoned_) {
        static auto* const kept = new std::vector<std::unique_ptr<Pools>>;
        static std::mutex keeping;
        const std::scoped_lock lock(keeping);
        kept->push_back(std::move(pools_));
    }
}

void AsyncRuntime::shutDown() {
    std::call_once(shutDown_, [this] {
        // A parked coroutine holds work on its pool until it is resumed, so joining first would
        // wait for ever. Cancelled, it unwinds and may park again on its way out; hence the loop.
        auto joined = std::async(std::launch::async, [this] {
            pools_->workers.join();
            pools_->blocking.join();
        });
        const auto deadline = std::chrono::steady_clock::now() + shutdownGrace_;
        for (;;) {
            asio::use_service<detail::ParkedWaiters>(pools_->workers).cancelAll();
            asio::use_service<detail::ParkedWaiters>(pools_->blocking).cancelAll();
            if (joined.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                pools_->workers.stop();
                pools_->blocking.stop();
                abandoned_ = true;
                break;
            }
        }
        joined.get();
    });
}

AsyncRuntime& AsyncRuntime::shared() {
    // OpenSSL frees a thread's random state when the thread ends, but only while its own exit
    // handler has not run yet. Initialised before the runtime, that handler runs after the runtime
    // has joined its threads at exit (exit handlers run in reverse order), so nothing is left over.
    [[maybe_unused]] static const bool cryptoReady = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    // Blocking work is mostly SQLite: one writer and five readers, plus file work beside them.
    static AsyncRuntime runtime(usableCores(), 8);
    return runtime;
}

unsigned AsyncRuntime::usableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Without an answer the machine's count is the best guess left.
    const int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(2u, static_cast<unsigned>(count));
}

AsyncRuntime::SharedLifetime::SharedLifetime() { (void)shared(); }

AsyncRuntime::SharedLifetime::~SharedLifetime() { shared().shutDown(); }

detail::BlockingCancellation::BlockingCancellation(const asio::cancellation_state& caller,
                                                   std::shared_ptr<BlockingClaim> claim)
    : slot_(caller.slot()) {
    if (cancellationArrived(caller)) std::rethrow_exception(cancellationError());
    if (slot_.is_connected()) {
        slot_.assign([claim = std::move(claim)](asio::cancellation_type) { (void)claim->cancel(); });
    }
}

detail::BlockingCancellation::~BlockingCancellation() {
    if (slot_.is_connected()) slot_.clear();
}

asio::any_io_executor AsyncRuntime::workers() const { return pools_->workers.get_executor(); }
asio::any_io_executor AsyncRuntime::blocking() const { return pools_->blocking.get_executor(); }
bool AsyncRuntime::onWorkers() const { return pools_->workers.get_executor().running_in_this_thread(); }

std::optional<AsyncRuntime::WorkerLoan> AsyncRuntime::borrowWorker() {
    if (!onWorkers()) return std::nullopt;
    unsigned lent = lentWorkers_.load(std::memory_order_relaxed);
    do {
        if (lent >= lendableWorkers_) return std::nullopt;
    } while (!lentWorkers_.compare_exchange_weak(lent, lent + 1, std::memory_order_acquire, std::memory_order_relaxed));
    return WorkerLoan(lentWorkers_);
}

void blockOn(const asio::any_io_executor& executor, asio::awaitable<void> work) {
    // Not asio::use_future: it completes through asio's system executor, whose first use starts
    // twice as many threads as the machine has cores, kept idle for the rest of the process.
    std::promise<void> ended;
    std::future<void> waited = ended.get_future();
    asio::co_spawn(executor, std::move(work), [ended = std::move(ended)](std::exception_ptr error) mutable {
        if (error) {
            ended.set_exception(std::move(error));
        } else {
            ended.set_value();
        }
    });
    waited.get();
}

}  // namespace velmo
