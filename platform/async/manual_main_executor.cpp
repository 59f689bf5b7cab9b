#include "platform/async/manual_main_executor.hpp"

#include <asio/co_spawn.hpp>

#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

namespace velmo {

ManualMainExecutor::~ManualMainExecutor() {
    // A post is a few instructions past its lock: this waits out the tail, not the work.
    while (posting_->load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

void ManualMainExecutor::run(asio::awaitable<void> work) {
    // Owned by the completion too: work given up on below may still end later, on a later run of
    // the context, long after this frame is gone.
    struct Outcome {
        std::exception_ptr error;
        bool done = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    asio::co_spawn(executor(), std::move(work), [outcome](std::exception_ptr e) {
        outcome->error = e;
        outcome->done = true;
    });
    context_.restart();
    while (!outcome->done) {
        if (context_.run_one() == 0) {
            if (outcome->done) break;
            throw std::logic_error("ManualMainExecutor::run: work is waiting for something that never comes");
        }
    }
    if (outcome->error) std::rethrow_exception(outcome->error);
}

bool ManualMainExecutor::runUntil(const std::function<bool()>& reached, std::chrono::milliseconds stallAfter) {
    auto lastHandler = std::chrono::steady_clock::now();
    while (!reached()) {
        context_.restart();
        if (context_.run_one_for(std::chrono::milliseconds(10)) > 0) {
            lastHandler = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastHandler > stallAfter && !reached()) {
            return false;
        }
    }
    return true;
}

}  // namespace velmo
