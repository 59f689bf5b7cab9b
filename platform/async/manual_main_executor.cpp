#include "platform/async/manual_main_executor.hpp"

#include <asio/co_spawn.hpp>

#include <exception>
#include <stdexcept>

namespace velmo {

void ManualMainExecutor::run(asio::awaitable<void> work) {
    std::exception_ptr error;
    bool done = false;
    asio::co_spawn(context_, std::move(work), [&](std::exception_ptr e) {
        error = e;
        done = true;
    });
    context_.restart();
    while (!done) {
        if (context_.run_one() == 0) {
            if (done) break;
            throw std::logic_error("ManualMainExecutor::run: work is waiting for something that never comes");
        }
    }
    if (error) std::rethrow_exception(error);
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
