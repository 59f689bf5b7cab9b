/*
 * Runs one compilation at a time and hands its result to every caller. The first compiledRules
 * call stores a shared record and spawns the work; callers that come while it runs park themselves
 * in that record, and later ones read the stored result. When the work ends, the finish callback
 * fills the record, empties the slot on failure and then wakes the parked callers.
 */
#include "ui/renderer/compiled_rules_cache.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/async/resumer.hpp"
#include "ui/renderer/renderer_deadline.hpp"

namespace velmo {

// Once finished is true, either compiled or error is set. Waiters are added only before that.
struct CompiledRulesCache::Compilation {
    bool finished = false;
    std::optional<ContentRules::Compiled> compiled;
    std::exception_ptr error;
    std::vector<std::shared_ptr<Resumer<ContentRules::Compiled>>> waiters;
};

namespace {

using Finish = std::function<void(std::optional<ContentRules::Compiled>, std::exception_ptr)>;

// Catches every error and passes it to finish: the coroutine is spawned detached, so an escaping
// exception would be dropped and the waiters left parked.
asio::awaitable<void> runCompilation(CompiledRulesCache::Compile compile, Sleep sleep, Finish finish) {
    std::exception_ptr error;
    std::optional<ContentRules::Compiled> compiled;
    try {
        compiled = co_await withDeadline<ContentRules::Compiled>(CompiledRulesCache::kLimit,
                                                                 CompiledRulesCache::kOperation, std::move(compile),
                                                                 std::move(sleep));
    } catch (...) {
        error = std::current_exception();
    }
    finish(std::move(compiled), std::move(error));
}

}  // namespace

// The state is shared so that finish can hold it weakly and still settle the waiters after the
// cache is gone.
CompiledRulesCache::CompiledRulesCache(asio::any_io_executor mainExecutor, Compile compile, Sleep sleep)
    : state_(std::make_shared<State>(State{std::move(mainExecutor), std::move(compile), std::move(sleep), nullptr})) {}

bool CompiledRulesCache::hasCompilation() const noexcept { return state_->compilation != nullptr; }

asio::awaitable<ContentRules::Compiled> CompiledRulesCache::compiledRules() {
    if (!state_->compilation) {
        auto compilation = std::make_shared<Compilation>();
        state_->compilation = compilation;
        std::weak_ptr<State> weakState = state_;
        // Settles every waiter; a failed compilation is forgotten, unless a newer one already
        // took its place.
        auto finish = [compilation, weakState](std::optional<ContentRules::Compiled> compiled,
                                               std::exception_ptr error) {
            compilation->finished = true;
            compilation->compiled = std::move(compiled);
            compilation->error = error;
            // The slot is emptied before anyone is woken, so a waiter that asks again at once
            // starts a new compilation instead of meeting the old error.
            if (error) {
                if (auto state = weakState.lock(); state && state->compilation == compilation) {
                    state->compilation = nullptr;
                }
            }
            // The list is taken out first, so the loop walks a list that a woken caller cannot
            // change.
            for (auto& waiter : std::exchange(compilation->waiters, {})) {
                if (error) {
                    waiter->fail(error);
                } else {
                    waiter->resume(*compilation->compiled);
                }
            }
        };
        // Compile and sleep are copied, not moved, because a retry after a failure needs them
        // again.
        asio::co_spawn(state_->executor,
                       runCompilation(state_->compile, state_->sleep, std::move(finish)),
                       asio::detached);
    }
    auto compilation = state_->compilation;
    // Parking now would wait for ever, since finish has already woken its waiters.
    if (compilation->finished) {
        if (compilation->error) std::rethrow_exception(compilation->error);
        co_return *compilation->compiled;
    }
    std::function<void(std::shared_ptr<Resumer<ContentRules::Compiled>>)> registration =
        [compilation](std::shared_ptr<Resumer<ContentRules::Compiled>> waiter) {
            compilation->waiters.push_back(std::move(waiter));
        };
    co_return co_await park<ContentRules::Compiled>(std::move(registration));
}

}  // namespace velmo
