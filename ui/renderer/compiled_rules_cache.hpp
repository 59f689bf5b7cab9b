#pragma once
// The renderer environment's one compilation of the content rule lists: started on first demand
// under a deadline, shared by every caller while it runs and after it succeeds, and forgotten
// when it fails so that the next caller starts afresh.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/clock.hpp"
#include "ui/renderer/content_rules.hpp"

namespace velmo {

class CompiledRulesCache {
public:
    using Compile = std::function<asio::awaitable<ContentRules::Compiled>()>;

    static constexpr Duration kLimit = std::chrono::seconds(20);
    static constexpr const char* kOperation = "Compiling the content rule lists";

    // `compile` is the raced work (ContentRules::compile over the toolkit's store); `sleep` the
    // deadline's wait. Main thread only.
    CompiledRulesCache(asio::any_io_executor mainExecutor, Compile compile, Sleep sleep);

    // The compiled lists, or the error of the compilation this call waited for: the store's,
    // Failure compilationFailed, or RendererTimeout.
    [[nodiscard]] asio::awaitable<ContentRules::Compiled> compiledRules();
    // Whether a compilation is in flight or done (false before the first call and after a failure).
    [[nodiscard]] bool hasCompilation() const noexcept;

private:
    struct Compilation;
    struct State {
        asio::any_io_executor executor;
        Compile compile;
        Sleep sleep;
        std::shared_ptr<Compilation> compilation;
    };
    std::shared_ptr<State> state_;
};

}  // namespace velmo
